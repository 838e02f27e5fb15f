#include "eng/store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <thread>

#include "eng/files.h"
#include "eng/log.h"

namespace eng {
namespace {

// Values are kept in a column without a declared type, so SQLite stores integers,
// reals and text as given and hands back the same kind: that keeps the three kinds
// apart without a column of their own. (A column declared TEXT would turn every
// number into text.) We only ever touch the rows of the keys we set, and only their
// value.
const char* const kCreateTable =
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
// The table as SQLite keeps its definition in the schema: the whole schema of a sound
// store is this one row.
const char* const kOwnTableSql = "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
const char* const kSelectOne = "SELECT value FROM kv WHERE key = ?1";
const char* const kUpsert =
    "INSERT INTO kv (key, value) VALUES (?1, ?2) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value";
const char* const kSelectAll = "SELECT key, value FROM kv";

// A store that cannot keep what it is given loses the player's progress, so its lines
// go to the console as well as the device log: on the desktop the console is standard
// error, where a player or a bug report sees them.
void Report(const std::string& text, log::Priority priority = log::Priority::Error) {
    const std::string line = "store: " + text;
    log::Console(line, priority);
    log::Device(priority, "store", line);
}

// The integrity check reports over several lines; a log entry is one line.
std::string OneLine(std::string text) {
    for (char& ch : text) {
        if (ch == '\n' || ch == '\r') ch = ' ';
    }
    const size_t limit = 200;
    if (text.size() > limit) text = text.substr(0, limit) + "...";
    return text;
}

bool IsDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// The URI that opens `path` as a file nobody changes: no lock and no index file is
// needed beside it. Characters that mean something in a URI are escaped.
std::string ImmutableUri(const std::string& path) {
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/') {
        char* cwd = ::getcwd(nullptr, 0);
        absolute = std::string(cwd ? cwd : ".") + "/" + path;
        std::free(cwd);
    }
    std::string uri = "file://";
    for (char ch : absolute) {
        if (ch == '%' || ch == '?' || ch == '#') {
            static const char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[static_cast<unsigned char>(ch) >> 4];
            uri += kHex[static_cast<unsigned char>(ch) & 0xF];
        } else {
            uri += ch;
        }
    }
    return uri + "?immutable=1";
}

int QueryHasTable(sqlite3* db, bool& hasTable, std::string& why) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'kv'", -1,
                                &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        hasTable = rc == SQLITE_ROW;
        rc = (rc == SQLITE_ROW || rc == SQLITE_DONE) ? SQLITE_OK : rc;
    }
    if (rc != SQLITE_OK) why = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return rc;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The first of the store's file and the files SQLite keeps beside it that is not a
// regular file: SQLite would open it as one, and a FIFO blocks that open for good.
std::string FirstNotRegular(const std::string& path, std::string& which) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        which = path + suffix;
        const std::string kind = Files::KindOf(which, true);
        if (!kind.empty() && kind != Files::kRegularFile) return kind;
    }
    which.clear();
    return {};
}

// Nothing the file holds may run on our connection: no trigger fires, no view is
// used, no function named in the schema is called, and the schema cannot be written
// through it. The schema check below refuses such a file anyway; these hold even if
// another program changes the schema after that check.
void Harden(sqlite3* db) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
}

// The schema must be the store's own and nothing else: an empty one (a new file) or
// the one table. SQLITE_CORRUPT, with `why` naming the first object that is not ours,
// for anything else; SQLite's own code when the schema cannot be read.
int CheckSchema(sqlite3* db, std::string& why) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_schema", -1, &stmt, nullptr);
    bool ownTable = false;
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const std::string type = ColumnText(stmt, 0), name = ColumnText(stmt, 1), sql = ColumnText(stmt, 2);
        if (type == "table" && name == "kv" && sql == kOwnTableSql && !ownTable) {
            ownTable = true;
            rc = SQLITE_OK;
            continue;
        }
        why = name == "kv" ? "a table kv of another shape than the store's: " + OneLine(sql)
                           : "not the store's schema: " + OneLine(type + " " + name);
        rc = SQLITE_CORRUPT;
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    if (rc != SQLITE_OK && rc != SQLITE_CORRUPT) why = sqlite3_errmsg(db);
    if (rc == SQLITE_CORRUPT && why.empty()) why = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return rc;
}

// The value in `column` of the row, or none for a kind this version cannot hold
// (blobs, nulls, integers wider than 32 bits, reals beyond a float's range): those
// are some other version's, and stay in the file untouched.
std::optional<Store::Value> ColumnValue(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_INTEGER: {
            sqlite3_int64 v = sqlite3_column_int64(stmt, column);
            if (v >= INT32_MIN && v <= INT32_MAX) return Store::Value(static_cast<int32_t>(v));
            return std::nullopt;
        }
        case SQLITE_FLOAT: {
            double v = sqlite3_column_double(stmt, column);
            // Narrowing a real beyond a float's range would be undefined.
            if (std::isinf(v) || std::fabs(v) <= std::numeric_limits<float>::max())
                return Store::Value(static_cast<float>(v));
            return std::nullopt;
        }
        case SQLITE_TEXT:
            return Store::Value(ColumnText(stmt, column));
        default:
            return std::nullopt;
    }
}

const char* KindName(const Store::Value& value) {
    switch (value.index()) {
        case 0:
            return "an int";
        case 1:
            return "a float";
        default:
            return "a string";
    }
}

template <typename T>
T ValueOr(const Store::Value* value, const std::string& key, const T& defaultValue) {
    if (value == nullptr) return defaultValue;
    if (const T* typed = std::get_if<T>(value)) return *typed;
    Store::Value wanted = T{};
    Report("key '" + key + "' holds " + KindName(*value) + ", not " + KindName(wanted) +
           "; using the default");
    return defaultValue;
}

// Runs a statement that returns no rows and resets it for the next use. On failure
// `why` gets SQLite's message, taken before the reset can clear it.
int RunOnce(sqlite3* db, sqlite3_stmt* stmt, std::string& why) {
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) why = sqlite3_errmsg(db);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int Exec(sqlite3* db, const char* sql, std::string& why) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) why = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return rc;
}

int BindValue(sqlite3_stmt* stmt, int index, const Store::Value& value) {
    if (const int32_t* i = std::get_if<int32_t>(&value)) return sqlite3_bind_int(stmt, index, *i);
    if (const float* f = std::get_if<float>(&value)) return sqlite3_bind_double(stmt, index, *f);
    const std::string& s = std::get<std::string>(value);
    return sqlite3_bind_text64(stmt, index, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
}

}  // namespace

Store& Store::Inst() {
    static Store instance;
    return instance;
}

Store::~Store() {
    Close();
}

bool Store::Open(const std::string& path) {
    Close();
    path_ = path;
    return OpenFile();
}

void Store::Close() {
    openFailed_ = false;
    readOnly_ = false;
    staged_.clear();
    committed_.clear();
    movedAside_.clear();
    toldFailure_.clear();
    CloseDb();
    if (presenceFd_ >= 0) ::close(presenceFd_);
    presenceFd_ = -1;
    shared_ = false;
}

void Store::SetLockWait(std::chrono::milliseconds wait) {
    lockWait_ = wait;
    if (db_ != nullptr) sqlite3_busy_timeout(db_, static_cast<int>(lockWait_.count()));
}

void Store::CloseDb() {
    for (sqlite3_stmt** stmt : {&begin_, &upsert_, &commit_, &rollback_, &selectOne_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (db_ != nullptr) sqlite3_close(db_);
    db_ = nullptr;
}

bool Store::EnsureOpen() {
    if (db_ != nullptr) return true;
    if (path_.empty()) path_ = Files::Inst().WritablePath() + "store.db";
    return OpenFile();
}

void Store::TellOpenFailure(const std::string& text) {
    if (text == toldFailure_) return;
    toldFailure_ = text;
    Report(text);
}

bool Store::OpenFile() {
    std::string which;
    const std::string kind = FirstNotRegular(path_, which);
    if (!kind.empty()) {
        openFailed_ = true;
        TellOpenFailure("cannot open " + which + ": it is " + kind + ", not a regular file");
        return false;
    }
    // Another process's open or commit may hold the file for a moment. SQLite waits for
    // it (the busy timeout) except where waiting could deadlock, as when an open's first
    // writes (turning on the write-ahead log, making the table) meet another's: the
    // whole open is then tried again until the lock wait is over.
    std::string why;
    OpenResult result = OpenResult::Failed;
    const auto giveUp = std::chrono::steady_clock::now() + lockWait_;
    for (;;) {
        result = TryOpen(Access::ReadWrite, why);
        const bool busy =
            result == OpenResult::Failed && db_ != nullptr &&
            ((sqlite3_errcode(db_) & 0xff) == SQLITE_BUSY || (sqlite3_errcode(db_) & 0xff) == SQLITE_LOCKED);
        if (!busy || std::chrono::steady_clock::now() >= giveUp) break;
        CloseDb();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    openFailed_ = result != OpenResult::Ok;
    if (result == OpenResult::Ok) {
        toldFailure_.clear();
        NoteOtherProcesses();
        return true;
    }
    CloseDb();
    if (result == OpenResult::Failed) {
        // A read-only or full folder still holds the player's progress: show it, and
        // say once that nothing new can be kept.
        std::string readOnlyWhy;
        OpenResult readOnly = TryOpen(Access::ReadOnly, readOnlyWhy);
        if (readOnly == OpenResult::Ok) {
            openFailed_ = false;
            readOnly_ = true;
            Report("cannot write " + path_ + " (" + why +
                       "); opened it read-only: progress is shown but not saved",
                   log::Priority::Warn);
            return true;
        }
        CloseDb();
        if (readOnly != OpenResult::Damaged) {
            TellOpenFailure("cannot open " + path_ + ": " + why);
            return false;
        }
        // Damage that also kept the file from being written (a header that says it
        // may only be read, for one): moved aside like any damage below.
        why = readOnlyWhy;
    }
    std::string aside, moveWhy;
    if (!MoveAside(aside, moveWhy)) {
        TellOpenFailure(path_ + " is damaged (" + why + ") and cannot be moved aside: " + moveWhy);
        return false;
    }
    movedAside_ = aside;
    std::string freshWhy;
    if (TryOpen(Access::ReadWrite, freshWhy) != OpenResult::Ok) {
        CloseDb();
        TellOpenFailure(path_ + " is damaged (" + why + "); moved it to " + aside +
                        " but cannot start a fresh store: " + freshWhy);
        return false;
    }
    openFailed_ = false;
    toldFailure_.clear();
    Report(path_ + " is damaged (" + why + "); moved it to " + aside + " and started a fresh store");
    NoteOtherProcesses();
    return true;
}

// Every process that has the store open for writing holds a shared lock on a file
// beside it. One that can take the lock exclusively, if only for a moment, is alone.
void Store::NoteOtherProcesses() {
    if (presenceFd_ >= 0) return;
    int fd = ::open((path_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) return;  // a folder that cannot take it: nothing to tell
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    shared_ = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    // Never waits: a process that holds the lock exclusively for longer than a moment
    // would otherwise hold this open with it.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    presenceFd_ = fd;
}

// A read-only connection: the plain read-only open, and when that cannot work (a
// file in write-ahead mode in a folder or on a disk where its index file cannot be
// made) the open that takes the file as immutable and needs nothing beside it. Never
// for a file that another program holds locked: it may be in the middle of a write,
// and read as immutable it would show its older commits, or look damaged and be
// moved aside.
int Store::OpenReadOnly() {
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
        Harden(db_);
        rc = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) return rc;
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) return rc;
    CloseDb();
    rc = sqlite3_open_v2(ImmutableUri(path_).c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc == SQLITE_OK) Harden(db_);
    return rc;
}

Store::OpenResult Store::TryOpen(Access access, std::string& why) {
    // Once the file is open, a plain error of the first statements is about what the
    // file holds (a schema format no SQLite knows, a table of another shape): the
    // file cannot be used as it is, like a damaged one. Anything else (locks, a full
    // disk, a folder that cannot be written) is a failure to try again later.
    auto classify = [](int rc) {
        return IsDamage(rc) || (rc & 0xff) == SQLITE_ERROR ? OpenResult::Damaged : OpenResult::Failed;
    };
    const bool writable = access == Access::ReadWrite;
    int rc = writable
                 ? sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
                 : OpenReadOnly();
    if (rc != SQLITE_OK) {
        why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        return OpenResult::Failed;
    }
    if (writable) Harden(db_);
    // Another process's open or commit holds the file for a moment: wait for it rather
    // than taking the file for one that cannot be written.
    sqlite3_busy_timeout(db_, static_cast<int>(lockWait_.count()));
    if (writable && sqlite3_db_readonly(db_, "main") == 1) {
        // SQLite opens a write-protected file for reading without a word; commits
        // would then fail one by one.
        why = "the file is write-protected";
        return OpenResult::Failed;
    }
    // The checks come first, before anything may write to the file (turning on the
    // write-ahead log rewrites the header of a file kept the older way), so that a
    // damaged file is moved aside exactly as it was found. The schema is read first:
    // its read of the header is where a file that is not a database shows itself, and
    // a schema of someone else's (a trigger that rewrites our values, an index on an
    // expression) is refused before the integrity check would work through it.
    if ((rc = CheckSchema(db_, why)) != SQLITE_OK) return classify(rc);
    // Damage deeper in the file would otherwise surface in the middle of a game, and
    // some damage never does: rows of the table out of key order read back fine, but
    // a later write of one of their keys adds a second row for it instead of replacing
    // the first. Only the full check looks at the order of rows; the store is small,
    // so it costs a few milliseconds once per open.
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &check, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(check);
        if (rc == SQLITE_ROW) {
            const unsigned char* verdict = sqlite3_column_text(check, 0);
            std::string text = verdict ? reinterpret_cast<const char*>(verdict) : "";
            rc = (text == "ok") ? SQLITE_OK : SQLITE_CORRUPT;
            if (rc != SQLITE_OK) why = "integrity check: " + OneLine(text);
        } else {
            why = sqlite3_errmsg(db_);
        }
    } else {
        why = sqlite3_errmsg(db_);
    }
    sqlite3_finalize(check);
    if (rc != SQLITE_OK) return classify(rc);

    if (writable) {
        if ((rc = Exec(db_, "PRAGMA journal_mode=WAL", why)) != SQLITE_OK) return classify(rc);
        if ((rc = Exec(db_, "PRAGMA synchronous=FULL", why)) != SQLITE_OK) return classify(rc);
    }

    if (!writable) {
        // Nothing is written through this connection, so nothing is prepared; a file
        // without our table is simply an empty store.
        bool hasTable = false;
        if (QueryHasTable(db_, hasTable, why) != SQLITE_OK) return OpenResult::Failed;
        if (!hasTable) return OpenResult::Ok;
        return Load(why);
    }

    if ((rc = Exec(db_, kCreateTable, why)) != SQLITE_OK) return classify(rc);
    // A file can be writable on disk and still refuse every write: its header may say
    // that its format may only be read. Only a statement that writes shows it; this one
    // changes no row, and it is rolled back, since even so SQLite would mend a header
    // that is out of date, and a file later found damaged must be moved aside as it
    // was. A lock held by another writer says nothing about this and is left to the
    // commits.
    rc = Exec(db_, "BEGIN IMMEDIATE", why);
    if (rc == SQLITE_OK) {
        rc = Exec(db_, "UPDATE kv SET value = value WHERE 0", why);
        std::string ignored;
        Exec(db_, "ROLLBACK", ignored);
    }
    if ((rc & 0xff) == SQLITE_READONLY) return OpenResult::Failed;
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY) return classify(rc);
    why.clear();

    struct Prepared {
        sqlite3_stmt** stmt;
        const char* sql;
    } statements[] = {
        {&begin_, "BEGIN IMMEDIATE"}, {&upsert_, kUpsert},       {&commit_, "COMMIT"},
        {&rollback_, "ROLLBACK"},     {&selectOne_, kSelectOne},
    };
    for (const Prepared& p : statements) {
        rc = sqlite3_prepare_v3(db_, p.sql, -1, SQLITE_PREPARE_PERSISTENT, p.stmt, nullptr);
        if (rc != SQLITE_OK) {
            why = sqlite3_errmsg(db_);
            // A table named like ours but of another shape: not a store we can use.
            if ((rc & 0xff) == SQLITE_ERROR) return OpenResult::Damaged;
            return classify(rc);
        }
    }
    return Load(why);
}

Store::OpenResult Store::Load(std::string& why) {
    sqlite3_stmt* select = nullptr;
    int rc = sqlite3_prepare_v2(db_, kSelectAll, -1, &select, nullptr);
    if (rc != SQLITE_OK) {
        why = sqlite3_errmsg(db_);
        sqlite3_finalize(select);
        return (rc & 0xff) == SQLITE_ERROR || IsDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
    }
    std::map<std::string, Value> loaded;
    std::set<std::string> seen;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        // Our keys are text; a key of another kind is some other version's, and
        // reading it as text could make it look like one of ours.
        if (sqlite3_column_type(select, 0) != SQLITE_TEXT) continue;
        const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        if (keyText == nullptr) continue;
        std::string key(keyText, static_cast<size_t>(sqlite3_column_bytes(select, 0)));
        // A key is unique in a sound file. Two rows of one key mean damage that let a
        // write miss the row it should have replaced: which of them is the player's
        // value cannot be known.
        if (!seen.insert(key).second) {
            why = "key '" + OneLine(key) + "' is stored twice";
            sqlite3_finalize(select);
            return OpenResult::Damaged;
        }
        if (std::optional<Value> value = ColumnValue(select, 1)) loaded[key] = std::move(*value);
    }
    if (rc != SQLITE_DONE) why = sqlite3_errmsg(db_);
    sqlite3_finalize(select);
    if (rc != SQLITE_DONE) return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
    committed_.swap(loaded);
    return OpenResult::Ok;
}

bool Store::MoveAside(std::string& aside, std::string& why) {
    for (int n = 1; n <= 1000 && aside.empty(); ++n) {
        std::string candidate = path_ + ".damaged-" + std::to_string(n);
        if (!FileExists(candidate)) aside = candidate;
    }
    if (aside.empty()) {
        why = "too many damaged stores beside it";
        return false;
    }
    if (::rename(path_.c_str(), aside.c_str()) != 0) {
        why = std::strerror(errno);
        aside.clear();
        return false;
    }
    // A journal left beside the damaged file belongs to it: keep the pair together so
    // the moved file can still be examined as it was. The shared-memory index is
    // rebuilt from the journal, so it is simply dropped.
    for (const char* suffix : {"-wal", "-journal"}) {
        std::string from = path_ + suffix;
        if (FileExists(from)) ::rename(from.c_str(), (aside + suffix).c_str());
    }
    ::unlink((path_ + "-shm").c_str());
    return true;
}

void Store::Rollback() {
    if (db_ == nullptr || sqlite3_get_autocommit(db_)) return;  // SQLite already rolled back
    std::string ignored;
    RunOnce(db_, rollback_, ignored);
}

bool Store::WriteAndCommit(const std::map<std::string, Value>& values, std::string& failedKey,
                           std::string& why) {
    for (const auto& [key, value] : values) {
        int rc = sqlite3_bind_text64(upsert_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (rc == SQLITE_OK) rc = BindValue(upsert_, 2, value);
        if (rc == SQLITE_OK) {
            rc = RunOnce(db_, upsert_, why);
        } else {
            why = sqlite3_errstr(rc);
        }
        sqlite3_clear_bindings(upsert_);  // the bound text belongs to the caller
        if (rc != SQLITE_OK) {
            Rollback();
            failedKey = key;
            return false;
        }
    }
    if (RunOnce(db_, commit_, why) != SQLITE_OK) {
        Rollback();
        return false;
    }
    return true;
}

bool Store::Commit(const std::map<std::string, Value>& values) {
    if (values.empty()) return true;
    if (!EnsureOpen()) return false;  // EnsureOpen has said why
    auto count = [&values] {
        return std::to_string(values.size()) + (values.size() == 1 ? " value" : " values");
    };
    // Refused without a line of its own: the open said once that nothing is kept,
    // and a caller that loses something says what.
    if (readOnly_) return false;
    std::string why, failedKey;
    if (RunOnce(db_, begin_, why) != SQLITE_OK) {
        Report("commit failed, dropped " + count() + ": " + why);
        return false;
    }
    if (!WriteAndCommit(values, failedKey, why)) {
        Report("commit failed" + (failedKey.empty() ? "" : " writing '" + failedKey + "'") + ", dropped " +
               count() + ": " + why);
        return false;
    }
    for (const auto& [key, value] : values) committed_[key] = value;
    return true;
}

const Store::Value* Store::Transaction::Read(const std::string& key) {
    if (auto it = written_.find(key); it != written_.end()) return &it->second;
    auto it = read_.find(key);
    if (it == read_.end()) {
        sqlite3_stmt* select = store_.selectOne_;
        std::optional<Value> value;
        int rc = sqlite3_bind_text64(select, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (rc == SQLITE_OK) rc = sqlite3_step(select);
        if (rc == SQLITE_ROW) {
            value = ColumnValue(select, 0);
        } else if (rc != SQLITE_DONE && !failed_) {
            failed_ = true;
            why_ = sqlite3_errmsg(store_.db_);
        }
        sqlite3_reset(select);
        sqlite3_clear_bindings(select);
        it = read_.emplace(key, std::move(value)).first;
    }
    return it->second ? &*it->second : nullptr;
}

int32_t Store::Transaction::GetInt(const std::string& key, int32_t defaultValue) {
    return ValueOr<int32_t>(Read(key), key, defaultValue);
}

bool Store::Transaction::Has(const std::string& key) {
    return Read(key) != nullptr;
}

void Store::Transaction::SetInt(const std::string& key, int32_t value) {
    written_[key] = value;
}

Store::TransactResult Store::Transact(const std::function<bool(Transaction&)>& change) {
    if (!EnsureOpen()) return TransactResult::Failed;  // EnsureOpen has said why
    if (readOnly_) return TransactResult::Failed;      // the open said so once
    std::string why, failedKey;
    if (RunOnce(db_, begin_, why) != SQLITE_OK) {
        Report("change failed, nothing written: " + why);
        return TransactResult::Failed;
    }
    Transaction transaction(*this);
    const bool apply = change(transaction);
    if (transaction.failed_) {
        Rollback();
        Report("change failed reading the file, nothing written: " + transaction.why_);
        return TransactResult::Failed;
    }
    if (apply && !WriteAndCommit(transaction.written_, failedKey, why)) {
        Report("change failed" + (failedKey.empty() ? "" : " writing '" + failedKey + "'") +
               ", nothing written: " + why);
        return TransactResult::Failed;
    }
    if (!apply) Rollback();
    // What the file held, then what was written over it.
    for (const auto& [key, value] : transaction.read_) {
        if (value) {
            committed_[key] = *value;
        } else {
            committed_.erase(key);
        }
    }
    if (!apply) return TransactResult::Declined;
    for (const auto& [key, value] : transaction.written_) {
        committed_[key] = value;
        staged_.erase(key);
    }
    return TransactResult::Committed;
}

const Store::Value* Store::Find(const std::string& key) {
    // A read tries the file once; after a failure only a flush tries again, so a
    // screen that reads every frame does not fill the log. Staged values are visible
    // either way.
    if (!openFailed_) EnsureOpen();
    if (auto it = staged_.find(key); it != staged_.end()) return &it->second;
    if (auto it = committed_.find(key); it != committed_.end()) return &it->second;
    return nullptr;
}

int32_t Store::GetInt(const std::string& key, int32_t defaultValue) {
    return ValueOr<int32_t>(Find(key), key, defaultValue);
}

float Store::GetFloat(const std::string& key, float defaultValue) {
    return ValueOr<float>(Find(key), key, defaultValue);
}

std::string Store::GetString(const std::string& key, const std::string& defaultValue) {
    return ValueOr<std::string>(Find(key), key, defaultValue);
}

bool Store::Has(const std::string& key) {
    return Find(key) != nullptr;
}

bool Store::CanSave() {
    if (!openFailed_) EnsureOpen();
    return db_ != nullptr && !readOnly_;
}

void Store::SetInt(const std::string& key, int32_t value) {
    staged_[key] = value;
}
void Store::SetFloat(const std::string& key, float value) {
    staged_[key] = value;
}
void Store::SetString(const std::string& key, const std::string& value) {
    staged_[key] = value;
}

bool Store::Flush() {
    // Whatever happens, the staged values are spent: on failure memory goes back to
    // what the file holds.
    std::map<std::string, Value> values;
    values.swap(staged_);
    return Commit(values);
}

Store::Batch::~Batch() = default;

Store::Batch& Store::Batch::SetInt(const std::string& key, int32_t value) {
    values_[key] = value;
    return *this;
}

Store::Batch& Store::Batch::SetFloat(const std::string& key, float value) {
    values_[key] = value;
    return *this;
}

Store::Batch& Store::Batch::SetString(const std::string& key, const std::string& value) {
    values_[key] = value;
    return *this;
}

bool Store::Batch::Commit() {
    std::map<std::string, Value> values;
    values.swap(values_);
    if (!store_.Commit(values)) return false;
    // The batch was set after anything staged for the same keys, so it wins.
    for (const auto& entry : values) store_.staged_.erase(entry.first);
    return true;
}

}  // namespace eng
