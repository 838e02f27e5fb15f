// The editor's text elements: captions, menu labels and the value regulator, where
// they go, how big they are, what their taps call, and which font they use.
#include "CommonClasses/Ferrox/CCLabelHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/files.h"
#include "eng/menu.h"
#include "ferrox_fixture.h"
#include "temp_dir.h"

namespace {

// A font with the characters the regulator shows, "[", "]", "-", "+", and "A".
std::string FontText(const std::string& page) {
    // The ids are character codes: 91 and 93 are the brackets, 45 is "-", 43 is "+" and 65 is "A".
    // The count has to match the number of char lines, and scaleW and scaleH match the 64 x 32
    // picture that SetUp writes.
    return "info face=\"T\" size=16\n"
           "common lineHeight=20 base=16 scaleW=64 scaleH=32 pages=1\n"
           "page id=0 file=\"" +
           page +
           "\"\n"
           "chars count=5\n"
           "char id=91 x=0 y=0 width=5 height=14 xoffset=0 yoffset=2 xadvance=6 page=0\n"
           "char id=93 x=6 y=0 width=5 height=14 xoffset=0 yoffset=2 xadvance=6 page=0\n"
           "char id=45 x=12 y=0 width=6 height=2 xoffset=0 yoffset=8 xadvance=7 page=0\n"
           "char id=43 x=20 y=0 width=8 height=8 xoffset=0 yoffset=5 xadvance=9 page=0\n"
           "char id=65 x=30 y=0 width=10 height=12 xoffset=1 yoffset=4 xadvance=11 page=0\n";
}

// A node that the menu handlers are members of, as an editor screen would be.
class Panel : public eng::Node {
public:
    // Adds the sender's tag, so a button's tag acts as its step. The senders are kept as well, to
    // show that the item passes itself.
    void OnStep(eng::MenuItem* sender) {
        senders.push_back(sender);
        value += sender->Tag();
    }
    std::vector<eng::MenuItem*> senders;
    int value = 0;
};

// Gives each test its own font files, a panel that is both parent and click target, and an empty
// menu on that panel.
class CCLabelHelperTest : public ferroxtest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        for (const char* name : {"fonts/font", "fonts/other"}) {
            fonts_.Write(std::string(name) + ".png", ferroxtest::PngHeader(64, 32));
            // Dropping the 6 characters of "fonts/" leaves "font.png" or "other.png", so the page
            // is named without a folder and lies beside its .fnt file.
            fonts_.Write(std::string(name) + ".fnt", FontText(std::string(name).substr(6) + ".png"));
        }
        // Set before any label is made, because the labels load their font through these paths.
        eng::Files::Inst().SetSearchPaths({fonts_.path()});
        panel = new Panel;  // the scene takes the reference below
        scene->AddChild(panel);
        // Gives up the reference that came with new. The scene now owns the panel, so it must be
        // attached first.
        panel->Release();
        menu = eng::Menu::Create();
        panel->AddChild(menu);
    }
    void TearDown() override {
        // The font name is shared by all labels and outlasts a test, so it is put back here; other
        // tests expect this default.
        CCLabelHelper::SetFontName("fonts/font.fnt");
        SceneTest::TearDown();
    }

    Panel* panel = nullptr;
    eng::Menu* menu = nullptr;

private:
    testsupport::TempDir fonts_;
};

TEST_F(CCLabelHelperTest, ACaptionIsACentredLabelAtFourFifthsOnTopOfItsParent) {
    eng::TextLabel* label = CCLabelHelper::CreateLabel(panel, "AA", {120, 80});
    EXPECT_EQ(label->Parent(), panel);
    EXPECT_EQ(label->Z(), 5);
    EXPECT_EQ(label->Position(), eng::Vec2(120, 80));
    EXPECT_FLOAT_EQ(label->ScaleX(), 0.8f);
    EXPECT_FLOAT_EQ(label->ScaleY(), 0.8f);
    EXPECT_EQ(label->Text(), "AA");
    EXPECT_EQ(label->Align(), eng::TextAlign::Center);
    EXPECT_EQ(label->FontName(), "fonts/font.fnt");
    ASSERT_NE(label->Font(), nullptr) << log.All();
    // One glyph for each "A", which shows that the characters were found in the font and not just
    // that a name was set.
    EXPECT_EQ(label->Glyphs().size(), 2u);

    // Without a parent the label is still made, but the caller has to attach it.
    eng::TextLabel* loose = CCLabelHelper::CreateLabel(nullptr, "A", {0, 0});
    EXPECT_EQ(loose->Parent(), nullptr);
}

TEST_F(CCLabelHelperTest, AMenuLabelIsUnscaledUnplacedAndCallsItsTargetWithItself) {
    eng::MenuLabel* item = CCLabelHelper::CreateMenuLabel("A", 7, {30, 40}, panel, &Panel::OnStep);
    EXPECT_EQ(item->Parent(), nullptr);
    EXPECT_EQ(item->Tag(), 7);
    EXPECT_EQ(item->Position(), eng::Vec2(30, 40));
    EXPECT_FLOAT_EQ(item->ScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(item->Label()->ScaleX(), 1.0f);
    EXPECT_EQ(item->Text(), "A");
    EXPECT_EQ(item->Label()->FontName(), "fonts/font.fnt");

    // Runs the item's action directly, without a touch. The target gets the item itself, whose tag
    // 7 becomes the panel's value.
    item->Activate();
    ASSERT_EQ(panel->senders.size(), 1u);
    EXPECT_EQ(panel->senders[0], item);
    EXPECT_EQ(panel->value, 7);
}

TEST_F(CCLabelHelperTest, TheRegulatorPlacesItsButtonsByOffsetAndScale) {
    struct Case {
        float scale;
        float minusX, plusX;  // from the position
    };
    // "[-]" sits at the offset and "[+]" a further 40 * scale along: 110 + 40 = 150 at full size,
    // 110 + 20 = 130 at half. With the position at x 200 that makes 310 and 350, or 310 and 330.
    const Case cases[] = {{1.0f, 110.0f, 150.0f}, {0.5f, 110.0f, 130.0f}};
    const eng::Vec2 p(200, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        // The buttons are read below as the menu's first two children, so those of the previous
        // case have to go, and the sum has to restart at 0.
        menu->RemoveAllChildren();
        panel->value = 0;

        eng::TextLabel* value =
            CCLabelHelper::CreateLabelRegulator(panel, menu, p, 110.0f, &Panel::OnStep, c.scale);

        ASSERT_EQ(menu->Children().size(), 2u);
        auto* minus = dynamic_cast<eng::MenuLabel*>(menu->Children()[0]);
        auto* plus = dynamic_cast<eng::MenuLabel*>(menu->Children()[1]);
        ASSERT_TRUE(minus && plus);
        EXPECT_EQ(minus->Text(), "[-]");
        EXPECT_EQ(plus->Text(), "[+]");
        EXPECT_EQ(minus->Tag(), -1);
        EXPECT_EQ(plus->Tag(), 1);
        EXPECT_FLOAT_EQ(minus->Position().x, p.x + c.minusX);
        EXPECT_FLOAT_EQ(plus->Position().x, p.x + c.plusX);
        EXPECT_FLOAT_EQ(minus->Position().y, p.y);
        EXPECT_FLOAT_EQ(plus->Position().y, p.y);
        for (eng::MenuLabel* item : {minus, plus}) {
            EXPECT_FLOAT_EQ(item->ScaleX(), c.scale);
            EXPECT_FLOAT_EQ(item->ScaleY(), c.scale);
            // Drawn at that size: the box in the menu's space scales with the item.
            EXPECT_FLOAT_EQ(item->BoundingBox().size.width, item->ContentSize().width * c.scale);
        }

        EXPECT_EQ(value->Parent(), panel);
        EXPECT_EQ(value->Position(), p);
        EXPECT_EQ(value->Text(), "");
        // The scale argument applies to the two buttons; the value label keeps the 0.8 of any
        // caption in both cases.
        EXPECT_FLOAT_EQ(value->ScaleX(), 0.8f);
        EXPECT_EQ(value->Z(), 5);

        // The tag is the step: two presses of "[+]" and one of "[-]" make +1.
        plus->Activate();
        plus->Activate();
        minus->Activate();
        EXPECT_EQ(panel->value, 1);
        // The label hangs on the panel, not the menu, so clearing the menu would leave it behind.
        value->RemoveFromParent();
    }
}

TEST_F(CCLabelHelperTest, ARegulatorWithoutAMenuSaysSoAndStillMakesItsLabel) {
    // With no menu there is nowhere to put the two buttons. That is reported once, not once per
    // button, and the caller still gets a label it can use.
    eng::TextLabel* value =
        CCLabelHelper::CreateLabelRegulator(panel, nullptr, {0, 0}, 110.0f, &Panel::OnStep, 1.0f);
    EXPECT_EQ(value->Parent(), panel);
    EXPECT_EQ(log.Count(testsupport::Level::Error, "no menu"), 1) << log.All();
}

// The font name is read when a label is made. Existing labels and menu items keep theirs, while
// captions, menu labels and both regulator buttons made later take the new one.
TEST_F(CCLabelHelperTest, AnotherFontAppliesOnlyToLabelsMadeAfterwards) {
    eng::TextLabel* before = CCLabelHelper::CreateLabel(panel, "A", {0, 0});
    eng::MenuLabel* itemBefore = CCLabelHelper::CreateMenuLabel("A", 1, {0, 0}, panel, &Panel::OnStep);

    CCLabelHelper::SetFontName("fonts/other.fnt");
    EXPECT_EQ(CCLabelHelper::GetFontName(), "fonts/other.fnt");
    eng::TextLabel* after = CCLabelHelper::CreateLabel(panel, "A", {0, 0});
    eng::MenuLabel* itemAfter = CCLabelHelper::CreateMenuLabel("A", 1, {0, 0}, panel, &Panel::OnStep);
    eng::TextLabel* value =
        CCLabelHelper::CreateLabelRegulator(panel, menu, {0, 0}, 110.0f, &Panel::OnStep, 1.0f);

    EXPECT_EQ(before->FontName(), "fonts/font.fnt");
    EXPECT_EQ(itemBefore->Label()->FontName(), "fonts/font.fnt");
    EXPECT_EQ(after->FontName(), "fonts/other.fnt");
    EXPECT_EQ(itemAfter->Label()->FontName(), "fonts/other.fnt");
    EXPECT_EQ(value->FontName(), "fonts/other.fnt");
    for (eng::Node* item : menu->Children()) {
        EXPECT_EQ(dynamic_cast<eng::MenuLabel*>(item)->Label()->FontName(), "fonts/other.fnt");
    }
    ASSERT_NE(after->Font(), nullptr) << log.All();
    // A changed name alone would not prove that the other file was loaded, so the font objects are
    // compared too.
    EXPECT_NE(after->Font(), before->Font());
}

}  // namespace
