// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Questions to the printer system asked on a thread of their own, so that a window goes on
// answering while the printer system takes its time (within its limit, as every question does).
//
// The answer is handed to the thread of a context object, but only while the owner of the
// tasks is still there: an owner that goes (a dialog closed, a window closed during the
// start-up choice) goes at once, and what its threads still find is dropped. The threads
// themselves are waited for when the program ends, never by the window; each ends within the
// printer system's time limit.

#include <functional>
#include <memory>
#include <mutex>

#include <QMetaObject>
#include <QObject>

namespace zanomi {

class PrinterSystemTasks
{
public:
    // Answers are delivered on the thread of `context`, which must outlive this object.
    explicit PrinterSystemTasks(QObject *context);
    // Drops every answer not yet delivered; waits for nothing.
    ~PrinterSystemTasks();
    PrinterSystemTasks(const PrinterSystemTasks &) = delete;
    PrinterSystemTasks &operator=(const PrinterSystemTasks &) = delete;

    // Runs `work` on a thread of its own, asking the printer system this thread asks, and
    // then `done` with its result on the context's thread, unless this object went first.
    template<typename Result>
    void ask(std::function<Result()> work, std::function<void(Result)> done)
    {
        start([work = std::move(work), done = std::move(done)](const Deliver &deliver) {
            auto result = std::make_shared<Result>(work());
            deliver([done, result] { done(std::move(*result)); });
        });
    }

    // The same for work that keeps its result itself.
    void ask(std::function<void()> work, std::function<void()> done)
    {
        start([work = std::move(work), done = std::move(done)](const Deliver &deliver) {
            work();
            deliver(done);
        });
    }

    // Waits for every thread started by any owner; the program's end calls it, and tests.
    static void waitForAll();

private:
    using Deliver = std::function<void(std::function<void()>)>;
    void start(std::function<void(const Deliver &)> task);

    struct Link
    {
        std::mutex mutex;
        QObject *context = nullptr; // null once the owner went
    };
    std::shared_ptr<Link> m_link;
};

} // namespace zanomi
