// Persistent key-value store: integer, float and string values under string keys, kept
// in one SQLite file in the writable folder (WAL mode, synchronous=FULL).
//
// Set* stages a value; Flush() commits everything staged in one durable transaction.
// Reads see staged values. When a commit fails, the staged values are dropped and
// reads return what was last committed, so memory never disagrees with the disk.
// A file that is damaged or not a database is moved aside with one log line and a
// fresh store is started. Keys this version does not know are kept untouched.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

struct sqlite3;

namespace eng {

class Store {
public:
    using Value = std::variant<int32_t, float, std::string>;

    // The process-wide store, opened on first use at Files::WritablePath() + "store.db".
    static Store& Inst();
    // Closes the current file (dropping anything staged) and opens `path` instead.
    // Used at start-up when the writable folder is given, and by tests.
    bool Open(const std::string& path);
    void Close();
    const std::string& Path() const { return path_; }

    int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
    float GetFloat(const std::string& key, float defaultValue = 0.0f);
    std::string GetString(const std::string& key, const std::string& defaultValue = "");
    bool Has(const std::string& key);

    void SetInt(const std::string& key, int32_t value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);

    // Durable commit of every staged value, all or none. False (with one log line)
    // when the commit failed; the staged values are then discarded.
    bool Flush();

    // Several keys in one commit, all or none: stage with Set*, then Commit().
    // A batch that is destroyed without Commit() drops what it staged.
    class Batch {
    public:
        explicit Batch(Store& store) : store_(store) {}
        ~Batch();
        Batch& SetInt(const std::string& key, int32_t value);
        Batch& SetFloat(const std::string& key, float value);
        Batch& SetString(const std::string& key, const std::string& value);
        bool Commit();

    private:
        Store& store_;
        std::map<std::string, Value> values_;
        bool done_ = false;
    };

    Store() = default;
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

private:
    bool EnsureOpen();
    bool Commit(const std::map<std::string, Value>& values);
    bool Load();

    std::string path_;
    sqlite3* db_ = nullptr;
    std::map<std::string, Value> committed_;  // what the file holds
    std::map<std::string, Value> staged_;     // set since the last flush
};

}  // namespace eng
