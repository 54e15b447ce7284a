#pragma once

// Runs blocking work (network, disk) on a thread of its own while the caller's event loop keeps
// running, so the window stays live; returns the work's result.

#include <QEventLoop>
#include <QMetaObject>
#include <optional>
#include <thread>
#include <utility>

namespace kivoro::shell {

template <class Work>
auto run_off_thread(Work&& work) -> decltype(work()) {
    using Value = decltype(work());
    std::optional<Value> result;
    QEventLoop loop;
    std::thread worker([&] {
        result.emplace(work());
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    return std::move(*result);
}

}  // namespace kivoro::shell
