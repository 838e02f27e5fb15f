/*
 * Loads PNG images into a cache keyed by full path, and keeps a second cache of named frames, each
 * a rectangle on a texture. Textures::Get reads just the header to learn the size; the attached
 * renderer then loads the pixels, or AttachRenderer does so later if there is none yet. Both
 * caches hold one reference to each entry, so a count of 1 tells RemoveUnused that nobody else
 * holds it.
 */
#include "eng/texture.h"

#include <vector>

#include "eng/files.h"
#include "eng/log.h"
#include "eng/render.h"

namespace eng {
namespace {

uint32_t ReadBigEndian32(const std::string& bytes, std::size_t at) {
    // The cast to unsigned char comes first: where char is signed, a byte such as 0x89 would
    // otherwise widen to 0xFFFFFF89 and spoil the higher bytes. The bytes 00 00 01 00 give 256.
    // The caller makes sure that four bytes are there.
    return (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

// Page numbers for textures nobody packed together; 0 stays "no texture".
uint32_t NextPage() {
    static uint32_t next = 1;
    return next++;
}

}  // namespace

// On failure `size` keeps its old value, and `error` may be null when the reason is not wanted.
bool ReadPngSize(const std::string& bytes, Size& size, std::string* error) {
    static_assert(kPngHeaderBytes == 8 + 8 + 13);
    // Signature (8 bytes), then the first chunk must be IHDR: length 13, "IHDR",
    // width and height as big-endian 32-bit numbers.
    static const char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    // The signature has no terminating zero, so its length is passed along.
    if (bytes.size() < 8 || bytes.compare(0, 8, std::string(kSignature, 8)) != 0)
        return fail("not a PNG file");
    // Must precede the reads below, which reach byte 23: chunk length at 8, type at 12, width at
    // 16, height at 20.
    if (bytes.size() < 8 + 8 + 13) return fail("PNG header cut short");
    if (ReadBigEndian32(bytes, 8) != 13 || bytes.compare(12, 4, "IHDR") != 0)
        return fail("PNG without an IHDR header");
    uint32_t width = ReadBigEndian32(bytes, 16);
    uint32_t height = ReadBigEndian32(bytes, 20);
    // The format allows up to 2^31 - 1; the desktop decoder stops at kMaxImageSide.
    if (width == 0 || height == 0) return fail("PNG with an impossible size");
    if (width > static_cast<uint32_t>(kMaxImageSide) || height > static_cast<uint32_t>(kMaxImageSide))
        return fail("PNG larger than 8192 pixels a side");
    size = Size(static_cast<float>(width), static_cast<float>(height));
    return true;
}

// --- Texture ---

Texture::Texture(std::string path, Size pixels)
    : path_(std::move(path)), pixels_(pixels), page_(NextPage()) {}

Texture::~Texture() {
    // Handle 0 means that no pixels are loaded. AttachRenderer zeroes the handles of cached
    // textures when it drops a renderer, so they are not freed a second time here.
    if (Renderer* renderer = Textures::Inst().AttachedRenderer()) {
        if (handle_ != 0) renderer->FreePixels(*this);
    }
}

// --- Textures ---

Textures& Textures::Inst() {
    static Textures* instance = new Textures;  // never destroyed, like the runtime
    return *instance;
}

// Never loads: null means not cached, which says nothing about the file.
Texture* Textures::Find(const std::string& name) const {
    auto found = byPath_.find(Files::Inst().FullPath(name));
    return found == byPath_.end() ? nullptr : found->second;
}

// The pointer is borrowed from the cache. A caller that keeps it must retain it, or RemoveUnused
// may release it.
Texture* Textures::Get(const std::string& name) {
    // Keyed by full path, so two names that lead to the same file share one texture.
    std::string path = Files::Inst().FullPath(name);
    auto found = byPath_.find(path);
    if (found != byPath_.end()) return found->second;

    // The size is in the header: the pixels are read when they are uploaded.
    std::string bytes;
    // Failures are not cached, so the next Get for this name tries the file again.
    if (!Files::Inst().ReadStart(path, kPngHeaderBytes, bytes)) {
        log::Console("Textures: cannot read image " + name, log::Priority::Warn);
        return nullptr;
    }
    Size size;
    std::string why;
    if (!ReadPngSize(bytes, size, &why)) {
        log::Console("Textures: " + name + ": " + why, log::Priority::Warn);
        return nullptr;
    }
    auto* texture = new Texture(path, size);  // the cache keeps the creation reference
    if (renderer_) renderer_->LoadPixels(*texture);
    byPath_[path] = texture;
    return texture;
}

std::vector<const Texture*> Textures::WithoutPixels() const {
    std::vector<const Texture*> textures;
    for (const auto& [path, texture] : byPath_) {
        if (texture->Handle() == 0) textures.push_back(texture);
    }
    return textures;
}

void Textures::RemoveUnused() {
    for (auto it = byPath_.begin(); it != byPath_.end();) {
        if (it->second->RefCount() == 1) {
            it->second->Release();
            // erase hands back the following entry; the old iterator is no longer valid.
            it = byPath_.erase(it);
        } else {
            ++it;
        }
    }
}

// A texture retained elsewhere lives on, but a later Get for its path creates a second one.
void Textures::Clear() {
    for (auto& [path, texture] : byPath_) texture->Release();
    byPath_.clear();
}

void Textures::AttachRenderer(Renderer* renderer) {
    if (renderer_ == renderer) return;
    if (renderer_) {
        for (auto& [path, texture] : byPath_) {
            // The old renderer frees the pixels while the handle still names them. Only then is
            // the handle zeroed, so the new renderer starts with nothing loaded.
            if (texture->Handle() != 0) renderer_->FreePixels(*texture);
            texture->SetHandle(0);
        }
    }
    renderer_ = renderer;
    if (renderer_) {
        for (auto& [path, texture] : byPath_) renderer_->LoadPixels(*texture);
    }
}

// --- Frame ---

Frame::Frame(Texture* texture, Rect rect) : texture_(texture), rect_(rect) {}

Frame* Frame::Create(Texture* texture, Rect rect) {
    if (!texture) {
        log::Console("Frame::Create: no texture given", log::Priority::Warn);
        return nullptr;
    }
    return MakeAtFrameEnd<Frame>(texture, rect);
}

Frame* Frame::Create(Texture* texture) {
    if (!texture) {
        log::Console("Frame::Create: no texture given", log::Priority::Warn);
        return nullptr;
    }
    return Create(texture, Rect(Vec2(), texture->PixelSize()));
}

// --- Frames ---

Frames& Frames::Inst() {
    static Frames* instance = new Frames;
    return *instance;
}

// A name already present gets the new frame, and the cache lets go of the old one. A null frame
// leaves the entry as it was.
void Frames::Add(const std::string& name, Frame* frame) {
    if (!frame) return;
    byName_[name] = Held<Frame>(frame);
}

Frame* Frames::Get(const std::string& name) const {
    auto found = byName_.find(name);
    return found == byName_.end() ? nullptr : found->second.get();
}

void Frames::Remove(const std::string& name) {
    byName_.erase(name);
}

void Frames::RemoveUnused() {
    // Add refuses null, so each entry can be dereferenced.
    std::erase_if(byName_, [](const auto& entry) { return entry.second->RefCount() == 1; });
}

void Frames::Clear() {
    byName_.clear();
}

}  // namespace eng
