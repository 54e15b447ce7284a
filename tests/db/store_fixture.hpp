#pragma once

// Helpers for store tests: a fresh database file in a temp folder, pinned UTC instants and
// one-value queries on raw columns.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/sqlite.hpp"
#include "records/clock.hpp"
#include "support/temp_dir.hpp"

namespace kivoro::test {

inline Database open_test_db(const TempDir& dir, std::string_view name = "poddo.sqlite3") {
    auto db = Database::open(dir / std::string(name));
    if (!db.ok()) {
        ADD_FAILURE() << "open failed: " << db.error().display();
        return Database();
    }
    return std::move(db).value();
}

inline TimePoint utc(int year, unsigned month, unsigned day, int hour = 0, int minute = 0,
                     int second = 0) {
    using namespace std::chrono;
    return sys_days{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}} +
           hours{hour} + minutes{minute} + seconds{second};
}

inline void exec_ok(Database& db, std::string_view sql) {
    auto done = db.exec(sql);
    ASSERT_TRUE(done.ok()) << sql << ": " << done.error().display();
}

inline std::optional<std::string> query_text(Database& db, std::string_view sql) {
    auto row = db.query_one_row(sql);
    if (!row.ok()) {
        ADD_FAILURE() << sql << ": " << row.error().display();
        return std::nullopt;
    }
    auto text = row->read_optional_text(0);
    if (!text.ok()) ADD_FAILURE() << sql << ": " << text.error().display();
    return text.ok() ? text.value() : std::nullopt;
}

inline std::int64_t query_int(Database& db, std::string_view sql) {
    auto row = db.query_one_row(sql);
    if (!row.ok()) {
        ADD_FAILURE() << sql << ": " << row.error().display();
        return -1;
    }
    auto value = row->read_i64(0);
    if (!value.ok()) ADD_FAILURE() << sql << ": " << value.error().display();
    return value.ok() ? value.value() : -1;
}

inline double query_real(Database& db, std::string_view sql) {
    auto row = db.query_one_row(sql);
    if (!row.ok()) {
        ADD_FAILURE() << sql << ": " << row.error().display();
        return -1;
    }
    auto value = row->read_f64(0);
    if (!value.ok()) ADD_FAILURE() << sql << ": " << value.error().display();
    return value.ok() ? value.value() : -1;
}

}  // namespace kivoro::test
