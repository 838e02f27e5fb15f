// Images and the rectangles cut from them: Texture (one image file, its size in pixels
// and the back end's handle for its pixels), Textures (the cache by full path), Frame
// (a rectangle of a texture, what a sprite shows) and Frames (named frames).
//
// The image size is always known: the PNG header is read here, without decoding any
// pixels, so the headless back end lays out exactly like the desktop one. Decoding and
// uploading pixels is the renderer's business (Renderer::LoadPixels). A renderer may
// pack images into pages of its own; frames keep addressing their image in the image's
// pixel space, and Texture::Page() tells which images share a page (and so a draw call).
// Depends on object.h, geometry.h, files.h, log.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "eng/geometry.h"
#include "eng/object.h"

namespace eng {

class Renderer;

// The largest image side any back end takes: the desktop one decodes nothing larger,
// so the headless one, which only reads sizes, refuses it too and both lay out alike.
constexpr int kMaxImageSide = 8192;
// The bytes of a PNG that hold its size: the signature and the IHDR chunk's start.
constexpr std::size_t kPngHeaderBytes = 8 + 8 + 13;

// Reads width and height from a PNG header. False (with a reason) when the data is not
// a PNG, the header is cut short or damaged, or a side is 0 or above kMaxImageSide.
bool ReadPngSize(const std::string& bytes, Size& size, std::string* error = nullptr);

class Texture : public Object {
public:
    Texture(std::string path, Size pixels);
    ~Texture() override;

    const std::string& Path() const { return path_; }
    Size PixelSize() const { return pixels_; }

    // Set by the renderer when it loads the pixels. Textures with the same page can be
    // drawn in one call; by default every texture is a page of its own (page 0 means
    // "no texture": a plain colour).
    uint32_t Page() const { return page_; }
    void SetPage(uint32_t page) { page_ = page; }
    uintptr_t Handle() const { return handle_; }
    void SetHandle(uintptr_t handle) { handle_ = handle; }

private:
    std::string path_;
    Size pixels_;
    uint32_t page_;
    uintptr_t handle_ = 0;
};

class Textures {
public:
    static Textures& Inst();

    // The texture of an image file, looked up through the search paths and loaded once.
    // Null (with one log line) when the file is missing or not a readable PNG.
    // The cache holds one reference; callers that keep the texture retain it.
    Texture* Get(const std::string& name);
    Texture* Find(const std::string& name) const;  // only when already cached
    // Drops every texture that only the cache holds.
    void RemoveUnused();
    void Clear();
    std::size_t Count() const { return byPath_.size(); }
    // The cached textures whose pixels no renderer holds yet: what a renderer about to
    // be attached will load.
    std::vector<const Texture*> WithoutPixels() const;

    // The renderer that loads pixels for new textures (null: sizes only). Attaching one
    // loads the pixels of every cached texture; detaching frees them.
    void AttachRenderer(Renderer* renderer);
    Renderer* AttachedRenderer() const { return renderer_; }

private:
    std::map<std::string, Texture*> byPath_;
    Renderer* renderer_ = nullptr;
};

class Frame : public Object {
public:
    // `rect` is in the texture's pixels, origin at the top left, y down.
    Frame(Texture* texture, Rect rect);
    static Frame* Create(Texture* texture, Rect rect);  // handed to the frame-end release
    static Frame* Create(Texture* texture);             // the whole image

    Texture* GetTexture() const { return texture_.get(); }
    const Rect& PixelRect() const { return rect_; }
    Size GetSize() const { return rect_.size; }

private:
    Held<Texture> texture_;
    Rect rect_;
};

class Frames {
public:
    static Frames& Inst();

    void Add(const std::string& name, Frame* frame);  // retains; replaces an older one
    Frame* Get(const std::string& name) const;        // null when unknown
    void Remove(const std::string& name);
    void RemoveUnused();  // frames only the cache holds
    void Clear();
    std::size_t Count() const { return byName_.size(); }

private:
    std::map<std::string, Held<Frame>> byName_;
};

}  // namespace eng
