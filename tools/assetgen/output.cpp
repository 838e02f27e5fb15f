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
    if (!IsTreePath(relative) || relative == kRecordName)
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

namespace {

constexpr const char* kTempSuffix = ".assetgen-tmp";
constexpr const char* kRecordHeader = "# assetgen record 1: the files a good run wrote in this tree";

// The record as read: empty and not `valid` when there is none or it is damaged.
struct Record {
    bool present = false;
    bool valid = false;
    std::vector<std::string> files;
};

Record ReadRecord(const std::string& path) {
    Record record;
    std::string text;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) return record;
    record.present = true;
    if (!fs::is_regular_file(fs::symlink_status(path, ec)) || !ReadFile(path, text)) return record;
    std::size_t at = 0;
    bool header = true;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) return record;  // cut short: a line without its end
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (header) {
            if (line != kRecordHeader) return record;
            header = false;
        } else if (!IsTreePath(line) || line == kRecordName) {
            return record;
        } else {
            record.files.push_back(line);
        }
    }
    record.valid = !header;
    return record;
}

// True when every folder from the root down to `relative`'s is a real folder, not a
// link, and `relative` itself is a regular file: removing it touches nothing outside.
bool IsOwnRegularFile(const fs::path& root, const std::string& relative) {
    std::error_code ec;
    fs::path at = root;
    const fs::path path(relative);
    for (auto part = path.begin(); part != path.end(); ++part) {
        at /= *part;
        const fs::file_status status = fs::symlink_status(at, ec);
        if (std::next(part) == path.end()) return fs::is_regular_file(status);
        if (!fs::is_directory(status)) return false;
    }
    return false;
}

}  // namespace

bool IsTreePath(const std::string& relative) {
    return !relative.empty() && relative.front() != '/' && relative.find("..") == std::string::npos &&
           relative.find_first_of("\n\r") == std::string::npos;
}

bool AssetWriter::Finish(const std::vector<std::string>& keep) {
    const std::set<std::string> kept(keep.begin(), keep.end());
    const std::string recordPath = root_ + "/" + kRecordName;
    const Record record = ReadRecord(recordPath);
    if (record.present && !record.valid)
        LogInfo(recordPath + " is damaged: nothing is removed this time, and a new record is written");

    // What may go: recorded files no longer written, and the temporary file beside any
    // file this generator wrote now or before. Only with a record: a folder the
    // generator never finished a run in is not its own.
    std::set<std::string> stale;
    if (record.valid) {
        for (const std::string& relative : record.files)
            if (!produced_.count(relative) && !kept.count(relative)) stale.insert(relative);
        for (const std::string& relative : produced_) stale.insert(relative + kTempSuffix);
        for (const std::string& relative : record.files) stale.insert(relative + kTempSuffix);
    }
    std::error_code ec;
    for (const std::string& relative : stale) {
        if (!IsOwnRegularFile(root_, relative)) continue;  // gone, or no longer a file of ours
        const fs::path path = fs::path(root_) / relative;
        if (!fs::remove(path, ec))
            return Fail("cannot remove the stale asset " + path.string() + ": " + ec.message());
        ++removed_;
        // Up through the folders this removal emptied, never the root itself.
        for (fs::path folder = path.parent_path();
             folder != fs::path(root_) && fs::is_empty(folder, ec) && !ec; folder = folder.parent_path())
            if (!fs::remove(folder, ec)) break;
    }

    // A folder that holds files this run did not write (another program's, or an older
    // generator's from before the record) is told once, not swept.
    for (fs::recursive_directory_iterator it(root_, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec)) continue;
        const std::string relative = fs::relative(it->path(), root_, ec).generic_string();
        if (ec || relative == kRecordName || produced_.count(relative) || kept.count(relative)) continue;
        LogInfo(root_ + " holds files assetgen did not write, such as '" + relative +
                "'; they are left alone");
        break;
    }

    std::string text = std::string(kRecordHeader) + "\n";
    for (const std::string& relative : produced_) text += relative + "\n";
    std::string error;
    if (!WriteFileAtomic(recordPath, text, error))
        return Fail("cannot write the record " + recordPath + ": " + error);
    return true;
}

bool AssetWriter::WritePng(const std::string& relative, const Image& image, PngPacking packing) {
    if (!image.Valid()) return Fail("no image was drawn for " + relative);
    std::string bytes, error;
    if (!EncodePng(image, bytes, error, packing)) return Fail(relative + ": " + error);
    return Write(relative, bytes);
}

}  // namespace assetgen
