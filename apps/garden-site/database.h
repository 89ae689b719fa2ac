#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// A thin layer over SQLite: one connection, prepared statements with bound values, transactions.
// Not thread-safe by itself; its owner serialises the calls. Failures throw DatabaseError.
namespace site {

struct DatabaseError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

class Statement
{
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds the values to ?1, ?2, ... in order.
    template <class... Values>
    Statement& Bind(const Values&... values)
    {
        int index = 0;
        (BindOne(++index, values), ...);
        return *this;
    }

    // Advances to the next row; false when there is none.
    bool Step();
    // Runs a statement that returns no rows.
    void Run();

    int64_t Int(int column) const;
    double Real(int column) const;
    std::string Text(int column) const;
    std::optional<int64_t> OptionalInt(int column) const;
    std::optional<std::string> OptionalText(int column) const;

private:
    void BindOne(int index, int64_t value);
    void BindOne(int index, int value) { BindOne(index, static_cast<int64_t>(value)); }
    void BindOne(int index, double value);
    void BindOne(int index, std::string_view value);
    void BindOne(int index, const std::string& value) { BindOne(index, std::string_view(value)); }
    void BindOne(int index, const char* value) { BindOne(index, std::string_view(value)); }
    void BindOne(int index, std::nullptr_t);
    template <class T>
    void BindOne(int index, const std::optional<T>& value)
    {
        if (value) {
            BindOne(index, *value);
        } else {
            BindOne(index, nullptr);
        }
    }
    void Check(int code) const;

    sqlite3* _db;
    sqlite3_stmt* _statement = nullptr;
};

class Database
{
public:
    // Opens (creating when missing) the file in WAL mode with foreign keys on.
    explicit Database(const std::filesystem::path& file);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Statement Prepare(std::string_view sql) { return Statement(_db, sql); }
    void Execute(const char* sql);
    int64_t LastInsertId() const { return sqlite3_last_insert_rowid(_db); }
    int Changes() const { return sqlite3_changes(_db); }

    // Brings the schema to the newest version, each step in its own transaction.
    void Migrate();
    static int SchemaVersion();

private:
    sqlite3* _db = nullptr;
};

// Commits at Commit(); rolls back when left without it (an exception on the way).
class Transaction
{
public:
    explicit Transaction(Database& db);
    ~Transaction();
    void Commit();

private:
    Database& _db;
    bool _done = false;
};

}  // namespace site
