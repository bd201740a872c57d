// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A printer system of the tests' own: a scheduler on a unix socket (or on TCP over the loopback,
// as a print server elsewhere is reached) that speaks just enough IPP and HTTP for a client to
// list its one queue, read the queue's PPD and hand it a job, and that misbehaves on request
// in the ways a real one does when it hangs or breaks.
//
// It runs on a thread of its own, so the program under test may wait on it from the window's
// thread, and it can change its behaviour at any moment (after start-up, while a dialog is
// open). Point CUPS_SERVER (or cupsSetServer) at socketPath(). The queue may have any name a
// scheduler takes (教室): paths and URIs are decoded as a real scheduler decodes them.

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <cups/ipp.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

namespace zanomi {

class FakePrinterSystem
{
public:
    enum class Behaviour {
        Answers,        // a working scheduler
        Silent,         // takes connections and never answers, as one stopped with SIGSTOP
        WithholdsPpd,   // answers every IPP request but never sends the queue's PPD
        Trickles,       // answers everything, one byte every 50 ms
        ClosesMidJob,   // closes the connection once part of a job's document has arrived
        StallsOnJob,    // creates the job, then never answers about its document
        // Refusals and unusual answers, of a real scheduler or a hostile one:
        Redirects,             // answers every request with 301 Moved Permanently
        AsksForPassword,       // answers every request with 401 Unauthorized (Basic)
        HugeHead,              // puts 2 MB of header lines before every answer
        HugeHeaderLine,        // puts one header line of 1 MB before every answer
        ClosesBetweenRequests, // closes the connection after every answer
        ClosesThenSilent,      // answers the first request with "Connection: close", closes,
                               // and never answers again
        ForbidsJobs,           // answers Create-Job with 403 Forbidden
        GivesNoJobId,          // takes Create-Job with successful-ok and job-id 0
        StoppedWithoutMessage, // its printer is stopped, with reasons but no state message
        StoppedWithLongMessage, // stopped, with a 3000-character message holding an ESC, or
                                // the one setStateMessage() gives
        AnswersTheJobLate,     // answers the job's document only after 4 seconds
        ManyPrinters,          // lists 20,000 printers, its own among them
        UpgradesOnJob,         // answers the job's document with 426 Upgrade Required (to
                               // TLS), then never answers a new connection
        TricklesHeaderLine,    // sends the status line of every answer at once, then a header
                               // line of 400 bytes one byte every 50 ms
        EndlessAnswers,        // answers every request with 200 OK and an endless chunked
                               // body, sent as fast as the client reads
        // As a scheduler on this machine with AuthType Basic: answers 401 Unauthorized and
        // offers the local socket's peer credentials ("Basic realm, PeerCred") ...
        TakesPeerCredentials,   // ... and answers a request that carries them, checked as
                                // the scheduler checks them (the name's user is the peer's)
        RefusesPeerCredentials, // ... and refuses them all the same
    };

    // Where the scheduler listens: a unix socket of its own, or a TCP port on 127.0.0.1.
    enum class Transport { UnixSocket, Tcp };

    explicit FakePrinterSystem(Behaviour behaviour = Behaviour::Answers,
                               const QString &queue = QStringLiteral("FinePrint"),
                               Transport transport = Transport::UnixSocket);
    ~FakePrinterSystem();
    FakePrinterSystem(const FakePrinterSystem &) = delete;
    FakePrinterSystem &operator=(const FakePrinterSystem &) = delete;

    // What CUPS_SERVER names: the socket's path, or "127.0.0.1:port" over TCP. Empty when the
    // socket could not be set up.
    QString socketPath() const { return m_path; }
    QString queue() const { return m_queue; }

    // Takes effect for everything the scheduler has not yet answered.
    void setBehaviour(Behaviour behaviour);
    Behaviour behaviour() const { return m_behaviour.load(); }

    // Jobs created, and documents received whole and acknowledged.
    int jobsCreated() const { return m_jobsCreated.load(); }
    int documentsReceived() const { return m_documentsReceived.load(); }
    // Times the PPD was asked for.
    int ppdRequests() const { return m_ppdRequests.load(); }
    // Jobs withdrawn (Cancel-Job), and connections taken.
    int jobsCancelled() const { return m_jobsCancelled.load(); }
    int connections() const { return m_connections.load(); }

    // The PPD the queue is described by: A4 only, 12 pt printable margins.
    static QByteArray ppd();
    // One as large as a description can grow: that PPD with `papers` more paper sizes of
    // the printer's own before its A4, each with its printable area (some 150 bytes each).
    static QByteArray hugePpd(int papers);
    // The queue is described by this PPD from now on, in place of ppd().
    void setPpd(const QByteArray &ppd);
    // The printer-state-message of the stopped printer (StoppedWithLongMessage) from now on.
    void setStateMessage(const QByteArray &message);
    // The request paths the scheduler was asked for, decoded as a scheduler decodes them
    // ("/printers/教室.ppd" however the client encoded it).
    QList<QByteArray> resourcesAsked() const;

private:
    struct Client;
    void serve();
    void wake();
    bool handleInput(Client &client);
    void answer(Client &client, const QByteArray &method, const QByteArray &resource, QByteArray body);
    void answerNormally(Client &client, const QByteArray &method, const QByteArray &resource, QByteArray body);
    QByteArray ippAnswer(const QByteArray &request);
    // The refusals and unusual answers: true when the request was answered here.
    bool refuse(Client &client, const QByteArray &method, const QByteArray &body);
    void addPrinterState(struct _ipp_s *answer, const QByteArray &request);

    // Long answers freed only with the fake (answer()); the serving thread's alone.
    std::vector<ipp_t *> m_keptAnswers;
    mutable std::mutex m_mutex; // for the PPD and the paths asked
    QByteArray m_ppd;
    QByteArray m_stateMessage;
    QList<QByteArray> m_resources;
    QTemporaryDir m_folder;
    QString m_path;
    QString m_queue;
    int m_listener = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::atomic<Behaviour> m_behaviour;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_jobsCreated{0};
    std::atomic<int> m_documentsReceived{0};
    std::atomic<int> m_ppdRequests{0};
    std::atomic<int> m_jobsCancelled{0};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_answers{0};
    std::atomic<bool> m_upgradeAsked{false};
    int m_nextJobId = 1;
    std::thread m_thread;
};

} // namespace zanomi
