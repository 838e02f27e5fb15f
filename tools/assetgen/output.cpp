#include "output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace assetgen {

namespace fs = std::filesystem;

void LogError(const std::string& message) {
    std::fprintf(stderr, "assetgen: ERROR - %s\n", message.c_str());
}
void LogInfo(const std::string& message) {
    std::fprintf(stderr, "assetgen: INFO - %s\n", message.c_str());
}

bool ReadFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteFileAtomic(const std::string& path, const std::string& bytes, std::string& error) {
    // A build product can always be made again, so a rename is enough: a killed run
    // leaves the old file or the new one, and the stamp that is written last makes the
    // next build run the generator again.
    const std::string temp = path + ".assetgen-tmp";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    const bool wrote =
        std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
    const int writeErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!wrote || !closed) {
        error = std::strerror(wrote ? errno : writeErrno);
        std::remove(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

AssetWriter::AssetWriter(std::string root) : root_(std::move(root)) {}

namespace {

// Reading a FIFO would block, and the rename would replace a link, a FIFO or a device
// with a file: only a regular file (or nothing) stands where an asset is written.
bool IsRegularOrMissing(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    return !fs::exists(status) || fs::is_regular_file(status);
}

}  // namespace

bool AssetWriter::Fail(const std::string& message) {
    // Only the first failure is logged: the rest of a run into a full disk or a
    // read-only folder would repeat the same line for every file.
    if (!failed_) LogError(message);
    failed_ = true;
    return false;
}

bool AssetWriter::Write(const std::string& relative, const std::string& bytes) {
    if (relative.empty() || relative.front() == '/' || relative.find("..") != std::string::npos)
        return Fail("refusing to write outside the asset tree: '" + relative + "'");
    const std::string path = root_ + "/" + relative;
    if (!IsRegularOrMissing(path)) return Fail("cannot write " + path + ": it is not a regular file");
    std::string existing;
    produced_.insert(relative);
    if (ReadFile(path, existing) && existing == bytes) {
        ++unchanged_;
        return true;
    }
    const std::string dir = std::filesystem::path(path).parent_path().string();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!std::filesystem::is_directory(dir, ec)) return Fail("cannot create the folder " + dir);
    std::string error;
    if (!WriteFileAtomic(path, bytes, error)) return Fail("cannot write " + path + ": " + error);
    ++written_;
    return true;
}

bool AssetWriter::RemoveStale(const std::vector<std::string>& keep) {
    const std::set<std::string> kept(keep.begin(), keep.end());
    std::error_code ec;
    if (!fs::is_directory(root_, ec)) return true;
    std::vector<fs::path> stale, folders;
    // The iterator does not enter linked folders: a link is an entry like a file.
    for (fs::recursive_directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        const std::string relative = fs::relative(path, root_, ec).generic_string();
        if (ec) break;
        if (it->is_directory(ec) && !it->is_symlink(ec)) {
            folders.push_back(path);
        } else if (!produced_.count(relative) && !kept.count(relative)) {
            stale.push_back(path);
        }
    }
    if (ec) return Fail("cannot list the asset tree " + root_ + ": " + ec.message());
    for (const fs::path& path : stale) {
        if (!fs::remove(path, ec))
            return Fail("cannot remove the stale asset " + path.string() + ": " + ec.message());
        ++removed_;
    }
    // Deepest first, so that a folder emptied of folders goes too.
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
        if (fs::is_empty(*folder, ec) && !ec) fs::remove(*folder, ec);
    return true;
}

bool AssetWriter::WritePng(const std::string& relative, const Image& image, PngPacking packing) {
    if (!image.Valid()) return Fail("no image was drawn for " + relative);
    std::string bytes, error;
    if (!EncodePng(image, bytes, error, packing)) return Fail(relative + ": " + error);
    return Write(relative, bytes);
}

}  // namespace assetgen
