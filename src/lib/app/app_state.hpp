#pragma once

// The one shared state of the process and the locking rule for every database access.

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>

#include "ai/config/ai_config.hpp"
#include "db/sqlite.hpp"
#include "lib/app/tasks_in_flight.hpp"
#include "lib/computer/music_follow_up.hpp"
#include "records/result.hpp"

namespace kivoro {

inline constexpr const char* kDbLockFailure = "failed to lock local database";

// Every command failure caused by the disk (full, read-only, I/O) begins with this text, so
// the page can tell it from any other failure.
inline constexpr std::string_view kStorageFailurePrefix = "local storage failed: ";

// A database error as a command's error text: its display text, behind kStorageFailurePrefix
// when the disk is at fault.
std::string db_error_text(const DbError& error);

// The single connection behind one mutex. The poison mark is set when a locked block ends by
// an exception and is never cleared; from then on every access fails.
class LockedDatabase {
  public:
    explicit LockedDatabase(Database connection) : connection_(std::move(connection)) {}
    LockedDatabase(const LockedDatabase&) = delete;
    LockedDatabase& operator=(const LockedDatabase&) = delete;

    bool poisoned() const { return poisoned_.load(); }

    // Runs `block` under the lock. Fails without running it when the mark is set or when the
    // calling thread already holds the lock; an escaping exception sets the mark and becomes
    // an error text.
    Status<std::string> run_locked(const std::function<Status<std::string>(Database&)>& block);

  private:
    std::mutex mutex_;
    std::atomic<bool> poisoned_{false};
    std::atomic<std::thread::id> owner_{};
    Database connection_;
};

struct AppState {
    AppState(Database connection, AiConfig config)
        : db_conn(std::move(connection)), ai_config(std::move(config)) {}

    LockedDatabase db_conn;
    AiConfig ai_config;              // read without the lock; never changed
    MusicReplyRecord music_replies;  // replies of the music actions that ran; its own lock
    TasksInFlight chats;             // chats started and not yet answered
};

namespace detail {

template <class R>
struct LockedBlockResult;

template <class T, class E>
struct LockedBlockResult<Result<T, E>> {
    using value_type = T;
    static_assert(std::is_same_v<E, DbError> || std::is_same_v<E, std::string>,
                  "a locked block fails with a DbError or an error text");
    static std::string error_text(const E& error) {
        if constexpr (std::is_same_v<E, DbError>) {
            return db_error_text(error);
        } else {
            return error;
        }
    }
};

}  // namespace detail

// One locked step: `block(Database&)` gives DbResult<T> or Result<T, std::string>; the result
// is the block's value or its error as text (a database error by its display text).
template <class Fn>
auto with_db(LockedDatabase& db, Fn&& block)
    -> Result<typename detail::LockedBlockResult<std::invoke_result_t<Fn&, Database&>>::value_type,
              std::string> {
    using Block = detail::LockedBlockResult<std::invoke_result_t<Fn&, Database&>>;
    std::optional<typename Block::value_type> value;
    Status<std::string> status = db.run_locked([&](Database& connection) -> Status<std::string> {
        auto result = block(connection);
        if (!result.ok()) return fail(Block::error_text(result.error()));
        value.emplace(std::move(result).value());
        return {};
    });
    if (!status.ok()) return fail(std::move(status).error());
    return std::move(*value);
}

template <class Fn>
auto with_db(AppState& state, Fn&& block) {
    return with_db(state.db_conn, std::forward<Fn>(block));
}

}  // namespace kivoro
