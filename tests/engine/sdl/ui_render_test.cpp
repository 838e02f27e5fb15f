// What the player reads and taps on the desktop: the text field drawn with FreeType
// (and its font fallback), and the dialogs drawn over the scene and answering a click.
#include <gtest/gtest.h>

#include <SDL.h>

#include "eng/dialogs.h"
#include "eng/layer.h"
#include "eng/runtime.h"
#include "eng/text_input.h"
#include "sdl_fixture.h"

namespace {

using eng::Color4;
using eng::Runtime;
using eng::Vec2;
using sdltest::Near;
using sdltest::Pixels;

class TextFieldTest : public sdltest::SdlTest {
protected:
    static constexpr int kWidth = 128;
    static constexpr int kHeight = 48;

    void SetUp() override {
        SdlTest::SetUp();
        Open(kWidth, kHeight);  // wide enough for a line of text
        scene = RunScene();
    }

    eng::TextInput* Field(const std::string& font, const std::string& text) {
        eng::TextInput* field = eng::TextInput::Create("<input file name>", font, 16);
        field->SetText(text);
        field->SetPosition(kWidth / 2, kHeight / 2);
        scene->AddChild(field);
        return field;
    }

    // The brightest channel over a block of pixels (PNG coordinates).
    static int Brightest(const Pixels& shot, int x0, int y0, int x1, int y1) {
        int best = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                Color4 c = shot.At(x, y);
                best = std::max({best, int(c.r), int(c.g), int(c.b)});
            }
        return best;
    }

    // Columns that hold any lit pixel, as [first, last]; -1s when none do.
    static std::pair<int, int> LitColumns(const Pixels& shot) {
        int first = -1, last = -1;
        for (int x = 0; x < shot.width; ++x) {
            if (Brightest(shot, x, 0, x + 1, shot.height) > 40) {
                if (first < 0) first = x;
                last = x;
            }
        }
        return {first, last};
    }

    int LinesAbout(const std::string& part) const {
        int n = 0;
        for (const std::string& line : logLines) n += line.find(part) != std::string::npos;
        return n;
    }

    eng::Scene* scene = nullptr;
};

TEST_F(TextFieldTest, AMissingFontFallsBackWithOneLogLineAndTheTextIsDrawnCentred) {
    Field("Thonburi", "Hello");
    logLines.clear();
    Pixels shot = Render(3);
    EXPECT_EQ(LinesAbout("Thonburi"), 1);
    EXPECT_EQ(LinesAbout("DejaVuSans"), 1);
    // White text: fully lit pixels somewhere, nothing far from the middle.
    EXPECT_GE(Brightest(shot, 0, 0, kWidth, kHeight), 250);
    auto [first, last] = LitColumns(shot);
    ASSERT_GE(first, 0);
    const eng::Texture* line = backend.Gl()->TextTexture("Thonburi", 16, "Hello");
    ASSERT_NE(line, nullptr);
    int width = static_cast<int>(line->PixelSize().width);
    // Centred on x = 64, within the width of the rendered line.
    EXPECT_NEAR((first + last) / 2.0, kWidth / 2.0, 2.0);
    EXPECT_LE(last - first + 1, width);
    EXPECT_GE(last - first + 1, width - 4);
    EXPECT_EQ(Brightest(shot, 0, 0, kWidth, 8), 0);  // nothing in the top rows
}

TEST_F(TextFieldTest, TheEmptyFieldShowsItsPlaceholderDimmedAndTheAttachedFieldACaret) {
    eng::TextInput* field = Field("Thonburi", "");
    Pixels shot = Render();
    int brightest = Brightest(shot, 0, 0, kWidth, kHeight);
    EXPECT_GT(brightest, 100);  // the placeholder is there...
    EXPECT_LE(brightest, 145);  // ...at 55 % of white
    auto [placeholderFirst, placeholderLast] = LitColumns(shot);

    field->SetText("ab");
    Pixels typed = Render();
    auto [textFirst, textLast] = LitColumns(typed);
    field->AttachKeyboard();
    Pixels editing = Render();
    auto [caretFirst, caretLast] = LitColumns(editing);
    // The caret stands just after the text, at full brightness.
    EXPECT_EQ(caretFirst, textFirst);
    EXPECT_GT(caretLast, textLast);
    EXPECT_LE(caretLast, textLast + 4);
    EXPECT_GE(Brightest(editing, caretLast, 0, caretLast + 1, kHeight), 250);
    EXPECT_LT(placeholderFirst, textFirst);  // the placeholder is the longer line
    EXPECT_GT(placeholderLast, textLast);
}

TEST_F(TextFieldTest, TypingALongNameKeepsABoundedNumberOfTextTextures) {
    eng::TextInput* field = Field("Thonburi", "");
    std::string typed;
    Runtime::Inst().AddFrameHandler(0, [&](float) {
        typed += static_cast<char>('a' + typed.size() % 26);
        field->SetText(typed);
    });
    Pixels shot = Render(80);  // a new line of text every frame
    EXPECT_LE(backend.Gl()->TextTextureCount(), 32u);
    EXPECT_GE(backend.Gl()->TextTextureCount(), 2u);  // this frame's and the last one's
    // The last frame still shows text (most of the line falls outside the window).
    EXPECT_GE(Brightest(shot, 0, 0, kWidth, kHeight), 200);
}

TEST_F(TextFieldTest, FontNamesResolveThroughTheSearchPathsAndADamagedFileFallsBack) {
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu";
    eng::Files::Inst().AddSearchPath(dejavu);
    dir.Write("fonts/Broken.ttf", "this is no font at all");
    struct Case {
        const char* name;
        std::string file;
        bool logged;
    };
    const Case cases[] = {
        {"DejaVuSerif", dejavu + "/DejaVuSerif.ttf", false},            // name + ".ttf"
        {"DejaVuSansMono.ttf", dejavu + "/DejaVuSansMono.ttf", false},  // a file name
        {"Broken", eng::sdl::kFallbackFont, true},                      // fonts/Broken.ttf is damaged
        {"Thonburi", eng::sdl::kFallbackFont, true},                    // nowhere
    };
    eng::sdl::TextRaster& raster = backend.Gl()->Text();
    for (const Case& c : cases) {
        logLines.clear();
        EXPECT_EQ(raster.FontFile(c.name), c.file) << c.name;
        EXPECT_EQ(raster.FontFile(c.name), c.file) << c.name << ", asked again";
        EXPECT_EQ(LinesAbout(c.name), c.logged ? 1 : 0) << c.name;
        eng::sdl::Coverage coverage;
        EXPECT_TRUE(raster.Render(c.name, 20, "Wq", coverage)) << c.name;
        EXPECT_GT(coverage.width, 10) << c.name;
        EXPECT_GE(coverage.height, 20) << c.name;
    }
    // The damaged file is drawn in the fallback font all the same.
    Field("Broken", "Hello");
    Pixels shot = Render();
    EXPECT_GE(Brightest(shot, 0, 0, kWidth, kHeight), 250);
}

TEST_F(TextFieldTest, WithoutEvenTheFallbackFontTheFieldDrawsNothingAndSaysSoOnce) {
    backend.Gl()->Text().SetFallback(dir / "missing.ttf");
    Field("Thonburi", "Hello");
    logLines.clear();
    Pixels shot = Render(2);
    EXPECT_EQ(Brightest(shot, 0, 0, kWidth, kHeight), 0);
    EXPECT_EQ(LinesAbout("Thonburi"), 1);
}

// Dialogs on the overlay: dimmed scene, panel, buttons, and a real click on a button.
class DialogRenderTest : public sdltest::SdlTest {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 200;

    void SetUp() override {
        SdlTest::SetUp();
        Open(kWidth, kHeight);
        eng::Scene* scene = RunScene();
        scene->AddChild(eng::SolidLayer::Create(sdltest::kWhite), -1);
        Runtime::Inst().GetDialogs().SetFont("test_font.fnt");  // the engine tests' font
    }

    // A left click where a tap at world point `at` would land.
    static void Click(Vec2 at) {
        SDL_Event event{};
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = static_cast<int>(at.x);
        event.button.y = static_cast<int>(kHeight - at.y);
        event.type = SDL_MOUSEBUTTONDOWN;
        SDL_PushEvent(&event);
        event.type = SDL_MOUSEBUTTONUP;
        SDL_PushEvent(&event);
    }
    static Color4 AtWorld(const Pixels& shot, Vec2 at) {
        return shot.At(static_cast<int>(at.x), kHeight - 1 - static_cast<int>(at.y));
    }
};

TEST_F(DialogRenderTest, ADialogDimsTheSceneShowsItsPanelAndButtonsAndAnswersAClick) {
    eng::Dialogs& dialogs = Runtime::Inst().GetDialogs();
    int answer = -1;
    dialogs.Show("AB", "BA", {"A", "B", "AB"}, [&](int button) { answer = button; });
    ASSERT_EQ(dialogs.ButtonCount(), 3);
    Pixels shot = Render();
    // The white scene behind the dim layer (black at 150 of 255): 255 · 105 / 255.
    EXPECT_TRUE(Near(shot.At(2, 2), Color4{105, 105, 105, 255}, 3));
    // The panel (40, 40, 48), opaque: nothing of the scene behind shows through, just
    // inside its left edge between the title and the buttons.
    Color4 panel = shot.At(kWidth / 2 - static_cast<int>(kWidth * 0.3f) + 4, kHeight / 2);
    EXPECT_TRUE(Near(panel, Color4{40, 40, 48, 255}, 1));
    // Each button's background (80, 80, 96) next to its label, left to right.
    float previousX = 0;
    for (int i = 0; i < 3; ++i) {
        Vec2 at = dialogs.ButtonLocation(i);
        EXPECT_GT(at.x, previousX);
        previousX = at.x;
        Color4 back = AtWorld(shot, Vec2(at.x, at.y + 20));  // above the label, on the button
        EXPECT_TRUE(Near(back, Color4{80, 80, 96, 255}, 3)) << "button " << i;
    }

    Click(dialogs.ButtonLocation(2));
    Render();
    EXPECT_EQ(answer, 2);
    EXPECT_FALSE(dialogs.Open());
    Pixels after = Render();
    EXPECT_TRUE(Near(after.At(2, 2), sdltest::kWhite));  // the overlay is gone
}

TEST_F(DialogRenderTest, AStyledDialogSlicesItsImagesKeepsItsCornersAndFitsAWideMessage) {
    // A panel image: a red border 6 pixels wide round blue; a button image: yellow
    // round green. Sliced at 6 pixels, the borders stay 6 units wide at any size (the
    // whole image stretched would make the panel's border a third of the panel).
    const Color4 kYellow{255, 255, 0, 255};
    Pixels panelImage = sdltest::Solid(18, 18, sdltest::kRed);
    sdltest::Fill(panelImage, 6, 6, 6, 6, sdltest::kBlue);
    Image("panel.png", panelImage);
    Pixels buttonImage = sdltest::Solid(18, 18, kYellow);
    sdltest::Fill(buttonImage, 6, 6, 6, 6, sdltest::kGreen);
    Image("button.png", buttonImage);
    eng::Dialogs& dialogs = Runtime::Inst().GetDialogs();
    eng::DialogStyle style;
    style.font = "test_font.fnt";
    style.messageScale = 2.0f;
    style.panelImage = "panel.png";
    style.panelCorner = 6;
    style.buttonImage = "button.png";
    style.buttonCorner = 6;
    style.buttonHeight = 24;
    dialogs.SetStyle(style);
    // Far wider than the window at twice the font's size: scaled down to fit.
    dialogs.Show("A", std::string(60, 'A'), {"B", "A"}, [](int) {});
    Pixels shot = Render();
    dialogs.SetStyle(eng::DialogStyle());

    auto red = [](Color4 c) { return c.r > 200 && c.g < 60 && c.b < 60; };
    auto blue = [](Color4 c) { return c.r < 60 && c.g < 60 && c.b > 200; };
    auto yellow = [](Color4 c) { return c.r > 200 && c.g > 200 && c.b < 60; };
    auto green = [](Color4 c) { return c.r < 60 && c.g > 200 && c.b < 60; };
    // Along the buttons' row, from the left: the dim, the panel's red border, its blue
    // middle, then the first button's yellow border and green middle.
    const Vec2 first = dialogs.ButtonLocation(0);
    const int row = kHeight - 1 - static_cast<int>(first.y);
    std::vector<char> seen;  // one letter a run of pixels
    std::vector<int> runs;
    for (int x = 0; x <= static_cast<int>(first.x); ++x) {
        Color4 c = shot.At(x, row);
        char k = red(c) ? 'r' : blue(c) ? 'b' : yellow(c) ? 'y' : green(c) ? 'g' : '.';
        if (k == '.') continue;  // the dim, and the blended pixel at each border
        if (seen.empty() || seen.back() != k) {
            seen.push_back(k);
            runs.push_back(0);
        }
        ++runs.back();
    }
    ASSERT_EQ(std::string(seen.begin(), seen.end()), "rbyg");
    EXPECT_GE(runs[0], 4);  // the border: 6 units, less the pixels blended at its edges
    EXPECT_LE(runs[0], 7);
    EXPECT_GE(runs[2], 4);
    EXPECT_LE(runs[2], 7);
    EXPECT_GT(runs[3], 20) << "the button's middle stretches";
    // The panel spans no more than 0.94 of the window, so it starts 3% in at least.
    int left = 0;
    while (left < kWidth && !red(shot.At(left, row))) ++left;
    EXPECT_GE(left, static_cast<int>(kWidth * 0.03f) - 1);
}

TEST_F(DialogRenderTest, AMessageBoxIsClosedByAClickOnOk) {
    eng::Dialogs& dialogs = Runtime::Inst().GetDialogs();
    dialogs.ShowMessage("AB", "BA");
    Render();
    // A click beside the button does nothing; on it, it closes the box.
    Vec2 ok = dialogs.ButtonLocation(0);
    Click(Vec2(4, 4));
    Render();
    EXPECT_TRUE(dialogs.Open());
    Click(ok);
    Render();
    EXPECT_FALSE(dialogs.Open());
}

}  // namespace
