// Fuzz target: PNG bytes, decoded as the desktop back end decodes them and measured as
// the headless back end measures them (the header alone). The two must agree: an image
// the decoder takes has the size the header reader gives, and its pixels fill exactly
// that size; an image the header reader refuses the decoder refuses too, so the back
// ends never lay a screen out differently.
#include <cstdint>
#include <string>

#include "eng/texture.h"
#include "fuzz_check.h"
#include "png_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    eng::Size measured;
    std::string why;
    const bool headerRead = eng::ReadPngSize(bytes, measured, &why);
    FUZZ_CHECK(headerRead || !why.empty(), "a refused header says why");
    if (headerRead) {
        FUZZ_CHECK(measured.width >= 1 && measured.width <= eng::kMaxImageSide, "a width the back ends take");
        FUZZ_CHECK(measured.height >= 1 && measured.height <= eng::kMaxImageSide,
                   "a height the back ends take");
    }

    eng::sdl::Image image;
    std::string error;
    if (eng::sdl::DecodePng(bytes, image, error)) {
        FUZZ_CHECK(headerRead, "what the decoder takes the header reader takes");
        FUZZ_CHECK(measured == eng::Size(static_cast<float>(image.width), static_cast<float>(image.height)),
                   "the decoder and the header reader give one size");
        FUZZ_CHECK(image.rgba.size() == static_cast<std::size_t>(image.width) * image.height * 4,
                   "the pixels fill the size");
    } else {
        FUZZ_CHECK(!error.empty(), "a refused image says why");
    }
    return 0;
}
