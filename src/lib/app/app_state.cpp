/*
 * Serialises database work and turns its failures into error texts. run_locked refuses re-entry,
 * takes the mutex, checks the poison mark and only then runs the block, with owner_ naming the
 * running thread.
 */
#include "lib/app/app_state.hpp"

#include <exception>
#include <system_error>

#if defined(__GLIBCXX__)
#include <cxxabi.h>
#endif

namespace kivoro {

namespace {

constexpr const char* kBlockAborted = "local database task failed: ";

}  // namespace

std::string db_error_text(const DbError& error) {
    if (!error.is_storage_failure()) return error.display();
    return std::string(kStorageFailurePrefix) + error.display();
}

Status<std::string> LockedDatabase::run_locked(
    const std::function<Status<std::string>(Database&)>& block) {
    // Taking the lock again on the same thread would deadlock.
    if (owner_.load() == std::this_thread::get_id()) return fail(kDbLockFailure);

    std::unique_lock<std::mutex> lock(mutex_, std::defer_lock);
    try {
        lock.lock();
    } catch (const std::system_error&) {
        return fail(kDbLockFailure);
    }
    // Checked only once the mutex is held, because the block this thread waited for may have just
    // set the mark.
    if (poisoned_.load()) return fail(kDbLockFailure);

    owner_.store(std::this_thread::get_id());
    auto abort_block = [this] {
        poisoned_.store(true);
        owner_.store(std::thread::id{});
    };
    try {
        // An error the block returns passes through without poisoning; only an exception does
        // that. owner_ is cleared on each way out, or this thread's next call would look like
        // re-entry.
        Status<std::string> result = block(connection_);
        owner_.store(std::thread::id{});
        return result;
#if defined(__GLIBCXX__)
    } catch (abi::__forced_unwind&) {
        abort_block();
        throw;  // thread cancellation must keep unwinding
#endif
    } catch (const std::exception& error) {
        abort_block();
        return fail(std::string(kBlockAborted) + error.what());
    } catch (...) {
        abort_block();
        return fail(std::string(kBlockAborted) + "unknown error");
    }
}

}  // namespace kivoro
