// The game's screens on windows of other shapes than the default: a portrait window,
// 4:3 and 21:9, each showing the main menu, level selection and gameplay on the SDL back
// end with no display (its offscreen driver). Every button the player can see (the
// drawn part of its images) must lie whole inside the window, and inside the part of it
// the screen is drawn on (not in a bar beside it), and no two may overlap; the
// screenshot must show the screen where the layout says it is: bars black, each
// button's centre drawn. The pictures are left
// in the build folder (window_shapes/) to be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "CommonClasses/Ferrox/Button.h"
#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "ZorbelGame/Screens/SceneManager.h"
#include "ZorbelGame/Screens/ZorbelGameplayLayer.h"
#include "ZorbelGame/Screens/ZorbelMainMenuLayer.h"
#include "ZorbelGame/Screens/ZorbelSelectLevelLayer.h"
#include "eng/runtime.h"
#include "eng/sdl_backend.h"
#include "eng/sprite.h"
#include "game_world.h"
#include "gl_renderer.h"
#include "png_io.h"
#include "temp_dir.h"

namespace {

struct Shape {
    const char* name;
    int width, height;
};
const Shape kShapes[] = {
    {"portrait", 640, 1136},
    {"four_three", 1024, 768},
    {"twenty_one_nine", 1680, 720},
};

enum class Screen { Menu, Select, Gameplay };
const char* Name(Screen screen) {
    return screen == Screen::Menu ? "main_menu" : screen == Screen::Select ? "level_selection" : "gameplay";
}

// A rectangle in window pixels, y down.
struct Box {
    std::string what;
    float left, top, right, bottom;
    bool Overlaps(const Box& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
};

struct Case {
    Shape shape;
    Screen screen;
};
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.shape.name << "/" << Name(c.screen);
}

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const Shape& shape : kShapes)
        for (Screen screen : {Screen::Menu, Screen::Select, Screen::Gameplay})
            cases.push_back({shape, screen});
    return cases;
}

class WindowShapesTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        const Shape& shape = GetParam().shape;
        ASSERT_NO_FATAL_FAILURE(testsupport::OpenGameWorld(
            dir.path(), {static_cast<float>(shape.width), static_cast<float>(shape.height)}));

        eng::SdlOptions options;
        options.frame = eng::Runtime::Inst().FrameSize();
        options.audio = false;
        ASSERT_TRUE(backend.Init(options));
        backend.SetKeepFrames(true);
        backend.SetPaced(false);
    }

    void TearDown() override {
        // The GL objects go while the window's context still exists.
        testsupport::CloseGameWorld();
        backend.Shutdown();
    }

    SceneBase* MakeScene(Screen screen) {
        switch (screen) {
            case Screen::Menu:
                return ZorbelMainMenuLayer::GetScene();
            case Screen::Select:
                return ZorbelSelectLevelLayer::GetScene();
            case Screen::Gameplay: {
                std::vector<std::string> names;
                LevelInfo::GetLevelNames(names);
                MemoryManagement::shared_ptr<LevelInfo> level(new LevelInfo);
                EXPECT_TRUE(!names.empty() && level->LoadFrom(names[0], 0));
                return ZorbelGameplayLayer::GetScene(level);
            }
        }
        return nullptr;
    }

    // World (design units, y up) to window pixels (y down).
    static eng::Vec2 ToPixel(eng::Vec2 world) {
        const eng::View view = eng::Runtime::Inst().CurrentView();
        return {view.offset.x + world.x * view.scale,
                view.frame.height - (view.offset.y + world.y * view.scale)};
    }

    // The part of a sprite's frame that is drawn (alpha above a trace), in window
    // pixels, grown into `box`. Button images have transparent margins (shadows'
    // room) that may overlap their neighbours' without anything showing there.
    void GrowByOpaquePart(eng::Sprite* sprite, Box& box) {
        eng::Frame* frame = sprite->GetFrame();
        if (!frame || !frame->GetTexture()) return;
        const std::string& path = frame->GetTexture()->Path();
        if (!images.count(path)) {
            std::string error;
            EXPECT_TRUE(eng::sdl::LoadImageFile(path, images[path], error)) << error;
        }
        const eng::sdl::Image& image = images[path];
        const eng::Rect rect = frame->PixelRect();
        int minX = image.width, minY = image.height, maxX = -1, maxY = -1;
        for (int y = static_cast<int>(rect.MinY()); y < static_cast<int>(rect.MaxY()) && y < image.height;
             ++y)
            for (int x = static_cast<int>(rect.MinX()); x < static_cast<int>(rect.MaxX()) && x < image.width;
                 ++x) {
                if (image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                static_cast<std::size_t>(x)) *
                                   4 +
                               3] <= 16)
                    continue;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        if (maxX < 0) return;
        // Frame pixels (y down from the frame's top) to the sprite's own units (y up).
        const float h = rect.size.height;
        eng::Vec2 a = ToPixel(sprite->ToWorld({minX - rect.MinX(), h - (maxY + 1 - rect.MinY())}));
        eng::Vec2 b = ToPixel(sprite->ToWorld({maxX + 1 - rect.MinX(), h - (minY - rect.MinY())}));
        box.left = std::min({box.left, a.x, b.x});
        box.right = std::max({box.right, a.x, b.x});
        box.top = std::min({box.top, a.y, b.y});
        box.bottom = std::max({box.bottom, a.y, b.y});
    }
    void GrowBySprites(eng::Node* node, Box& box) {
        if (!node->Visible()) return;
        if (auto* sprite = dynamic_cast<eng::Sprite*>(node)) GrowByOpaquePart(sprite, box);
        for (eng::Node* child : node->Children()) GrowBySprites(child, box);
    }

    // Every button that shows, as the part of the window its images are drawn on.
    void CollectButtons(eng::Node* node, std::vector<Box>& out) {
        if (!node->Visible()) return;
        if (auto* button = dynamic_cast<ig_interface::Button*>(node)) {
            Box box{"button " + std::to_string(button->Tag()), 1e9f, 1e9f, -1e9f, -1e9f};
            GrowBySprites(button, box);
            EXPECT_LT(box.left, box.right) << box.what << " draws no image";
            if (box.left < box.right) out.push_back(box);
            return;
        }
        for (eng::Node* child : node->Children()) CollectButtons(child, out);
    }

    std::map<std::string, eng::sdl::Image> images;

    eng::SdlBackend backend;
    testsupport::TempDir dir;
};

TEST_P(WindowShapesTest, EveryButtonShowsWholeInTheScreenAndNoTwoOverlap) {
    const Case& c = GetParam();
    SceneManager::Inst()->RunFirstScene(MakeScene(c.screen));
    backend.SetMaxFrames(30);  // past the screens' first steps (pages, the floating board)
    eng::Runtime::Inst().Run(backend);

    const std::string folder = std::string(VARNOTH_BINARY_DIR) + "/window_shapes";
    std::filesystem::create_directories(folder);
    const std::string shotPath = folder + "/" + c.shape.name + "_" + Name(c.screen) + ".png";
    ASSERT_TRUE(backend.Screenshot(shotPath));
    eng::sdl::Image shot;
    std::string error;
    ASSERT_TRUE(eng::sdl::LoadImageFile(shotPath, shot, error)) << error;
    ASSERT_EQ(shot.width, c.shape.width);
    ASSERT_EQ(shot.height, c.shape.height);
    auto pixel = [&shot](float x, float y) {
        const int px = std::clamp(static_cast<int>(x), 0, shot.width - 1);
        const int py = std::clamp(static_cast<int>(y), 0, shot.height - 1);
        const uint8_t* p = &shot.rgba[(static_cast<std::size_t>(py) * static_cast<std::size_t>(shot.width) +
                                       static_cast<std::size_t>(px)) *
                                      4];
        return static_cast<int>(p[0]) + p[1] + p[2];
    };

    // The part of the window the screen is drawn on: the design area, centred.
    const eng::Runtime& runtime = eng::Runtime::Inst();
    const eng::Size design = runtime.DesignSize();
    const eng::Vec2 low = ToPixel({0, 0});
    const eng::Vec2 high = ToPixel({design.width, design.height});
    const Box screen{"screen", std::max(0.0f, low.x), std::max(0.0f, high.y),
                     std::min<float>(c.shape.width, high.x), std::min<float>(c.shape.height, low.y)};
    // What lies outside it is a bar, and black.
    if (screen.top >= 1) {
        EXPECT_EQ(pixel(c.shape.width / 2.0f, screen.top / 2), 0) << "the top bar";
    }
    if (screen.left >= 1) {
        EXPECT_EQ(pixel(screen.left / 2, c.shape.height / 2.0f), 0) << "the left bar";
    }

    std::vector<Box> buttons;
    CollectButtons(runtime.RunningScene(), buttons);
    ASSERT_GE(buttons.size(), 4u) << "every screen here has at least four buttons";
    const float slack = 0.5f;  // pixels of rounding
    for (const Box& b : buttons) {
        EXPECT_GE(b.left, screen.left - slack) << b.what << " sticks out on the left";
        EXPECT_LE(b.right, screen.right + slack) << b.what << " sticks out on the right";
        EXPECT_GE(b.top, screen.top - slack) << b.what << " sticks out at the top";
        EXPECT_LE(b.bottom, screen.bottom + slack) << b.what << " sticks out at the bottom";
        EXPECT_GT(pixel((b.left + b.right) / 2, (b.top + b.bottom) / 2), 0) << b.what << " is not drawn";
    }
    for (std::size_t i = 0; i < buttons.size(); ++i)
        for (std::size_t j = i + 1; j < buttons.size(); ++j)
            EXPECT_FALSE(buttons[i].Overlaps(buttons[j]))
                << buttons[i].what << " overlaps " << buttons[j].what;
}

INSTANTIATE_TEST_SUITE_P(Shapes, WindowShapesTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             return std::string(param.param.shape.name) + "_" + Name(param.param.screen);
                         });

}  // namespace
