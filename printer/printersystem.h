// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A connection to the printer system that a silent scheduler cannot hold up.
//
// A scheduler that accepts the connection and never answers would otherwise keep every
// request waiting for minutes, on the window's thread. Every request made through this
// connection shares one deadline; once it has passed, the request gives up, the connection
// says so, and the caller goes on as on a machine without a printer.

#include <chrono>

#include <QDeadlineTimer>
#include <QString>

#include <cups/http.h>

namespace zanomi {

struct CupsLibrary;

// How long the printer system has, in all, to answer the requests made while choosing the
// printer, and again before the print dialog opens.
inline constexpr std::chrono::milliseconds kPrinterSystemAnswerTime{3000};

// What the teacher is told when the printer system did not answer in time: while the
// printer was chosen at start-up (no printer was chosen then, so only a new start helps), or
// just now, before printing.
QString printerSystemSilentMessage(bool sinceStartUp);

class PrinterSystemConnection
{
public:
    explicit PrinterSystemConnection(std::chrono::milliseconds limit = kPrinterSystemAnswerTime);
    ~PrinterSystemConnection();
    PrinterSystemConnection(const PrinterSystemConnection &) = delete;
    PrinterSystemConnection &operator=(const PrinterSystemConnection &) = delete;

    // Null when the scheduler could not be reached.
    http_t *http() const { return m_http; }
    // The client library the connection was made with; null when it could not be loaded
    // (then http() is null too).
    const CupsLibrary *cups() const { return m_cups; }
    // The errno of a failed connection.
    int connectError() const { return m_connectError; }
    // True once a request (or the connection itself) ran out of time.
    bool gaveUp() const { return m_gaveUp; }

private:
    static int keepWaiting(http_t *http, void *self);

    QDeadlineTimer m_deadline;
    const CupsLibrary *m_cups = nullptr;
    http_t *m_http = nullptr;
    int m_connectError = 0;
    bool m_gaveUp = false;
};

} // namespace zanomi
