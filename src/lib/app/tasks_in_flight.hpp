#pragma once

// Tasks that write the store beside the in-order thread (the chats): a command that replaces or
// reads the whole store waits for the ones started before it.

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace kivoro {

class TasksInFlight {
  public:
    void begin();
    void end();
    // Returns once no task is in flight.
    void wait_until_none() const;

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable none_;
    std::size_t count_ = 0;
};

}  // namespace kivoro
