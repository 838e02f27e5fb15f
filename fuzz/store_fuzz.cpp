// Fuzz target: the progress store opened on a file of any bytes. The store either
// takes the file as sound, or moves it aside whole (the moved file holds exactly the
// bytes that were there) and starts afresh, or (a file whose header says it may only
// be read) opens it read-only and leaves it as it was; it always opens. Once it has
// taken a file, values it reports committed (new keys, and new values for the keys
// the file already holds, which is where damage to the table's order bites) read back
// after the file is closed and opened again, and the file is not moved aside then:
// damage must be found before anything is written over it, never after a commit was
// reported.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "eng/files.h"
#include "eng/log.h"
#include "eng/store.h"
#include "fuzz_check.h"

namespace {

std::string Folder() {
    return fuzzing::ScratchFolder() + "/store";
}

// The text keys the file holds, read with SQLite alone (none when it cannot be read).
std::vector<std::string> KeysIn(const std::string& path) {
    std::vector<std::string> keys;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* select = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key FROM kv WHERE typeof(key) = 'text' LIMIT 32", -1, &select,
                               nullptr) == SQLITE_OK) {
            while (sqlite3_step(select) == SQLITE_ROW) {
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
                keys.emplace_back(text ? text : "",
                                  static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
            }
        }
        sqlite3_finalize(select);
    }
    sqlite3_close(db);
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::log::SetSink([](eng::log::Channel, eng::log::Priority, const std::string&, const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
    std::filesystem::create_directories(Folder());
    const std::string path = Folder() + "/store.db";
    const std::string aside = path + ".damaged-1";
    FUZZ_CHECK(eng::Files::WriteAtomic(path, bytes), "the scratch folder takes the file");

    const std::vector<std::string> held = KeysIn(path);
    // The raw look may have left a journal's index beside the file; start from the
    // file alone.
    std::filesystem::remove(path + "-shm", ignored);
    std::filesystem::remove(path + "-wal", ignored);

    eng::Store store;
    FUZZ_CHECK(store.Open(path), "a file of any bytes ends in an open store");
    const bool movedAside = std::filesystem::exists(aside);
    if (movedAside)
        FUZZ_CHECK(eng::Files::Inst().ReadAll(aside) == bytes, "the moved file is the file as it was");
    if (store.ReadOnly()) {
        // A file whose header says it may only be read (a later format): shown, kept
        // as it is, and nothing written to it.
        store.SetInt("fuzz.level", 1234);
        FUZZ_CHECK(!store.Flush(), "a read-only store refuses commits");
        store.Close();
        FUZZ_CHECK(eng::Files::Inst().ReadAll(path) == bytes, "a read-only store leaves its file as it was");
        return 0;
    }
    FUZZ_CHECK(store.CanSave(), "the store takes commits");

    for (std::size_t i = 0; i < held.size(); ++i) store.SetInt(held[i], static_cast<int32_t>(7000 + i));
    store.SetInt("fuzz.level", 1234);
    store.SetString("fuzz.name", "gems");
    const bool committed = store.Flush();
    store.Close();
    if (!committed) return 0;

    FUZZ_CHECK(store.Open(path), "the store opens again");
    FUZZ_CHECK(std::filesystem::exists(aside) == movedAside,
               "nothing is moved aside after a reported commit");
    FUZZ_CHECK(store.GetInt("fuzz.level", -1) == 1234, "a committed int reads back");
    FUZZ_CHECK(store.GetString("fuzz.name", "?") == "gems", "a committed string reads back");
    if (!movedAside) {
        for (std::size_t i = 0; i < held.size(); ++i) {
            FUZZ_CHECK(store.GetInt(held[i], -1) == static_cast<int32_t>(7000 + i),
                       "a committed value of a key the file held reads back");
        }
    }
    store.Close();
    return 0;
}
