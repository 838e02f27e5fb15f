// The editor's save/load panel on the headless engine: the name field and what it
// saves, the paged file list and what it loads, the names it refuses, and the log
// lines each outcome leaves.
#include "CommonClasses/CoreFerrox/UI/SaveLoadLevelUI.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "CommonClasses/CorePlatform/FileHelper.h"
#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "editor_fixture.h"
#include "eng/node.h"
#include "eng/runtime.h"

namespace {

using testsupport::Level;

// Runs one panel against a live scene and a writable folder on disk. The save handler records the
// name and then writes the small level through LevelInfo; the load handler records the name and
// answers with loadResult. A test therefore steers loading by that flag and saving by installing
// another handler. The tests drive the panel through its click methods, typed keys and taps, then
// compare the two name lists, the files on disk, the log and the trace.
class SaveLoadLevelUITest : public editortest::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        scene = eng::Scene::Create();
        eng::Runtime::Inst().RunWithScene(scene);
        host = eng::Node::Create();
        scene->AddChild(host);
        // The panel is a plain heap object that is handed the host to hang its nodes on. It is not
        // itself a child of the host, so TearDown has to delete it.
        panel = new SaveLoadLevelUI(host);
        panel->Init();
        // The editor's handlers, on a small level: saving writes a real file into the
        // writable folder, so a refused name can be seen to have written nothing.
        level.maxLayerCount = 1;
        level.sideSize = 3;
        level.targetGrid.Init(1, 3);
        // A non-zero value in the grid lets a later SetToZero change the level's text, which the
        // Escape test needs to tell an unwanted save from none.
        level.targetGrid.Set(0, 1, 1, 4);
        // The name is recorded before the write, so `saved` also lists attempts whose write
        // failed. ASaveThatCannotWriteReportsIt depends on this order.
        panel->SetSaveHandler([this](const std::string& name, std::string& why) {
            saved.push_back(name);
            return level.SaveTo(name, &why);
        });
        panel->SetLoadHandler([this](const SaveLoadLevelUI::Entry& entry, std::string& why) {
            loaded.push_back(entry.name);
            // The reason is filled in only on failure. The message cases expect exactly this text
            // after the colon.
            if (!loadResult) why = "the test says no";
            return loadResult;
        });
        // Emptied after Init, so whatever building the scene and the panel left behind does not
        // enter the exact counts in the tests.
        log.Clear();
        trace.clear();
    }
    void TearDown() override {
        // The panel goes before the base fixture is torn down. A test that deletes the panel
        // itself must set the pointer to null, which turns this delete into a no-op.
        delete panel;
        EditorTest::TearDown();
    }

    // Writes lvl1.lvl up to lvl<count>.lvl; a count of 0 writes nothing. One line of content is
    // enough, because the fixture's load handler only records the name and does not read the file.
    void MakeLevelFiles(int count) {
        for (int i = 1; i <= count; ++i)
            dir.Write("data/lvl" + std::to_string(i) + ".lvl", "MaxLayerCount = 1\n");
    }
    // The panel puts some of its menu work off to a later frame, so two frames run before a test
    // reads or taps the items.
    void OpenList() {
        panel->ButLoadLevelClick(nullptr);
        Frames(2);
    }
    // Types `name` into the field opened by SAVE and confirms it with Return.
    void SaveAs(const std::string& name) {
        // SAVE fills the field with the last name used, so the field is emptied before typing.
        // Without that, a save as castle followed by one as tower would confirm castletower.
        panel->ButSaveLevelClick(nullptr);
        panel->GetNameField()->SetText("");
        Type(name);
        Press(eng::Key::Return);
    }
    // The list's texts in display order, with the paging items and EXIT among them: a second page
    // of two entries gives four texts, the two names, PREV and EXIT.
    std::vector<std::string> Shown() const { return ItemTexts(panel->GetFileMenu()); }

    eng::Scene* scene = nullptr;
    eng::Node* host = nullptr;
    SaveLoadLevelUI* panel = nullptr;
    LevelInfo level;
    // Names as the handlers received them, in call order and with the extension.
    std::vector<std::string> saved;
    std::vector<std::string> loaded;
    // Set this to false before tapping an entry to play a failed load.
    bool loadResult = true;
};

TEST_F(SaveLoadLevelUITest, InitPutsAHiddenMenuAndNameFieldOnTheHost) {
    const eng::Vec2 centre(0.5f * editortest::kWindowWidth, 0.5f * editortest::kWindowHeight);
    eng::Menu* menu = panel->GetFileMenu();
    eng::TextInput* field = panel->GetNameField();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(menu->Parent(), host);
    EXPECT_EQ(menu->Z(), 100);
    EXPECT_EQ(menu->Position(), centre);
    // Both nodes exist from Init on and are merely hidden, so other tests may fetch them before
    // anything has been opened.
    EXPECT_FALSE(menu->Visible());
    EXPECT_EQ(field->Parent(), host);
    EXPECT_EQ(field->Z(), 60);
    EXPECT_EQ(field->Position(), centre);
    EXPECT_FALSE(field->Visible());
    EXPECT_EQ(field->Placeholder(), "<input file name>");
    EXPECT_EQ(field->FontName(), "Thonburi");
    EXPECT_EQ(field->FontSize(), 46.0f);
    EXPECT_EQ(panel->GetFileExtension(), ".lvl");
    EXPECT_FALSE(panel->IsMenuVisible());
    // Only the panel's nodes hang on the host. The panel has no parent that would delete it.
    EXPECT_EQ(panel->Parent(), nullptr);
}

// --- saving ---

TEST_F(SaveLoadLevelUITest, TheFirstSaveProposesAnEmptyNameAndOpensTheField) {
    panel->ButSaveLevelClick(nullptr);
    eng::TextInput* field = panel->GetNameField();
    EXPECT_TRUE(panel->IsMenuVisible());
    EXPECT_TRUE(field->Visible());
    // Attached tells whether the field takes the keyboard, which is separate from being visible. A
    // field that was hidden but still attached would go on catching keys.
    EXPECT_TRUE(field->Attached());
    EXPECT_EQ(field->Text(), "");
}

TEST_F(SaveLoadLevelUITest, ReturnSavesTheTypedNameWithTheExtensionAndClosesTheField) {
    SaveAs("castle");
    // The handler gets the name with its extension, while the log line and the next proposal carry
    // it without.
    EXPECT_EQ(saved, std::vector<std::string>{"castle.lvl"});
    EXPECT_FALSE(panel->IsMenuVisible());
    EXPECT_FALSE(panel->GetNameField()->Visible());
    EXPECT_FALSE(panel->GetNameField()->Attached());
    // The file is compared with the level's own text, so a call that reaches the handler but
    // leaves a different or cut-off file fails here.
    EXPECT_EQ(testsupport::TempDir::Read(dir / "data/castle.lvl"), level.ToText());
    EXPECT_TRUE(log.Has(Level::Info, "Success saving file castle")) << log.All();
    EXPECT_EQ(log.Count(Level::Error), 0) << log.All();
    // The next SAVE proposes the name just used.
    panel->ButSaveLevelClick(nullptr);
    EXPECT_EQ(panel->GetNameField()->Text(), "castle");
}

TEST_F(SaveLoadLevelUITest, AHostThatDropsItsChildrenBeforeDeletingThePanelLeavesNoFieldListening) {
    panel->ButSaveLevelClick(nullptr);
    Type("half");
    // The host drops the field first and the panel is deleted second, so the panel's destructor
    // runs when its nodes have already left the host. The engine must not keep the field as its
    // keyboard target after that, or the next typed key would go to a node nobody owns.
    host->RemoveAllChildren(true);  // its screen is left while the field is open
    delete panel;
    // TearDown deletes the panel too, and the null pointer keeps it from doing so twice.
    panel = nullptr;
    EXPECT_EQ(eng::Runtime::Inst().KeyboardTarget(), nullptr);
    Type("more");  // goes nowhere
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(log.Count(Level::Error), 0) << log.All();
}

TEST_F(SaveLoadLevelUITest, EscapeClosesTheFieldAndLeavesEveryFileAsItWas) {
    // This save creates a file to compare with and makes tower the proposed name. The level is
    // zeroed afterwards, so a second save by mistake would change the file's text and not merely
    // write the same bytes again.
    SaveAs("tower");
    const std::string before = testsupport::TempDir::Read(dir / "data/tower.lvl");
    level.targetGrid.SetToZero();  // what a save now would write
    trace.clear();
    log.Clear();
    panel->ButSaveLevelClick(nullptr);
    EXPECT_EQ(panel->GetNameField()->Text(), "tower");
    // The field already holds tower, so this key makes it tower2; confirming that would create
    // tower2.lvl, which is checked for below.
    Type("2");
    Press(eng::Key::Escape);
    EXPECT_EQ(saved, std::vector<std::string>{"tower.lvl"});  // only the first save
    EXPECT_EQ(testsupport::TempDir::Read(dir / "data/tower.lvl"), before);
    EXPECT_FALSE(std::filesystem::exists(dir / "data/tower2.lvl"));
    EXPECT_FALSE(panel->IsMenuVisible());
    EXPECT_FALSE(panel->GetNameField()->Visible());
    EXPECT_FALSE(panel->GetFieldBackdrop()->Visible());
    EXPECT_EQ(panel->GetCurrentName(), "tower");  // the typed "tower2" is not taken
    // The trace was emptied after the first save, so an entry here could only come from the
    // cancelled one.
    EXPECT_TRUE(TraceOf("level_save").empty());
    EXPECT_EQ(log.Count(Level::Error), 0) << log.All();
}

TEST_F(SaveLoadLevelUITest, LoadWhileTheFieldIsOpenClosesItWithoutSavingAndOnlyTheListIsOpen) {
    MakeLevelFiles(2);
    panel->ButSaveLevelClick(nullptr);
    Type("half typed");
    // Opening the list counts as leaving the field: the half-typed name is dropped, not confirmed.
    // If both stayed open, a Return meant for neither could still save.
    OpenList();
    EXPECT_FALSE(panel->GetNameField()->Visible());
    EXPECT_FALSE(panel->GetNameField()->Attached());
    EXPECT_FALSE(panel->GetFieldBackdrop()->Visible());
    EXPECT_TRUE(panel->GetFileMenu()->Visible());
    EXPECT_TRUE(panel->IsMenuVisible());
    TapItem(ItemWithText(panel->GetFileMenu(), "lvl2.lvl"));
    EXPECT_EQ(loaded, std::vector<std::string>{"lvl2.lvl"});
    EXPECT_FALSE(panel->IsMenuVisible());
    // Keys go nowhere now: nothing is saved however the designer types on.
    Type("more");
    Press(eng::Key::Return);
    EXPECT_TRUE(saved.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "data/half typed.lvl"));
}

// --- messages ---

struct MessageCase {
    // Also becomes the case's part of the test name, so it must be unique and hold only letters,
    // digits or underscores.
    const char* name;
    std::string typed;  // saved under this name; empty: load lvl1.lvl instead
    // False installs a refusing save handler and clears loadResult as well, so one flag serves
    // both the save and the load cases.
    bool handlerSucceeds;
    std::string shown;
};
// googletest finds this overload by the argument's type and uses it to print the parameter.
// Without it a failing case would be shown as the bytes of the struct.
void PrintTo(const MessageCase& c, std::ostream* out) {
    *out << c.name;
}

// Joins the fixture with the parameter source; SetUp still runs for each case, so no message is
// carried over from the one before.
class SaveLoadLevelUIMessageTest : public SaveLoadLevelUITest,
                                   public ::testing::WithParamInterface<MessageCase> {};

// One body serves both directions: an empty typed name opens the list and taps lvl1.lvl, anything
// else goes through SaveAs. NotSaved, for example, types castle with a handler that answers false
// and expects "COULD NOT SAVE castle.lvl: the test says no". RefusedName keeps the working
// handler, since ../up is turned away before the handler is asked.
TEST_P(SaveLoadLevelUIMessageTest, EveryOutcomeShowsForTwoSecondsOnItsCard) {
    const MessageCase& c = GetParam();
    if (!c.handlerSucceeds) {
        panel->SetSaveHandler([](const std::string&, std::string& why) {
            why = "the test says no";
            return false;
        });
        loadResult = false;
    }
    if (c.typed.empty()) {
        MakeLevelFiles(1);
        OpenList();
        TapItem(ItemWithText(panel->GetFileMenu(), "lvl1.lvl"));
    } else {
        SaveAs(c.typed);
    }
    eng::TextLabel* message = panel->GetMessage();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->Text(), c.shown);
    // An outcome announced twice would still pass the text check above, but it leaves two trace
    // entries and fails here.
    EXPECT_EQ(TraceOf("editor_message").size(), 1u);
    eng::SolidLayer* card = panel->GetMessageBackdrop();
    ASSERT_TRUE(card->Visible());
    // The card's rectangle must contain two opposite corners of the text's box. As both are
    // upright rectangles, that puts the whole text on the card.
    const eng::Rect area(card->Position(), card->ContentSize());
    EXPECT_TRUE(area.Contains({message->BoundingBox().MinX(), message->BoundingBox().MinY()}));
    EXPECT_TRUE(area.Contains({message->BoundingBox().MaxX(), message->BoundingBox().MaxY()}));
    // The lower Z draws the card behind the text; the other way round it would cover the message.
    EXPECT_LT(card->Z(), message->Z());

    // The limit is checked from both sides: the message is still there after these 110 frames and
    // gone after 122.
    Frames(110);  // not yet two seconds
    EXPECT_NE(panel->GetMessage(), nullptr);
    Frames(12);
    EXPECT_EQ(panel->GetMessage(), nullptr);
    EXPECT_FALSE(card->Visible());
}

// ControlCharacterShown types a real tab, one byte, and expects the four characters \x09 on
// screen. The last argument builds each test's name from the case's name.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, SaveLoadLevelUIMessageTest,
    ::testing::Values(MessageCase{"Saved", "castle", true, "SAVED castle.lvl"},
                      MessageCase{"NotSaved", "castle", false, "COULD NOT SAVE castle.lvl: the test says no"},
                      MessageCase{"RefusedName", "../up", true, "NAME REFUSED: ../up"},
                      MessageCase{"ControlCharacterShown", "a\tb", true, "NAME REFUSED: a\\x09b"},
                      MessageCase{"Loaded", "", true, "LOADED lvl1.lvl"},
                      MessageCase{"NotLoaded", "", false, "COULD NOT LOAD lvl1.lvl: the test says no"}),
    [](const auto& param) { return std::string(param.param.name); });

// The first message would end after about 120 frames. At frame 200 SECOND is only 100 frames old
// and must still stand, so the end of the older message's time may not take the newer one away.
// Another 22 frames make 122, and then it is gone.
TEST_F(SaveLoadLevelUITest, ANewerMessageReplacesTheOlderAndGetsItsOwnTwoSeconds) {
    panel->ShowMessage("FIRST");
    Frames(100);
    panel->ShowMessage("SECOND");
    Frames(100);  // past the first message's two seconds
    ASSERT_NE(panel->GetMessage(), nullptr);
    EXPECT_EQ(panel->GetMessage()->Text(), "SECOND");
    Frames(22);
    EXPECT_EQ(panel->GetMessage(), nullptr);
}

TEST_F(SaveLoadLevelUITest, AFailedOrMissingSaveHandlerLogsTheErrorAndKeepsTheTypedName) {
    panel->SetSaveHandler([](const std::string&, std::string& why) {
        why = "the test says no";
        return false;
    });
    SaveAs("first");
    EXPECT_TRUE(log.Has(Level::Error, "Error saving file first")) << log.All();
    EXPECT_FALSE(log.Has(Level::Info, "Success saving file")) << log.All();
    // A failed save closes the field just as a good one does; trying again means pressing SAVE
    // once more.
    EXPECT_FALSE(panel->IsMenuVisible());

    log.Clear();
    // An empty function takes the handler away. Saving must then end as a failure with its own
    // error line, not call something that is not there.
    panel->SetSaveHandler({});
    SaveAs("second");
    EXPECT_TRUE(log.Has(Level::Error, "Error saving file second")) << log.All();
    // The typed name stays proposed, so the designer can try again.
    panel->ButSaveLevelClick(nullptr);
    EXPECT_EQ(panel->GetNameField()->Text(), "second");
}

TEST_F(SaveLoadLevelUITest, ASaveThatCannotWriteReportsIt) {
    // The engine's path stays on the existing data folder and only FileHelper's leads to a missing
    // one. The name itself is fine, so the handler is reached and it is the write that fails.
    eng::Files::Inst().SetWritablePath(dir / "data");
    FileHelper::SetWritablePath(dir / "no/such/folder/");
    SaveAs("lost");
    // The path was set on the class, not on an object the fixture builds anew, so it is changed
    // back right after the save and does not reach the next test.
    FileHelper::SetWritablePath("");
    EXPECT_EQ(saved, std::vector<std::string>{"lost.lvl"});
    EXPECT_TRUE(log.Has(Level::Error, "Error saving file lost")) << log.All();
}

// Names that would leave the writable folder, hide a file or name nothing. The save
// handler never hears of them and nothing anywhere is written; the log line shows a
// control character as \xNN, so the name cannot break the line.
struct RefusedName {
    std::string label;  // the case's name in the test list
    std::string name;
    std::string shown;  // as the log line writes it
};

// Test output shows the name as the log line writes it, never its bytes.
void PrintTo(const RefusedName& refused, std::ostream* out) {
    *out << '"' << refused.shown << '"';
}

class SaveLoadLevelUIRefusedNameTest : public SaveLoadLevelUITest,
                                       public ::testing::WithParamInterface<RefusedName> {};

TEST_P(SaveLoadLevelUIRefusedNameTest, IsRefusedWithOneErrorAndNothingWritten) {
    const std::string& name = GetParam().name;
    // The paths are compared before and after, which also catches a file written under a name the
    // test did not foresee.
    const std::vector<std::string> before = AllPaths();
    panel->ButSaveLevelClick(nullptr);
    panel->GetNameField()->SetText(name);  // as typed, control characters included
    Press(eng::Key::Return);

    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(AllPaths(), before);
    // The log line has to end with the shown name, so only its tail is compared and any prefix
    // from the logger is let through. For the tab case the tail is "Error saving file
    // tab\x09here"; an unescaped tab or extra text behind the name does not match.
    const std::string line = "Error saving file " + GetParam().shown;
    bool exact = false;
    for (const auto& logged : log.Lines()) {
        const std::string& text = logged.text;
        // The length is tested first because the sizes are unsigned: for a shorter text the
        // subtraction below would wrap to a huge position, and compare throws when its start lies
        // past the end.
        if (logged.priority == eng::log::Priority::Error && text.size() >= line.size() &&
            text.compare(text.size() - line.size(), line.size(), line) == 0)
            exact = true;
    }
    EXPECT_TRUE(exact) << log.All();
    EXPECT_FALSE(log.Has(Level::Info, "Success saving file")) << log.All();
    EXPECT_FALSE(panel->IsMenuVisible());
    // The static check must agree with what the panel did, given the same raw name.
    EXPECT_FALSE(SaveLoadLevelUI::IsSafeFileName(name));
}

// In `name` an escape such as \x01 is one byte; in `shown` the doubled backslash makes it four
// visible characters. The Nul case passes the length 6, because a string built from the bare
// literal would stop at the zero byte and try only "nul". " .. " and "   " are refused although
// spaces around a name are otherwise dropped: what is left is two dots or nothing. The lone \xff
// is not valid UTF-8, yet it is logged unchanged, as it is no control character.
INSTANTIATE_TEST_SUITE_P(
    Names, SaveLoadLevelUIRefusedNameTest,
    ::testing::Values(RefusedName{"ParentFolder", "../x", "../x"}, RefusedName{"Slash", "a/b", "a/b"},
                      RefusedName{"AbsolutePath", "/etc/passwd", "/etc/passwd"},
                      RefusedName{"Backslash", "a\\b", "a\\b"}, RefusedName{"TwoDots", "..", ".."},
                      RefusedName{"TwoDotsBetweenSpaces", " .. ", " .. "},
                      RefusedName{"NotUtf8", "bad\xff", "bad\xff"},
                      RefusedName{"Hidden", ".hidden", ".hidden"}, RefusedName{"OneDot", ".", "."},
                      RefusedName{"ControlCharacter", "\x01", "\\x01"},
                      RefusedName{"Tab", "tab\there", "tab\\x09here"},
                      RefusedName{"LineBreak", "line\nbreak", "line\\x0Abreak"},
                      RefusedName{"Nul", std::string("nul\0in", 6), "nul\\x00in"},
                      RefusedName{"Delete", "del\x7f", "del\\x7F"}, RefusedName{"Empty", "", ""},
                      RefusedName{"Spaces", "   ", "   "}),
    [](const auto& param) { return param.param.label; });

TEST_F(SaveLoadLevelUITest, OrdinaryNamesAreAcceptedAsTypedWithoutTheSpacesAroundThem) {
    // Dots are refused in front of a name, not inside or behind it: "x..y" passes, and "x."
    // becomes "x..lvl" because the extension is simply added. " padded " shows the trimming and
    // gives padded.lvl. The escaped bytes in the sixth case are valid UTF-8, so names beyond ASCII
    // are accepted.
    struct Case {
        std::string typed, file;
    } cases[] = {{"level3", "level3.lvl"},   {"my level", "my level.lvl"},
                 {"v1.2", "v1.2.lvl"},       {"x.", "x..lvl"},
                 {" padded ", "padded.lvl"}, {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9.lvl"},
                 {"a-b_c", "a-b_c.lvl"},     {"x..y", "x..y.lvl"}};
    std::vector<std::string> names;
    for (const Case& c : cases) {
        EXPECT_TRUE(SaveLoadLevelUI::IsSafeFileName(c.typed)) << c.typed;
        SaveAs(c.typed);
        EXPECT_TRUE(std::filesystem::exists(dir / ("data/" + c.file))) << c.typed;
        names.push_back(c.typed);
    }
    // The file check alone would not notice a name handed to the handler twice; the equal counts
    // do.
    EXPECT_EQ(saved.size(), names.size());
    EXPECT_EQ(log.Count(Level::Error), 0) << log.All();
}

// --- listing ---

struct PagingCase {
    int files;
    // Per page: how many entries, and whether PREV and NEXT are offered.
    struct Page {
        // At most ten. PREV, NEXT and EXIT are not counted here.
        int entries;
        bool prev;
        bool next;
    };
    // One element for each expected page; its size also tells the test how far to walk with NEXT.
    std::vector<Page> pages;
};

void PrintTo(const PagingCase& paging, std::ostream* out) {
    *out << paging.files << " files";
}

class SaveLoadLevelUIPagingTest : public SaveLoadLevelUITest,
                                  public ::testing::WithParamInterface<PagingCase> {};

TEST_P(SaveLoadLevelUIPagingTest, PagesHoldTenEntriesWithPrevNextAndExitLast) {
    const PagingCase& paging = GetParam();
    MakeLevelFiles(paging.files);
    // Files the list must never show: another extension, and a name that is only the
    // extension.
    dir.Write("data/notes.txt", "x");
    dir.Write("data/.lvl", "x");
    dir.Write("data/old.lvl.bak", "x");
    OpenList();

    const std::vector<std::string>& names = panel->GetFileNames();
    // The listing holds the names of all pages, not just the one on screen, and must leave out the
    // three stray files. This is an ASSERT because the page slices below index into it, and a
    // shorter listing would send them past its end.
    ASSERT_EQ(static_cast<int>(names.size()), paging.files);
    EXPECT_TRUE(panel->IsMenuVisible());
    EXPECT_TRUE(panel->GetFileMenu()->Visible());

    // Forwards with NEXT, then back with PREV: each page shows its slice of the
    // listing in order, then its paging items, then EXIT.
    auto expectPage = [&](int index) {
        const PagingCase::Page& page = paging.pages[static_cast<std::size_t>(index)];
        // Page `index` starts at entry index * 10: with 25 files, page 2 begins at entry 20 and
        // takes 5. The expected names come from the panel's own listing, so this checks the
        // slicing; the sort order has a test of its own.
        std::vector<std::string> expected(names.begin() + index * 10,
                                          names.begin() + index * 10 + page.entries);
        if (page.prev) expected.push_back("-----PREV-----");
        if (page.next) expected.push_back("-----NEXT-----");
        expected.push_back("-----EXIT-----");
        EXPECT_EQ(Shown(), expected) << "page " << index;
        EXPECT_EQ(panel->GetPage(), index);
    };
    const int last = static_cast<int>(paging.pages.size()) - 1;
    for (int index = 0; index <= last; ++index) {
        expectPage(index);
        if (index < last) TapItem(ItemWithText(panel->GetFileMenu(), "-----NEXT-----"));
    }
    // The last page has just been checked, so the way back starts one before it. With a single
    // page, last is 0, index starts at -1 and the loop does not run.
    for (int index = last - 1; index >= 0; --index) {
        TapItem(ItemWithText(panel->GetFileMenu(), "-----PREV-----"));
        expectPage(index);
    }
    EXPECT_TRUE(panel->IsMenuVisible());
    // Paging items are tapped in the same menu as the files, and none of those taps may be taken
    // for a choice.
    EXPECT_TRUE(loaded.empty());
}

// 25 files give a first, a middle and a last page. 10 fill one page exactly and must not offer an
// empty second one, while 11 put a single entry on it. 0 files still make one page, which holds
// only EXIT.
INSTANTIATE_TEST_SUITE_P(
    Counts, SaveLoadLevelUIPagingTest,
    ::testing::Values(PagingCase{25, {{10, false, true}, {10, true, true}, {5, true, false}}},
                      PagingCase{10, {{10, false, false}}},
                      PagingCase{11, {{10, false, true}, {1, true, false}}},
                      PagingCase{1, {{1, false, false}}}, PagingCase{0, {{0, false, false}}}),
    [](const auto& param) { return std::to_string(param.param.files) + "Files"; });

TEST_F(SaveLoadLevelUITest, TheItemsStandInOneColumnWithoutOverlapping) {
    MakeLevelFiles(25);
    OpenList();
    TapItem(ItemWithText(panel->GetFileMenu(), "-----NEXT-----"));
    const std::vector<eng::Node*>& items = panel->GetFileMenu()->Children();
    // The middle page is the longest one possible: ten entries, PREV, NEXT and EXIT make 13.
    ASSERT_EQ(items.size(), 13u);
    for (std::size_t i = 1; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->Position().x, 0.0f);
        // Y grows upwards, so the top of each item must lie below the bottom of the one before it.
        EXPECT_LT(items[i]->BoundingBox().MaxY(), items[i - 1]->BoundingBox().MinY()) << i;
    }
    // The whole column fits in the window.
    EXPECT_LE(items.front()->ToWorld({0, items.front()->ContentSize().height}).y, editortest::kWindowHeight);
    EXPECT_GE(items.back()->ToWorld({0, 0}).y, 0.0f);
}

// A dark card lies under the list and under the field while they are shown, so their
// text reads over the board; it covers every entry and goes with them.
TEST_F(SaveLoadLevelUITest, CardsUnderTheListAndTheFieldComeAndGoWithThem) {
    eng::SolidLayer* listCard = panel->GetListBackdrop();
    eng::SolidLayer* fieldCard = panel->GetFieldBackdrop();
    ASSERT_NE(listCard, nullptr);
    ASSERT_NE(fieldCard, nullptr);
    EXPECT_FALSE(listCard->Visible());
    EXPECT_FALSE(fieldCard->Visible());
    EXPECT_LT(listCard->Z(), panel->GetFileMenu()->Z());
    EXPECT_LT(fieldCard->Z(), panel->GetNameField()->Z());

    MakeLevelFiles(3);
    dir.Write("data/a_much_longer_name_than_the_others.lvl", "");  // sets the width
    OpenList();
    ASSERT_TRUE(listCard->Visible());
    // The items' own positions are relative to the menu, so the card and the item corners are all
    // converted to world coordinates before they are compared.
    const eng::Rect card(listCard->ToWorld({0, 0}), listCard->ContentSize());
    for (eng::Node* item : panel->GetFileMenu()->Children()) {
        const eng::Vec2 low = item->ToWorld({0, 0});
        const eng::Vec2 high = item->ToWorld({item->ContentSize().width, item->ContentSize().height});
        // The cast is part of the failure message and is evaluated only if the check fails; it
        // counts on the item being a MenuLabel.
        EXPECT_TRUE(card.Contains(low) && card.Contains(high)) << dynamic_cast<eng::MenuLabel*>(item)->Text();
    }
    TapItem(ItemWithText(panel->GetFileMenu(), "-----EXIT-----"));
    EXPECT_FALSE(listCard->Visible());

    panel->ButSaveLevelClick(nullptr);
    EXPECT_TRUE(fieldCard->Visible());
    const eng::Rect fieldArea(fieldCard->ToWorld({0, 0}), fieldCard->ContentSize());
    EXPECT_TRUE(fieldArea.Contains(panel->GetNameField()->Position()));
    // Nothing has been typed or loaded, so this Return confirms an empty name and ends in a
    // refusal. The card has to disappear on that path too.
    Press(eng::Key::Return);
    EXPECT_FALSE(fieldCard->Visible());
}

TEST_F(SaveLoadLevelUITest, ThePageChangesOnlyAfterTheTapHasBeenHandled) {
    MakeLevelFiles(12);
    OpenList();
    const std::vector<std::string> firstPage = Shown();
    const eng::Vec2 next = CentreOf(ItemWithText(panel->GetFileMenu(), "-----NEXT-----"));
    // The touch is sent by hand so that the state can be read right after it ends, before another
    // frame runs. The page number has changed by then but the items have not: replacing them at
    // once would remove the tapped item while the menu is still working on it. With 12 files the
    // second page holds the two that are left.
    Touch(eng::TouchPhase::Began, next);
    Frames(1);
    Touch(eng::TouchPhase::Ended, next);
    EXPECT_EQ(panel->GetPage(), 1);
    EXPECT_EQ(Shown(), firstPage);  // nothing rebuilt inside the menu's handling
    Frames(2);
    EXPECT_EQ(Shown().size(), 4u);  // two entries, PREV, EXIT
}

TEST_F(SaveLoadLevelUITest, AStrayPagingCallStaysOnTheExistingPages) {
    MakeLevelFiles(3);
    OpenList();
    // Three files make one page, where NEXT is not offered. An item carrying the NEXT tag is
    // therefore made by hand and passed to the handler: the request for page 1 must end at page 0,
    // with the three entries and EXIT still shown.
    eng::MenuItem* next = eng::MenuItem::Create({1, 1}, nullptr);
    next->SetTag(SaveLoadLevelUI::kNextTag);
    panel->ButShowNextLevelsClicked(next);
    Frames(2);
    EXPECT_EQ(panel->GetPage(), 0);
    EXPECT_EQ(Shown().size(), 4u);
}

TEST_F(SaveLoadLevelUITest, ExitClosesTheListWithoutLoadingOrALogLine) {
    MakeLevelFiles(3);
    OpenList();
    TapItem(ItemWithText(panel->GetFileMenu(), "-----EXIT-----"));
    EXPECT_FALSE(panel->IsMenuVisible());
    EXPECT_FALSE(panel->GetFileMenu()->Visible());
    EXPECT_TRUE(loaded.empty());
    // Leaving the list is neither a success nor a failure, so the whole log must be empty, not
    // just its errors.
    EXPECT_TRUE(log.Lines().empty()) << log.All();
}

TEST_F(SaveLoadLevelUITest, SaveWhileTheListIsOpenClosesTheListFirst) {
    MakeLevelFiles(2);
    OpenList();
    panel->ButSaveLevelClick(nullptr);
    EXPECT_FALSE(panel->GetFileMenu()->Visible());
    EXPECT_FALSE(panel->GetListBackdrop()->Visible());
    EXPECT_TRUE(panel->GetNameField()->Attached());
    // Nothing has been saved or loaded before, so the field opens empty and needs no clearing
    // before this name is typed.
    Type("after_list");
    Press(eng::Key::Return);
    EXPECT_EQ(saved, std::vector<std::string>{"after_list.lvl"});
    EXPECT_FALSE(panel->IsMenuVisible());
    EXPECT_TRUE(loaded.empty());
}

TEST_F(SaveLoadLevelUITest, TheListIsSortedByNameWithNumbersByTheirValueAndLettersWithoutCase) {
    // The names are written in mixed order, so the order of creation cannot pass for sorting. A
    // and a are two files only on a file system that tells upper and lower case apart.
    for (const char* name : {"level10", "b", "level2", "Bridge", "A", "level1", "level02x", "a", "arch",
                             "level2x", "x9y10", "x9y9"})
        dir.Write(std::string("data/") + name + ".lvl", "");
    OpenList();
    // Digit runs count by value, so level2 comes before level10 and x9y9 before x9y10; plain text
    // order would reverse both pairs. Names that are equal by these rules still have a fixed
    // order: A before a, and level02x before level2x.
    EXPECT_EQ(panel->GetFileNames(),
              (std::vector<std::string>{"A.lvl", "a.lvl", "arch.lvl", "b.lvl", "Bridge.lvl", "level1.lvl",
                                        "level2.lvl", "level02x.lvl", "level2x.lvl", "level10.lvl",
                                        "x9y9.lvl", "x9y10.lvl"}));
    EXPECT_EQ(Shown().front(), "A.lvl");
}

TEST_F(SaveLoadLevelUITest, AnEmptyFolderListsOnlyExit) {
    // Even with no files there is a page to show, since EXIT is the way out of the list.
    OpenList();
    EXPECT_EQ(Shown(), std::vector<std::string>{"-----EXIT-----"});
}

// --- loading ---

TEST_F(SaveLoadLevelUITest, ChoosingAFileLoadsItAndProposesItsNameAtTheNextSave) {
    dir.Write("data/level3.lvl", "MaxLayerCount = 1\n");
    OpenList();
    TapItem(ItemWithText(panel->GetFileMenu(), "level3.lvl"));
    EXPECT_EQ(loaded, std::vector<std::string>{"level3.lvl"});
    EXPECT_FALSE(panel->IsMenuVisible());
    EXPECT_FALSE(panel->GetFileMenu()->Visible());
    EXPECT_TRUE(log.Has(Level::Info, "Success loading file level3.lvl")) << log.All();
    // The handler and the log line get the file name as listed, while the current name drops the
    // extension. The next save adds it again, so a loaded level goes back to level3.lvl and not to
    // level3.lvl.lvl.
    EXPECT_EQ(panel->GetCurrentName(), "level3");
    panel->ButSaveLevelClick(nullptr);
    EXPECT_EQ(panel->GetNameField()->Text(), "level3");
}

TEST_F(SaveLoadLevelUITest, OnlyTheEndingExtensionLeavesTheProposedName) {
    dir.Write("data/a.lvl.b.lvl", "");
    OpenList();
    TapItem(ItemWithText(panel->GetFileMenu(), "a.lvl.b.lvl"));
    // Cutting at the first .lvl would leave "a", and removing both would leave "a.b". Just the
    // last four characters go.
    EXPECT_EQ(panel->GetCurrentName(), "a.lvl.b");
}

TEST_F(SaveLoadLevelUITest, AFailedLoadLogsTheErrorAndKeepsTheProposedName) {
    SaveAs("kept");
    log.Clear();
    loadResult = false;
    dir.Write("data/broken.lvl", "");
    OpenList();
    TapItem(ItemWithText(panel->GetFileMenu(), "broken.lvl"));
    EXPECT_EQ(loaded, std::vector<std::string>{"broken.lvl"});
    EXPECT_TRUE(log.Has(Level::Error, "Error loading file broken.lvl")) << log.All();
    EXPECT_FALSE(log.Has(Level::Info, "Success loading file")) << log.All();
    // Had the failed load taken over the name, the next SAVE would propose broken, and confirming
    // it would overwrite that file with a level that did not come from it.
    EXPECT_EQ(panel->GetCurrentName(), "kept");
}

TEST_F(SaveLoadLevelUITest, AListedNameWithAPathSeparatorIsNotLoaded) {
    dir.Write("data/a\\b.lvl", "");  // a legal file name here, but a path elsewhere
    OpenList();
    // The entry is listed because its extension matches, but it is turned down when chosen, before
    // the load handler is asked. Saving refuses the same name.
    TapItem(ItemWithText(panel->GetFileMenu(), "a\\b.lvl"));
    EXPECT_TRUE(loaded.empty());
    EXPECT_TRUE(log.Has(Level::Error, "Error loading file a\\b.lvl")) << log.All();
}

TEST_F(SaveLoadLevelUITest, WithoutALoadHandlerChoosingAFileFails) {
    // With the handler taken away, a choice must end as a failed load and must not set the current
    // name.
    panel->SetLoadHandler({});
    dir.Write("data/x.lvl", "");
    OpenList();
    TapItem(ItemWithText(panel->GetFileMenu(), "x.lvl"));
    EXPECT_TRUE(log.Has(Level::Error, "Error loading file x.lvl")) << log.All();
    EXPECT_EQ(panel->GetCurrentName(), "");
}

TEST_F(SaveLoadLevelUITest, TheFileThatOnlyHasTheExtensionIsNeverListed) {
    // An empty name is refused, so the editor cannot make ".lvl"; one put there by hand
    // is still not offered.
    SaveAs("");
    EXPECT_FALSE(std::filesystem::exists(dir / "data/.lvl"));
    dir.Write("data/.lvl", "MaxLayerCount = 1\n");
    dir.Write("data/real.lvl", "MaxLayerCount = 1\n");
    OpenList();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"real.lvl", "-----EXIT-----"}));
}

TEST_F(SaveLoadLevelUITest, GetMenuLevelSelectedItemHidesTheMenuAndNamesTheEntry) {
    MakeLevelFiles(1);
    OpenList();
    eng::Menu* menu = panel->GetFileMenu();
    // Called directly instead of through a tap. A file entry returns its text; EXIT and a null
    // item return an empty string, which lets a caller tell leaving from loading.
    EXPECT_EQ(panel->GetMenuLevelSelectedItem(menu, ItemWithText(menu, "lvl1.lvl")), "lvl1.lvl");
    EXPECT_FALSE(menu->Visible());
    // The first call has hidden the menu. It is shown again so that the next visibility check
    // proves that the EXIT call hides it as well.
    menu->SetVisible(true);
    EXPECT_EQ(panel->GetMenuLevelSelectedItem(menu, ItemWithText(menu, "-----EXIT-----")), "");
    EXPECT_FALSE(menu->Visible());
    EXPECT_EQ(panel->GetMenuLevelSelectedItem(menu, nullptr), "");
}

TEST_F(SaveLoadLevelUITest, AnotherExtensionListsAndSavesWithIt) {
    // Set after Init, so the extension must be looked up when listing and saving: two.lvl drops
    // out of the list and three is saved as three.map.
    panel->SetFileExtension(".map");
    dir.Write("data/one.map", "");
    dir.Write("data/two.lvl", "");
    OpenList();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"one.map", "-----EXIT-----"}));
    TapItem(ItemWithText(panel->GetFileMenu(), "-----EXIT-----"));
    SaveAs("three");
    EXPECT_EQ(saved, std::vector<std::string>{"three.map"});
}

}  // namespace
