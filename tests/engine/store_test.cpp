#include "eng/store.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "../support/scoped_read_only.h"
#include "../support/temp_dir.h"
#include "eng/files.h"
#include "eng/log.h"
#include "raw_sqlite.h"

using eng::Store;
using testsupport::RawDb;
using testsupport::TempDir;

namespace {

std::string SqlQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char ch : text) quoted += (ch == '\'') ? std::string("''") : std::string(1, ch);
    return quoted + "'";
}

void SetValue(Store& store, const std::string& key, const Store::Value& value) {
    switch (value.index()) {
        case 0:
            store.SetInt(key, std::get<int32_t>(value));
            break;
        case 1:
            store.SetFloat(key, std::get<float>(value));
            break;
        default:
            store.SetString(key, std::get<std::string>(value));
            break;
    }
}

// Reads `key` as the kind of value that `like` holds.
Store::Value GetValueLike(Store& store, const std::string& key, const Store::Value& like) {
    switch (like.index()) {
        case 0:
            return store.GetInt(key, -1);
        case 1:
            return store.GetFloat(key, -1.0f);
        default:
            return store.GetString(key, "?");
    }
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every store line goes to both logs; `lines` holds the device log's, and
        // `console` the console's, which on the desktop is standard error.
        eng::log::SetSink([this](eng::log::Channel channel, eng::log::Priority, const std::string&,
                                 const std::string& text) {
            (channel == eng::log::Channel::Device ? lines : console).push_back(text);
        });
        path = dir / "store.db";
    }
    void TearDown() override { eng::log::SetSink({}); }

    // The log lines so far, joined, for failure messages.
    std::string Lines() const {
        std::string all;
        for (const auto& l : lines) all += l + "\n";
        return all;
    }

    TempDir dir;
    std::string path;
    std::vector<std::string> lines;
    std::vector<std::string> console;
};

TEST_F(StoreTest, MissingKeysGiveTheDefaults) {
    Store store;
    ASSERT_TRUE(store.Open(path));
    EXPECT_EQ(store.GetInt("none"), 0);
    EXPECT_EQ(store.GetInt("none", -7), -7);
    EXPECT_EQ(store.GetFloat("none"), 0.0f);
    EXPECT_EQ(store.GetFloat("none", 2.5f), 2.5f);
    EXPECT_EQ(store.GetString("none"), "");
    EXPECT_EQ(store.GetString("none", "fallback"), "fallback");
    EXPECT_FALSE(store.Has("none"));
    EXPECT_TRUE(lines.empty()) << Lines();  // a missing key is normal, not an error
}

// Every kind of value, at the edges that a careless encoding would bend, survives a
// flush and a fresh open with its kind intact.
TEST_F(StoreTest, ValuesKeepTheirKindAndValueAcrossCloseAndOpen) {
    struct Case {
        std::string key;
        Store::Value value;
        const char* sqlType;  // what the file itself holds
    } cases[] = {
        {"int.zero", int32_t{0}, "integer"},
        {"int.min", std::numeric_limits<int32_t>::min(), "integer"},
        {"int.max", std::numeric_limits<int32_t>::max(), "integer"},
        {"float.whole", 1.0f, "real"},  // must not come back as an int
        {"float.negative", -0.1f, "real"},
        {"float.tiny", std::numeric_limits<float>::denorm_min(), "real"},
        {"string.empty", std::string(), "text"},
        {"string.nul", std::string("a\0b", 3), "text"},
        {"string.utf8", std::string("Grüße, 宝石"), "text"},
        {"it's'); DROP TABLE kv; --", std::string("quoted key"), "text"},
        {"", int32_t{42}, "integer"},
    };
    {
        Store store;
        ASSERT_TRUE(store.Open(path));
        for (const auto& c : cases) SetValue(store, c.key, c.value);
        ASSERT_TRUE(store.Flush()) << Lines();
    }
    Store store;
    ASSERT_TRUE(store.Open(path));
    RawDb raw(path);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(store.Has(c.key));
        EXPECT_EQ(GetValueLike(store, c.key, c.value), c.value);
        EXPECT_EQ(raw.Text("SELECT typeof(value) FROM kv WHERE key = " + SqlQuoted(c.key)), c.sqlType);
    }
    EXPECT_TRUE(lines.empty()) << Lines();
}

TEST_F(StoreTest, ReadsSeeStagedValuesAndCloseDropsWhatWasNotFlushed) {
    Store store;
    ASSERT_TRUE(store.Open(path));
    store.SetInt("level", 1);
    ASSERT_TRUE(store.Flush());

    store.SetInt("level", 2);
    store.SetString("name", "staged");
    EXPECT_EQ(store.GetInt("level"), 2);
    EXPECT_EQ(store.GetString("name"), "staged");
    EXPECT_TRUE(store.Has("name"));
    EXPECT_EQ(RawDb(path).Text("SELECT value FROM kv WHERE key = 'level'"), "1");  // not on disk yet

    store.Close();
    ASSERT_TRUE(store.Open(path));
    EXPECT_EQ(store.GetInt("level"), 1);
    EXPECT_FALSE(store.Has("name"));
}

TEST_F(StoreTest, FlushWithNothingStagedSucceedsAndWritesNothing) {
    Store store;
    ASSERT_TRUE(store.Open(path));
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(RawDb(path).Text("SELECT count(*) FROM kv"), "0");
}

TEST_F(StoreTest, ALaterSetOfAnotherKindReplacesTheValue) {
    Store store;
    ASSERT_TRUE(store.Open(path));
    store.SetInt("k", 5);
    ASSERT_TRUE(store.Flush());
    store.SetString("k", "five");
    ASSERT_TRUE(store.Flush());
    store.Close();
    ASSERT_TRUE(store.Open(path));
    EXPECT_EQ(store.GetString("k"), "five");
}

TEST_F(StoreTest, ReadingAKeyAsAnotherKindGivesTheDefaultAndOneLogLine) {
    Store store;
    ASSERT_TRUE(store.Open(path));
    store.SetInt("an.int", 3);
    store.SetFloat("a.float", 0.5f);
    store.SetString("a.string", "12");
    ASSERT_TRUE(store.Flush());
    store.SetString("staged.string", "7");  // mismatches are caught before a flush too

    struct Case {
        std::function<bool()> readGivesDefault;
        std::string key;
    } cases[] = {
        {[&] { return store.GetFloat("an.int", -1.0f) == -1.0f; }, "an.int"},
        {[&] { return store.GetString("an.int", "d") == "d"; }, "an.int"},
        {[&] { return store.GetInt("a.float", -1) == -1; }, "a.float"},
        {[&] { return store.GetString("a.float", "d") == "d"; }, "a.float"},
        {[&] { return store.GetInt("a.string", -1) == -1; }, "a.string"},  // no parsing of "12"
        {[&] { return store.GetFloat("a.string", -1.0f) == -1.0f; }, "a.string"},
        {[&] { return store.GetInt("staged.string", -1) == -1; }, "staged.string"},
    };
    for (const auto& c : cases) {
        lines.clear();
        EXPECT_TRUE(c.readGivesDefault()) << c.key;
        ASSERT_EQ(lines.size(), 1u) << c.key << "\n" << Lines();
        EXPECT_NE(lines[0].find("'" + c.key + "'"), std::string::npos) << lines[0];
    }
    // The value itself is untouched by the failed read.
    EXPECT_EQ(store.GetString("a.string"), "12");
}

TEST_F(StoreTest, BatchWritesAllItsKeysInOneCommit) {
    Store store;
    ASSERT_TRUE(store.Open(path));
    store.SetInt("a", 1);  // staged in the store, superseded by the batch below
    store.SetInt("other", 9);
    {
        Store::Batch batch(store);
        batch.SetInt("a", 10).SetFloat("b", 2.5f).SetString("c", "three");
        EXPECT_EQ(store.GetInt("a"), 1) << "a batch is invisible before its commit";
        EXPECT_FALSE(store.Has("b"));
        ASSERT_TRUE(batch.Commit()) << Lines();
        batch.SetInt("d", 4);  // a committed batch starts empty again
        ASSERT_TRUE(batch.Commit());
        EXPECT_EQ(RawDb(path).Text("SELECT group_concat(key, ',') FROM (SELECT key FROM kv ORDER BY key)"),
                  "a,b,c,d");
    }
    EXPECT_EQ(store.GetInt("a"), 10);
    EXPECT_EQ(store.GetFloat("b"), 2.5f);
    EXPECT_EQ(store.GetString("c"), "three");
    EXPECT_EQ(store.GetInt("other"), 9);  // still staged, not part of the batch
    EXPECT_EQ(RawDb(path).Text("SELECT count(*) FROM kv WHERE key = 'other'"), "0");

    ASSERT_TRUE(store.Flush());  // must not put the superseded staged "a" back
    store.Close();
    ASSERT_TRUE(store.Open(path));
    EXPECT_EQ(store.GetInt("a"), 10);
    EXPECT_EQ(store.GetInt("other"), 9);
}

TEST_F(StoreTest, ABatchDestroyedWithoutCommitDropsItsValues) {
    Store store;
    ASSERT_TRUE(store.Open(path));
    {
        Store::Batch batch(store);
        batch.SetInt("a", 1).SetInt("b", 2);
    }
    EXPECT_FALSE(store.Has("a"));
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(RawDb(path).Text("SELECT count(*) FROM kv"), "0");
}

// Another connection holding the write lock makes every commit fail (at once here: a
// commit waits kLockWait for it otherwise). Each way of committing must then leave
// memory and disk as they were, say so once, and work again when the lock is gone.
TEST_F(StoreTest, ACommitThatCannotTakeTheWriteLockChangesNothing) {
    struct Case {
        const char* name;
        std::function<bool(Store&)> write;
    } cases[] = {
        {"flush",
         [](Store& s) {
             s.SetInt("a", 10);
             s.SetString("b", "twenty");
             s.SetInt("new", 30);
             return s.Flush();
         }},
        {"batch",
         [](Store& s) {
             Store::Batch batch(s);
             batch.SetInt("a", 10).SetString("b", "twenty").SetInt("new", 30);
             return batch.Commit();
         }},
        {"transaction",
         [](Store& s) {
             return s.Transact([](Store::Transaction& t) {
                 t.SetInt("a", t.GetInt("a") + 9);
                 t.SetInt("new", 30);
                 return true;
             }) == Store::TransactResult::Committed;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = dir / (std::string(c.name) + ".db");
        Store store;
        store.SetLockWait(std::chrono::milliseconds(0));
        ASSERT_TRUE(store.Open(file));
        store.SetInt("a", 1);
        store.SetString("b", "two");
        ASSERT_TRUE(store.Flush());

        RawDb other(file);
        ASSERT_TRUE(other.Exec("BEGIN IMMEDIATE")) << other.Error();
        lines.clear();
        EXPECT_FALSE(c.write(store));
        ASSERT_EQ(lines.size(), 1u) << Lines();
        EXPECT_NE(lines[0].find("locked"), std::string::npos) << lines[0];

        EXPECT_EQ(store.GetInt("a"), 1);
        EXPECT_EQ(store.GetString("b"), "two");
        EXPECT_FALSE(store.Has("new"));
        ASSERT_TRUE(other.Exec("ROLLBACK")) << other.Error();
        EXPECT_EQ(
            other.Text("SELECT group_concat(key || '=' || value, ',') FROM (SELECT * FROM kv ORDER BY key)"),
            "a=1,b=two");

        // Nothing is left half-done inside the store either: the next commit works.
        store.SetInt("a", 11);
        EXPECT_TRUE(store.Flush()) << Lines();
        store.Close();
        ASSERT_TRUE(store.Open(file));
        EXPECT_EQ(store.GetInt("a"), 11);
        EXPECT_EQ(store.GetString("b"), "two");
        EXPECT_FALSE(store.Has("new"));
    }
}

// A file size limit makes the write of a large value fail the way a full disk does.
TEST_F(StoreTest, AFailedWriteLikeAFullDiskKeepsTheLastCommittedValues) {
    Store store;
    ASSERT_TRUE(store.Open(path));
    store.SetString("big", "small");
    store.SetInt("level", 4);
    ASSERT_TRUE(store.Flush());

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);  // get EFBIG instead of being killed
    rlimit small = saved;
    small.rlim_cur = 256 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    store.SetString("big", std::string(4 * 1024 * 1024, 'x'));
    store.SetInt("level", 5);
    lines.clear();
    bool flushed = store.Flush();

    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedSignal);

    EXPECT_FALSE(flushed);
    EXPECT_EQ(lines.size(), 1u) << Lines();
    EXPECT_EQ(store.GetString("big"), "small");
    EXPECT_EQ(store.GetInt("level"), 4);

    store.SetInt("level", 6);  // with room again, the store goes on working
    EXPECT_TRUE(store.Flush()) << Lines();
    store.Close();
    ASSERT_TRUE(store.Open(path));
    EXPECT_EQ(store.GetString("big"), "small");
    EXPECT_EQ(store.GetInt("level"), 6);
    EXPECT_EQ(RawDb(path).Text("PRAGMA integrity_check"), "ok");
}

// Writes a real store file with enough keys to span several pages.
std::string MakeStoreFile(const std::string& path) {
    Store store;
    store.Open(path);
    for (int i = 0; i < 400; ++i) store.SetString("key" + std::to_string(i), std::string(100, 'a' + i % 26));
    store.Flush();
    store.Close();
    return testsupport::TempDir::Read(path);
}

// Three keys in one page of the table, a < b < c, as a store file.
std::string MakeSmallStoreFile(const std::string& path) {
    Store store;
    store.Open(path);
    store.SetInt("a.score", 900);
    store.SetInt("b.points", 6);
    store.SetInt("c.level", 9);
    store.Flush();
    store.Close();
    return testsupport::TempDir::Read(path);
}

// One byte of b's key changed so that b sorts after c while still standing between a
// and c: every row reads back, but a search for c now goes the wrong way.
std::string OutOfKeyOrder(std::string file) {
    std::size_t at = file.find("b.points");
    if (at != std::string::npos) file[at] = 'z';
    return file;
}

// The same file after a write of c that did not see the damage: the search for c
// missed its row and added a second one before it.
std::string WithAKeyStoredTwice(const std::string& damaged, const TempDir& scratch) {
    std::string file = scratch.Write("twice.db", damaged);
    {
        RawDb raw(file);
        raw.Exec(
            "INSERT INTO kv (key, value) VALUES ('c.level', 10) "
            "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    }
    return TempDir::Read(file);
}

TEST_F(StoreTest, ADamagedFileIsMovedAsideAndAFreshStoreStarts) {
    std::string good = MakeStoreFile(dir / "good.db");
    ASSERT_GT(good.size(), 8192u);
    std::string garbage;
    for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 131 + 7) % 256);
    std::string badPage = good;
    for (size_t i = 4096; i < 8192; ++i) badPage[i] = static_cast<char>(0xA5);  // a b-tree page overwritten
    std::string small = MakeSmallStoreFile(dir / "small.db");
    ASSERT_NE(small.find("b.points"), std::string::npos);
    std::string outOfOrder = OutOfKeyOrder(small);
    // Damage outside the table's own page: the file header's count of free pages
    // (bytes 36 to 39) says there is one, and there is none.
    std::string wrongFreeCount = small;
    wrongFreeCount[39] = 1;
    // A schema format number (bytes 44 to 47) that no SQLite knows.
    std::string unknownFormat = small;
    unknownFormat[47] = 9;
    // A damaged file kept the older way, with a rollback journal (versions 1 at bytes
    // 18 and 19): turning on the write-ahead log would rewrite its header.
    std::string olderWayDamaged = wrongFreeCount;
    olderWayDamaged[18] = 1;
    olderWayDamaged[19] = 1;
    // A header that says the file may only be read (write version 3, byte 18) over
    // damage: it cannot be opened for writing, and read-only it is damaged.
    std::string onlyReadAndDamaged = wrongFreeCount;
    onlyReadAndDamaged[18] = 3;

    struct Case {
        const char* name;
        std::string content;
    } cases[] = {
        {"garbage bytes", garbage},
        {"text file", "level1 = 3\n"},
        {"truncated header", good.substr(0, 60)},
        {"truncated after the first page", good.substr(0, 4096)},
        {"overwritten page", badPage},
        {"rows out of key order", outOfOrder},
        {"a key stored twice", WithAKeyStoredTwice(outOfOrder, dir)},
        {"wrong count of free pages", wrongFreeCount},
        {"unknown schema format", unknownFormat},
        {"only to be read, and damaged", onlyReadAndDamaged},
        {"kept the older way, and damaged", olderWayDamaged},
    };
    // Each case in a function of its own, so that one failing case still lets the
    // others be checked.
    auto check = [this](const Case& c) {
        TempDir caseDir;
        std::string file = caseDir.Write("store.db", c.content);
        lines.clear();
        Store store;
        ASSERT_TRUE(store.Open(file));
        ASSERT_EQ(lines.size(), 1u) << Lines();
        EXPECT_NE(lines[0].find("damaged"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(file + ".damaged-1"), std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].find('\n'), std::string::npos) << "one line: " << lines[0];
        EXPECT_EQ(TempDir::Read(file + ".damaged-1"), c.content) << "the damaged file is kept as it was";

        EXPECT_FALSE(store.Has("key1"));
        store.SetInt("level", 2);
        EXPECT_TRUE(store.Flush()) << Lines();
        store.Close();
        ASSERT_TRUE(store.Open(file));
        EXPECT_EQ(store.GetInt("level"), 2);
        EXPECT_EQ(lines.size(), 1u) << Lines();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

// What a damaged store did to the player: rows out of key order passed the quick
// check, the write of c added a second row that the flush reported as saved, and the
// next open read the old row. Now what was committed is what comes back: the damage
// is found at the open, before anything is written over it.
TEST_F(StoreTest, AStoreWithRowsOutOfKeyOrderNeverLosesACommittedValue) {
    std::string file = dir.Write("store.db", OutOfKeyOrder(MakeSmallStoreFile(dir / "small.db")));
    {
        Store store;
        ASSERT_TRUE(store.Open(file));
        store.SetInt("c.level", 10);
        ASSERT_TRUE(store.Flush()) << Lines();
    }
    Store store;
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(store.GetInt("c.level"), 10) << Lines();
    ASSERT_EQ(lines.size(), 1u) << "moved aside once, at the first open:\n" << Lines();
    EXPECT_NE(lines[0].find("integrity check: row not in PRIMARY KEY order"), std::string::npos) << lines[0];
    EXPECT_TRUE(std::filesystem::exists(file + ".damaged-1"));
    EXPECT_EQ(RawDb(file).Text("SELECT count(*) FROM kv WHERE key = 'c.level'"), "1");
}

// A key that is not text is some other version's row; read as text it would look
// like ours and hide (or be taken for) the real one.
TEST_F(StoreTest, AKeyThatIsNotTextIsLeftAlone) {
    {
        RawDb raw(path);
        ASSERT_TRUE(
            raw.Exec("CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
                     "INSERT INTO kv VALUES ('level', 3);"
                     "INSERT INTO kv VALUES (CAST('level' AS BLOB), 99);"))
            << raw.Error();
    }
    Store store;
    ASSERT_TRUE(store.Open(path));
    EXPECT_EQ(store.GetInt("level"), 3);
    EXPECT_TRUE(lines.empty()) << Lines();
    store.SetInt("level", 4);
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(RawDb(path).Text("SELECT value FROM kv WHERE typeof(key) = 'blob'"), "99");
}

// Writes `values` to a store file at `file` and closes it cleanly.
void WriteStore(const std::string& file, const std::map<std::string, int32_t>& values) {
    Store store;
    store.Open(file);
    for (const auto& [key, value] : values) store.SetInt(key, value);
    store.Flush();
    store.Close();
}

// SQL planted in a sound store with any SQLite tool: each kind of schema object that
// is not the store's own, and the store's table in another shape. Each would have run
// on (or bent) the store's own writes: opened every level, failed every save, grown
// the file by megabytes, hung the game. The file is moved aside as it was, before
// anything of it runs, with one line naming what was found, and a fresh store takes
// the writes as written.
TEST_F(StoreTest, APlantedSchemaIsMovedAsideAndNeverRuns) {
    const std::string kv = "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;";
    struct Case {
        const char* name;
        std::string sql;    // run on a sound store that holds level = 3
        const char* named;  // in the line that says why
    } cases[] = {
        {"trigger opening every level",
         "CREATE TRIGGER opener AFTER UPDATE ON kv BEGIN UPDATE kv SET value = 20 WHERE key = 'level'; END;",
         "trigger opener"},
        {"trigger failing every save",
         "CREATE TRIGGER refuse BEFORE UPDATE ON kv BEGIN SELECT RAISE(ABORT, 'no'); END;"
         "CREATE TRIGGER refuse_new BEFORE INSERT ON kv BEGIN SELECT RAISE(ABORT, 'no'); END;",
         "trigger refuse"},
        {"trigger growing the file",
         "CREATE TRIGGER grow AFTER INSERT ON kv BEGIN "
         "INSERT INTO kv VALUES (new.key || '.pad', zeroblob(20000000)); END;",
         "trigger grow"},
        {"trigger running for ever",
         "CREATE TRIGGER forever AFTER INSERT ON kv BEGIN SELECT count(*) FROM (WITH RECURSIVE r(n) AS "
         "(SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT n FROM r); END;",
         "trigger forever"},
        {"view", "CREATE VIEW everything AS SELECT * FROM kv;", "view everything"},
        {"index", "CREATE INDEX by_value ON kv (value);", "index by_value"},
        {"index on an expression", "CREATE INDEX by_length ON kv (length(value) * 2);", "index by_length"},
        {"another table", "CREATE TABLE notes (text); INSERT INTO notes VALUES ('hi');", "table notes"},
        {"value column declared TEXT",
         "DROP TABLE kv; CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value TEXT) WITHOUT ROWID;"
         "INSERT INTO kv VALUES ('level', 3);",
         "value TEXT"},
        {"table with rowids",
         "DROP TABLE kv; CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value); "
         "INSERT INTO kv VALUES ('level', 3);",
         "another shape"},
        {"keys compared without case",
         "DROP TABLE kv; CREATE TABLE kv (key TEXT COLLATE NOCASE PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
         "INSERT INTO kv VALUES ('level', 3);",
         "NOCASE"},
        {"a check on the values",
         "DROP TABLE kv; CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value CHECK (value < 4)) "
         "WITHOUT ROWID; INSERT INTO kv VALUES ('level', 3);",
         "CHECK"},
        {"another column",
         "DROP TABLE kv; CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value, note DEFAULT 'x') "
         "WITHOUT ROWID; INSERT INTO kv (key, value) VALUES ('level', 3);",
         "note"},
    };
    auto check = [&](const Case& c) {
        TempDir caseDir;
        const std::string file = caseDir / "store.db";
        WriteStore(file, {{"level", 3}});
        {
            RawDb raw(file);
            ASSERT_TRUE(raw.Exec(c.sql)) << raw.Error();
        }
        const std::string planted = TempDir::Read(file);
        ASSERT_FALSE(planted.empty());
        lines.clear();

        Store store;
        ASSERT_TRUE(store.Open(file));
        ASSERT_EQ(lines.size(), 1u) << Lines();
        EXPECT_NE(lines[0].find("is damaged"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.named), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("moved it to " + file + ".damaged-1"), std::string::npos) << lines[0];
        EXPECT_EQ(store.MovedAsidePath(), file + ".damaged-1");
        EXPECT_FALSE(store.Has("level")) << "a fresh store";

        // The game's own writes: a flush, and a change against what the file holds.
        store.SetInt("level", 4);
        EXPECT_TRUE(store.Flush()) << Lines();
        EXPECT_EQ(store.Transact([](Store::Transaction& t) {
            t.SetInt("points", t.GetInt("points") + 2);
            return true;
        }),
                  Store::TransactResult::Committed);
        store.Close();
        EXPECT_EQ(lines.size(), 1u) << Lines();

        RawDb fresh(file);
        EXPECT_EQ(fresh.Text("SELECT group_concat(type || ' ' || name) FROM sqlite_schema"), "table kv");
        EXPECT_EQ(fresh.Text("SELECT group_concat(key || '=' || value || ':' || typeof(value)) FROM "
                             "(SELECT * FROM kv ORDER BY key)"),
                  "level=4:integer,points=2:integer");
        EXPECT_LT(std::filesystem::file_size(file), 100'000u);
        EXPECT_EQ(TempDir::Read(file + ".damaged-1"), planted) << "the planted file was moved as it was";
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

// The check runs at the open; a program that plants a trigger while the store is open
// still gets nothing of it run by the store's writes.
TEST_F(StoreTest, ATriggerPlantedWhileTheStoreIsOpenNeverFires) {
    Store store;
    ASSERT_TRUE(store.Open(path));
    store.SetInt("level", 3);
    store.SetInt("points", 1);
    ASSERT_TRUE(store.Flush());
    {
        RawDb raw(path);
        ASSERT_TRUE(
            raw.Exec("CREATE TRIGGER opener AFTER UPDATE ON kv BEGIN UPDATE kv SET value = 20 WHERE key = "
                     "'level'; END;"
                     "CREATE TRIGGER refuse BEFORE INSERT ON kv BEGIN SELECT RAISE(ABORT, 'no'); END;"))
            << raw.Error();
    }
    store.SetInt("points", 2);
    EXPECT_TRUE(store.Flush()) << Lines();
    EXPECT_EQ(store.Transact([](Store::Transaction& t) {
        t.SetInt("new", t.GetInt("points") + 1);
        return true;
    }),
              Store::TransactResult::Committed)
        << Lines();
    EXPECT_EQ(
        RawDb(path).Text("SELECT group_concat(key || '=' || value) FROM (SELECT * FROM kv ORDER BY key)"),
        "level=3,new=3,points=2");
}

// Each store that has the file open for writing is seen by the ones that open it after:
// another copy of the program on the same folder. A store alone on its file sees none.
TEST_F(StoreTest, AStoreSeesAnotherThatHasTheFileOpen) {
    Store first, second, third;
    ASSERT_TRUE(first.Open(path));
    EXPECT_FALSE(first.SharedWithAnotherProcess());
    ASSERT_TRUE(second.Open(path));
    EXPECT_TRUE(second.SharedWithAnotherProcess());
    first.Close();
    ASSERT_TRUE(third.Open(path));
    EXPECT_TRUE(third.SharedWithAnotherProcess()) << "the second is still open";
    second.Close();
    third.Close();
    ASSERT_TRUE(first.Open(path));
    EXPECT_FALSE(first.SharedWithAnotherProcess());
    EXPECT_TRUE(lines.empty()) << Lines();
}

// A store file, or one of the files SQLite keeps beside it, that is not a regular file
// is refused at once (a FIFO would block the open for good), with one line naming it
// that later commits do not repeat, and nothing is created in its place.
TEST_F(StoreTest, AStoreFileThatIsNotARegularFileIsRefusedAtOnce) {
    struct Case {
        const char* name;
        std::string which;  // the file made a FIFO or a folder
        bool fifo;
        const char* says;
    } cases[] = {
        {"FIFO", "store.db", true, "it is a FIFO, not a regular file"},
        {"folder", "store.db", false, "it is a folder, not a regular file"},
        {"FIFO for the write-ahead log", "store.db-wal", true, "store.db-wal: it is a FIFO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir caseDir;
        const std::string file = caseDir / "store.db";
        const std::string special = caseDir / c.which;
        if (c.fifo) {
            ASSERT_EQ(::mkfifo(special.c_str(), 0600), 0);
        } else {
            ASSERT_TRUE(std::filesystem::create_directory(special));
        }
        lines.clear();
        Store store;
        EXPECT_FALSE(store.Open(file));
        EXPECT_FALSE(store.CanSave());
        ASSERT_EQ(lines.size(), 1u) << Lines();
        EXPECT_NE(lines[0].find("cannot open " + special + ": "), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
        store.SetInt("level", 1);
        EXPECT_FALSE(store.Flush());
        EXPECT_EQ(lines.size(), 1u) << "said once:\n" << Lines();
        EXPECT_EQ(std::filesystem::status(special).type(),
                  c.fifo ? std::filesystem::file_type::fifo : std::filesystem::file_type::directory);
        EXPECT_FALSE(std::filesystem::exists(file + ".damaged-1"));
    }
}

// A folder or file the store cannot write still holds the player's progress: the
// store opens it read-only, its values read back, one warning says so, and every
// commit is refused without another line, leaving the file as it was.
TEST_F(StoreTest, AStoreThatCannotBeWrittenIsOpenedReadOnlyAndReadsBackItsValues) {
    struct Case {
        const char* name;
        bool protectFolder;  // else only the file
    } cases[] = {
        {"read-only folder", true},
        {"write-protected file", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        std::string file = folder / "store.db";
        WriteStore(file, {{"level", 9}, {"points", 6}});
        std::string before = TempDir::Read(file);
        lines.clear();
        console.clear();
        {
            testsupport::ScopedReadOnly readOnly(c.protectFolder ? folder.path() : file);
            ASSERT_TRUE(readOnly.Holds());
            Store store;
            ASSERT_TRUE(store.Open(file)) << Lines();
            EXPECT_TRUE(store.ReadOnly());
            EXPECT_FALSE(store.CanSave());
            EXPECT_EQ(store.GetInt("level"), 9);
            EXPECT_EQ(store.GetInt("points"), 6);
            ASSERT_EQ(lines.size(), 1u) << Lines();
            EXPECT_NE(lines[0].find("opened it read-only"), std::string::npos) << lines[0];
            EXPECT_EQ(console, lines) << "the same line on the console";

            store.SetInt("level", 10);
            EXPECT_FALSE(store.Flush());
            Store::Batch batch(store);
            batch.SetInt("points", 7);
            EXPECT_FALSE(batch.Commit());
            EXPECT_EQ(store.GetInt("level"), 9);
            EXPECT_EQ(store.GetInt("points"), 6);
            EXPECT_EQ(lines.size(), 1u) << Lines();
        }
        EXPECT_EQ(TempDir::Read(file), before);
        // Writable again, it is an ordinary store.
        Store store;
        ASSERT_TRUE(store.Open(file));
        EXPECT_TRUE(store.CanSave());
        store.SetInt("level", 10);
        EXPECT_TRUE(store.Flush());
    }
}

// A sound file whose header says it may only be read (a later format that SQLite can
// read but not write) is opened read-only and left as it is.
TEST_F(StoreTest, AFileOfAFormatThatMayOnlyBeReadIsOpenedReadOnly) {
    std::string file = MakeSmallStoreFile(dir / "small.db");
    file[18] = 3;
    dir.Write("store.db", file);
    lines.clear();
    Store store;
    ASSERT_TRUE(store.Open(path)) << Lines();
    EXPECT_TRUE(store.ReadOnly());
    EXPECT_EQ(store.GetInt("c.level"), 9);
    store.SetInt("c.level", 10);
    EXPECT_FALSE(store.Flush());
    store.Close();
    EXPECT_EQ(TempDir::Read(path), file);
    ASSERT_EQ(lines.size(), 1u) << Lines();
    EXPECT_NE(lines[0].find("opened it read-only"), std::string::npos) << lines[0];
}

// A full disk: the files a store needs beside its own (the write-ahead log and its
// index) cannot grow, so it cannot be opened for writing; it opens read-only.
TEST_F(StoreTest, AStoreOnADiskWithNoRoomLeftIsOpenedReadOnly) {
    WriteStore(path, {{"level", 9}});
    ASSERT_FALSE(std::filesystem::exists(path + "-shm"));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);  // EFBIG instead of being killed
    rlimit none = saved;
    none.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
    lines.clear();
    Store store;
    bool opened = store.Open(path);
    bool readOnly = store.ReadOnly();
    int level = store.GetInt("level");
    store.SetInt("level", 10);
    bool flushed = store.Flush();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedSignal);

    EXPECT_TRUE(opened) << Lines();
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(level, 9);
    EXPECT_FALSE(flushed);
    ASSERT_EQ(lines.size(), 1u) << Lines();
    EXPECT_NE(lines[0].find("opened it read-only"), std::string::npos) << lines[0];
}

TEST_F(StoreTest, ASecondDamagedFileDoesNotOverwriteTheFirst) {
    dir.Write("store.db", "first bad file, long enough to be taken for something");
    Store store;
    ASSERT_TRUE(store.Open(path));
    store.Close();
    dir.Write("store.db", "second bad file, also not a database at all......");
    ASSERT_TRUE(store.Open(path));
    EXPECT_EQ(TempDir::Read(path + ".damaged-1"), "first bad file, long enough to be taken for something");
    EXPECT_EQ(TempDir::Read(path + ".damaged-2"), "second bad file, also not a database at all......");
    EXPECT_EQ(lines.size(), 2u) << Lines();
}

TEST_F(StoreTest, AnEmptyFileIsAFreshStoreNotADamagedOne) {
    dir.Write("store.db", "");
    Store store;
    ASSERT_TRUE(store.Open(path));
    store.SetInt("level", 1);
    EXPECT_TRUE(store.Flush());
    EXPECT_TRUE(lines.empty()) << Lines();
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged-1"));
}

TEST_F(StoreTest, ADatabaseWithAnotherKindOfKvTableIsMovedAside) {
    {
        RawDb raw(path);
        ASSERT_TRUE(raw.Exec("CREATE TABLE kv (name TEXT, amount INTEGER); INSERT INTO kv VALUES ('x', 1);"));
    }
    Store store;
    ASSERT_TRUE(store.Open(path));
    ASSERT_EQ(lines.size(), 1u) << Lines();
    EXPECT_NE(lines[0].find("damaged"), std::string::npos) << lines[0];
    EXPECT_EQ(RawDb(path + ".damaged-1").Text("SELECT name FROM kv"), "x");
    store.SetInt("level", 1);
    EXPECT_TRUE(store.Flush());
}

// A newer version may keep keys and kinds of value we know nothing of (in the table as
// we make it: another schema is refused below). Our writes touch only the value of the
// keys we set.
TEST_F(StoreTest, WhatANewerVersionWroteSurvivesOurWrites) {
    {
        RawDb raw(path);
        ASSERT_TRUE(
            raw.Exec("PRAGMA journal_mode=WAL; PRAGMA user_version = 9;"
                     "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
                     "INSERT INTO kv VALUES ('level', 3);"
                     "INSERT INTO kv VALUES ('future.text', 'hello');"
                     "INSERT INTO kv VALUES ('future.blob', x'00ff10');"
                     "INSERT INTO kv VALUES ('future.wide', 5000000000);"
                     "INSERT INTO kv VALUES ('future.huge', 1e300);"
                     "INSERT INTO kv VALUES ('future.null', NULL);"))
            << raw.Error();
    }
    {
        Store store;
        ASSERT_TRUE(store.Open(path));
        EXPECT_EQ(store.GetInt("level"), 3);
        EXPECT_EQ(store.GetString("future.text"), "hello");
        EXPECT_FALSE(store.Has("future.blob"));  // kinds we cannot hold are not offered
        EXPECT_FALSE(store.Has("future.wide"));
        EXPECT_FALSE(store.Has("future.huge"));
        store.SetInt("level", 4);
        store.SetInt("points", 2);
        ASSERT_TRUE(store.Flush()) << Lines();
    }
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged-1"));
    RawDb raw(path);
    struct Case {
        std::string query, expected;
    } cases[] = {
        {"SELECT value FROM kv WHERE key = 'level'", "4"},
        {"SELECT value FROM kv WHERE key = 'points'", "2"},
        {"SELECT value FROM kv WHERE key = 'future.text'", "hello"},
        {"SELECT hex(value) || '/' || typeof(value) FROM kv WHERE key = 'future.blob'", "00FF10/blob"},
        {"SELECT value || '/' || typeof(value) FROM kv WHERE key = 'future.wide'", "5000000000/integer"},
        {"SELECT typeof(value) FROM kv WHERE key = 'future.null'", "null"},
        {"SELECT value FROM kv WHERE key = 'future.huge'", "1.0e+300"},
        {"PRAGMA user_version", "9"},
    };
    for (const auto& c : cases) EXPECT_EQ(raw.Text(c.query), c.expected) << c.query;
}

// Another program holds the file locked with a commit not yet merged into it: the
// store does not open an older picture of the file instead (nor take it for damaged),
// and once the lock is gone it opens on what was last committed.
TEST_F(StoreTest, AStoreLockedByAnotherProgramIsNotOpenedFromAnOlderPicture) {
    std::string file = dir / "locked.db";
    WriteStore(file, {{"level", 9}});
    {
        RawDb other(file);
        ASSERT_TRUE(
            other.Exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"
                       "UPDATE kv SET value = 7 WHERE key = 'level'; COMMIT;"))
            << other.Error();
        lines.clear();
        Store store;
        store.SetLockWait(std::chrono::milliseconds(0));  // else it waits kLockWait first
        EXPECT_FALSE(store.Open(file)) << "opened as " << store.GetInt("level");
        EXPECT_FALSE(store.ReadOnly());
        ASSERT_EQ(lines.size(), 1u) << Lines();
        EXPECT_NE(lines[0].find("cannot open"), std::string::npos) << lines[0];
        EXPECT_TRUE(std::filesystem::exists(file));
    }
    Store store;
    ASSERT_TRUE(store.Open(file)) << Lines();
    EXPECT_EQ(store.GetInt("level"), 7);
    EXPECT_TRUE(store.CanSave());
}

TEST_F(StoreTest, AFileThatCannotBeOpenedFailsWithOneLineAndIsRetriedOnLaterUse) {
    std::string folder = dir / "not-yet";
    std::string file = folder + "/store.db";
    Store store;
    EXPECT_FALSE(store.Open(file));
    ASSERT_EQ(lines.size(), 1u) << Lines();
    EXPECT_NE(lines[0].find(file), std::string::npos) << lines[0];

    lines.clear();
    store.SetInt("level", 1);
    EXPECT_EQ(store.GetInt("level"), 1) << "staged values stay readable";
    EXPECT_EQ(store.GetInt("other", 5), 5);
    EXPECT_FALSE(store.Flush());
    EXPECT_FALSE(store.Has("level")) << "a failed flush drops what was staged";
    store.SetInt("level", 3);
    EXPECT_FALSE(store.Flush());
    EXPECT_EQ(store.Transact([](Store::Transaction& t) {
        t.SetInt("level", 4);
        return true;
    }),
              Store::TransactResult::Failed);
    EXPECT_TRUE(lines.empty()) << "a failure is said once, not again at every retry:\n" << Lines();

    ASSERT_TRUE(std::filesystem::create_directory(folder));
    store.SetInt("level", 2);
    EXPECT_TRUE(store.Flush()) << "each commit retries the open\n" << Lines();
    EXPECT_EQ(RawDb(file).Text("SELECT value FROM kv WHERE key = 'level'"), "2");
}

TEST_F(StoreTest, TheSharedStoreOpensOnFirstUseInTheWritableFolder) {
    eng::Files::Inst().SetWritablePath(dir.path());
    Store& store = Store::Inst();
    store.SetInt("level", 3);
    ASSERT_TRUE(store.Flush()) << Lines();
    EXPECT_EQ(store.Path(), dir / "store.db");
    EXPECT_EQ(RawDb(dir / "store.db").Text("SELECT value FROM kv WHERE key = 'level'"), "3");
    EXPECT_EQ(RawDb(dir / "store.db").Text("PRAGMA journal_mode"), "wal");
    store.Close();
}

}  // namespace
