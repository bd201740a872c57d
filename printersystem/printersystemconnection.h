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
// at once, and a connection being made is given up. From then on the connection sends
// nothing more and drops what arrived, and the caller goes on as on a machine without a
// printer, or reports that the job failed.
//
// The requests go through this connection alone, one HTTP exchange each: none of the client
// library's calls that open connections of their own (which wait on a silent scheduler
// without any limit), nor those that repeat a request on their own (after a redirect, a
// refused password or a broken connection, which a hostile scheduler turns into a loop). New
// sockets are opened by the connection alone, under the watchdog, never by the client
// library: before a request that finds the connection closed, and to send a request that may
// be repeated once more when the scheduler closed the connection before answering it (as it
// does with connections left idle). No password is ever asked for: the client
// library's password prompt is replaced by one that has none, and a scheduler that wants one
// is answered with a message that says so. A scheduler on this machine that asks who is
// asking is told as lp tells it, without a prompt: the client library sets the proof this
// machine gives of its own (the peer credentials of the local socket, or the scheduler's
// local certificate where it offers that and the file can be read), and the request goes
// once more with it, under the same deadline.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <QByteArray>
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

class PrinterSystemConnection;

// What the teacher is told when the printer system answered the last request of the
// connection with a refusal rather than an answer (a user name and password asked for, a
// redirect elsewhere, printing forbidden, another HTTP error) or, connected and in time, with
// nothing that could be read as an answer; empty when it answered, or the time ran out. The
// printer is the one asked about (empty while the printers are being listed); sinceStartUp as
// for printerSystemSilentMessage().
QString printerSystemRefusalMessage(const PrinterSystemConnection &connection, const QString &printer,
                                    bool sinceStartUp);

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
    // The errno of a failed connection, as the connection attempt left it.
    int connectError() const { return m_connectError; }
    // True once the deadline has passed, while connecting or after.
    bool gaveUp() const;

    // Whether a request may go out now (connected, time left); also makes sure the watchdog
    // guards the socket the client library is using. For requests the caller makes itself
    // (a document sent in pieces); request() and fetch() call it.
    bool ready();

    // When a request goes once more, on a new connection, after the scheduler closed the
    // connection before answering it: a question whenever no answer came, a job only when
    // the scheduler had closed the connection before the request went out (one it had read
    // might have been taken).
    enum class Repeat { IfNotSent, IfClosed };

    // Sends an IPP request (which is freed) to the resource and returns the answer, or null
    // when none came in time, the connection failed or the scheduler refused the request
    // (httpStatus() says which); an answer that was not complete before the deadline is
    // dropped too.
    ipp_t *request(ipp_t *request, const char *resource, Repeat repeat = Repeat::IfClosed);

    // Sends an IPP request (which is freed) whose document follows in pieces of unknown
    // total length (cupsWriteRequestData): false when it could not be sent.
    bool startDocument(ipp_t *request, const char *resource);
    // Ends that document and returns the answer, or null as request() does; answered: the
    // printer system answered before the end (cupsWriteRequestData said HTTP_STATUS_OK).
    ipp_t *finishDocument(bool answered);

    // Fetches a file from the scheduler (HTTP GET) into fd: HTTP_STATUS_OK only when all of
    // it arrived before the deadline.
    http_status_t fetch(const char *resource, int fd);

    // The HTTP status of the last request's answer: HTTP_STATUS_ERROR when none came (the
    // connection failed or the time ran out), HTTP_STATUS_UNAUTHORIZED also when the client
    // library asked for a password.
    http_status_t httpStatus() const { return m_status; }
    // Where a redirect pointed (its Location), for the message.
    QByteArray redirectedTo() const { return m_location; }

    // From now on, a wait for the scheduler ends as soon as stop() says so (within a
    // fraction of a second), as if it had not answered; null: never.
    void stopWaitingWhen(bool (*stop)()) { m_stop = stop; }

private:
    static int keepWaiting(http_t *http, void *self);
    static const char *noPassword(const char *prompt, http_t *http, const char *method, const char *resource,
                                  void *data);
    bool authenticateLocally(const char *method, const char *resource);
    void setAuthorization();
    void guardSocket();
    void watch();
    bool reopen();
    bool openForRequest();
    ipp_t *readAnswer(bool statusRead);
    bool sendRequest(ipp_t *request, const char *resource, bool chunked);
    http_status_t readStatus();
    ipp_t *exchange(ipp_t *request, const char *resource);
    http_status_t fetchOnce(const char *resource, int fd);

    std::chrono::steady_clock::time_point m_deadline;
    const CupsLibrary *m_cups = nullptr;
    http_t *m_http = nullptr;
    int m_connectError = 0;
    http_status_t m_status = HTTP_STATUS_ERROR;
    QByteArray m_location;
    // The last request could not be sent at all: the scheduler had closed the connection.
    bool m_notSent = false;
    // The connection that was current on this thread before this one (the password prompt
    // tells the current one that a password was asked for).
    PrinterSystemConnection *m_outer = nullptr;
    std::atomic<bool (*)()> m_stop{nullptr};

    // The watchdog: at the deadline it shuts down the socket it guards, a duplicate of the
    // client library's (the client library may close its own at any time; the duplicate
    // keeps the socket from being reused for something else under the watchdog's hands).
    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_closing = false;
    std::atomic<bool> m_expired{false};
    // Set at the deadline: the client library gives up a connection it is making.
    int m_cancelConnect = 0;
    int m_guard = -1;
    std::thread m_watchdog;
};

} // namespace zanomi
