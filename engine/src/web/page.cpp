/*
 * Passes engine calls to methods of the object in Module["varnothPage"], looked up by name on each
 * call, and carries typed text back through an exported C function. Notices share js_page_call;
 * questions have their own script functions and answer false when the object or method is absent.
 */
#include "page.h"

#include <emscripten.h>

#include <utility>

namespace eng::web::page {
namespace {

// Built on first use, so OnText and varnoth_page_text share one handler whichever runs first.
std::function<void(const std::string&)>& TextHandler() {
    static std::function<void(const std::string&)> handler;
    return handler;
}

}  // namespace

// The page's script object, when there is one.
// JavaScript, not C++:
// clang-format off
EM_JS(void, js_page_call, (const char* name, const char* text, double number), {
    const page = Module["varnothPage"];
    const fn = page && page[UTF8ToString(name)];
    if (fn) fn.call(page, text ? UTF8ToString(text) : "", number);
});
// clang-format on

// JavaScript, not C++:
// clang-format off
EM_JS(int, js_text_box_focused, (), {
    const page = Module["varnothPage"];
    return page && page.textBoxFocused && page.textBoxFocused() ? 1 : 0;
});
// clang-format on

// JavaScript, not C++:
// clang-format off
EM_JS(int, js_decoded_image, (const char* path, int* size), {
    const page = Module["varnothPage"];
    const image = page && page.decodedImage ? page.decodedImage(UTF8ToString(path)) : null;
    if (!image) return 0;
    HEAP32[size >> 2] = image.width;
    HEAP32[(size >> 2) + 1] = image.height;
    HEAP32[(size >> 2) + 2] = image.opaque ? 1 : 0;
    return 1;
});
// clang-format on

// JavaScript, not C++:
// clang-format off
EM_JS(int, js_fill_from_decoded, (const char* path), {
    const page = Module["varnothPage"];
    return page && page.fillFromDecoded && page.fillFromDecoded(GLctx, UTF8ToString(path)) ? 1 : 0;
});
// clang-format on

void UnlockAudio() {
    js_page_call("unlockAudio", nullptr, 0);
}

void SetTextBoxActive(bool active) {
    js_page_call("setTextBoxActive", nullptr, active ? 1 : 0);
}

bool TextBoxFocused() {
    return js_text_box_focused() != 0;
}

// Replaces the earlier handler; an empty one stops delivery.
void OnText(std::function<void(const std::string&)> handler) {
    TextHandler() = std::move(handler);
}

// A double holds whole numbers exactly up to 2^53, so frame numbers arrive unrounded until then.
void FramePresented(uint64_t frame) {
    js_page_call("framePresented", nullptr, static_cast<double>(frame));
}

void ScreenshotWritten(const std::string& path) {
    js_page_call("screenshotWritten", path.c_str(), 0);
}

bool DecodedImage(const std::string& path, int& width, int& height, bool& opaque) {
    // The script writes width, height and 0 or 1 for opaque here before the call returns; on false
    // the caller's outputs stay untouched.
    int size[3] = {0, 0, 0};
    if (!js_decoded_image(path.c_str(), size)) return false;
    width = size[0];
    height = size[1];
    opaque = size[2] != 0;
    return true;
}

// The script draws through GLctx, Emscripten's current context, so the texture must be bound in
// that one.
bool FillFromDecoded(const std::string& path) {
    return js_fill_from_decoded(path.c_str()) != 0;
}

}  // namespace eng::web::page

// What the page's text box received.
extern "C" EMSCRIPTEN_KEEPALIVE void varnoth_page_text(const char* utf8) {
    auto& handler = eng::web::page::TextHandler();
    // Calling an empty std::function or building a std::string from null would fail.
    if (handler && utf8) handler(utf8);
}
