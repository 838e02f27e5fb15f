// The process's home of the game's services: one instance of each, made on first use,
// taken down in the reverse order of making, a service made while another is made
// coming first, and made afresh after the take-down.
#include "CommonClasses/CorePlatform/ProcessHome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/object.h"

namespace {

std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

struct Settings {
    Settings() { Journal().push_back("make settings"); }
    ~Settings() { Journal().push_back("down settings"); }
    int value = 0;
};

struct Bus {
    Bus() { Journal().push_back("make bus"); }
    ~Bus() { Journal().push_back("down bus"); }
};

// Asks for the bus while it is made, as the progress keeper asks for the ads bridge.
struct Progress {
    Progress() {
        ProcessHome::Current().Get<Bus>();
        Journal().push_back("make progress");
    }
    ~Progress() { Journal().push_back("down progress"); }
};

// A reference-counted engine object: released, not deleted, and kept alive by another
// holder beyond the take-down.
struct Handler : eng::Object {
    Handler() { Journal().push_back("make handler"); }
    ~Handler() override { Journal().push_back("down handler"); }
};

class ProcessHomeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProcessHome::Current().TakeDown();
        Journal().clear();
    }
    void TearDown() override { ProcessHome::Current().TakeDown(); }
};

TEST_F(ProcessHomeTest, OneOfEachMadeOnFirstUseAndTakenDownInReverse) {
    ProcessHome& home = ProcessHome::Current();
    EXPECT_EQ(home.Find<Settings>(), nullptr);
    Settings& settings = home.Get<Settings>();
    settings.value = 7;
    EXPECT_EQ(&home.Get<Settings>(), &settings);
    EXPECT_EQ(home.Get<Settings>().value, 7);
    home.Get<Progress>();
    EXPECT_EQ(home.Count(), 3);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"make settings", "make bus", "make progress"}))
        << "the bus the progress asked for is made before the progress is done";

    home.TakeDown();
    EXPECT_EQ(home.Count(), 0);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"make settings", "make bus", "make progress",
                                                   "down progress", "down bus", "down settings"}));
    // Asked for again: a fresh one.
    EXPECT_EQ(home.Get<Settings>().value, 0);
}

TEST_F(ProcessHomeTest, DropTakesOneServiceDownAndEngineObjectsAreReleased) {
    ProcessHome& home = ProcessHome::Current();
    home.Get<Settings>();
    Handler& handler = home.Get<Handler>();
    handler.Retain();  // someone else holds it too
    home.Drop<Handler>();
    EXPECT_EQ(home.Find<Handler>(), nullptr);
    EXPECT_EQ(home.Count(), 1);
    EXPECT_EQ(Journal().back(), "make handler") << "the other holder keeps it alive";
    handler.Release();
    EXPECT_EQ(Journal().back(), "down handler");
    home.Drop<Handler>();  // none: nothing happens
    EXPECT_EQ(home.Count(), 1);
}

}  // namespace
