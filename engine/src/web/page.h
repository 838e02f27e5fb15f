// The engine's calls into the page's own script (web/site/varnoth-page.js), which keeps
// what only JavaScript can reach: the audio context's unlocking, the hidden text box
// that brings up a phone's keyboard, the frame counter the tests and the benchmarks
// read, screenshots handed to the page, and the first screen's images, which the
// browser decodes while the program is still arriving. Each call does nothing when the
// page has no such script (a bare test page).
// Depends on emscripten.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace eng::web::page {

// Inside a user's gesture: lets the audio context start (browsers refuse it before).
void UnlockAudio();
// The hidden text box: focused while a text field is attached, so a phone shows its
// keyboard; what is typed in it comes to the handler as text.
void SetTextBoxActive(bool active);
bool TextBoxFocused();
void OnText(std::function<void(const std::string&)> handler);
// A frame was drawn; the page counts it and marks the first.
void FramePresented(uint64_t frame);
// A PNG the script asked for is in the file system at `path`.
void ScreenshotWritten(const std::string& path);

// An image file the browser has decoded (premultiplied, exactly as libpng and the
// renderer's own premultiplying give it): true with its size and whether it is opaque
// when the page has one for `path`. Handed over once: FillFromDecoded then uploads it
// into the bound texture as its level 0 and the page lets it go.
bool DecodedImage(const std::string& path, int& width, int& height, bool& opaque);
bool FillFromDecoded(const std::string& path);

}  // namespace eng::web::page
