// Gem and board image paths, the icon sheet's cells and the polygon drawer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Utility/TextureHelper.h"
#include "ZorbelGame/Gameplay/BoxCommon.h"
#include "ZorbelGame/Gameplay/GLPrimitiveDraw.h"
#include "ZorbelGame/Gameplay/IconsHolder.h"
#include "eng/backend.h"
#include "gameplay_fixture.h"

namespace {

using gameplaytest::GameplayTest;
using testsupport::Level;

TEST(TextureHelper, GemImagePaths) {
    // The size is cut to a whole number, then the smallest folder that is not below it wins: 50.99
    // becomes 50 and stays in gem50, while 51 needs gem88. Sizes above 88 all share gem256, and a
    // negative size falls into gem25. The value 1e30 does not fit an int, where a bare cast would
    // be undefined, yet it must still give the largest image.
    struct Case {
        int colour;
        float size;
        bool gray;
        const char* path;
    } cases[] = {
        {1, 25.9f, false, "textures/gem25/pink.png"},  // 25.9 truncates to 25
        {1, 26.0f, false, "textures/gem50/pink.png"},
        {1, -3.0f, false, "textures/gem25/pink.png"},
        {1, 50.99f, false, "textures/gem50/pink.png"},
        {2, 51.0f, false, "textures/gem88/green.png"},
        {3, 88.9f, true, "textures/gem88/gray/blue.png"},
        {4, 89.0f, false, "textures/gem256/yellow.png"},
        {5, 40.0f, true, "textures/gem50/gray/orange.png"},
        {6, 1e30f, false, "textures/gem256/cerulean.png"},
        {7, 300.0f, true, "textures/gem256/gray/white.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextureHelper::Inst()->GetBoxImagePath(c.colour, c.size, c.gray), c.path)
            << c.colour << " " << c.size;
}

TEST(TextureHelper, ColoursWithoutImageGiveNoPathAndAssert) {
    // 0 and 8 sit right beside the valid colours 1 to 7. Each bad colour must log exactly one
    // error, so the log is captured afresh in each pass.
    for (int colour : {0, 8, -1, 1000}) {
        testsupport::LogCapture log;
        EXPECT_EQ(TextureHelper::Inst()->GetBoxImagePath(colour, 40.0f, false), "") << colour;
        EXPECT_EQ(log.Count(Level::Error, "has no gem image"), 1) << colour << "\n" << log.All();
    }
}

TEST(TextureHelper, BoardImagePaths) {
    // Unlike the gem sizes, the board size is not cut to a whole number: 200 still takes the _200
    // image, but 200.5 already takes the full one. Sides 3 and 11 lie just outside the range that
    // has images and give an empty path.
    struct Case {
        int side;
        float size;
        const char* path;
    } cases[] = {
        {4, 100.0f, "textures/field/4x4_200.png"},
        {4, 400.0f, "textures/field/4x4.png"},
        {7, 199.9f, "textures/field/7x7_200.png"},
        {10, 200.0f, "textures/field/10x10_200.png"},
        {10, 200.5f, "textures/field/10x10.png"},
        {3, 100.0f, ""},
        {11, 100.0f, ""},
        {0, 100.0f, ""},
        {-4, 100.0f, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextureHelper::Inst()->GetBoardImagePath(c.side, c.size), c.path)
            << c.side << " " << c.size;
}

TEST(BoxCommon, EditorPalette) {
    // Entry 0 is fully transparent, whereas the other entries checked here are opaque.
    EXPECT_EQ(BoxCommon::Colors[0], (eng::Color4{0, 0, 0, 0}));
    EXPECT_EQ(BoxCommon::Colors[1], (eng::Color4{255, 0, 0, 255}));
    EXPECT_EQ(BoxCommon::Colors[5], (eng::Color4{0, 255, 255, 255}));
    EXPECT_EQ(BoxCommon::Colors[6], (eng::Color4{255, 0, 255, 255}));
    EXPECT_EQ(BoxCommon::Colors[7], (eng::Color4{128, 128, 128, 255}));
}

using IconsHolderTest = GameplayTest;

TEST_F(IconsHolderTest, CellsAreCutRowByRowSixToARow) {
    ASSERT_TRUE(IconsHolder::Inst()->Init()) << log.All();
    // A cell's corner is (cell % 6 * 128, cell / 6 * 128): cell 20 is column 2 of row 3, so it
    // starts at (256, 384).
    struct Case {
        int cell;
        float x, y;
    } cases[] = {{0, 0, 0}, {5, 640, 0}, {6, 0, 128}, {12, 0, 256}, {20, 256, 384}, {23, 640, 384}};
    for (const Case& c : cases) {
        eng::Frame* frame = IconsHolder::Inst()->GetFrame(static_cast<IconType::Type>(c.cell));
        ASSERT_NE(frame, nullptr) << c.cell;
        EXPECT_EQ(frame->PixelRect(), eng::Rect(c.x, c.y, 128, 128)) << c.cell;
        EXPECT_NE(frame->GetTexture()->Path().find("textures/gui/icons128.png"), std::string::npos);
    }
    // Ties the enum to the sheet: the corner (0, 384) is row 3, column 0, which makes MusicOn cell
    // 18.
    EXPECT_EQ(IconsHolder::Inst()->GetFrame(IconType::MusicOn)->PixelRect(), eng::Rect(0, 384, 128, 128));
    // The holder keeps its frames past the end of the frame that made them.
    eng::Object::ReleasePending();
    EXPECT_EQ(IconsHolder::Inst()->GetFrame(IconType::ShareEmail)->PixelRect(),
              eng::Rect(512, 384, 128, 128));
    EXPECT_FALSE(log.Has(Level::Error, "")) << log.All();
}

TEST_F(IconsHolderTest, NoFramesBeforeInitOrAfterRelease) {
    EXPECT_EQ(IconsHolder::Inst()->GetFrame(IconType::SoundOn), nullptr);
    EXPECT_EQ(log.Count(Level::Error, "no frame for icon 5"), 1) << log.All();
    ASSERT_TRUE(IconsHolder::Inst()->Init());
    IconsHolder::Inst()->ReleaseFrames();
    for (int cell = 0; cell < IconsHolder::kCellCount; ++cell)
        EXPECT_EQ(IconsHolder::Inst()->GetFrame(static_cast<IconType::Type>(cell)), nullptr) << cell;
    EXPECT_EQ(IconsHolder::Inst()->GetFrame(static_cast<IconType::Type>(24)), nullptr);
    // One error from the call before Init, one for each cell after the release, and one for index
    // 24, which lies past the last cell.
    EXPECT_EQ(log.Count(Level::Error, "no frame for icon"), 1 + IconsHolder::kCellCount + 1);
}

TEST_F(IconsHolderTest, AMissingOrSmallSheetCutsNothing) {
    ASSERT_TRUE(IconsHolder::Inst()->Init());
    // At 640 pixels the sheet has room for five columns of 128 instead of six, so the width alone
    // makes it too small.
    dir.Write("assets/textures/gui/icons128.png", testsupport::PngHeader(640, 512));
    // Drops the textures already loaded, so that the next Init reads the replaced file instead of
    // the sheet from the first Init.
    eng::Textures::Inst().Clear();
    EXPECT_FALSE(IconsHolder::Inst()->Init());
    EXPECT_TRUE(log.Has(Level::Error, "smaller than 768x512")) << log.All();
    // The failed Init also has to discard the frames that the successful one had cut.
    EXPECT_EQ(IconsHolder::Inst()->GetFrame(IconType::SoundOff), nullptr);

    dir.Write("assets/textures/gui/icons128.png", "not an image");
    eng::Textures::Inst().Clear();
    // Starts the log afresh so that the count below covers only the unreadable file.
    log.Clear();
    EXPECT_FALSE(IconsHolder::Inst()->Init());
    EXPECT_EQ(log.Count(Level::Error, "no icon sheet"), 1) << log.All();
}

// Records the polygons drawn and the colour each was drawn in.
class RecordingProgram : public eng::Program {
public:
    // Declares the single uniform that Record later looks up by name to learn the drawing colour.
    RecordingProgram() : eng::Program({"u_color"}) {}
    void Use() override { ++uses; }
    void SetBuiltinUniforms() override { ++builtins; }
    int uses = 0;
    int builtins = 0;
};

class RecordingRenderer : public eng::Renderer {
public:
    struct Polygon {
        std::string kind;
        std::vector<eng::Vec2> points;
        std::array<float, 4> colour;
    };
    void BeginFrame(const eng::View&) override {}
    void DrawQuads(const eng::Quad*, int) override {}
    void DrawLineLoop(const eng::Vec2* points, int count) override { Record("loop", points, count); }
    void DrawTriangleFan(const eng::Vec2* points, int count) override { Record("fan", points, count); }
    void EndFrame() override {}
    bool LoadPixels(eng::Texture&) override { return true; }
    void FreePixels(eng::Texture&) override {}
    eng::Program* MakeProgram(int) override {
        // The pointer is kept for Record as well as returned. This class never deletes it, so it
        // may be used only while the program is still alive.
        program = new RecordingProgram;
        return program;
    }
    bool Screenshot(const std::string&) override { return false; }

    // Needs MakeProgram to have run, since it reads the colour from `program`. Points and colour
    // are copied at the moment of the draw, so a later colour change or the end of the program
    // does not alter what was recorded.
    void Record(const char* kind, const eng::Vec2* points, int count) {
        polygons.push_back({kind, std::vector<eng::Vec2>(points, points + count),
                            program->Uniform4f(program->UniformLocation("u_color"))});
    }

    RecordingProgram* program = nullptr;
    std::vector<Polygon> polygons;
};

// Runs one frame with the recording renderer attached and `draw` among the frame's
// handlers.
class OneFrameBackend : public eng::Backend {
public:
    bool NextFrame(eng::Runtime&, float& dt) override {
        dt = gameplaytest::kStep;
        // With framesLeft at 1 the first call returns true and the second false, so Run goes
        // through exactly one frame.
        return framesLeft-- > 0;
    }
    void PollInput(eng::Runtime&) override {}
    eng::Renderer* GetRenderer() override { return &renderer; }
    RecordingRenderer renderer;
    int framesLeft = 1;
};

using GLPrimitiveDrawTest = GameplayTest;

TEST_F(GLPrimitiveDrawTest, ColourBecomesTheUniformAndEachDrawCounts) {
    GLPrimitiveDraw drawer;
    ASSERT_NE(drawer.GetProgram(), nullptr);
    ASSERT_GE(drawer.GetColorLocation(), 0);
    const eng::Vec2 triangle[3] = {{0, 0}, {10, 0}, {5, 8}};
    const uint64_t before = eng::Runtime::Inst().DrawCallsTotal();
    drawer.DrawPolygon(triangle, 3, {255, 0, 0, 255});
    EXPECT_EQ(drawer.GetProgram()->Uniform4f(drawer.GetColorLocation()),
              (std::array<float, 4>{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(eng::Runtime::Inst().DrawCallsTotal() - before, 1u);
    drawer.DrawSolidPolygon(triangle, 3, {0, 0, 255, 255}, {51, 102, 0, 128});
    // A solid polygon costs two draw calls, one for the fill and one for the outline, so the total
    // goes from 1 to 3.
    EXPECT_EQ(eng::Runtime::Inst().DrawCallsTotal() - before, 3u);
    // The uniform holds the first colour argument, the outline's, because the outline is drawn
    // last.
    EXPECT_EQ(drawer.GetProgram()->Uniform4f(drawer.GetColorLocation()),
              (std::array<float, 4>{0.0f, 0.0f, 1.0f, 1.0f}));
}

TEST_F(GLPrimitiveDrawTest, FilledPolygonGetsItsOutlineDrawnOverTheFill) {
    OneFrameBackend backend;
    eng::Runtime& runtime = eng::Runtime::Inst();
    eng::Programs::Clear();  // the program comes from the attached renderer
    const eng::Vec2 square[4] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    int drawCallsInFrame = -1;
    runtime.AddFrameHandler(0, [&](float) {
        // The drawer is built inside the handler because the recording renderer is attached only
        // by Run. Built earlier, it would not get its program from that renderer.
        GLPrimitiveDraw drawer;
        drawer.DrawPolygon(square, 4, {255, 0, 0, 255});
        drawer.DrawSolidPolygon(square, 4, {0, 255, 0, 255}, {0, 0, 255, 51});
        // Two and not three: DrawSolidPolygon sets up the program once for both its fill and its
        // outline.
        EXPECT_EQ(backend.renderer.program->uses, 2);
        EXPECT_EQ(backend.renderer.program->builtins, 2);
    });
    runtime.RunWithScene(eng::Scene::Create());
    runtime.Run(backend);
    drawCallsInFrame = runtime.DrawCallsLastFrame();
    eng::Programs::Clear();

    const auto& drawn = backend.renderer.polygons;
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].kind, "loop");
    EXPECT_EQ(drawn[0].colour, (std::array<float, 4>{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(drawn[1].kind, "fan");
    // The fill comes first and keeps its own alpha, 51 / 255 = 0.2; the opaque outline follows on
    // top of it.
    EXPECT_EQ(drawn[1].colour, (std::array<float, 4>{0.0f, 0.0f, 1.0f, 0.2f}));
    EXPECT_EQ(drawn[2].kind, "loop");
    EXPECT_EQ(drawn[2].colour, (std::array<float, 4>{0.0f, 1.0f, 0.0f, 1.0f}));
    for (const auto& polygon : drawn) EXPECT_EQ(polygon.points, std::vector<eng::Vec2>(square, square + 4));
    // One loop, then a fan and a loop; the empty scene adds none.
    EXPECT_EQ(drawCallsInFrame, 3);
}

}  // namespace
