/*
 * Start turns each new path into a job, keeps the job's future in byPath_ and launches the
 * workers; each worker runs Work, which claims jobs by index and fulfils their promises, and Take
 * redeems the future. The workers share jobs_ without a lock because Start joins them before it
 * changes the list and launches new ones only once the list is complete. Work never touches
 * byPath_, which belongs to the calling side.
 */
#include "image_loader.h"

#include <algorithm>

#include "eng/files.h"

namespace eng::sdl {

bool LoadImageFile(const std::string& path, Image& image, std::string& error) {
    // Safe on the decoding threads: reading a file by its full path touches no state.
    std::string bytes;
    if (!Files::Inst().ReadAll(path, bytes)) {
        error = "cannot read image " + path;
        return false;
    }
    std::string why;
    if (!DecodePng(bytes, image, why)) {
        error = "cannot decode image " + path + ": " + why;
        return false;
    }
    Premultiply(image);
    return true;
}

ImageLoader::~ImageLoader() {
    Join();
}

void ImageLoader::Join() {
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
}

void ImageLoader::Start(const std::vector<std::string>& paths) {
    // The jobs of an earlier call are finished before their list is replaced; their
    // results stay with their futures.
    Join();
    jobs_.clear();
    next_ = 0;
    for (const std::string& path : paths) {
        // A path listed twice in one call is caught here too, since its future is filed at once.
        if (byPath_.count(path)) continue;
        jobs_.push_back(Job{path, {}});
        byPath_[path] = jobs_.back().promise.get_future();
    }
    if (jobs_.empty()) return;
    // hardware_concurrency may return 0 for unknown; without the floor of 1 no worker would start
    // and Take would wait forever. Ten files on eight cores give min(10, 4, 8) = 4 workers.
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::size_t count = std::min<std::size_t>({jobs_.size(), kMaxWorkers, cores});
    for (std::size_t i = 0; i < count; ++i) workers_.emplace_back([this] { Work(); });
}

void ImageLoader::Work() {
    // The atomic increment hands each index to exactly one worker; an index past the end stops it.
    for (std::size_t i = next_++; i < jobs_.size(); i = next_++) {
        Result result;
        result.ok = LoadImageFile(jobs_[i].path, result.image, result.error);
        jobs_[i].promise.set_value(std::move(result));
    }
}

bool ImageLoader::Take(const std::string& path, Image& image, std::string& error) {
    auto found = byPath_.find(path);
    if (found == byPath_.end()) return false;
    // Blocks until set_value has run. A future yields its value once, so the entry must go whether
    // decoding succeeded or not.
    Result result = found->second.get();
    byPath_.erase(found);
    if (!result.ok) {
        error = result.error;
        return false;
    }
    image = std::move(result.image);
    return true;
}

}  // namespace eng::sdl
