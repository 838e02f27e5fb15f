// Fuzz target: the progress store's schema check. The input is SQL that another program
// runs on a sound store before the game opens it (a trigger, a view, an index, a table
// of another shape, a schema edited by hand). The store then either keeps the file,
// which it may do only when the schema is exactly its own one table, or moves it aside
// exactly as it was (nothing of the planted schema ran on it) and starts afresh; it
// always opens. Either way the game's writes, a flush and a change made against the
// file, read back as written, as integers, from a plain connection afterwards.
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>

#include "eng/files.h"
#include "eng/log.h"
#include "eng/store.h"
#include "fuzz_check.h"

namespace {

std::string Folder() {
    return fuzzing::ScratchFolder() + "/store_schema";
}

// The planting connection may do what any SQLite tool does to the file, but nothing
// outside it: no other file attached or written, and no statement that runs for long.
bool Writes(const std::string& sql) {
    std::string lower(sql);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower.find("attach") != std::string::npos || lower.find("vacuum") != std::string::npos;
}

int StopLongRuns(void* steps) {
    return ++*static_cast<int*>(steps) > 2000;  // checked every 100 instructions
}

void Plant(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1 << 20);
        int steps = 0;
        sqlite3_progress_handler(db, 100, StopLongRuns, &steps);
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

// The first column of the first row as text, or "?" when there is none.
std::string Text(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    std::string text = "?";
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        const char* value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        text = value ? value : "<null>";
    }
    sqlite3_finalize(stmt);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::log::SetSink([](eng::log::Channel, eng::log::Priority, const std::string&, const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string sql(reinterpret_cast<const char*>(data), size);
    if (size > 4096 || sql.find('\0') != std::string::npos || Writes(sql)) return 0;
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
    std::filesystem::create_directories(Folder());
    const std::string path = Folder() + "/store.db";
    const std::string aside = path + ".damaged-1";

    eng::Store store;
    FUZZ_CHECK(store.Open(path), "a new store opens");
    store.SetInt("level", 3);
    store.SetInt("points", 5);
    FUZZ_CHECK(store.Flush(), "a new store takes a commit");
    store.Close();

    Plant(path, sql);
    for (const char* suffix : {"-wal", "-shm", "-journal"}) std::filesystem::remove(path + suffix, ignored);
    const std::string planted = eng::Files::Inst().ReadAll(path);

    FUZZ_CHECK(store.Open(path), "a store opens whatever was planted in it");
    const bool movedAside = std::filesystem::exists(aside);
    FUZZ_CHECK(movedAside == !store.MovedAsidePath().empty(), "the store says what it moved aside");
    if (movedAside) {
        FUZZ_CHECK(eng::Files::Inst().ReadAll(aside) == planted,
                   "the moved file is the file as it was: nothing of it ran");
    }
    if (store.ReadOnly()) {
        store.Close();
        FUZZ_CHECK(eng::Files::Inst().ReadAll(path) == planted,
                   "a read-only store leaves its file as it was");
        return 0;
    }
    const int32_t points = store.GetInt("points", 0);
    store.SetInt("level", 4);
    FUZZ_CHECK(store.Flush(), "the kept or fresh store takes a commit");
    FUZZ_CHECK(store.Transact([](eng::Store::Transaction& t) {
        t.SetInt("points", t.GetInt("points", 0) + 1);
        return true;
    }) == eng::Store::TransactResult::Committed,
               "the kept or fresh store takes a change");
    store.Close();

    sqlite3* db = nullptr;
    FUZZ_CHECK(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK,
               "the store's file opens");
    FUZZ_CHECK(Text(db, "SELECT group_concat(type || ' ' || name || ' ' || sql, '|') FROM sqlite_schema") ==
                   "table kv CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID",
               "the file the store keeps has the store's schema and nothing else");
    FUZZ_CHECK(Text(db, "SELECT value || ':' || typeof(value) FROM kv WHERE key = 'level'") == "4:integer",
               "a flushed value reads back as written");
    FUZZ_CHECK(Text(db, "SELECT value || ':' || typeof(value) FROM kv WHERE key = 'points'") ==
                   std::to_string(points + 1) + ":integer",
               "a changed value reads back as written");
    sqlite3_close(db);
    return 0;
}
