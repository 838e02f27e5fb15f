// The yes/no alert: where its text and buttons stand, that each button answers once
// with its value, and that the alert leaves its host shortly after the answer.
#include "CommonClasses/CoreFerrox/UI/UIDebugAlert.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "eng/node.h"
#include "eng/runtime.h"

namespace {

// Plays the screen that shows the alert and receives its answer. The answers are kept in a list,
// not as a last value, so one given twice is noticed.
class Host : public eng::Node {
public:
    void OnAnswer(bool yes) { answers.push_back(yes); }
    std::vector<bool> answers;
};

// Gives each test a running scene with one Host in it. The tests show an alert on the host, tap it
// or call it, then look at the answers and at whether the alert is still among the host's
// children.
class UIDebugAlertTest : public editortest::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        scene = eng::Scene::Create();
        eng::Runtime::Inst().RunWithScene(scene);
        host = new Host;
        scene->AddChild(host);
        // Creating the host with new leaves one reference with the test. It is given up once the
        // scene holds the host, so TearDown has nothing to delete.
        host->Release();  // the scene keeps it
    }

    // Searches the direct children by type, so a test can ask whether the alert is gone without
    // using a pointer that may no longer be valid.
    bool AlertOnHost() const {
        for (eng::Node* child : host->Children())
            if (dynamic_cast<UIDebugAlert*>(child)) return true;
        return false;
    }

    eng::Scene* scene = nullptr;
    Host* host = nullptr;
};

TEST_F(UIDebugAlertTest, ShowsTheQuestionAboveYesAndNoInTheMiddleOfTheWindow) {
    // The host is passed twice: first as the node the alert hangs on, then as the object whose
    // member gets the answer.
    UIDebugAlert* alert = UIDebugAlert::ShowAlert(host, "Really?", host, &Host::OnAnswer);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->Parent(), host);
    EXPECT_EQ(alert->Z(), 100);

    const float w = editortest::kWindowWidth, h = editortest::kWindowHeight;
    ASSERT_NE(alert->GetTextLabel(), nullptr);
    EXPECT_EQ(alert->GetTextLabel()->Text(), "Really?");
    EXPECT_EQ(alert->GetTextLabel()->Position(), eng::Vec2(0.5f * w, 0.5f * h + 50.0f));

    ASSERT_NE(alert->GetMenu(), nullptr);
    EXPECT_EQ(alert->GetMenu()->Parent(), alert);
    EXPECT_EQ(alert->GetMenu()->Z(), 100);
    // With the menu at the origin, the item positions below are not shifted by it: YES stands 50
    // to the left of the middle and NO 50 to the right.
    EXPECT_EQ(alert->GetMenu()->Position(), eng::Vec2(0.0f, 0.0f));
    EXPECT_EQ(ItemTexts(alert->GetMenu()), (std::vector<std::string>{"YES", "NO"}));
    EXPECT_EQ(alert->GetYesItem()->Tag(), UIDebugAlert::kYesTag);
    EXPECT_EQ(alert->GetNoItem()->Tag(), UIDebugAlert::kNoTag);
    EXPECT_EQ(alert->GetYesItem()->Position(), eng::Vec2(0.5f * w - 50.0f, 0.5f * h));
    EXPECT_EQ(alert->GetNoItem()->Position(), eng::Vec2(0.5f * w + 50.0f, 0.5f * h));
    // YES and NO do not overlap, so a tap on one never answers with the other.
    EXPECT_LT(alert->GetYesItem()->BoundingBox().MaxX(), alert->GetNoItem()->BoundingBox().MinX());
    EXPECT_EQ(TraceOf("alert").size(), 1u);
}

struct AnswerCase {
    // Picks the button in the test body, where anything but "YES" means NO, and also names the
    // case.
    const char* button;
    bool expected;
};

void PrintTo(const AnswerCase& answer, std::ostream* out) {
    *out << answer.button;
}

class UIDebugAlertAnswerTest : public UIDebugAlertTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(UIDebugAlertAnswerTest, TheTappedButtonAnswersOnceThenTheAlertLeavesItsHost) {
    std::vector<bool> answers;
    UIDebugAlert* alert = UIDebugAlert::ShowAlert(
        host, "Sure?", QFunction<void(bool)>([&](bool yes) { answers.push_back(yes); }));
    ASSERT_NE(alert, nullptr);
    eng::MenuLabel* pressed =
        std::string(GetParam().button) == "YES" ? alert->GetYesItem() : alert->GetNoItem();
    eng::MenuLabel* other = pressed == alert->GetYesItem() ? alert->GetNoItem() : alert->GetYesItem();
    // Both centres are taken before the first tap, because the items leave together with the
    // alert.
    const eng::Vec2 pressedAt = CentreOf(pressed), otherAt = CentreOf(other);

    Tap(pressedAt);
    EXPECT_EQ(answers, std::vector<bool>{GetParam().expected});
    // Still on screen for the removal delay; a second tap in that time answers nothing.
    EXPECT_TRUE(AlertOnHost());
    // No frame runs between this press and its release, which keeps the second tap inside the
    // removal delay. The three frames after it outlast that delay.
    Touch(eng::TouchPhase::Began, otherAt);
    Touch(eng::TouchPhase::Ended, otherAt);
    Frames(3);
    EXPECT_EQ(answers, std::vector<bool>{GetParam().expected});
    EXPECT_FALSE(AlertOnHost());
}

INSTANTIATE_TEST_SUITE_P(Buttons, UIDebugAlertAnswerTest,
                         ::testing::Values(AnswerCase{"YES", true}, AnswerCase{"NO", false}),
                         [](const auto& param) { return std::string(param.param.button); });

TEST_F(UIDebugAlertTest, TheMemberFormCallsTheTargetsHandler) {
    UIDebugAlert* alert = UIDebugAlert::ShowAlert(host, "Member?", host, &Host::OnAnswer);
    ASSERT_NE(alert, nullptr);
    TapItem(alert->GetNoItem());
    EXPECT_EQ(host->answers, std::vector<bool>{false});
}

TEST_F(UIDebugAlertTest, TheHostsAnswerCountsOnceAndTheButtonsStopListening) {
    UIDebugAlert* alert = UIDebugAlert::ShowAlert(host, "Closed for you", host, &Host::OnAnswer);
    ASSERT_NE(alert, nullptr);
    // The first answer wins: false is kept, and neither the later true nor the tap on YES adds
    // another. The alert must outlive its answer for a moment, or the second call and the tap
    // would use a removed node.
    alert->Answer(false);
    alert->Answer(true);
    TapItem(alert->GetYesItem());
    EXPECT_EQ(host->answers, std::vector<bool>{false});
    EXPECT_FALSE(AlertOnHost());
}

TEST_F(UIDebugAlertTest, WithoutACallbackAButtonOnlyClosesTheAlert) {
    // An empty callback is allowed; the button must close the alert without calling it.
    UIDebugAlert* alert = UIDebugAlert::ShowAlert(host, "Nobody listens", QFunction<void(bool)>());
    ASSERT_NE(alert, nullptr);
    TapItem(alert->GetYesItem());
    EXPECT_FALSE(AlertOnHost());
}

TEST_F(UIDebugAlertTest, AnItemWithAnotherTagAnswersNothing) {
    // The optional keeps "no answer" apart from an answer of false.
    std::optional<bool> answer;
    UIDebugAlert* alert =
        UIDebugAlert::ShowAlert(host, "?", QFunction<void(bool)>([&](bool yes) { answer = yes; }));
    ASSERT_NE(alert, nullptr);
    eng::MenuItem* stray = eng::MenuItem::Create({10, 10}, nullptr);
    stray->SetTag(7);
    alert->OnAlertButtonClick(stray);
    alert->OnAlertButtonClick(nullptr);
    // Three frames are enough for an answered alert to leave, so finding it still there shows that
    // the stray clicks did not start the removal either.
    Frames(3);
    EXPECT_FALSE(answer.has_value());
    EXPECT_TRUE(AlertOnHost());
}

TEST_F(UIDebugAlertTest, AnAnswerThatClearsTheHostIsSafe) {
    bool answered = false;
    // The callback drops the alert from the host while the alert is still handling the tap, ahead
    // of its own delayed removal. After calling back, the alert therefore cannot count on still
    // having a parent.
    UIDebugAlert* alert =
        UIDebugAlert::ShowAlert(host, "Leave?", QFunction<void(bool)>([&](bool) {
                                    answered = true;
                                    host->RemoveAllChildren(true);  // as a screen that is left on the answer
                                }));
    ASSERT_NE(alert, nullptr);
    TapItem(alert->GetYesItem());
    EXPECT_TRUE(answered);
    EXPECT_TRUE(host->Children().empty());
}

TEST_F(UIDebugAlertTest, WithoutAHostNothingIsShownAndALineIsLogged) {
    // Without a host there is no node to hold the alert, so the result is null and callers have to
    // check it before use.
    EXPECT_EQ(UIDebugAlert::ShowAlert(nullptr, "Lost", QFunction<void(bool)>()), nullptr);
    EXPECT_TRUE(log.Has(testsupport::Level::Error, "UIDebugAlert")) << log.All();
}

}  // namespace
