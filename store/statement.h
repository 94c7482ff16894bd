// A statement prepared once per connection, then bound, stepped and reset at
// every use, instead of prepared again each time. The owner finalizes it
// before its connection closes: SQLite refuses to close a connection that
// still has statements, and the file would stay open for the rest of the run.
#pragma once

#include <sqlite3.h>

class Statement {
public:
    Statement() = default;
    ~Statement() { Finalize(); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // The statement on db, prepared at its first use there (sqlite3_prepare_v2);
    // null when SQLite refuses the text. A statement of another connection
    // is finalized first.
    sqlite3_stmt* On(sqlite3* db, const char* sql);
    void Finalize();

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* handle_ = nullptr;
};

// Resets a statement and clears its values when a use ends, so it holds
// no read of the file and no mapped page between uses.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
    ~StatementUse() {
        if (!statement_) return;
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    sqlite3_stmt* get() const { return statement_; }
    explicit operator bool() const { return statement_ != nullptr; }

private:
    sqlite3_stmt* statement_;
};
