// A plain second SQLite connection for the store's tests: to look at what a store file
// really holds, to lock it as another writer would, or to write it as another version.
#pragma once

#include <sqlite3.h>

#include <string>

namespace testsupport {

class RawDb {
public:
    explicit RawDb(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK) {
            error_ = db_ ? sqlite3_errmsg(db_) : "cannot open";
        }
    }
    ~RawDb() { sqlite3_close(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    // Runs one or more statements; false on the first failure, with the reason in Error().
    bool Exec(const std::string& sql) {
        char* message = nullptr;
        int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
        if (rc != SQLITE_OK) error_ = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        return rc == SQLITE_OK;
    }

    // The first column of the first row as text; "<no row>" or "<error: ...>" otherwise,
    // so that a comparison in a test shows what went wrong.
    std::string Text(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            return "<error: " + std::string(sqlite3_errmsg(db_)) + ">";
        }
        std::string result;
        int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            result = text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt, 0))
                          : "<null>";
        } else if (rc == SQLITE_DONE) {
            result = "<no row>";
        } else {
            result = "<error: " + std::string(sqlite3_errmsg(db_)) + ">";
        }
        sqlite3_finalize(stmt);
        return result;
    }

    const std::string& Error() const { return error_; }

private:
    sqlite3* db_ = nullptr;
    std::string error_;
};

}  // namespace testsupport
