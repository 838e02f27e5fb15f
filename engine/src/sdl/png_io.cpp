/*
 * Converts between PNG bytes and 8-bit pixels in memory with libpng's simplified API, and scales
 * colours by their alpha. Decoding and encoding both build the result in a local and move it to
 * the caller only at the end, so a failure leaves out as it was and gives a reason in error.
 * DecodePng yields colours not yet multiplied by alpha; Premultiply is a separate step.
 */
#include "png_io.h"

#include <png.h>

#include <cstring>

namespace eng::sdl {

bool DecodePng(const std::string& bytes, Image& out, std::string& error) {
    // The headless back end knows an image by its header alone; what that reading
    // refuses (libpng would skip, say, a chunk before the header) is refused here
    // too, so that both back ends take the same images at the same sizes.
    Size size;
    if (!ReadPngSize(bytes, size, &error)) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = image.message[0] ? image.message : "not a PNG image";
        png_image_free(&image);
        return false;
    }
    // Checked before the buffer is sized, so a header claiming huge sides costs no memory.
    if (image.width == 0 || image.height == 0 || image.width > kMaxImageSide ||
        image.height > kMaxImageSide) {
        error = "image of " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                " pixels is beyond the " + std::to_string(kMaxImageSide) + " pixel limit";
        png_image_free(&image);
        return false;
    }
    // The format must be set before PNG_IMAGE_SIZE, which depends on it: 2 by 3 pixels in RGBA
    // take 24 bytes.
    image.format = PNG_FORMAT_RGBA;
    Image decoded;
    decoded.width = static_cast<int>(image.width);
    decoded.height = static_cast<int>(image.height);
    decoded.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr)) {
        error = image.message[0] ? image.message : "damaged PNG data";
        png_image_free(&image);
        return false;
    }
    png_image_free(&image);
    out = std::move(decoded);
    return true;
}

bool EncodePng(int width, int height, int channels, const uint8_t* pixels, std::string& out,
               std::string& error) {
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) || !pixels) {
        error = "nothing to encode";
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // The first call only measures.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, nullptr)) {
        error = image.message[0] ? image.message : "cannot encode PNG";
        png_image_free(&image);
        return false;
    }
    std::string encoded(size, '\0');
    // The row stride of 0 means rows without padding, so pixels must hold width * height *
    // channels bytes. The call sets size to the bytes written, hence the resize below.
    if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, pixels, 0, nullptr)) {
        error = image.message[0] ? image.message : "cannot encode PNG";
        png_image_free(&image);
        return false;
    }
    png_image_free(&image);
    encoded.resize(size);
    out = std::move(encoded);
    return true;
}

// Must run once per image, as a second pass would darken translucent pixels again. Colour 3 at
// alpha 128 gives (384 + 127) / 255 = 2, where plain division would give 1.
void Premultiply(Image& image) {
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        unsigned a = image.rgba[i + 3];
        if (a == 255) continue;
        // Rounded: (c·a + 127) / 255 keeps 255·255 at 255 and 0 at 0.
        for (std::size_t c = 0; c < 3; ++c)
            image.rgba[i + c] = static_cast<uint8_t>((image.rgba[i + c] * a + 127) / 255);
    }
}

}  // namespace eng::sdl
