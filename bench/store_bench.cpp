// One flushed store write (SetInt + Flush) against the least that SQLite itself needs
// for the same durable change: a prepared insert-or-replace in its own transaction,
// with the same settings (WAL, synchronous=FULL), on a file in the same folder; and
// opening a store, with its full integrity check and the check of its schema, against
// the earlier open with the quick check and the open as it was before the schema check. Writes wait on the
// disk, so all are timed in wall-clock time. Run with, e.g.,
//   store_bench --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
//               --benchmark_report_aggregates_only=true
// and compare the medians.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "eng/store.h"
#include "temp_dir.h"

namespace {

void BM_StoreFlushedWrite(benchmark::State& state) {
    testsupport::TempDir dir;
    eng::Store store;
    if (!store.Open(dir / "store.db")) {
        state.SkipWithError("cannot open the store");
        return;
    }
    int32_t value = 0;
    for (auto _ : state) {
        store.SetInt("level.unlocked", value++);
        if (!store.Flush()) {
            state.SkipWithError("flush failed");
            break;
        }
    }
}
BENCHMARK(BM_StoreFlushedWrite)->UseRealTime();

// The baseline: the same table, statements prepared once, nothing else.
void BM_BareSqliteWrite(benchmark::State& state) {
    testsupport::TempDir dir;
    sqlite3* db = nullptr;
    const std::string path = dir / "bare.db";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK ||
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                     "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot set up the database");
        sqlite3_close(db);
        return;
    }
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &begin, nullptr);
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv (key, value) VALUES (?1, ?2)", -1, &insert, nullptr);
    sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr);
    static const char kKey[] = "level.unlocked";
    int32_t value = 0;
    for (auto _ : state) {
        bool ok = sqlite3_step(begin) == SQLITE_DONE;
        sqlite3_reset(begin);
        sqlite3_bind_text(insert, 1, kKey, sizeof kKey - 1, SQLITE_STATIC);
        sqlite3_bind_int(insert, 2, value++);
        ok = sqlite3_step(insert) == SQLITE_DONE && ok;
        sqlite3_reset(insert);
        ok = sqlite3_step(commit) == SQLITE_DONE && ok;
        sqlite3_reset(commit);
        if (!ok) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
    }
    sqlite3_finalize(begin);
    sqlite3_finalize(insert);
    sqlite3_finalize(commit);
    sqlite3_close(db);
}
BENCHMARK(BM_BareSqliteWrite)->UseRealTime();

// Opening a store: the store's own open (defensive settings, the schema check, the
// full integrity check, then every value read, and the look for another process)
// against the open as it was before the full check, the same steps with the quick
// check, and as it was before the schema check, done here with SQLite directly. Argument: keys in the file
// (the game's store holds about 25; 400 spans several pages).
std::string StoreFileWithKeys(const testsupport::TempDir& dir, int keys) {
    const std::string path = dir / "open.db";
    eng::Store store;
    store.Open(path);
    for (int i = 0; i < keys; ++i) store.SetString("key" + std::to_string(i), std::string(40, 'a' + i % 26));
    store.Flush();
    store.Close();
    return path;
}

void BM_StoreOpenWithTheFullCheck(benchmark::State& state) {
    testsupport::TempDir dir;
    const std::string path = StoreFileWithKeys(dir, static_cast<int>(state.range(0)));
    eng::Store store;
    for (auto _ : state) {
        if (!store.Open(path) || !store.MovedAsidePath().empty() ||
            store.GetString("key1") != std::string(40, 'b')) {
            state.SkipWithError("cannot open the store");
            break;
        }
        store.Close();
    }
}
BENCHMARK(BM_StoreOpenWithTheFullCheck)->Arg(25)->Arg(400)->UseRealTime();

// The steps of an earlier open, done with SQLite directly: `setup` (the checks and the
// settings, in the order that open ran them), then the four statements prepared and
// every row read. The number of rows read, or -1 when a step failed.
int OpenAsBefore(const std::string& path, const char* setup) {
    sqlite3* db = nullptr;
    bool ok =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_exec(db, setup, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* statements[4] = {};
    const char* sql[4] = {"BEGIN IMMEDIATE",
                          "INSERT INTO kv (key, value) VALUES (?1, ?2) "
                          "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                          "COMMIT", "ROLLBACK"};
    for (int i = 0; i < 4 && ok; ++i)
        ok = sqlite3_prepare_v3(db, sql[i], -1, SQLITE_PREPARE_PERSISTENT, &statements[i], nullptr) ==
             SQLITE_OK;
    sqlite3_stmt* select = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "SELECT key, value FROM kv", -1, &select, nullptr) == SQLITE_OK;
    int rows = 0;
    while (ok && sqlite3_step(select) == SQLITE_ROW) {
        benchmark::DoNotOptimize(sqlite3_column_text(select, 0));
        benchmark::DoNotOptimize(sqlite3_column_text(select, 1));
        ++rows;
    }
    sqlite3_finalize(select);
    for (sqlite3_stmt* stmt : statements) sqlite3_finalize(stmt);
    sqlite3_close(db);
    return ok ? rows : -1;
}

void RunOpenAsBefore(benchmark::State& state, const char* setup) {
    testsupport::TempDir dir;
    const std::string path = StoreFileWithKeys(dir, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (OpenAsBefore(path, setup) != state.range(0)) {
            state.SkipWithError("cannot open the file");
            break;
        }
    }
}

// The baseline of the full check: the steps of the earlier open, with the quick check.
void BM_OpenAsBeforeWithTheQuickCheck(benchmark::State& state) {
    RunOpenAsBefore(state,
                    "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA quick_check;"
                    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID");
}
BENCHMARK(BM_OpenAsBeforeWithTheQuickCheck)->Arg(25)->Arg(400)->UseRealTime();

// The baseline of the schema check: the store's open as it was before it (the full
// integrity check first, then the settings, the table and the probe of a write),
// without the defensive settings, the look at the schema and the lock beside the file.
void BM_OpenAsBeforeTheSchemaCheck(benchmark::State& state) {
    RunOpenAsBefore(state,
                    "PRAGMA integrity_check; PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
                    "BEGIN IMMEDIATE; UPDATE kv SET value = value WHERE 0; ROLLBACK");
}
BENCHMARK(BM_OpenAsBeforeTheSchemaCheck)->Arg(25)->Arg(400)->UseRealTime();

}  // namespace
