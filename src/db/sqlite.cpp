/*
 * Runs SQL on one SQLite connection and turns SQLite's result codes into DbError values. Text goes
 * through prepare(), which compiles it or takes an idle statement from the connection's cache. The
 * Statement is then bound, stepped and read, and its release() puts the handle back into the cache
 * or finalises it. The cache entry is shared by both sides, so its flags tell who may finalise the
 * handle. Bind failures wait in the Statement until step(), which is why binds can be chained
 * unchecked. Transactions bypass the cache and send their commands through exec().
 */
#include "db/sqlite.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>

namespace kivoro {

namespace {

// Also bounds how long BEGIN IMMEDIATE waits for another connection's write lock before it fails
// as busy.
constexpr int kBusyTimeoutMs = 5000;
// Distinct SQL texts kept per connection; texts beyond are compiled for each use.
constexpr std::size_t kKeptStatements = 128;
// step() turns SQLITE_DONE into false before any error is built, which leaves the code free to
// mark a missing row.
constexpr int kNoRowsCode = SQLITE_DONE;  // never the code of an engine failure

// Call it right after the failing call, because the next call on the connection may replace the
// stored error. The message is copied for the same reason.
DbError error_from(sqlite3* db, int rc) {
    DbError error;
    int extended = db != nullptr ? sqlite3_extended_errcode(db) : rc;
    // The connection's code is used only when its low byte agrees with rc. With rc 19 and a stored
    // 2067, 2067 & 0xff is 19, so the finer 2067 is kept. With rc 21 and a stored 0 the two
    // disagree, and rc itself is reported.
    if ((extended & 0xff) != (rc & 0xff)) extended = rc;
    error.extended_code = extended;
    error.code = extended & 0xff;
    const char* text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    error.message = text != nullptr ? text : "unknown error";
    return error;
}

const char* type_name(int type) {
    switch (type) {
        case SQLITE_INTEGER:
            return "Integer";
        case SQLITE_FLOAT:
            return "Real";
        case SQLITE_TEXT:
            return "Text";
        case SQLITE_BLOB:
            return "Blob";
        default:
            return "Null";
    }
}

}  // namespace

// --- DbError -------------------------------------------------------------------------------

std::string DbError::display() const {
    if (!message.empty()) return message;
    const char* text = sqlite3_errstr(extended_code != 0 ? extended_code : code);
    return text != nullptr ? text : "unknown error";
}

bool DbError::is_no_rows() const {
    return code == kNoRowsCode;
}

// Compares the primary code, so the extended variants count as well: a failed write, 778, has code
// 778 & 0xff = 10, which is SQLITE_IOERR. Busy, locked and corrupt databases are not in the list.
bool DbError::is_storage_failure() const {
    static constexpr int kStorageCodes[] = {SQLITE_FULL,     SQLITE_READONLY, SQLITE_IOERR,
                                            SQLITE_CANTOPEN, SQLITE_PERM,     SQLITE_NOLFS};
    for (int storage : kStorageCodes) {
        if (code == storage) return true;
    }
    return false;
}

DbError DbError::no_rows() {
    return DbError{kNoRowsCode, kNoRowsCode, "Query returned no rows"};
}

DbError DbError::invalid_column_type(int type, int index, std::string_view name) {
    return DbError{SQLITE_MISMATCH, SQLITE_MISMATCH,
                   std::string("Invalid column type ") + type_name(type) +
                       " at index: " + std::to_string(index) + ", name: " + std::string(name)};
}

DbError DbError::integer_out_of_range(std::int64_t value, int index) {
    return DbError{
        SQLITE_RANGE, SQLITE_RANGE,
        "Integer " + std::to_string(value) + " out of range at index " + std::to_string(index)};
}

DbError DbError::invalid_column_index(int index) {
    return DbError{SQLITE_RANGE, SQLITE_RANGE, "Invalid column index: " + std::to_string(index)};
}

DbError DbError::misuse(std::string text) {
    return DbError{SQLITE_MISUSE, SQLITE_MISUSE, std::move(text)};
}

// --- Statement cache -----------------------------------------------------------------------

struct CachedStatement {
    sqlite3_stmt* handle = nullptr;
    // One handle has a single position and a single set of bindings, so it may serve only one
    // Statement at a time.
    bool in_use = false;
    bool orphaned = false;  // the connection's cache is gone: finalise after the last use
};

// Keyed by the exact SQL text: two spellings that differ by one space are two entries. Nothing is
// evicted, so the first texts to fill the cache keep their places until clear().
struct StatementCache {
    std::unordered_map<std::string, std::shared_ptr<CachedStatement>> by_sql;

    // Finalises what is idle; a statement still in use finalises itself when it is done.
    void clear() {
        for (auto& [sql, kept] : by_sql) {
            if (kept->in_use) {
                // The Statement still holds this entry through its shared pointer, so the flag
                // reaches its release() after the map has let go.
                kept->orphaned = true;
            } else {
                sqlite3_finalize(kept->handle);
            }
        }
        by_sql.clear();
    }
};

// --- Database ------------------------------------------------------------------------------

Database::Database() = default;

Database::Database(sqlite3* handle) : handle_(handle), cache_(std::make_unique<StatementCache>()) {}

// Cached statements go first, since sqlite3_close refuses a connection that still has unfinalised
// ones. The handle_ member keeps its old value, so a caller that lives on must replace it at once,
// as the move assignment does. A null handle is a no-op.
void Database::close() {
    if (cache_) cache_->clear();
    sqlite3_close(handle_);
}

DbResult<Database> Database::open(const std::filesystem::path& path) {
    const std::string name = path.string();
    // c_str() would end at the NUL, and SQLite would open a file with a shorter name than the one
    // asked for.
    if (name.find('\0') != std::string::npos) {
        return fail(DbError::misuse("path contains a NUL byte: cannot be handed to SQLite"));
    }
    sqlite3* handle = nullptr;
    // NOMUTEX leaves it to the callers to keep two threads from using the connection at once. With
    // the URI flag, a name that begins with "file:" is parsed as a URI and not as a plain path.
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(name.c_str(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which carries the message and has to be
        // closed. The error is therefore built before the close.
        DbError error = error_from(handle, rc);
        sqlite3_close(handle);
        return fail(std::move(error));
    }
    // From here the Database owns the handle, so the early return below closes it too.
    Database db(handle);
    sqlite3_extended_result_codes(handle, 1);
    const int busy = sqlite3_busy_timeout(handle, kBusyTimeoutMs);
    if (busy != SQLITE_OK) return fail(error_from(handle, busy));
    return db;
}

std::filesystem::path Database::file() const {
    if (handle_ == nullptr) return {};
    const char* name = sqlite3_db_filename(handle_, "main");
    return name == nullptr ? std::filesystem::path() : std::filesystem::path(name);
}

Database::~Database() {
    close();
}

// Live Statements hold the raw connection pointer and not the Database, so they stay valid across
// a move.
Database::Database(Database&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), cache_(std::move(other.cache_)) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, nullptr);
        cache_ = std::move(other.cache_);
    }
    return *this;
}

DbStatus Database::exec(std::string_view batch) {
    if (handle_ == nullptr) return fail(DbError::misuse("database is not open"));
    // sqlite3_exec needs NUL-terminated text, which a string_view does not promise.
    const std::string text(batch);
    char* message = nullptr;
    const int rc = sqlite3_exec(handle_, text.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        DbError error = error_from(handle_, rc);
        // The message from sqlite3_exec belongs to this batch, so it is preferred. It is allocated
        // by SQLite and must be freed with sqlite3_free on both paths.
        if (message != nullptr && *message != '\0') error.message = message;
        sqlite3_free(message);
        return fail(std::move(error));
    }
    sqlite3_free(message);
    return {};
}

DbResult<Statement> Database::prepare(std::string_view sql) {
    if (handle_ == nullptr) return fail(DbError::misuse("database is not open"));
    if (sql.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return fail(DbError::misuse("SQL text too long"));
    }
    std::string text(sql);
    if (cache_) {
        auto found = cache_->by_sql.find(text);
        // An entry in use falls through to a fresh compile. Since its text is already in the map,
        // keep becomes false below and the second handle is finalised after use, leaving the first
        // entry in place.
        if (found != cache_->by_sql.end() && !found->second->in_use) {
            found->second->in_use = true;
            return Statement(found->second->handle, handle_, found->second);
        }
    }
    const bool keep = cache_ && cache_->by_sql.size() < kKeptStatements &&
                      cache_->by_sql.find(text) == cache_->by_sql.end();
    sqlite3_stmt* handle = nullptr;
    const int rc = sqlite3_prepare_v3(handle_, sql.data(), static_cast<int>(sql.size()),
                                      keep ? SQLITE_PREPARE_PERSISTENT : 0, &handle, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(handle);
        return fail(error_from(handle_, rc));
    }
    // Blank text or a lone comment compiles without error but gives no handle.
    if (handle == nullptr) return fail(DbError::misuse("SQL text holds no statement"));
    if (!keep) return Statement(handle, handle_);
    // Created as in use, because the same handle is returned to the caller straight away.
    auto kept = std::make_shared<CachedStatement>(CachedStatement{handle, true, false});
    cache_->by_sql.emplace(std::move(text), kept);
    return Statement(handle, handle_, std::move(kept));
}

// SQLite turns autocommit off at BEGIN and on again when the transaction ends. This includes a
// rollback that SQLite makes by itself after some errors, so the answer can differ from
// Transaction::active().
bool Database::in_transaction() const {
    return handle_ != nullptr && sqlite3_get_autocommit(handle_) == 0;
}

// Needs an open connection. An INSERT that adds no row leaves the earlier rowid here, so check
// changes() where that can happen.
std::int64_t Database::last_insert_rowid() const {
    return sqlite3_last_insert_rowid(handle_);
}

// Needs an open connection. Other statements leave the count as it was: execute() with a CREATE
// TABLE returns the count of the last INSERT, UPDATE or DELETE.
std::int64_t Database::changes() const {
    return sqlite3_changes64(handle_);
}

DbError Database::last_error() const {
    return error_from(handle_,
                      handle_ != nullptr ? sqlite3_extended_errcode(handle_) : SQLITE_MISUSE);
}

// --- Statement -----------------------------------------------------------------------------

Statement::~Statement() {
    release();
}

// A kept handle goes back to the cache reset and unbound (ending any read it had open); any
// other is finalised.
void Statement::release() {
    if (handle_ == nullptr) return;
    if (kept_ && !kept_->orphaned) {
        sqlite3_reset(handle_);
        // Without this, a later user of the same text who binds fewer parameters would run with
        // the values left here instead of NULL.
        sqlite3_clear_bindings(handle_);
        kept_->in_use = false;
    } else {
        sqlite3_finalize(handle_);
    }
    handle_ = nullptr;
    kept_.reset();
}

Statement::Statement(Statement&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      db_(std::exchange(other.db_, nullptr)),
      kept_(std::move(other.kept_)),
      bind_error_(std::move(other.bind_error_)) {
    // A moved-from optional still counts as holding a value, so without the reset the emptied
    // Statement would report a bind error.
    other.bind_error_.reset();
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        release();
        handle_ = std::exchange(other.handle_, nullptr);
        db_ = std::exchange(other.db_, nullptr);
        kept_ = std::move(other.kept_);
        bind_error_ = std::move(other.bind_error_);
        other.bind_error_.reset();
    }
    return *this;
}

void Statement::keep_bind_error(DbError error) {
    // The first failure wins, so step() reports the earliest bind that went wrong in a chain.
    if (!bind_error_) bind_error_ = std::move(error);
}

Statement& Statement::check_bind(int rc) {
    if (rc != SQLITE_OK) keep_bind_error(error_from(db_, rc));
    return *this;
}

Statement& Statement::bind_i64(int index, std::int64_t value) {
    return check_bind(sqlite3_bind_int64(handle_, index, value));
}

Statement& Statement::bind(int index, double value) {
    return check_bind(sqlite3_bind_double(handle_, index, value));
}

Statement& Statement::bind(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the view may point into a
    // temporary.
    return check_bind(sqlite3_bind_text64(handle_, index, value.data(), value.size(),
                                          SQLITE_TRANSIENT, SQLITE_UTF8));
}

Statement& Statement::bind_null(int index) {
    return check_bind(sqlite3_bind_null(handle_, index));
}

// Stop at false: stepping again after the end restarts the statement, which would repeat an
// INSERT. A kept bind error is returned on each call until reset(), and the SQL does not run.
DbResult<bool> Statement::step() {
    if (bind_error_) return fail(*bind_error_);
    if (handle_ == nullptr) return fail(DbError::misuse("statement is not prepared"));
    const int rc = sqlite3_step(handle_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return fail(error_from(db_, rc));
}

// Leaves the statement on its first row, ready for the column reads. Further rows are neither
// fetched nor reported.
DbStatus Statement::expect_row() {
    auto row = step();
    if (!row.ok()) return fail(std::move(row).error());
    if (!row.value()) return fail(DbError::no_rows());
    return {};
}

DbStatus Statement::run() {
    for (;;) {
        auto row = step();
        if (!row.ok()) return fail(std::move(row).error());
        if (!row.value()) return {};
    }
}

// Needed before binding again, as SQLite rejects binds on a statement that has been stepped and
// not reset. The result is ignored because it only repeats a failure that step() has already
// returned. A parameter whose bind failed must be bound again.
void Statement::reset() {
    sqlite3_reset(handle_);
    bind_error_.reset();
}

void Statement::clear_bindings() {
    sqlite3_clear_bindings(handle_);
}

int Statement::column_count() const {
    return sqlite3_column_count(handle_);
}

// False for a bad index too, so read_optional_text() goes on to read_text(), which reports the
// index as an error.
bool Statement::is_null(int index) const {
    return index >= 0 && index < column_count() &&
           sqlite3_column_type(handle_, index) == SQLITE_NULL;
}

DbStatus Statement::check_column(int index, int wanted_type) const {
    // SQLite's own column calls do not report a bad index, so it is caught here. An unprepared
    // statement has zero columns, which makes each index invalid.
    if (index < 0 || index >= column_count()) return fail(DbError::invalid_column_index(index));
    const int type = sqlite3_column_type(handle_, index);
    if (type == wanted_type) return {};
    const char* name = sqlite3_column_name(handle_, index);
    return fail(DbError::invalid_column_type(type, index, name != nullptr ? name : ""));
}

DbResult<std::int64_t> Statement::read_i64(int index) const {
    auto checked = check_column(index, SQLITE_INTEGER);
    if (!checked.ok()) return fail(std::move(checked).error());
    return static_cast<std::int64_t>(sqlite3_column_int64(handle_, index));
}

DbResult<std::int32_t> Statement::read_i32(int index) const {
    auto value = read_i64(index);
    if (!value.ok()) return fail(std::move(value).error());
    // Checked on the 64-bit value before narrowing: 2147483647 passes, while 2147483648 fails
    // instead of wrapping to a negative number.
    if (*value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max()) {
        return fail(DbError::integer_out_of_range(*value, index));
    }
    return static_cast<std::int32_t>(*value);
}

DbResult<std::uint32_t> Statement::read_u32(int index) const {
    auto value = read_i64(index);
    if (!value.ok()) return fail(std::move(value).error());
    if (*value < 0 || *value > std::numeric_limits<std::uint32_t>::max()) {
        return fail(DbError::integer_out_of_range(*value, index));
    }
    return static_cast<std::uint32_t>(*value);
}

DbResult<double> Statement::read_f64(int index) const {
    // SQLite can store a whole number as an integer even where reals are expected, so 1 reads as
    // 1.0. A bad index skips this branch and gets its error from check_column().
    if (index >= 0 && index < column_count() &&
        sqlite3_column_type(handle_, index) == SQLITE_INTEGER) {
        return static_cast<double>(sqlite3_column_int64(handle_, index));
    }
    auto checked = check_column(index, SQLITE_FLOAT);
    if (!checked.ok()) return fail(std::move(checked).error());
    return sqlite3_column_double(handle_, index);
}

DbResult<std::string> Statement::read_text(int index) const {
    auto checked = check_column(index, SQLITE_TEXT);
    if (!checked.ok()) return fail(std::move(checked).error());
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(handle_, index));
    // The size is asked for after the text, so it describes the UTF-8 form just fetched. Using it
    // keeps any NUL bytes inside the value.
    const int size = sqlite3_column_bytes(handle_, index);
    return std::string(text != nullptr ? text : "", static_cast<std::size_t>(size));
}

DbResult<std::optional<std::string>> Statement::read_optional_text(int index) const {
    if (is_null(index)) return std::optional<std::string>();
    auto text = read_text(index);
    if (!text.ok()) return fail(std::move(text).error());
    return std::optional<std::string>(std::move(text).value());
}

DbResult<bool> Statement::read_flag(int index) const {
    auto value = read_i64(index);
    if (!value.ok()) return fail(std::move(value).error());
    // Other integers, such as 2 or -1, read as false without an error.
    return *value == 1;
}

DbResult<std::int64_t> Statement::read_i64_within(int index, IntRange range) const {
    if (index < 0 || index >= column_count()) return fail(DbError::invalid_column_index(index));
    switch (sqlite3_column_type(handle_, index)) {
        case SQLITE_INTEGER:
            return std::clamp<std::int64_t>(sqlite3_column_int64(handle_, index), range.low,
                                            range.high);
        case SQLITE_FLOAT: {
            const double value = sqlite3_column_double(handle_, index);
            if (std::isnan(value)) return range.otherwise;
            // Both bounds are tested before the cast, because converting a double that does not
            // fit is undefined. If high is the largest int64, it rounds up to 2^63 as a double,
            // and >= still catches that value. In a range of 0 to 10, 3.9 gives 3, 10.5 gives 10
            // and -0.5 gives 0.
            if (value <= static_cast<double>(range.low)) return range.low;
            if (value >= static_cast<double>(range.high)) return range.high;
            return static_cast<std::int64_t>(value);
        }
        default:
            return range.otherwise;
    }
}

DbResult<double> Statement::read_f64_within(int index, RealRange range) const {
    if (index < 0 || index >= column_count()) return fail(DbError::invalid_column_index(index));
    const int type = sqlite3_column_type(handle_, index);
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) return range.otherwise;
    const double value = type == SQLITE_INTEGER
                             ? static_cast<double>(sqlite3_column_int64(handle_, index))
                             : sqlite3_column_double(handle_, index);
    // An infinity counts as no usable number and gives the default, not the nearest bound. With
    // 0.4 to 2.2 and default 1.0, a stored 3.0 gives 2.2 but infinity gives 1.0.
    if (!std::isfinite(value)) return range.otherwise;
    return std::min(std::max(value, range.low), range.high);
}

// --- RowReader -----------------------------------------------------------------------------

DbStatus RowReader::status() const {
    if (error_) return fail(*error_);
    return {};
}

// --- Transaction ---------------------------------------------------------------------------

DbResult<Transaction> Transaction::begin(Database& db) {
    // IMMEDIATE takes the write lock now, so a conflict with another writer shows up here and not
    // halfway through the work. SQLite does not nest BEGIN, so a second one on the same connection
    // fails. The Database must not be moved while the Transaction lives, as its address is kept.
    auto begun = db.exec("BEGIN IMMEDIATE TRANSACTION;");
    if (!begun.ok()) return fail(std::move(begun).error());
    return Transaction(db);
}

Transaction::~Transaction() {
    // A destructor has no way to return the error, so the result is dropped. ROLLBACK also fails
    // when SQLite has already ended the transaction itself, and then nothing is left to undo.
    if (db_ != nullptr) (void)db_->exec("ROLLBACK;");
}

Transaction::Transaction(Transaction&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

DbStatus Transaction::commit() {
    if (db_ == nullptr) return fail(DbError::misuse("transaction is not active"));
    auto done = db_->exec("COMMIT;");
    // After a failed COMMIT the transaction stays active here: the caller may try again, for
    // instance when the database was busy, or let the destructor roll back.
    if (done.ok()) db_ = nullptr;
    return done;
}

DbStatus Transaction::rollback() {
    if (db_ == nullptr) return fail(DbError::misuse("transaction is not active"));
    // Cleared before the command runs, so the destructor does not send a second ROLLBACK even if
    // this one fails.
    Database* db = std::exchange(db_, nullptr);
    return db->exec("ROLLBACK;");
}

}  // namespace kivoro
