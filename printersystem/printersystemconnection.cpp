// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "printersystem/printersystemconnection.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "printersystem/cupslibrary.h"

namespace zanomi {

namespace {

using Clock = std::chrono::steady_clock;

// The client library's waits are cut into slices this long, so that a socket it opened anew
// in the middle of a request is soon under the watchdog too, and a silent one gives up at the
// deadline even there.
constexpr double kWaitSliceSeconds = 0.25;

qint64 secondsOf(std::chrono::milliseconds limit)
{
    return std::chrono::duration_cast<std::chrono::seconds>(limit).count();
}

bool sameSocket(int a, int b)
{
    struct stat first = {};
    struct stat second = {};
    return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}

} // namespace

QString printerSystemSilentMessage(bool sinceStartUp)
{
    const QString what = QStringLiteral("印刷システムが応答しません。印刷システム（CUPS）からの返事が%1秒以内に届かなかったため、"
                                        "印刷できません。印刷システムとプリンタの状態を確かめてから、")
                             .arg(secondsOf(kPrinterSystemAnswerTime));
    return what + (sinceStartUp ? QStringLiteral("Zanomi を起動し直してください")
                                : QStringLiteral("もう一度印刷してください"));
}

QString printerJobSilentMessage()
{
    return QStringLiteral("印刷システムが応答しません。印刷システム（CUPS）が%1秒以内に印刷を受け付けなかったため、"
                          "何も印刷していません。印刷システムとプリンタの状態を確かめてから、もう一度印刷してください")
        .arg(secondsOf(kPrinterJobAnswerTime));
}

PrinterSystemConnection::PrinterSystemConnection(std::chrono::milliseconds limit)
    : m_deadline(Clock::now() + limit)
{
    m_cups = cupsLibrary();
    if (!m_cups) {
        // Without the client library no scheduler answers: refused, as the library would
        // have found it.
        m_connectError = ECONNREFUSED;
        return;
    }
    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now());
    m_http = m_cups->connect(m_cups->server(), m_cups->port(), nullptr, AF_UNSPEC, m_cups->encryption(), 1,
                             int(std::max<qint64>(1, remaining.count())), nullptr);
    if (!m_http) {
        m_connectError = errno;
        if (m_connectError == ETIMEDOUT)
            m_expired = true;
        return;
    }
    m_cups->setTimeout(m_http, kWaitSliceSeconds, &PrinterSystemConnection::keepWaiting, this);
    guardSocket();
    m_watchdog = std::thread([this] { watch(); });
}

PrinterSystemConnection::~PrinterSystemConnection()
{
    if (m_watchdog.joinable()) {
        {
            const std::lock_guard lock(m_mutex);
            m_closing = true;
        }
        m_finished.notify_all();
        m_watchdog.join();
    }
    if (m_guard >= 0)
        ::close(m_guard);
    if (m_http)
        m_cups->close(m_http);
}

bool PrinterSystemConnection::gaveUp() const
{
    return m_expired || Clock::now() >= m_deadline;
}

bool PrinterSystemConnection::ready()
{
    if (!m_http || gaveUp())
        return false;
    guardSocket();
    return true;
}

ipp_t *PrinterSystemConnection::request(ipp_t *request, const char *resource)
{
    if (!ready()) {
        if (m_cups)
            m_cups->ippDelete(request);
        return nullptr;
    }
    ipp_t *answer = m_cups->doRequest(m_http, request, resource);
    if (answer && gaveUp()) {
        m_cups->ippDelete(answer);
        return nullptr;
    }
    return answer;
}

http_status_t PrinterSystemConnection::fetch(const char *resource, int fd)
{
    if (!ready())
        return HTTP_STATUS_ERROR;
    const http_status_t status = m_cups->getFile(m_http, resource, fd);
    return gaveUp() ? HTTP_STATUS_ERROR : status;
}

int PrinterSystemConnection::keepWaiting(http_t *, void *self)
{
    auto *connection = static_cast<PrinterSystemConnection *>(self);
    if (connection->gaveUp()) {
        connection->m_expired = true;
        return 0;
    }
    connection->guardSocket();
    return 1;
}

void PrinterSystemConnection::guardSocket()
{
    const int socket = m_cups->socketOf(m_http);
    const std::lock_guard lock(m_mutex);
    if (socket < 0 || (m_guard >= 0 && sameSocket(m_guard, socket)))
        return;
    if (m_guard >= 0)
        ::close(m_guard);
    m_guard = ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
    if (m_expired && m_guard >= 0)
        ::shutdown(m_guard, SHUT_RDWR);
}

void PrinterSystemConnection::watch()
{
    std::unique_lock lock(m_mutex);
    if (m_finished.wait_until(lock, m_deadline, [this] { return m_closing; }))
        return;
    m_expired = true;
    if (m_guard >= 0)
        ::shutdown(m_guard, SHUT_RDWR);
}

} // namespace zanomi
