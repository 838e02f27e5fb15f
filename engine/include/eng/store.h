// Persistent key-value store: integer, float and string values under string keys, kept
// in one SQLite file in the writable folder (WAL mode, synchronous=FULL).
// Depends on SQLite (privately), eng/files.h for the default path and eng/log.h.
//
// Set* stages a value; Flush() commits everything staged in one durable transaction.
// Reads see staged values. When a commit fails, the staged values are dropped and
// reads return what was last committed, so memory never disagrees with the disk.
// A file that is damaged or not a database is moved aside with one log line and a
// fresh store is started; every open checks the whole file for damage first, and a
// key stored twice counts as damage. Keys this version does not know are kept
// untouched.
//
// A file that cannot be opened for writing (a read-only or full folder, a file whose
// header says it may only be read) is opened read-only when it can be: its values read back, and every commit
// is refused; one warning at the open says so, and the refusals add no line of their own. Failure lines go to
// the console and the device log.
//
// The three kinds of value stay distinct: GetInt of a key that holds a string gives
// the default and one log line. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class Store {
public:
    using Value = std::variant<int32_t, float, std::string>;

    // The process-wide store, opened on first use at Files::WritablePath() + "store.db".
    static Store& Inst();
    // Closes the current file (dropping anything staged) and opens `path` instead.
    // Used at start-up when the writable folder is given, and by tests. False (with
    // one log line) when the file cannot be opened; each later Flush tries again.
    bool Open(const std::string& path);
    void Close();
    const std::string& Path() const { return path_; }
    // True when the file takes commits: false after a failed open and for a file
    // opened read-only. Opens the file first when nothing has used the store yet.
    bool CanSave();
    bool ReadOnly() const { return readOnly_; }

    int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
    float GetFloat(const std::string& key, float defaultValue = 0.0f);
    std::string GetString(const std::string& key, const std::string& defaultValue = "");
    bool Has(const std::string& key);

    void SetInt(const std::string& key, int32_t value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);

    // Durable commit of every staged value, all or none. False (with one log line)
    // when the commit failed; the staged values are then discarded. Nothing staged
    // is a successful no-op.
    bool Flush();

    // Several keys in one commit, all or none: stage with Set*, then Commit().
    // The batch's values are invisible to reads until Commit() succeeds; they then
    // replace whatever the store had staged for the same keys. A failed Commit()
    // leaves the store exactly as it was. A batch that is destroyed without
    // Commit() drops what it staged.
    class Batch {
    public:
        explicit Batch(Store& store) : store_(store) {}
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        Batch& SetInt(const std::string& key, int32_t value);
        Batch& SetFloat(const std::string& key, float value);
        Batch& SetString(const std::string& key, const std::string& value);
        bool Commit();  // a committed batch is empty again and may be reused

    private:
        Store& store_;
        std::map<std::string, Value> values_;
    };

    Store() = default;
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

private:
    // Why opening failed; a damaged file is moved aside, anything else is left alone.
    enum class OpenResult { Ok, Damaged, Failed };
    enum class Access { ReadWrite, ReadOnly };

    bool EnsureOpen();
    bool OpenFile();
    OpenResult TryOpen(Access access, std::string& why);
    int OpenReadOnly();
    void CloseDb();
    bool MoveAside(std::string& aside, std::string& why);
    bool Commit(const std::map<std::string, Value>& values);
    OpenResult Load(std::string& why);
    void Rollback();
    const Value* Find(const std::string& key);

    std::string path_;
    sqlite3* db_ = nullptr;
    // Prepared once per open and reused: a flushed write runs exactly these.
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    std::map<std::string, Value> committed_;  // what the file holds
    std::map<std::string, Value> staged_;     // set since the last flush
    bool openFailed_ = false;                 // reads do not retry a failed open
    bool readOnly_ = false;                   // opened read-only: commits are refused
};

}  // namespace eng
