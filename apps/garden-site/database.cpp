/*
 * Wraps an SQLite connection, its prepared statements and its transactions in classes that release
 * them on destruction, and brings the schema up to date. SQLite error codes become DatabaseError,
 * carrying the connection's message where there is one. Migrate ties the parts together: a
 * Transaction around reading the version, running the next script and storing the new number.
 * Statements and transactions refer to their connection, so they must be gone before the Database
 * is.
 */
#include "garden-site/database.h"

#include <fmt/format.h>

#include <array>

namespace site {

namespace {

// Each entry moves the schema one version up; a shipped entry never changes.
const std::array<const char*, 1> kMigrations = {
    R"sql(
CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE users (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    login TEXT NOT NULL UNIQUE COLLATE NOCASE,
    email TEXT NOT NULL UNIQUE COLLATE NOCASE,
    password_hash TEXT NOT NULL,
    first_name TEXT NOT NULL DEFAULT '',
    last_name TEXT NOT NULL DEFAULT '',
    display_name TEXT NOT NULL DEFAULT '',
    registered INTEGER NOT NULL);
CREATE TABLE user_roles (
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    role TEXT NOT NULL,
    PRIMARY KEY (user_id, role));
CREATE TABLE app_passwords (
    id INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    hash TEXT NOT NULL,
    created INTEGER NOT NULL);
CREATE TABLE reset_codes (
    user_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
    hash TEXT NOT NULL,
    expires INTEGER NOT NULL,
    attempts INTEGER NOT NULL DEFAULT 0);
CREATE TABLE amelia_users (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    type TEXT NOT NULL CHECK (type IN ('customer', 'provider')),
    first_name TEXT NOT NULL,
    last_name TEXT NOT NULL,
    email TEXT NOT NULL UNIQUE COLLATE NOCASE,
    phone TEXT,
    country_phone_iso TEXT,
    note TEXT,
    description TEXT,
    external_id INTEGER UNIQUE REFERENCES users(id) ON DELETE SET NULL);
CREATE TABLE tours (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    description TEXT NOT NULL,
    duration_min INTEGER NOT NULL,
    price REAL NOT NULL,
    capacity INTEGER NOT NULL,
    provider_id INTEGER REFERENCES amelia_users(id) ON DELETE SET NULL);
CREATE TABLE events (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    description TEXT NOT NULL,
    start INTEGER NOT NULL,
    end INTEGER NOT NULL,
    location TEXT NOT NULL,
    capacity INTEGER NOT NULL,
    provider_id INTEGER REFERENCES amelia_users(id) ON DELETE SET NULL);
CREATE TABLE appointments (
    id INTEGER PRIMARY KEY,
    tour_id INTEGER NOT NULL REFERENCES tours(id) ON DELETE CASCADE,
    customer_id INTEGER NOT NULL REFERENCES amelia_users(id) ON DELETE CASCADE,
    provider_id INTEGER REFERENCES amelia_users(id) ON DELETE SET NULL,
    start INTEGER NOT NULL,
    end INTEGER NOT NULL,
    status TEXT NOT NULL CHECK (status IN ('approved', 'pending', 'canceled', 'rejected')),
    persons INTEGER NOT NULL DEFAULT 1);
CREATE INDEX appointments_customer ON appointments(customer_id, start);
CREATE INDEX appointments_provider ON appointments(provider_id, start);
)sql",
};

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : _db(db)
{
    // The length is passed along, so the SQL need not end in a null character. When preparing
    // fails SQLite leaves the handle null, so the exception leaks nothing.
    Check(sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &_statement, nullptr));
}

Statement::~Statement()
{
    sqlite3_finalize(_statement);
}

// Must run right after the failed call, because the message belongs to the connection and a later
// call may replace it.
void Statement::Check(int code) const
{
    if (code != SQLITE_OK) {
        throw DatabaseError(fmt::format("database: {}", sqlite3_errmsg(_db)));
    }
}

// SQLite counts parameters from 1, but result columns, as read below, from 0.
void Statement::BindOne(int index, int64_t value)
{
    Check(sqlite3_bind_int64(_statement, index, value));
}
void Statement::BindOne(int index, double value)
{
    Check(sqlite3_bind_double(_statement, index, value));
}
void Statement::BindOne(int index, std::string_view value)
{
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's buffer may go away
    // before the statement runs.
    Check(
        sqlite3_bind_text(_statement, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT));
}
void Statement::BindOne(int index, std::nullptr_t)
{
    Check(sqlite3_bind_null(_statement, index));
}

// True means a row is ready to read, false that the statement has finished. Anything else throws,
// including a lock that outlasts the busy timeout.
bool Statement::Step()
{
    int code = sqlite3_step(_statement);
    if (code == SQLITE_ROW) {
        return true;
    }
    if (code == SQLITE_DONE) {
        return false;
    }
    throw DatabaseError(fmt::format("database: {}", sqlite3_errmsg(_db)));
}

// Steps to the end and drops any rows, for statements run for their effect.
void Statement::Run()
{
    while (Step()) {
    }
}

int64_t Statement::Int(int column) const
{
    // A NULL column reads as 0 here; OptionalInt tells the two apart.
    return sqlite3_column_int64(_statement, column);
}
double Statement::Real(int column) const
{
    return sqlite3_column_double(_statement, column);
}

std::string Statement::Text(int column) const
{
    const unsigned char* text = sqlite3_column_text(_statement, column);
    // The text is fetched before its byte count, since fetching may convert the value and change
    // its length. Using the count keeps embedded null characters; NULL becomes an empty string.
    return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(_statement, column))
                : std::string();
}

std::optional<int64_t> Statement::OptionalInt(int column) const
{
    if (sqlite3_column_type(_statement, column) == SQLITE_NULL) {
        return std::nullopt;
    }
    return Int(column);
}

std::optional<std::string> Statement::OptionalText(int column) const
{
    // The type is asked before the value is read, because a conversion by the read would make the
    // type unreliable.
    if (sqlite3_column_type(_statement, column) == SQLITE_NULL) {
        return std::nullopt;
    }
    return Text(column);
}

Database::Database(const std::filesystem::path& file)
{
    // NOMUTEX leaves out SQLite's lock on the connection, so two threads must not use one Database
    // at the same time.
    int code = sqlite3_open_v2(file.c_str(), &_db,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        // A failed open usually still yields a handle that holds the message; it is null when
        // memory ran out. The text is copied before the handle is closed, and closing is needed
        // here because a constructor that throws gets no destructor call.
        std::string message = _db ? sqlite3_errmsg(_db) : sqlite3_errstr(code);
        sqlite3_close(_db);
        throw DatabaseError(fmt::format("{}: {}", file.string(), message));
    }
    // Waits up to five seconds for another connection's lock before giving up.
    sqlite3_busy_timeout(_db, 5000);
    Execute("PRAGMA journal_mode = WAL");
    Execute("PRAGMA synchronous = NORMAL");
    // SQLite applies this per connection, and the schema's CASCADE and SET NULL rules depend on
    // it. It has no effect inside a transaction, so it is set right after opening.
    Execute("PRAGMA foreign_keys = ON");
}

Database::~Database()
{
    sqlite3_close(_db);
}

void Database::Execute(const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // Copied first, because the next line frees the buffer it comes from.
        std::string message = error ? error : sqlite3_errmsg(_db);
        sqlite3_free(error);
        throw DatabaseError(fmt::format("database: {}", message));
    }
}

int Database::SchemaVersion()
{
    // The version is the number of migrations, so adding an entry raises it by itself.
    return static_cast<int>(kMigrations.size());
}

// Applies one migration per transaction until the file is current. A new file starts at 0, runs
// entry 0 and becomes 1; the next round finds 1 and returns. A failing script rolls back along
// with its version number, so earlier steps stay and a later start resumes there.
void Database::Migrate()
{
    for (;;) {
        // Taking the write lock before reading the version keeps two processes that start together
        // from running the same migration.
        Transaction transaction(*this);
        int64_t current = 0;
        {
            Statement version = Prepare("PRAGMA user_version");
            version.Step();
            // The inner scope ends the statement here, before the schema is changed.
            current = version.Int(0);
        }
        // Refuses a file written by a newer site; there is no way down.
        if (current > SchemaVersion()) {
            throw DatabaseError(fmt::format("database: schema version {} is newer than this site ({})",
                                            current, SchemaVersion()));
        }
        if (current == SchemaVersion()) {
            // Leaves without a commit; the destructor rolls back a transaction that changed
            // nothing.
            return;
        }
        Execute(kMigrations[current]);
        // PRAGMA takes no bound values; the number is ours.
        Execute(fmt::format("PRAGMA user_version = {}", current + 1).c_str());
        transaction.Commit();
    }
}

Transaction::Transaction(Database& db) : _db(db)
{
    // IMMEDIATE takes the write lock now and not at the first write, so waiting for it happens
    // here. SQLite does not nest BEGIN, so only one Transaction may be open per connection.
    _db.Execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    if (!_done) {
        // A destructor must not throw, and ROLLBACK can fail when SQLite has already rolled back
        // after an error.
        try {
            _db.Execute("ROLLBACK");
        } catch (const DatabaseError&) {
        }
    }
}

void Transaction::Commit()
{
    _db.Execute("COMMIT");
    // Set only once COMMIT has succeeded; if it throws, the destructor still rolls back.
    _done = true;
}

}  // namespace site
