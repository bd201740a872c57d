// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer/printersystem.h"

#include <algorithm>
#include <cerrno>

#include "printer/cupslibrary.h"

namespace zanomi {

namespace {

// A wait is cut into short slices so that the deadline is looked at often.
constexpr double kWaitSliceSeconds = 0.2;

} // namespace

QString printerSystemSilentMessage(bool sinceStartUp)
{
    const QString what = QStringLiteral("印刷システムが応答しません。印刷システム（CUPS）から%1秒以内に返事がなかったため、"
                                        "印刷できません。印刷システムとプリンタの状態を確かめてから、")
                             .arg(std::chrono::duration_cast<std::chrono::seconds>(kPrinterSystemAnswerTime).count());
    return what + (sinceStartUp ? QStringLiteral("Zanomi を起動し直してください")
                                : QStringLiteral("もう一度印刷してください"));
}

PrinterSystemConnection::PrinterSystemConnection(std::chrono::milliseconds limit)
    : m_deadline(limit)
{
    m_cups = cupsLibrary();
    if (!m_cups) {
        // Without the client library no scheduler answers: refused, as the library would
        // have found it.
        m_connectError = ECONNREFUSED;
        return;
    }
    const int connectMs = int(std::max<qint64>(1, m_deadline.remainingTime()));
    m_http = m_cups->connect(m_cups->server(), m_cups->port(), nullptr, AF_UNSPEC, m_cups->encryption(), 1,
                             connectMs, nullptr);
    if (!m_http) {
        m_connectError = errno;
        m_gaveUp = m_deadline.hasExpired() || m_connectError == ETIMEDOUT;
        return;
    }
    m_cups->setTimeout(m_http, kWaitSliceSeconds, &PrinterSystemConnection::keepWaiting, this);
}

PrinterSystemConnection::~PrinterSystemConnection()
{
    if (m_http)
        m_cups->close(m_http);
}

int PrinterSystemConnection::keepWaiting(http_t *, void *self)
{
    auto *connection = static_cast<PrinterSystemConnection *>(self);
    if (!connection->m_deadline.hasExpired())
        return 1;
    connection->m_gaveUp = true;
    return 0;
}

} // namespace zanomi
