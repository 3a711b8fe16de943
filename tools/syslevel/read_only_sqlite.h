// An SQLite database read from a descriptor that the Root opened. SQLite
// goes through a file layer of ours that opens no path and writes nothing:
// no journal, no -wal or -shm beside the database, no temporary file, no
// lock. Memory and the work of each statement are bounded, so a hostile
// database can only fail to be read.
#pragma once

#include "root.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace syslevel {

// One value of a result row, as text or as bytes.
class SqliteRow {
  public:
    explicit SqliteRow(sqlite3_stmt* statement) : m_statement(statement) {}
    std::int64_t integer(int column) const;
    std::string_view text(int column) const;
    std::string_view blob(int column) const; // valid until the next row
    bool isNull(int column) const;

  private:
    sqlite3_stmt* m_statement;
};

class ReadOnlySqlite {
  public:
    // Opens the database in file; error says why when it cannot.
    static std::unique_ptr<ReadOnlySqlite> open(OpenFile file, std::string& error);
    ~ReadOnlySqlite();
    ReadOnlySqlite(const ReadOnlySqlite&) = delete;
    ReadOnlySqlite& operator=(const ReadOnlySqlite&) = delete;

    // Whether the database has a table (not a view) of this name.
    bool hasTable(std::string_view name);

    // Runs sql with its ? parameters bound to texts, each row to take,
    // which returns false to stop. False with error set when the statement
    // fails; a statement may not be a write.
    bool query(const char* sql, const std::vector<std::string_view>& texts,
               const std::function<bool(const SqliteRow&)>& take);

    std::string error;

    // What a statement may cost at most: steps of SQLite's machine.
    static constexpr int kMaxSteps = 50'000'000;
    // Largest single value SQLite hands over.
    static constexpr int kMaxValue = 16 << 20;

  private:
    ReadOnlySqlite() = default;
    sqlite3* m_db = nullptr;
    int m_fd = -1;
    long long m_steps = 0;
};

} // namespace syslevel
