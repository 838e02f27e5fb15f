// Decoding image files ahead of the renderer, on worker threads: the images a scene
// asked for before the window opened are read, decoded and premultiplied while the
// window and its GL context are being made, so that the first frame only uploads them.
// Pure CPU work on separate libpng states; nothing here touches GL.
//
// Start hands over the files; Take gives one file's result (waiting for it if its
// worker is not done) and forgets it, so each decode is used once. A file that cannot
// be read or decoded gives false with the reason, exactly as decoding it on the spot
// would. The destructor waits for the workers.
// Depends on png_io.h, the engine's Files and the C++ threads library.
#pragma once

#include <atomic>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "png_io.h"

namespace eng::sdl {

// Reads, decodes and premultiplies one image file. False with the reason in `error`
// ("cannot read image PATH" or "cannot decode image PATH: why").
bool LoadImageFile(const std::string& path, Image& image, std::string& error);

class ImageLoader {
public:
    // At most this many workers, however many files.
    static constexpr unsigned kMaxWorkers = 4;

    ImageLoader() = default;
    ~ImageLoader();
    ImageLoader(const ImageLoader&) = delete;
    ImageLoader& operator=(const ImageLoader&) = delete;

    // Starts decoding `paths` (full paths; a file already pending is not decoded
    // again). Files handed over by an earlier call that nobody took yet stay pending.
    void Start(const std::vector<std::string>& paths);
    // Whether `path` was handed over and not taken yet.
    bool Has(const std::string& path) const { return byPath_.count(path) != 0; }
    // The result for a file that Has: its pixels, or false with the reason in `error`.
    // Afterwards the file is no longer pending. False with no reason for any other file.
    bool Take(const std::string& path, Image& image, std::string& error);
    std::size_t Pending() const { return byPath_.size(); }

private:
    struct Result {
        bool ok = false;
        Image image;
        std::string error;
    };
    struct Job {
        std::string path;
        std::promise<Result> promise;
    };
    void Work();
    void Join();

    std::vector<Job> jobs_;
    std::atomic<std::size_t> next_{0};
    std::vector<std::thread> workers_;
    std::map<std::string, std::future<Result>> byPath_;
};

}  // namespace eng::sdl
