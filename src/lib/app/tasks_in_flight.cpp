#include "lib/app/tasks_in_flight.hpp"

namespace kivoro {

void TasksInFlight::begin() {
    std::lock_guard lock(mutex_);
    ++count_;
}

void TasksInFlight::end() {
    std::lock_guard lock(mutex_);
    if (count_ > 0 && --count_ == 0) none_.notify_all();
}

void TasksInFlight::wait_until_none() const {
    std::unique_lock lock(mutex_);
    none_.wait(lock, [this] { return count_ == 0; });
}

}  // namespace kivoro
