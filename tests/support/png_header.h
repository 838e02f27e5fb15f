// The first bytes of a PNG of a given size: the signature and a well-formed IHDR chunk
// (8-bit RGBA) with its CRC. The headless back end reads only this much of an image,
// so tests and benchmarks can stand in for real art with it.
//
//   dir.Write("assets/button.png", testsupport::PngHeader(200, 80));
#pragma once

#include <cstdint>
#include <string>

namespace testsupport {

inline uint32_t PngCrc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

inline void AppendBigEndian32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

inline std::string PngHeader(uint32_t width, uint32_t height) {
    std::string chunk = "IHDR";
    AppendBigEndian32(chunk, width);
    AppendBigEndian32(chunk, height);
    chunk += std::string("\x08\x06\x00\x00\x00", 5);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    AppendBigEndian32(png, 13);
    png += chunk;
    AppendBigEndian32(png, PngCrc32(chunk));
    return png;
}

}  // namespace testsupport
