// The player's screens on the headless engine, as the game runs them: the built asset
// tree (images, fonts, sounds, the twenty levels), the virtual screen sized from the
// device frame, the per-frame services, the icon sheet, progress and settings read
// from a fresh store in a temporary writable folder, the fixed clock of 1/60 s.
// The device host is a native seam that records every call (and answers canSendEmail
// as the test says); the games-services package records level starts and ends as
// trace lines, so their order against scene changes shows in one list.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../support/game_world.h"
#include "../../../support/log_capture.h"
#include "../../../support/temp_dir.h"
#include "Bridges/HostSeam.h"
#include "Bridges/SWLevelUp.h"
#include "Bridges/ServicesPackage.h"
#include "CommonClasses/CorePlatform/InputHelper.h"
#include "CommonClasses/CorePlatform/TotalTimeCounter.h"
#include "CommonClasses/Ferrox/Button.h"
#include "CommonClasses/Ferrox/EventLocator.h"
#include "ZorbelGame/Gameplay/IconsHolder.h"
#include "ZorbelGame/Progress/LevelProgress.h"
#include "ZorbelGame/Screens/LevelGuide.h"
#include "ZorbelGame/Screens/SceneBaseWithToucheableLayers.h"
#include "ZorbelGame/Screens/SceneManager.h"
#include "ZorbelGame/Screens/ZorbelSelectLevelLayer.h"
#include "eng/audio.h"
#include "eng/headless.h"
#include "eng/label.h"
#include "eng/runtime.h"
#include "eng/sprite.h"
#include "eng/store.h"
#include "eng/texture.h"
#include "eng/trace.h"

namespace screenstest {

constexpr float kStep = 1.0f / 60.0f;
// Long enough for any fade between two screens (1 s) to have finished.
constexpr int kSceneChangeFrames = 70;
// A click reaches the delegate after the 0.25 s release animation.
constexpr int kClickFrames = 20;

struct HostCall {
    std::string method;
    std::vector<sk::HostArg> args;
};

// Level statistics and the rating page as trace lines, and the posts made to the
// social networks; every other call does what the absent package does. Nobody is
// logged in to a social network unless a test says so.
class RecordingPackage : public sk::ServicesPackage {
public:
    struct Post {
        sk::Provider provider;
        std::string message, link, picture;
    };
    bool IsLoggedIn(sk::Provider) override { return loggedIn; }
    void UpdateStory(sk::Provider provider, const std::string& message, const std::string&,
                     const std::string&, const std::string&, const std::string& link,
                     const std::string& picture, const std::string&) override {
        posts.push_back({provider, message, link, picture});
    }
    // The story dialog carries the message in its payload.
    void OpenStoryDialog(sk::Provider provider, const std::string&, const std::string&, const std::string&,
                         const std::string& link, const std::string& picture,
                         const std::string& payload) override {
        posts.push_back({provider, payload, link, picture});
    }
    bool loggedIn = false;
    std::vector<Post> posts;

    sk::LevelIds Level(const std::string&, int index) override {
        std::string n = std::to_string(index);
        return {"level" + n, "score" + n, "gate" + n};
    }
    bool StartLevel(const std::string& levelId) override {
        eng::Trace::Emit("stats", {{"started", levelId}});
        return true;
    }
    void EndLevel(const std::string& levelId, bool completed) override {
        eng::Trace::Emit("stats", {{"ended", levelId}, {"completed", completed}});
    }
    void OpenAppRatingPage() override { eng::Trace::Emit("stats", {{"rating_page", true}}); }
};

// One for the process: the service wrappers remember the package they registered
// with when the launch configures them, and must never meet a destroyed one.
inline RecordingPackage& ThePackage() {
    static RecordingPackage package;
    return package;
}

class ScreensTest : public ::testing::Test {
protected:
    // The device frame; the virtual screen follows it as at start-up.
    virtual eng::Size FrameSize() const { return {1136, 640}; }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(testsupport::OpenGameWorld(dir.path(), FrameSize()));
        eng::Audio::Inst().SetDevice(&audio);

        RegisterHost();
        sk::SetHost(&seam);
        ThePackage().loggedIn = false;
        ThePackage().posts.clear();
        sk::ServicesPackage::Install(&ThePackage());
        sk::SWLevelUp::shared()->init(20);

        eng::Trace::SetSink([this](const std::string& line) { trace.push_back(line); });
        audio.Clear();
        // Level 1 as it always was: the guide's own tests switch it on.
        LevelGuide::SetAllowed(false);
    }

    void TearDown() override {
        LevelGuide::SetAllowed(true);
        eng::Trace::SetSink({});
        testsupport::CloseGameWorld();
        TotalTimeCounter::SetRealTimeForTests(nullptr);
        sk::ServicesPackage::Install(nullptr);
        sk::SetHost(nullptr);
    }

    // Writes the three progress values as an earlier run would have left them.
    void SeedProgress(int points, int unlockedIndex, int score = 0) {
        eng::Store& store = eng::Store::Inst();
        store.SetInt(LevelProgress::kUnlockPointsKey, points);
        store.SetInt(LevelProgress::kUnlockedLevelIndexKey, unlockedIndex);
        store.SetInt(LevelProgress::kTotalScoreKey, score);
        ASSERT_TRUE(store.Flush());
        LevelProgress::Inst()->Reload();
    }

    // Runs `scene` as the first screen and lets one frame pass.
    void Start(SceneBase* scene) {
        SceneManager::Inst()->RunFirstScene(scene);
        Frames(1);
    }

    static void Frames(int count) {
        for (int i = 0; i < count; ++i) eng::Runtime::Inst().RunFrame(kStep);
    }

    // The current screen's layer when it is a T, else null.
    template <class T>
    static T* Screen() {
        auto* scene = dynamic_cast<SceneBaseWithToucheableLayers*>(SceneManager::Inst()->GetCurrentScene());
        if (!scene || scene->GetLayers().empty()) return nullptr;
        return dynamic_cast<T*>(scene->GetLayers().front());
    }

    static eng::Vec2 ToView(eng::Vec2 world) { return eng::Runtime::Inst().WorldToView(world); }

    // A finger down at a world point, one frame, up at another (the same by default).
    static void Tap(eng::Vec2 world) { Touch(world, world, 1); }
    static void Touch(eng::Vec2 down, eng::Vec2 up, int framesHeld) {
        eng::Runtime& runtime = eng::Runtime::Inst();
        runtime.InjectTouch(eng::TouchPhase::Began, 0, ToView(down));
        Frames(framesHeld);
        if (up.x != down.x || up.y != down.y) runtime.InjectTouch(eng::TouchPhase::Moved, 0, ToView(up));
        runtime.InjectTouch(eng::TouchPhase::Ended, 0, ToView(up));
        Frames(1);
    }

    // Where a button is on the screen.
    static eng::Vec2 WorldOf(const eng::Node* node) {
        return node->Parent() ? node->Parent()->ToWorld(node->Position()) : node->Position();
    }

    // The direct child button of `parent` with `tag`, or null.
    static ig_interface::Button* ButtonWithTag(const eng::Node* parent, int tag) {
        if (!parent) return nullptr;
        for (eng::Node* child : parent->Children()) {
            auto* button = dynamic_cast<ig_interface::Button*>(child);
            if (button && button->Tag() == tag) return button;
        }
        return nullptr;
    }

    // What a node shows, as the layout tables write it: an image file under the asset
    // folder ("textures/gui/back_menu.png"), a cell of the icon sheet ("icon 21"), a
    // label's text in quotes, or what its children show, one after the other (a wide
    // button: its picture, then its caption). A button shows its normal image.
    static std::string Shows(const eng::Node* node) {
        if (!node) return "";
        if (auto* button = dynamic_cast<const ig_interface::Button*>(node))
            return Shows(button->GetNormalImage());
        if (auto* label = dynamic_cast<const eng::TextLabel*>(node)) return "\"" + label->Text() + "\"";
        if (auto* sprite = dynamic_cast<const eng::Sprite*>(node)) {
            for (int cell = 0; cell < IconsHolder::kCellCount; ++cell) {
                if (sprite->GetFrame() == IconsHolder::Inst()->GetFrame(static_cast<IconType::Type>(cell)))
                    return "icon " + std::to_string(cell);
            }
            if (!sprite->GetTexture()) return "";
            const std::string& path = sprite->GetTexture()->Path();
            const std::size_t at = path.rfind("assets/");
            return at == std::string::npos ? path : path.substr(at + 7);
        }
        std::string shown;
        for (const eng::Node* child : node->Children()) {
            const std::string part = Shows(child);
            if (part.empty()) continue;
            shown += (shown.empty() ? "" : " ") + part;
        }
        return shown;
    }

    // One button of a layout table, as the live screen must have it.
    struct ButtonRow {
        const char* name;
        int tag;
        float x, y;  // fractions of the virtual screen
        float scale;
        const char* shows;
        int z;
        bool clicksAtRelease;  // the click-immediately flag
    };
    // Each row's button among the children of `parent`, found by its tag.
    static void ExpectButtons(const eng::Node* parent, const std::vector<ButtonRow>& rows) {
        for (const ButtonRow& row : rows) {
            SCOPED_TRACE(row.name);
            ig_interface::Button* button = ButtonWithTag(parent, row.tag);
            ASSERT_NE(button, nullptr);
            EXPECT_NEAR(Fraction(button).x, row.x, 1e-4f);
            EXPECT_NEAR(Fraction(button).y, row.y, 1e-4f);
            EXPECT_FLOAT_EQ(button->ScaleX(), row.scale);
            EXPECT_FLOAT_EQ(button->ScaleY(), row.scale);
            EXPECT_EQ(Shows(button), row.shows);
            EXPECT_EQ(button->Z(), row.z);
            EXPECT_EQ(button->IsClickImmediately(), row.clicksAtRelease);
        }
    }

    // A node's position as fractions of the virtual screen, from its world position.
    static eng::Vec2 Fraction(const eng::Node* node) {
        const eng::Size window = InputHelper::GetUnscaledWindowSize();
        const eng::Vec2 world = WorldOf(node);
        return {world.x / window.width, world.y / window.height};
    }

    // Taps the button and lets its click arrive (and a 0.01 s delay after it run).
    static void Press(const eng::Node* parent, int tag) {
        ig_interface::Button* button = ButtonWithTag(parent, tag);
        ASSERT_NE(button, nullptr) << "no button " << tag;
        Tap(WorldOf(button));
        Frames(kClickFrames);
    }

    std::vector<std::string> TraceOf(const std::string& type) const {
        std::vector<std::string> lines;
        for (const std::string& line : trace) {
            if (line.find("\"type\":\"" + type + "\"") != std::string::npos) lines.push_back(line);
        }
        return lines;
    }
    // Index in the trace of the first line containing `needle`, or -1.
    int TraceIndex(const std::string& needle) const {
        for (std::size_t i = 0; i < trace.size(); ++i) {
            if (trace[i].find(needle) != std::string::npos) return static_cast<int>(i);
        }
        return -1;
    }

    std::vector<std::string> Requests(const std::string& kind) const {
        std::vector<std::string> paths;
        for (const auto& request : audio.Requests()) {
            if (request.kind == kind) paths.push_back(request.path);
        }
        return paths;
    }

    std::vector<HostCall> CallsOf(const std::string& method) const {
        std::vector<HostCall> calls;
        for (const HostCall& call : hostCalls) {
            if (call.method == method) calls.push_back(call);
        }
        return calls;
    }

    testsupport::TempDir dir;
    testsupport::LogCapture log;
    eng::RecordingAudio audio;
    std::vector<std::string> trace;
    sk::NativeHostSeam seam;
    std::vector<HostCall> hostCalls;
    bool canSendEmail = false;

private:
    void RegisterHost() {
        const char* helper = "com/morvickllc/skhelper/Helper";
        const char* ads = "com/morvickllc/skads/Ads";
        auto record = [this](const char* method) {
            return [this, method](const std::vector<sk::HostArg>& args) {
                hostCalls.push_back({method, args});
                return false;
            };
        };
        seam.Register(helper, "sharedCanSendEmail", "()Z", [this](const std::vector<sk::HostArg>& args) {
            hostCalls.push_back({"sharedCanSendEmail", args});
            return canSendEmail;
        });
        seam.Register(helper, "sharedPresentEmailComposer",
                      "(Ljava/lang/String;[Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                      record("sharedPresentEmailComposer"));
        seam.Register(helper, "sharedOpenUrl", "(Ljava/lang/String;)V", record("sharedOpenUrl"));
        seam.Register(
            helper, "sharedShowDialogBox",
            "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
            record("sharedShowDialogBox"));
        seam.Register(ads, "sharedShowRewardedVideo", "(I)V", record("sharedShowRewardedVideo"));
    }
};

}  // namespace screenstest
