#pragma once

// A small RAII layer over the SQLite C API, used by every store module.
//
// Errors: every operation returns DbResult<T> / DbStatus; nothing throws. A DbError carries
// SQLite's primary and extended result codes and the human text that display() gives:
//   - engine failures: SQLite's own message (sqlite3_errmsg, else sqlite3_errstr);
//   - a query expected to give one row that gave none: "Query returned no rows";
//   - a column read of the wrong storage type:
//     "Invalid column type {Text|Integer|Real|Null|Blob} at index: N, name: X";
//   - an integer read that does not fit the asked type: "Integer N out of range at index I".
//
// Typical use:
//
//   auto st = db.prepare("SELECT a, b FROM t WHERE id = ?1");
//   if (!st.ok()) return fail(st.error());
//   st->bind(1, id);
//   for (;;) {
//       auto row = st->step();           // true: a row is ready; false: done
//       if (!row.ok()) return fail(row.error());
//       if (!row.value()) break;
//       auto a = st->read_i64(0);         // fails on a non-integer value
//       ...
//   }
//
//   auto one = db.query_one_row("SELECT x FROM t WHERE id = ?1", id);  // or "no rows" error
//   auto changed = db.execute("UPDATE t SET x = ?1 WHERE id = ?2", x, id);
//
// Binds are positional (1-based) and chainable; a failed bind is kept and returned by the
// next step(). Column indexes are 0-based. RowReader reads many columns of one row and keeps
// the first failure, so a whole record can be read before one check.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "records/result.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace kivoro {

struct DbError {
    int code = 0;           // primary result code (extended_code & 0xff for engine errors)
    int extended_code = 0;  // extended result code
    std::string message;    // the display text

    std::string display() const;

    // True for the failure of query_one_row / expect_row when no row came back.
    bool is_no_rows() const;

    // True when the disk or the file is at fault, not the data: full, read-only, an I/O error,
    // a file that cannot be opened, no permission, no large-file support.
    bool is_storage_failure() const;

    // Errors that do not come from the engine itself.
    static DbError no_rows();
    static DbError invalid_column_type(int type, int index, std::string_view name);
    static DbError integer_out_of_range(std::int64_t value, int index);
    static DbError invalid_column_index(int index);
    static DbError misuse(std::string message);
};

template <class T>
using DbResult = Result<T, DbError>;
using DbStatus = Status<DbError>;

// The range a stored number is held to when read, and the value that stands for a stored value
// that is no number at all (text, blob, NULL).
struct IntRange {
    std::int64_t low;
    std::int64_t high;
    std::int64_t otherwise;
};
struct RealRange {
    double low;
    double high;
    double otherwise;
};

class Statement;
struct StatementCache;
struct CachedStatement;

// One open connection. Move-only; closes on destruction. Compiled statements are kept per SQL
// text and handed out again, reset and unbound, by the next prepare of the same text.
class Database {
  public:
    // Opens (creating when missing) with read/write, create, URI file names, no SQLite mutex,
    // extended result codes on and a busy time-out of 5000 ms. Nothing else is set.
    static DbResult<Database> open(const std::filesystem::path& path);

    Database();
    ~Database();
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool is_open() const { return handle_ != nullptr; }

    // Runs a batch of ';'-separated statements; the first failure stops it.
    DbStatus exec(std::string_view batch);

    // Compiles the first statement of `sql`, or hands out the kept one of the same text when it
    // is not in use (a second, live use of one text compiles a statement of its own).
    DbResult<Statement> prepare(std::string_view sql);

    // Prepares, binds `args` to ?1..?N, runs to completion and gives changes().
    template <class... Args>
    DbResult<std::int64_t> execute(std::string_view sql, const Args&... args);

    // Prepares, binds `args` to ?1..?N and steps once: the statement stands on the first row,
    // or the result is the "Query returned no rows" error.
    template <class... Args>
    DbResult<Statement> query_one_row(std::string_view sql, const Args&... args);

    // True between a BEGIN and its COMMIT or ROLLBACK.
    bool in_transaction() const;

    std::int64_t last_insert_rowid() const;
    // Rows changed by the most recent INSERT, UPDATE or DELETE.
    std::int64_t changes() const;

    sqlite3* handle() const { return handle_; }

    // The main database's file; empty for a closed or in-memory connection.
    std::filesystem::path file() const;

    // The connection's current error as a DbError (code, extended code, message).
    DbError last_error() const;

  private:
    explicit Database(sqlite3* handle);
    void close();
    sqlite3* handle_ = nullptr;
    std::unique_ptr<StatementCache> cache_;
};

// One prepared statement. Move-only; finalised on destruction.
class Statement {
  public:
    Statement() = default;
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds (index from 1). Integers of any width (unsigned above INT64_MAX is a bind error),
    // bool as 1/0, double, text, NULL, and optionals as NULL when absent.
    template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) Statement& bind(int index,
                                                                                I value) {
        if constexpr (std::is_unsigned_v<I> && sizeof(I) >= sizeof(std::int64_t)) {
            if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                keep_bind_error(DbError::misuse("Integer " + std::to_string(value) +
                                                " too large to bind at index " +
                                                std::to_string(index)));
                return *this;
            }
        }
        return bind_i64(index, static_cast<std::int64_t>(value));
    }
    Statement& bind(int index, bool value) { return bind_i64(index, value ? 1 : 0); }
    Statement& bind(int index, double value);
    Statement& bind(int index, std::string_view value);
    Statement& bind(int index, const std::string& value) {
        return bind(index, std::string_view(value));
    }
    Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
    Statement& bind(int index, std::nullopt_t) { return bind_null(index); }
    template <class T>
    Statement& bind(int index, const std::optional<T>& value) {
        if (!value) return bind_null(index);
        return bind(index, *value);
    }
    Statement& bind_null(int index);

    // Binds args to ?1..?N.
    template <class... Args>
    Statement& bind_all(const Args&... args) {
        [[maybe_unused]] int index = 0;
        (bind(++index, args), ...);
        return *this;
    }

    // Advances: true when a row is ready, false when the statement is done.
    DbResult<bool> step();
    // Steps once and fails with "Query returned no rows" when no row came.
    DbStatus expect_row();
    // Steps until done (for statements without rows).
    DbStatus run();

    // Rewinds for another run; bindings stay, a kept bind error is dropped.
    void reset();
    void clear_bindings();

    // Strict column reads of the current row (index from 0).
    DbResult<std::int64_t> read_i64(int index) const;
    DbResult<std::int32_t> read_i32(int index) const;
    DbResult<std::uint32_t> read_u32(int index) const;
    DbResult<double> read_f64(int index) const;        // integer storage reads as its value
    DbResult<std::string> read_text(int index) const;  // NULL fails
    DbResult<std::optional<std::string>> read_optional_text(int index) const;  // NULL: nullopt
    DbResult<bool> read_flag(int index) const;  // an integer; true only for exactly 1
    bool is_null(int index) const;

    // Forgiving reads of stored numbers: an integer is clamped into the range, a real is
    // truncated and clamped, anything else gives `otherwise`. Only a bad index fails.
    DbResult<std::int64_t> read_i64_within(int index, IntRange range) const;
    // A finite number (integer or real) is clamped into the range; anything else (text, blob,
    // NULL, an infinity) gives `otherwise`.
    DbResult<double> read_f64_within(int index, RealRange range) const;

    int column_count() const;
    sqlite3_stmt* handle() const { return handle_; }

  private:
    friend class Database;
    Statement(sqlite3_stmt* handle, sqlite3* db, std::shared_ptr<CachedStatement> kept = {})
        : handle_(handle), db_(db), kept_(std::move(kept)) {}
    void release();

    Statement& bind_i64(int index, std::int64_t value);
    Statement& check_bind(int rc);
    void keep_bind_error(DbError error);
    DbStatus check_column(int index, int wanted_type) const;

    sqlite3_stmt* handle_ = nullptr;
    sqlite3* db_ = nullptr;
    std::shared_ptr<CachedStatement> kept_;  // set when the handle belongs to the cache
    std::optional<DbError> bind_error_;
};

// Reads many columns of one row and keeps the first failure; after a failure every read
// gives a default value. Check status() (or ok()) once at the end.
class RowReader {
  public:
    explicit RowReader(const Statement& statement) : st_(statement) {}

    std::int64_t i64(int index) { return take(st_.read_i64(index), std::int64_t{0}); }
    std::int32_t i32(int index) { return take(st_.read_i32(index), std::int32_t{0}); }
    std::uint32_t u32(int index) { return take(st_.read_u32(index), std::uint32_t{0}); }
    double f64(int index) { return take(st_.read_f64(index), 0.0); }
    std::string text(int index) { return take(st_.read_text(index), std::string()); }
    std::optional<std::string> optional_text(int index) {
        return take(st_.read_optional_text(index), std::optional<std::string>());
    }
    bool flag(int index) { return take(st_.read_flag(index), false); }

    // The forgiving reads (see Statement): a stored value out of range never fails the row.
    std::int64_t i64_within(int index, IntRange range) {
        return take(st_.read_i64_within(index, range), range.otherwise);
    }
    std::int32_t i32_within(int index, IntRange range) {
        return static_cast<std::int32_t>(i64_within(index, narrowed<std::int32_t>(range)));
    }
    std::uint32_t u32_within(int index, IntRange range) {
        return static_cast<std::uint32_t>(i64_within(index, narrowed<std::uint32_t>(range)));
    }
    // A flag: true only for exactly 1; a value that is no integer gives `otherwise`.
    bool flag_or(int index, bool otherwise) {
        constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
        constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();
        return i64_within(index, {lowest, highest, otherwise ? 1 : 0}) == 1;
    }
    double f64_within(int index, RealRange range) {
        return take(st_.read_f64_within(index, range), range.otherwise);
    }

    bool ok() const { return !error_.has_value(); }
    DbStatus status() const;

  private:
    // The range cut to what T holds.
    template <class T>
    static IntRange narrowed(IntRange range) {
        const std::int64_t low = std::numeric_limits<T>::min();
        const std::int64_t high = static_cast<std::int64_t>(std::numeric_limits<T>::max());
        range.low = std::clamp(range.low, low, high);
        range.high = std::clamp(range.high, range.low, high);
        range.otherwise = std::clamp(range.otherwise, range.low, range.high);
        return range;
    }

    template <class T>
    T take(DbResult<T> result, T fallback) {
        if (error_) return fallback;
        if (!result.ok()) {
            error_ = std::move(result).error();
            return fallback;
        }
        return std::move(result).value();
    }

    const Statement& st_;
    std::optional<DbError> error_;
};

// An IMMEDIATE transaction; rolled back on destruction unless committed.
class Transaction {
  public:
    // Runs "BEGIN IMMEDIATE TRANSACTION;".
    static DbResult<Transaction> begin(Database& db);

    ~Transaction();
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&& other) = delete;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    DbStatus commit();    // "COMMIT;"
    DbStatus rollback();  // "ROLLBACK;"
    bool active() const { return db_ != nullptr; }

  private:
    explicit Transaction(Database& db) : db_(&db) {}
    Database* db_ = nullptr;
};

template <class... Args>
DbResult<std::int64_t> Database::execute(std::string_view sql, const Args&... args) {
    auto st = prepare(sql);
    if (!st.ok()) return fail(std::move(st).error());
    st->bind_all(args...);
    auto done = st->run();
    if (!done.ok()) return fail(std::move(done).error());
    return changes();
}

template <class... Args>
DbResult<Statement> Database::query_one_row(std::string_view sql, const Args&... args) {
    auto st = prepare(sql);
    if (!st.ok()) return st;
    st->bind_all(args...);
    auto row = st->expect_row();
    if (!row.ok()) return fail(std::move(row).error());
    return st;
}

}  // namespace kivoro
