// Persistent key-value store: integer, float and string values under string keys, kept
// in one SQLite file in the writable folder (WAL mode, synchronous=FULL).
// Depends on SQLite (privately), eng/files.h for the default path and eng/log.h.
//
// Set* stages a value; Flush() commits everything staged in one durable transaction.
// Reads see staged values. When a commit fails, the staged values are dropped and
// reads return what was last committed, so memory never disagrees with the disk.
// Transact() reads and writes in one transaction against what the file holds at that
// moment, for values that another process may change between two commits.
//
// The store trusts nothing in the file but what it writes itself. It is opened with
// SQLite's defensive settings (no triggers, no views, no functions from the schema),
// and a file whose schema is anything but the store's one table exactly as the store
// creates it (a trigger, a view, an index, another table, a table of another shape or
// with other column types) counts as damage, as does a file that fails the full
// integrity check or holds a key twice. A damaged file or one that is not a database
// is moved aside, before anything is written to it, with one log line, and a fresh
// store is started. Keys this version does not know, and values of kinds it cannot
// hold, are kept untouched.
//
// A file that cannot be opened for writing (a read-only or full folder, a file whose
// header says it may only be read) is opened read-only when it can be: its values read
// back, and every commit is refused; one warning at the open says so, and the refusals
// add no line of their own. A store file (or one of SQLite's files beside it) that is
// not a regular file (a FIFO, a device, a folder) is refused at once, never opened: a
// FIFO would block the open for good. A failure to open is said once; later commits
// try again without repeating it. Failure lines go to the console and the device log.
//
// The three kinds of value stay distinct: GetInt of a key that holds a string gives
// the default and one log line. Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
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
    // Where the last open moved a damaged file (empty when it moved none), so that the
    // player can be told that the progress kept there is gone.
    const std::string& MovedAsidePath() const { return movedAside_; }
    // True when, at the open, another process already had this store open for writing
    // (another copy of the program on the same data folder). Transact() keeps both
    // copies' commits; the program may still want to say so.
    bool SharedWithAnotherProcess() const { return shared_; }
    // How long an open or a commit waits for another process's open or commit to
    // finish before it fails.
    static constexpr std::chrono::milliseconds kLockWait{2000};
    void SetLockWait(std::chrono::milliseconds wait);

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

    // A read-modify-write against the file as it is now. Reads see the value the file
    // holds at this moment (another process's commits included), not what this store
    // read at its open; writes are applied when the change returns true.
    class Transaction {
    public:
        int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
        bool Has(const std::string& key);
        void SetInt(const std::string& key, int32_t value);

    private:
        friend class Store;
        explicit Transaction(Store& store) : store_(store) {}
        const Value* Read(const std::string& key);

        Store& store_;
        std::map<std::string, std::optional<Value>> read_;  // what the file holds; nullopt: no row
        std::map<std::string, Value> written_;
        bool failed_ = false;
        std::string why_;  // why a read failed
    };
    enum class TransactResult { Committed, Declined, Failed };
    // Runs `change` inside one write transaction: no other process commits between its
    // reads and its writes. `change` returns false to write nothing (Declined). Failed
    // (with one log line, or none for a read-only store) when the file could not be
    // read or written; nothing is then changed. After Committed or Declined, this
    // store's reads see what the change read and wrote; staged values for the keys it
    // wrote are dropped (the change's values win).
    TransactResult Transact(const std::function<bool(Transaction&)>& change);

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
    // Says `text` unless it is what the last failed open said: retries stay quiet.
    void TellOpenFailure(const std::string& text);
    OpenResult TryOpen(Access access, std::string& why);
    void NoteOtherProcesses();
    int OpenReadOnly();
    void CloseDb();
    bool MoveAside(std::string& aside, std::string& why);
    bool Commit(const std::map<std::string, Value>& values);
    // Inside a transaction begun with begin_: writes `values` and commits. False with
    // the transaction rolled back, the key whose write failed (if one did) and why.
    bool WriteAndCommit(const std::map<std::string, Value>& values, std::string& failedKey, std::string& why);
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
    sqlite3_stmt* selectOne_ = nullptr;       // Transaction reads
    std::map<std::string, Value> committed_;  // what the file holds
    std::map<std::string, Value> staged_;     // set since the last flush
    bool openFailed_ = false;                 // reads do not retry a failed open
    bool readOnly_ = false;                   // opened read-only: commits are refused
    bool shared_ = false;                     // another process had the store open
    int presenceFd_ = -1;                     // our share of the lock beside the file
    std::string movedAside_;
    std::string toldFailure_;  // the last open failure said, so that retries stay quiet
    std::chrono::milliseconds lockWait_ = kLockWait;
};

}  // namespace eng
