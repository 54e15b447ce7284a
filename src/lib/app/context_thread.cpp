/*
 * Runs a task on a thread with a chosen stack size and joins it before returning, so the task,
 * passed by address, outlives its use there.
 */
#include "lib/app/context_thread.hpp"

#include <pthread.h>

#include <cstring>

namespace kivoro {

namespace {

void* run_task(void* arg) {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
}

}  // namespace

Status<std::string> run_on_context_thread(const std::function<void()>& task) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    int rc = pthread_attr_setstacksize(&attr, kContextThreadStack);
    pthread_t thread{};
    if (rc == 0)
        rc = pthread_create(&thread, &attr, run_task, const_cast<std::function<void()>*>(&task));
    pthread_attr_destroy(&attr);
    // Pthread calls return their error code rather than setting errno, so rc itself goes to
    // strerror.
    if (rc != 0) {
        return fail(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
    }
    pthread_setname_np(thread, "app-context");
    pthread_join(thread, nullptr);
    return {};
}

}  // namespace kivoro
