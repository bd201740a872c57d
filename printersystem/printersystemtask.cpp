// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "printersystem/printersystemtask.h"

#include <thread>
#include <vector>

#include <QByteArray>

#include "printersystem/cupslibrary.h"

namespace zanomi {

namespace {

// Every thread started, joined when the program ends: one that still waits for a silent
// printer system ends within its time limit, and none may be cut off while it holds the
// client library.
struct Threads
{
    std::mutex mutex;
    std::vector<std::thread> running;

    ~Threads() { joinAll(); }

    void joinAll()
    {
        std::vector<std::thread> joining;
        {
            const std::lock_guard lock(mutex);
            joining.swap(running);
        }
        for (std::thread &thread : joining) {
            if (thread.joinable())
                thread.join();
        }
    }
};

Threads &threads()
{
    static Threads all;
    return all;
}

} // namespace

PrinterSystemTasks::PrinterSystemTasks(QObject *context) : m_link(std::make_shared<Link>())
{
    m_link->context = context;
}

PrinterSystemTasks::~PrinterSystemTasks()
{
    const std::lock_guard lock(m_link->mutex);
    m_link->context = nullptr;
}

void PrinterSystemTasks::waitForAll()
{
    threads().joinAll();
}

void PrinterSystemTasks::start(std::function<void(const Deliver &)> task)
{
    // The client library keeps the printer system it asks per thread, and a caller may have
    // named another than the default for its own: the new thread asks the same one.
    QByteArray server;
    int port = 0;
    const CupsLibrary *cups = cupsLibrary();
    if (cups) {
        server = cups->server();
        port = cups->port();
    }
    // Made before the thread starts, so that it outlives everything the thread may reach.
    Threads &all = threads();
    std::thread thread([cups, server, port, link = m_link, task = std::move(task)] {
        if (cups && !server.isEmpty()) {
            cups->setServer(server.constData());
            cups->setPort(port);
        }
        const Deliver deliver = [&link](std::function<void()> answer) {
            // Posted while the owner is known to be there; a context that went with it drops
            // nothing it had not been given yet.
            const std::lock_guard lock(link->mutex);
            if (link->context) {
                // Looked at again where it is delivered: the owner may have gone meanwhile.
                QMetaObject::invokeMethod(
                    link->context,
                    [link, answer = std::move(answer)] {
                        if (link->context)
                            answer();
                    },
                    Qt::QueuedConnection);
            }
        };
        task(deliver);
    });
    const std::lock_guard lock(all.mutex);
    all.running.push_back(std::move(thread));
}

} // namespace zanomi
