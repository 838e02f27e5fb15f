// Key presses: their names (as scripts write them), and who hears them: the text field
// being edited, else the key handlers, and nobody while nothing could be touched.
#include "eng/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/dialogs.h"
#include "eng/runtime.h"
#include "eng/text_input.h"
#include "eng/transition.h"
#include "engine_fixture.h"

namespace {

using eng::Key;
using eng::KeyPress;
using enginetest::EngineTest;

// Reading accepts more spellings than writing gives back, so each case holds the press a name must
// become and the one form it is written in. Modifiers are read in either case and order and
// letters in either case; the written form puts ctrl before shift and the letter in lower case. A
// capital alone does not mean shift: "H" is the same press as "h".
TEST(KeyNames, ReadAndWrittenAsScriptsUseThem) {
    struct Case {
        const char* name;
        KeyPress press;
        const char* written;
    } cases[] = {
        {"Return", {Key::Return}, "Return"},
        {"Escape", {Key::Escape}, "Escape"},
        {"BackSpace", {Key::BackSpace}, "BackSpace"},
        {"a", {Key::A}, "a"},
        {"h", {Key::H}, "h"},
        {"H", {Key::H}, "h"},
        {"z", {Key::Z}, "z"},
        {"ctrl+z", {Key::Z, true}, "ctrl+z"},
        {"Ctrl+Z", {Key::Z, true}, "ctrl+z"},
        {"CTRL+h", {Key::H, true}, "ctrl+h"},
        {"ctrl+BackSpace", {Key::BackSpace, true}, "ctrl+BackSpace"},
        {"ctrl+shift+z", {Key::Z, true, true}, "ctrl+shift+z"},
        {"Shift+Ctrl+z", {Key::Z, true, true}, "ctrl+shift+z"},
        {"shift+h", {Key::H, false, true}, "shift+h"},
        {"Space", {Key::Space}, "Space"},
        {"Up", {Key::Up}, "Up"},
        {"Down", {Key::Down}, "Down"},
        {"Left", {Key::Left}, "Left"},
        {"Right", {Key::Right}, "Right"},
        {"ctrl+Up", {Key::Up, true}, "ctrl+Up"},
        {"shift+Up", {Key::Up, false, true}, "shift+Up"},
    };
    for (const Case& c : cases) {
        KeyPress press;
        ASSERT_TRUE(eng::KeyPressFromName(c.name, press)) << c.name;
        EXPECT_EQ(press, c.press) << c.name;
        EXPECT_EQ(eng::KeyPressName(press), c.written) << c.name;
    }
    // Every key's own name reads back as that key.
    for (int k = static_cast<int>(Key::Return); k <= static_cast<int>(eng::kLastKey); ++k) {
        // The loop counts through the enum's integer values, so it needs the keys to lie without
        // gaps from Return to kLastKey; a key placed after kLastKey would go unchecked.
        const Key key = static_cast<Key>(k);
        Key read = Key::Return;
        ASSERT_TRUE(eng::KeyFromName(eng::KeyName(key), read)) << eng::KeyName(key);
        EXPECT_EQ(read, key);
    }
}

// Key names of more than one letter must match in case, unlike modifiers: "return" and "space" are
// refused. A modifier may stand once and must be followed by a key, which rules out
// "shift+shift+z" and "ctrl+".
TEST(KeyNames, AnythingElseIsRefusedAndLeavesThePressAlone) {
    for (const char* name : {"", "Enter", "return", "backspace", "hh", "1", "ctrl+", "ctrl+ctrl+z", "ctrl-z",
                             "ctrlz", "ctrl+Enter", " h", "\xC3\xA9", "shift+shift+z", "shift+",
                             "ctrl+shift+ctrl+z", "space", "up", "Arrow"}) {
        // Starts from a press that is not the default, so that a parser which wrote the modifier
        // of "shift+" or cleared the result before failing would be caught by the comparison
        // below.
        KeyPress press(Key::Escape, true);
        EXPECT_FALSE(eng::KeyPressFromName(name, press)) << '"' << name << '"';
        EXPECT_EQ(press, KeyPress(Key::Escape, true)) << name;
    }
}

TEST(KeyNames, LettersAndTheirKeys) {
    Key key = Key::Return;
    ASSERT_TRUE(eng::KeyFromLetter('q', key));
    EXPECT_EQ(key, Key::Q);
    EXPECT_EQ(eng::LetterOfKey(Key::Q), 'q');
    ASSERT_TRUE(eng::KeyFromLetter('A', key));
    EXPECT_EQ(key, Key::A);
    EXPECT_FALSE(eng::KeyFromLetter('@', key));  // just before 'A'
    EXPECT_FALSE(eng::KeyFromLetter('[', key));  // just after 'Z'
    EXPECT_EQ(eng::LetterOfKey(Key::BackSpace), 0);
    EXPECT_EQ(eng::LetterOfKey(Key::Space), 0);  // after the letters in the enum, and none of them
    EXPECT_EQ(eng::LetterOfKey(Key::Right), 0);
}

class KeyRoutingTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RunScene();
        eng::Runtime::Inst().GetDialogs().SetFont("test_font.fnt");
    }
    // Adds a handler that writes what it hears, tagged with `who`.
    eng::Runtime::KeyHandlerId Listen(const std::string& who) {
        // The handler keeps a pointer to the fixture and writes into its list, so it must not be
        // called once the test object is gone. The returned id is what RemoveKeyHandler needs.
        return eng::Runtime::Inst().AddKeyHandler(
            [this, who](const KeyPress& press) { heard.push_back(who + ":" + eng::KeyPressName(press)); });
    }
    static void Press(KeyPress press) { eng::Runtime::Inst().InjectKey(press); }

    std::vector<std::string> heard;
};

TEST_F(KeyRoutingTest, HandlersHearEveryPressInTheOrderTheyWereAdded) {
    Listen("first");
    const auto second = Listen("second");
    Press({Key::Z, true});
    Press(Key::BackSpace);
    eng::Runtime::Inst().RemoveKeyHandler(second);
    Press(Key::H);
    EXPECT_EQ(heard, (std::vector<std::string>{"first:ctrl+z", "second:ctrl+z", "first:BackSpace",
                                               "second:BackSpace", "first:h"}));
    EXPECT_EQ(eng::Runtime::Inst().KeyHandlerCount(), 1u);
}

TEST_F(KeyRoutingTest, AFieldBeingEditedTakesItsKeysAndTheHandlersHearNothing) {
    Listen("game");
    auto* field = eng::TextInput::Create("", "f", 10);
    eng::Runtime::Inst().RunningScene()->AddChild(field);
    field->SetText("ab");
    field->AttachKeyboard();
    // The field swallows these three presses although none changes its text: the list of heard
    // keys is still empty further down.
    Press(Key::H);          // letters arrive as text, not as keys
    Press({Key::Z, true});  // no Control combination edits the text
    Press({Key::BackSpace, true});
    EXPECT_EQ(field->Text(), "ab");
    Press(Key::BackSpace);
    EXPECT_EQ(field->Text(), "a");
    Press(Key::Return);  // ends editing
    EXPECT_FALSE(field->Attached());
    EXPECT_TRUE(heard.empty());
    Press(Key::BackSpace);  // the field is done: now it is the game's
    EXPECT_EQ(field->Text(), "a");
    EXPECT_EQ(heard, std::vector<std::string>{"game:BackSpace"});
}

TEST_F(KeyRoutingTest, NobodyHearsWhileADialogIsOpenOrAScreenFadesIn) {
    Listen("game");
    eng::Dialogs& dialogs = eng::Runtime::Inst().GetDialogs();
    dialogs.ShowMessage("Level 2 is unlocked!", "");
    Press(Key::H);
    Tap(dialogs.ButtonLocation(0));
    Press(Key::A);
    EXPECT_EQ(heard, std::vector<std::string>{"game:a"});

    eng::Runtime& runtime = eng::Runtime::Inst();
    runtime.ReplaceScene(eng::MakeAtFrameEnd<eng::Transition>(1.0f, eng::Scene::Create()));
    Frames();
    ASSERT_NE(dynamic_cast<eng::Transition*>(runtime.RunningScene()), nullptr);
    Press(Key::B);
    EXPECT_EQ(heard, std::vector<std::string>{"game:a"});

    // The overlay is switched on before the transition is finished, so C can be held back by the
    // overlay alone. D is heard once both are out of the way.
    runtime.SetOverlayModal(true);  // a host's full-screen view
    static_cast<eng::Transition*>(runtime.RunningScene())->Finish();
    Press(Key::C);
    runtime.SetOverlayModal(false);
    Press(Key::D);
    EXPECT_EQ(heard, (std::vector<std::string>{"game:a", "game:d"}));
}

TEST_F(KeyRoutingTest, ReturnPressesADialogsFirstButtonAndEscapeItsLast) {
    Listen("game");
    eng::Dialogs& dialogs = eng::Runtime::Inst().GetDialogs();
    // A single button is both first and last, so Return and Escape both answer 0 there. With two
    // buttons Escape answers 1, with three 2; Space works as Return does, but Return with ctrl
    // answers nothing.
    struct Case {
        std::vector<std::string> buttons;
        KeyPress press;
        int answered;  // -1: the dialog stays open
    } cases[] = {
        {{"OK"}, Key::Return, 0},
        {{"OK"}, Key::Escape, 0},
        {{"Yes", "No"}, Key::Return, 0},
        {{"Yes", "No"}, Key::Space, 0},
        {{"Yes", "No"}, Key::Escape, 1},
        {{"SAVE", "DISCARD", "CANCEL"}, Key::Escape, 2},
        {{"SAVE", "DISCARD", "CANCEL"}, Key::Return, 0},
        {{"Yes", "No"}, Key::H, -1},
        {{"Yes", "No"}, {Key::Return, true}, -1},
        {{"Yes", "No"}, Key::Left, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(eng::KeyPressName(c.press) + " on " + c.buttons.back());
        int answer = -1;
        dialogs.Show("", "Save the level?", c.buttons, [&](int button) { answer = button; });
        Press(c.press);
        EXPECT_EQ(answer, c.answered);
        EXPECT_EQ(dialogs.Open(), c.answered < 0);
        // The cases marked -1 leave their dialog open. It has to go before the next pass, as its
        // callback refers to an answer variable that ends with this one.
        dialogs.CloseAll();
    }
    // The newest dialog answers; the one under it stays for the next key.
    std::vector<std::string> answers;
    dialogs.Show("", "first", {"Yes", "No"}, [&](int b) { answers.push_back("first " + std::to_string(b)); });
    dialogs.Show("", "second", {"Yes", "No"},
                 [&](int b) { answers.push_back("second " + std::to_string(b)); });
    // Escape takes the last button of the second dialog (1) and closes it, so the Return after it
    // reaches button 0 of the first.
    Press(Key::Escape);
    Press(Key::Return);
    EXPECT_EQ(answers, (std::vector<std::string>{"second 1", "first 0"}));
    EXPECT_FALSE(dialogs.Open());
    EXPECT_TRUE(heard.empty());  // the game heard none of it
    Press(Key::Return);
    EXPECT_EQ(heard, std::vector<std::string>{"game:Return"});
}

TEST_F(KeyRoutingTest, AHandlerMayRemoveAnotherOrAddOneWhileAPressIsHeard) {
    eng::Runtime& runtime = eng::Runtime::Inst();
    // Captured by reference because the remover is added before the handler it removes, and the id
    // is filled in below. That order matters: the remover must have its turn first.
    eng::Runtime::KeyHandlerId later = 0;
    runtime.AddKeyHandler([&](const KeyPress&) {
        heard.push_back("remover");
        // On the second press this id is already gone, and removing it again changes nothing.
        runtime.RemoveKeyHandler(later);
        Listen("added");
    });
    later = Listen("removed");
    Press(Key::X);
    // The removed handler misses the press already under way, and so does the one added during it.
    // The press of Y adds a second "added" handler, which again hears nothing yet, so one
    // "added:y" appears.
    EXPECT_EQ(heard, std::vector<std::string>{"remover"});
    Press(Key::Y);
    EXPECT_EQ(heard, (std::vector<std::string>{"remover", "remover", "added:y"}));
}

TEST_F(KeyRoutingTest, AResetDropsEveryHandler) {
    Listen("game");
    eng::Runtime::Inst().Reset();
    // A scene runs again so that the press meets the same conditions as in the other tests; the
    // handler count then shows that the handler is gone and not just held back.
    RunScene();
    Press(Key::H);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(eng::Runtime::Inst().KeyHandlerCount(), 0u);
}

}  // namespace
