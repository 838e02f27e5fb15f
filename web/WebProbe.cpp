// Where things are on the page, for the browser tests and benchmarks: the page point of
// a gem or a floor tile of the play board, or of the node with a tag on the running
// screen (a button, a level of level selection), projected from the game's own scene
// graph exactly as the game draws it. The tests send real touches and clicks there.
// Also what an image holds in GL, against its file decoded as the desktop decodes it.
#include <emscripten.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "ZorbelGame/Gameplay/BoxController.h"
#include "ZorbelGame/Gameplay/BoxIsometric.h"
#include "ZorbelGame/Gameplay/MathIsometric.h"
#include "ZorbelGame/Progress/CurrentGameState.h"
#include "ZorbelGame/Screens/ZorbelGameplayLayer.h"
#include "ZorbelGame/Screens/ZorbelSelectLevelLayer.h"
#include "eng/dialogs.h"
#include "eng/menu.h"
#include "eng/node.h"
#include "eng/runtime.h"
#include "eng/sprite.h"
#include "eng/texture.h"
#include "eng/web_backend.h"
#include "gl_renderer.h"
#include "image_loader.h"

eng::WebBackend& WebProgramBackend();

namespace {

template <typename T>
T* Find(eng::Node* node) {
    if (!node) return nullptr;
    if (auto* found = dynamic_cast<T*>(node)) return found;
    for (eng::Node* child : node->Children())
        if (T* found = Find<T>(child)) return found;
    return nullptr;
}

eng::Node* FindTag(eng::Node* node, int tag) {
    if (!node || !node->Visible()) return nullptr;
    if (node->Tag() == tag) return node;
    for (eng::Node* child : node->Children())
        if (eng::Node* found = FindTag(child, tag)) return found;
    return nullptr;
}

eng::Node* FindText(eng::Node* node, const std::string& text) {
    if (!node || !node->Visible()) return nullptr;
    if (auto* item = dynamic_cast<eng::MenuLabel*>(node); item && item->Text() == text) return node;
    for (eng::Node* child : node->Children())
        if (eng::Node* found = FindText(child, text)) return found;
    return nullptr;
}

BoxIsometric* GemAt(const BoxController& board, int x, int y, int layer) {
    for (BoxIsometric* gem : board.GetLayerBoxes(layer))
        if (gem->GetGridPosition() == IntPoint(x, y)) return gem;
    return nullptr;
}

}  // namespace

// "gem" x y layer, "floor" x y, "tag" T: {1, x, y} in CSS pixels, or {0, 0, 0}.
// "stars" L on level selection: {1, filled stars, stars} shown under level L (0-based);
// "locked" L: {1, 1 when locked else 0, 0}. "dialog" B: button B of the top dialog.
// "world" X Y: a point in the screen's units (origin bottom left).
extern "C" EMSCRIPTEN_KEEPALIVE const double* varnoth_web_locate(const char* what, int a, int b, int c) {
    static double answer[3];
    answer[0] = answer[1] = answer[2] = 0;
    eng::Node* scene = eng::Runtime::Inst().RunningScene();
    bool found = false;
    eng::Vec2 world;
    if (std::strcmp(what, "stars") == 0) {
        if (auto* select = Find<ZorbelSelectLevelLayer>(scene)) {
            const std::vector<eng::Sprite*> stars = select->GetResultStars(a);
            int filled = 0;
            for (eng::Sprite* star : stars) {
                const std::string& image = star->GetTexture() ? star->GetTexture()->Path() : std::string();
                if (image.size() >= 9 && image.compare(image.size() - 9, 9, "/star.png") == 0) ++filled;
            }
            answer[0] = 1;
            answer[1] = filled;
            answer[2] = static_cast<double>(stars.size());
        }
        return answer;
    }
    if (std::strcmp(what, "locked") == 0) {
        answer[0] = 1;
        answer[1] = CurrentGameState::Inst()->IsLevelLocked(a) ? 1 : 0;
        return answer;
    }
    if (std::strcmp(what, "world") == 0) {
        world = eng::Vec2(static_cast<float>(a), static_cast<float>(b));
        found = true;
    } else if (std::strcmp(what, "dialog") == 0) {
        const eng::Dialogs& dialogs = eng::Runtime::Inst().GetDialogs();
        if (dialogs.Open() && a >= 0 && a < dialogs.ButtonCount()) {
            world = dialogs.ButtonLocation(a);
            found = true;
        }
    } else if (std::strcmp(what, "tag") == 0) {
        if (eng::Node* node = FindTag(scene, a)) {
            world = node->Parent() ? node->Parent()->ToWorld(node->Position()) : node->Position();
            found = true;
        }
    } else if (ZorbelGameplayLayer* game = Find<ZorbelGameplayLayer>(scene)) {
        BoxController* board = game->GetPlayBoard();
        BoxIsometric* box = nullptr;
        if (board && std::strcmp(what, "gem") == 0) box = GemAt(*board, a, b, c);
        if (board && std::strcmp(what, "floor") == 0) box = board->GetFloorTile({a, b});
        if (box) {
            world = MathIsometric::GetMeanPoint(box->GetTopFace(), 4);
            found = true;
        }
    }
    if (found) {
        const eng::Vec2 page = WebProgramBackend().WorldToPage(world);
        answer[0] = 1;
        answer[1] = page.x;
        answer[2] = page.y;
    }
    return answer;
}

// For the frame benchmark: runs `count` frames back to back, as the animation frames
// would, and waits for the GL to finish drawing them (reading a pixel back waits for
// every command before it); {milliseconds, draw calls and quads of the last frame}.
extern "C" EMSCRIPTEN_KEEPALIVE const double* varnoth_web_bench_frames(int count) {
    static double answer[3];
    eng::Runtime& runtime = eng::Runtime::Inst();
    const double start = emscripten_get_now();
    unsigned char pixel[4];
    for (int i = 0; i < count; ++i) {
        runtime.RunFrame(static_cast<float>(runtime.FrameInterval()));
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    }
    answer[0] = emscripten_get_now() - start;
    answer[1] = runtime.DrawCallsLastFrame();
    answer[2] = runtime.QuadsLastFrame();
    return answer;
}

// The page point of the menu item that reads `text` on the running screen: {1, x, y}.
extern "C" EMSCRIPTEN_KEEPALIVE const double* varnoth_web_locate_text(const char* text) {
    static double answer[3];
    answer[0] = answer[1] = answer[2] = 0;
    eng::Node* node = FindText(eng::Runtime::Inst().RunningScene(), text);
    if (node) {
        const eng::Vec2 world = node->Parent() ? node->Parent()->ToWorld(node->Position()) : node->Position();
        const eng::Vec2 page = WebProgramBackend().WorldToPage(world);
        answer[0] = 1;
        answer[1] = page.x;
        answer[2] = page.y;
    }
    return answer;
}

// For the first frame's test: the pixels the image file `path` (as the game names it)
// holds in GL, its atlas border included, against what libpng and the renderer's own
// premultiplying make of the file: {1, bytes that differ, 1 when every pixel of the
// file is opaque}, or {0, 0, 0} when the image has no pixels in GL.
extern "C" EMSCRIPTEN_KEEPALIVE const double* varnoth_web_image_check(const char* path) {
    using eng::sdl::GlRenderer;
    static double answer[3];
    answer[0] = answer[1] = answer[2] = 0;
    eng::Texture* texture = eng::Textures::Inst().Find(path);
    GlRenderer* gl = WebProgramBackend().Gl();
    if (!texture || !gl) return answer;
    const bool atlas =
        texture->Page() >= GlRenderer::kAtlasPageBase && texture->Page() < GlRenderer::kOwnPageBase;
    const int border = atlas ? GlRenderer::kExtrude : 0;
    eng::sdl::Image held, file;
    std::string error;
    if (!gl->ReadBack(*texture, border, held) || !eng::sdl::LoadImageFile(texture->Path(), file, error))
        return answer;
    double differing = 0;
    bool opaque = true;
    for (int y = 0; y < held.height; ++y) {
        const int fy = std::clamp(y - border, 0, file.height - 1);
        for (int x = 0; x < held.width; ++x) {
            const int fx = std::clamp(x - border, 0, file.width - 1);
            const uint8_t* want = &file.rgba[(static_cast<std::size_t>(fy) * file.width + fx) * 4];
            const uint8_t* got = &held.rgba[(static_cast<std::size_t>(y) * held.width + x) * 4];
            for (int c = 0; c < 4; ++c) differing += want[c] != got[c];
        }
    }
    for (std::size_t i = 3; i < file.rgba.size(); i += 4) opaque = opaque && file.rgba[i] == 255;
    answer[0] = 1;
    answer[1] = differing;
    answer[2] = opaque ? 1 : 0;
    return answer;
}
