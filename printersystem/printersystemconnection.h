// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A connection to the printer system that a scheduler which hangs cannot hold up.
//
// Every request made through one connection shares one deadline, counted from the moment the
// connection is opened; the deadline is total, so a scheduler that never answers and one that
// answers a byte at a time cost the same few seconds. A silent scheduler is noticed while the
// client library waits; one that trickles is never silent, so when the deadline passes the
// socket is shut down from a watchdog thread, which ends whatever read or write is under way
// at once. From then on the connection sends nothing more and drops what arrived, and the
// caller goes on as on a machine without a printer, or reports that the job failed.
//
// The requests go through this connection alone: none of the client library's calls that
// open connections of their own (which wait on a silent scheduler without any limit) is used.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <QString>

#include <cups/http.h>
#include <cups/ipp.h>

namespace zanomi {

struct CupsLibrary;

// How long the printer system has, in all, to answer the requests made while the printer is
// chosen at start-up, before the print dialog opens, and before the dialog's choice is taken.
inline constexpr std::chrono::milliseconds kPrinterSystemAnswerTime{3000};
// How long it has, in all, to take a print job: the destination, the job and its document.
inline constexpr std::chrono::milliseconds kPrinterJobAnswerTime{5000};

// What the teacher is told when the printer system did not answer in time while the printer
// was chosen at start-up (no printer was chosen then, so only a new start helps), or just
// now, before printing.
QString printerSystemSilentMessage(bool sinceStartUp);
// ... and when it did not take a print job in time (nothing was printed).
QString printerJobSilentMessage();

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
    // True once the deadline has passed, while connecting or after.
    bool gaveUp() const;

    // Whether a request may go out now (connected, time left); also makes sure the watchdog
    // guards the socket the client library is using. For requests the caller makes itself
    // (a document sent in pieces); request() and fetch() call it.
    bool ready();

    // Sends an IPP request (which is freed) to the resource and returns the answer, or null
    // when none came in time or the connection failed; an answer that was not complete
    // before the deadline is dropped too.
    ipp_t *request(ipp_t *request, const char *resource);

    // Fetches a file from the scheduler (HTTP GET) into fd: HTTP_STATUS_OK only when all of
    // it arrived before the deadline.
    http_status_t fetch(const char *resource, int fd);

private:
    static int keepWaiting(http_t *http, void *self);
    void guardSocket();
    void watch();

    std::chrono::steady_clock::time_point m_deadline;
    const CupsLibrary *m_cups = nullptr;
    http_t *m_http = nullptr;
    int m_connectError = 0;

    // The watchdog: at the deadline it shuts down the socket it guards, a duplicate of the
    // client library's (the client library may close its own at any time; the duplicate
    // keeps the socket from being reused for something else under the watchdog's hands).
    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_closing = false;
    std::atomic<bool> m_expired{false};
    int m_guard = -1;
    std::thread m_watchdog;
};

} // namespace zanomi
