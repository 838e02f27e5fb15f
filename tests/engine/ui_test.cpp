// Menus, the text field and the dialogs: the pieces a player taps and types into.
#include <gtest/gtest.h>

#include "eng/dialogs.h"
#include "eng/layer.h"
#include "eng/menu.h"
#include "eng/text_input.h"
#include "engine_fixture.h"

namespace {

using eng::Menu;
using eng::MenuItem;
using eng::MenuLabel;
using eng::TextLabel;
using eng::TouchPhase;
using eng::Vec2;
using enginetest::EngineTest;

class MenuTest : public EngineTest {
protected:
    Menu* menu = nullptr;
    std::vector<MenuItem*> pressed;
    void SetUp() override {
        EngineTest::SetUp();
        menu = Menu::Create();
        // Item positions are relative to the menu, so an item at (0, 50) is tapped at (480, 370),
        // and one left at its default place at (480, 320).
        menu->SetPosition(480, 320);
        RunScene()->AddChild(menu, 5);
    }
    MenuLabel* AddLabel(const std::string& text, int tag) {
        auto* item = MenuLabel::Create(TextLabel::Create(text, "test_font.fnt"),
                                       [this](MenuItem* sender) { pressed.push_back(sender); });
        item->SetTag(tag);
        menu->AddItem(item);
        return item;
    }
};

TEST_F(MenuTest, ATapCallsTheHandlerWithTheSender) {
    MenuLabel* first = AddLabel("AB", 1);
    MenuLabel* second = AddLabel("A", 2);
    first->SetPosition(0, 50);
    second->SetPosition(0, -50);
    // The height matters for the taps below: centred on y 370 and 270 and 20 high, the items cover
    // 360 to 380 and 260 to 280, which leaves 320 in the gap between them.
    EXPECT_EQ(first->ContentSize(), eng::Size(19, 20));
    Tap({480, 370});
    Tap({480, 270});
    Tap({480, 320});  // between them: nothing
    ASSERT_EQ(pressed.size(), 2u);
    EXPECT_EQ(pressed[0], first);
    EXPECT_EQ(pressed[1], second);
    EXPECT_EQ(pressed[1]->Tag(), 2);
}

TEST_F(MenuTest, DownOnOneItemAndUpElsewhereIsNoTap) {
    MenuLabel* first = AddLabel("AB", 1);
    MenuLabel* second = AddLabel("AB", 2);
    first->SetPosition(0, 50);
    second->SetPosition(0, -50);
    Touch(TouchPhase::Began, {480, 370});
    EXPECT_TRUE(first->Selected());
    Touch(TouchPhase::Moved, {480, 270});
    EXPECT_FALSE(first->Selected());
    Touch(TouchPhase::Ended, {480, 270});
    EXPECT_TRUE(pressed.empty());
    // Leaving and coming back is still a tap on the item.
    Touch(TouchPhase::Began, {480, 370});
    Touch(TouchPhase::Moved, {900, 900});
    // No move back is sent first: the position of the lift itself decides that the finger is on
    // the item again.
    Touch(TouchPhase::Ended, {480, 370});
    EXPECT_EQ(pressed.size(), 1u);
}

TEST_F(MenuTest, HiddenDisabledAndCancelledGiveNoTap) {
    MenuLabel* item = AddLabel("AB", 1);
    item->SetVisible(false);
    Tap({480, 320});
    item->SetVisible(true);
    item->SetEnabled(false);
    Tap({480, 320});
    item->SetEnabled(true);
    menu->SetEnabled(false);
    Tap({480, 320});
    menu->SetEnabled(true);
    Touch(TouchPhase::Began, {480, 320});
    Touch(TouchPhase::Cancelled, {480, 320});
    EXPECT_TRUE(pressed.empty());
    // The same point now gives a tap, which proves that it lies on the item and that the silence
    // before came from hiding, disabling and cancelling, not from a miss.
    Tap({480, 320});
    EXPECT_EQ(pressed.size(), 1u);
}

// A menu hidden while a finger is on an item lets the item go when the finger lifts,
// without a tap, and answers the next tap once shown again.
TEST_F(MenuTest, AMenuHiddenMidPressAnswersAgainOnceShown) {
    MenuLabel* item = AddLabel("AB", 1);
    Touch(TouchPhase::Began, {480, 320});
    ASSERT_TRUE(item->Selected());
    menu->SetVisible(false);
    Touch(TouchPhase::Ended, {480, 320});
    EXPECT_FALSE(item->Selected());
    menu->SetVisible(true);
    EXPECT_TRUE(pressed.empty());
    // Exactly one press may result: nothing of the broken-off press may count or block the new
    // one.
    Tap({480, 320});
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0], item);
}

TEST_F(MenuTest, AHandlerMayRebuildTheMenu) {
    MenuLabel* item = AddLabel("AB", 1);
    // Replaces the recording handler from AddLabel. It removes the very item whose handler is
    // running and adds another, so the menu must not rely on its old children once the handler has
    // been called.
    item->SetHandler([this](MenuItem*) {
        menu->RemoveAllChildren(true);
        AddLabel("A", 2);
    });
    Tap({480, 320});
    ASSERT_EQ(menu->Children().size(), 1u);
    EXPECT_EQ(menu->Children()[0]->Tag(), 2);
}

TEST_F(MenuTest, AlignItemsVerticallyStacksThemAroundTheOrigin) {
    MenuLabel* a = AddLabel("A", 1);     // 20 high
    MenuLabel* b = AddLabel("A\nA", 2);  // 40 high
    MenuLabel* c = AddLabel("A", 3);
    c->SetScale(0.5f);  // 10 high as drawn
    // The gap goes between items, not outside them. Heights count as drawn: with c at its unscaled
    // 20 the total would be 90 and a would sit at 35 instead of 30.
    menu->AlignItemsVertically(5);
    // Total 20 + 40 + 10 + 2 × 5 = 80, from +40 down to −40.
    EXPECT_FLOAT_EQ(a->Position().y, 30.0f);
    // Item a fills 40 to 20, so its centre is 30. After a gap of 5, b fills 15 to -25 with centre
    // -5, and after another gap c fills -30 to -40 with centre -35.
    EXPECT_FLOAT_EQ(b->Position().y, -5.0f);
    EXPECT_FLOAT_EQ(c->Position().y, -35.0f);
    EXPECT_FLOAT_EQ(a->Position().x, 0.0f);
}

TEST_F(MenuTest, TheMenuHearsBeforeTheLayerBelowIt) {
    std::vector<std::string> order;
    // A local struct can't use the variables of the function around it, so the list comes in
    // through a pointer, set before the first touch.
    struct Below : eng::Layer {
        std::vector<std::string>* order;
        void OnTouchesBegan(const eng::TouchList&) override { order->push_back("layer"); }
    };
    auto* layer = eng::MakeAtFrameEnd<Below>();
    layer->order = &order;
    layer->SetTouchEnabled(true);
    eng::Runtime::Inst().RunningScene()->AddChild(layer, 0);
    // The menu lives in the layer, as the screens put it.
    menu->Retain();
    // The Retain above keeps the menu alive while it has no parent; it may be released once the
    // layer has taken it.
    menu->RemoveFromParent(false);
    layer->AddChild(menu, 5);
    menu->Release();
    AddLabel("AB", 1)->SetHandler([&](MenuItem*) { order.push_back("menu"); });
    Touch(TouchPhase::Began, {480, 320});
    // The menu selects on began; the layer hears began afterwards.
    EXPECT_EQ(order, (std::vector<std::string>{"layer"}));
    Touch(TouchPhase::Ended, {480, 320});
    EXPECT_EQ(order, (std::vector<std::string>{"layer", "menu"}));
}

// --- text input ---

class Delegate : public eng::TextInputDelegate {
public:
    void OnEditingStarted(eng::TextInput* f) override { events.push_back("started:" + f->Text()); }
    // Confirmed() is read inside the call, so the field has to settle whether Return ended the
    // editing before it reports the end.
    void OnEditingEnded(eng::TextInput* f) override {
        events.push_back((f->Confirmed() ? "confirmed:" : "ended:") + f->Text());
    }
    std::vector<std::string> events;
};

class TextInputTest : public EngineTest {};

TEST_F(TextInputTest, TypingBackSpaceAndReturn) {
    auto* field = eng::TextInput::Create("<input file name>", "Thonburi", 46);
    RunScene()->AddChild(field);
    Delegate delegate;
    field->SetDelegate(&delegate);
    eng::Runtime& runtime = eng::Runtime::Inst();
    runtime.InjectText("lost");  // nothing attached yet
    EXPECT_EQ(field->Text(), "");

    field->AttachKeyboard();
    EXPECT_TRUE(field->Attached());
    runtime.InjectText("caf\xC3\xA9");       // "café"
    runtime.InjectText(" \xE2\x82\xAC");     // " €"
    runtime.InjectText("\xF0\x9F\x98\x80");  // an emoji, beyond U+FFFF
    EXPECT_EQ(field->Text(), "caf\xC3\xA9 \xE2\x82\xAC\xF0\x9F\x98\x80");
    runtime.InjectKey(eng::Key::BackSpace);  // the four bytes of the emoji at once
    EXPECT_EQ(field->Text(), "caf\xC3\xA9 \xE2\x82\xAC");
    runtime.InjectKey(eng::Key::BackSpace);  // the three bytes of the euro sign at once
    EXPECT_EQ(field->Text(), "caf\xC3\xA9 ");
    // This one takes the space, a single byte, so that é is last for the next.
    runtime.InjectKey(eng::Key::BackSpace);
    runtime.InjectKey(eng::Key::BackSpace);  // the two bytes of é
    EXPECT_EQ(field->Text(), "caf");
    runtime.InjectKey(eng::Key::Return);
    EXPECT_FALSE(field->Attached());
    EXPECT_EQ(runtime.KeyboardTarget(), nullptr);
    // Typing and erasing report nothing, only start and end do. The text after "started:" is empty
    // because "lost" was dropped while no field was attached.
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"started:", "confirmed:caf"}));
    EXPECT_EQ(field->Placeholder(), "<input file name>");
    EXPECT_EQ(field->FontName(), "Thonburi");
    EXPECT_EQ(field->FontSize(), 46.0f);
}

TEST_F(TextInputTest, EscapeEndsEditingUnconfirmedAndBackSpaceOnEmptyTextDoesNothing) {
    auto* field = eng::TextInput::Create("", "f", 10);
    Delegate delegate;
    field->SetDelegate(&delegate);
    field->AttachKeyboard();
    eng::Runtime::Inst().InjectKey(eng::Key::BackSpace);
    EXPECT_EQ(field->Text(), "");
    eng::Runtime::Inst().InjectText("a\nb");  // one line: the break is dropped
    EXPECT_EQ(field->Text(), "ab");
    eng::Runtime::Inst().InjectKey(eng::Key::Escape);
    EXPECT_EQ(delegate.events.back(), "ended:ab");
    // A confirmed editing does not make the next one confirmed before its Return.
    field->AttachKeyboard();
    eng::Runtime::Inst().InjectKey(eng::Key::Return);
    field->AttachKeyboard();
    // Ending from code counts as unconfirmed, like Escape. A flag left over from the Return before
    // would make the last event "confirmed:ab"; the text itself does stay from one editing to the
    // next.
    field->DetachKeyboard();
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"started:", "ended:ab", "started:ab", "confirmed:ab",
                                                         "started:ab", "ended:ab"}));
}

TEST_F(TextInputTest, AttachingASecondFieldEndsTheFirstAndADestroyedFieldLetsGo) {
    auto* first = eng::TextInput::Create("", "f", 10);
    auto* second = eng::TextInput::Create("", "f", 10);
    Delegate a, b;
    first->SetDelegate(&a);
    second->SetDelegate(&b);
    first->AttachKeyboard();
    second->AttachKeyboard();
    EXPECT_EQ(a.events, (std::vector<std::string>{"started:", "ended:"}));
    EXPECT_TRUE(second->Attached());
    // Neither field was given a parent, so the pending creation references are the last ones. The
    // second field is destroyed while it still has the keyboard.
    eng::Object::ReleasePending();  // both destroyed
    // The runtime must have forgotten the field by now, or the text injected next would go to a
    // destroyed object.
    EXPECT_EQ(eng::Runtime::Inst().KeyboardTarget(), nullptr);
    eng::Runtime::Inst().InjectText("x");  // goes nowhere, no crash
}

// --- dialogs ---

class DialogsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        eng::Runtime::Inst().GetDialogs().SetFont("test_font.fnt");
        RunScene();
        // Set last, so the trace starts empty of anything that setting up the font and the scene
        // may write.
        eng::Trace::SetSink([this](const std::string& line) { trace.push_back(line); });
    }
    // Looks for a piece of text in any line gathered so far. Tests can leave out the frame number,
    // but the fields they quote must stand in the same order as in the line.
    bool Traced(const std::string& part) const {
        for (const auto& line : trace)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> trace;
};

TEST_F(DialogsTest, ADialogIsAnsweredByATapOnItsButton) {
    eng::Dialogs& dialogs = eng::Runtime::Inst().GetDialogs();
    std::vector<int> answers;
    dialogs.Show("", "You need 3 more unlock points.", {"Yes", "No"}, [&](int b) { answers.push_back(b); });
    ASSERT_TRUE(dialogs.Open());
    EXPECT_EQ(dialogs.ButtonCount(), 2);
    Vec2 no = dialogs.ButtonLocation(1);
    Vec2 yes = dialogs.ButtonLocation(0);
    EXPECT_LT(yes.x, no.x);
    Frames(3);  // frames run on while it is open
    Tap(no);
    EXPECT_EQ(answers, (std::vector<int>{1}));
    EXPECT_FALSE(dialogs.Open());
    EXPECT_TRUE(Traced(
        R"("type":"dialog","event":"shown","title":"","message":"You need 3 more unlock points.","buttons":2)"));
    EXPECT_TRUE(Traced(R"("type":"dialog","event":"answered","title":"","button":1,"text":"No")"));
    Frames();
    // Open() is false as soon as the button is tapped, but the overlay is checked after one more
    // frame, when the dialog's nodes must be gone.
    EXPECT_TRUE(eng::Runtime::Inst().Overlay()->Children().empty());
}

// The screen changes shape under an open dialog (a resized window): the dialog stands
// in the middle of what now shows, and a tap on its buttons where they are now answers it.
TEST_F(DialogsTest, AnOpenDialogFollowsTheScreenToItsNewShape) {
    eng::Runtime& runtime = eng::Runtime::Inst();
    eng::Dialogs& dialogs = runtime.GetDialogs();
    std::vector<int> answers;
    dialogs.Show("", "Reset?", {"Yes", "No"}, [&](int b) { answers.push_back(b); });
    // The buttons stand evenly about the dialog's centre, so the point halfway between them stands
    // for the dialog's own place.
    const Vec2 before = (dialogs.ButtonLocation(0) + dialogs.ButtonLocation(1)) * 0.5f;
    EXPECT_NEAR(before.x, runtime.DesignSize().width * 0.5f, 1.0f);

    runtime.SetDesignResolution({runtime.DesignSize().width * 0.75f, runtime.DesignSize().height});
    Frames();
    const Vec2 after = (dialogs.ButtonLocation(0) + dialogs.ButtonLocation(1)) * 0.5f;
    const Vec2 middle = runtime.VisibleOrigin() +
                        Vec2(runtime.VisibleSize().width * 0.5f, runtime.VisibleSize().height * 0.5f);
    EXPECT_NEAR(after.x, middle.x, 1.0f);
    // Guards the check above: if the two middles lay close together, a dialog that stayed put
    // would pass as well.
    EXPECT_GT(std::abs(after.x - before.x), 10.0f) << "it moved";
    Tap(dialogs.ButtonLocation(1));
    EXPECT_EQ(answers, (std::vector<int>{1}));
}

TEST_F(DialogsTest, WhileADialogIsOpenTheSceneHearsNothing) {
    struct Counting : eng::Layer {
        int began = 0;
        void OnTouchesBegan(const eng::TouchList&) override { ++began; }
    };
    auto* layer = eng::MakeAtFrameEnd<Counting>();
    layer->SetTouchEnabled(true);
    eng::Runtime::Inst().RunningScene()->AddChild(layer);
    eng::Dialogs& dialogs = eng::Runtime::Inst().GetDialogs();
    dialogs.ShowMessage("All levels are unlocked!", "");
    // A tap in the corner, away from the button, then one on it. Neither may reach the layer, not
    // even the one that closes the dialog.
    Tap({5, 5});
    Tap(dialogs.ButtonLocation(0));
    EXPECT_EQ(layer->began, 0);
    EXPECT_FALSE(dialogs.Open());
    EXPECT_TRUE(Traced(R"("type":"message","event":"answered")"));
    // The same corner point now reaches the layer, so it was the dialog that held the first tap
    // back.
    Tap({5, 5});
    EXPECT_EQ(layer->began, 1);
}

TEST_F(DialogsTest, OnlyTheNewestDialogHearsAndAnswersComeInTheirOrder) {
    eng::Dialogs& dialogs = eng::Runtime::Inst().GetDialogs();
    std::vector<std::string> answers;
    dialogs.Show("first", "", {"A", "B", "C", "D"},
                 [&](int b) { answers.push_back("first " + std::to_string(b)); });
    EXPECT_EQ(dialogs.ButtonCount(), 3);  // cut to three
    EXPECT_EQ(dialogs.ButtonText(2), "C");
    // An index past the last button gives an empty text and no failure.
    EXPECT_EQ(dialogs.ButtonText(3), "");
    EXPECT_TRUE(LogContains("at most three buttons"));
    // Taken before the second dialog opens, because title, buttons and locations are those of the
    // newest open dialog. The first is not moved meanwhile, so the point still hits its button
    // later.
    Vec2 firstButton = dialogs.ButtonLocation(0);
    dialogs.Show("second", "", {}, [&](int b) { answers.push_back("second " + std::to_string(b)); });
    EXPECT_EQ(dialogs.Title(), "second");
    EXPECT_EQ(dialogs.ButtonCount(), 1);  // none given: "OK"
    EXPECT_EQ(dialogs.ButtonText(0), "OK");
    Tap(dialogs.ButtonLocation(0));
    EXPECT_EQ(dialogs.Title(), "first");
    Tap(firstButton);
    // Answers come in the order of tapping, newest dialog first, not in the order of showing.
    EXPECT_EQ(answers, (std::vector<std::string>{"second 0", "first 0"}));
}

TEST_F(DialogsTest, WithoutItsFontADialogStillHasButtonsToTap) {
    eng::Dialogs& dialogs = eng::Runtime::Inst().GetDialogs();
    dialogs.SetFont("fonts/missing.fnt");
    // No button has index -1, so an answer of 0 can't be mistaken for a handler that was not
    // called.
    int answer = -1;
    dialogs.Show("t", "m", {"Yes", "No"}, [&](int b) { answer = b; });
    // With no glyphs to measure, the button must still have an area that a tap can hit.
    Tap(dialogs.ButtonLocation(0));
    EXPECT_EQ(answer, 0);
}

}  // namespace
