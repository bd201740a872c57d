// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Which printer is the program's: the first installed printer, in the printer system's
// order, whose name occurs within the preset name (ignoring case), else the system's default
// printer, else none. The settings window and zanomi-pdf both choose by this one rule, so
// the header of a PDF stands where the printed sheet would have it.
//
// The printer system's destinations are listed as the print dialog lists them: its queues in
// its order (by name, ignoring case), each followed by the instances saved for it in the
// lpoptions files, the default being the one the environment (LPDEST, PRINTER) names, else the
// one those files name, else the scheduler's. Only two requests go to the scheduler, over the
// connection given and within its time limit.

#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

namespace zanomi {

class PrinterSystemConnection;

// The printer the program looks for first.
inline QString presetPrinterName()
{
    return QStringLiteral("FinePrint");
}

// Printing options by name, as CUPS takes them ("sides", "two-sided-long-edge").
using PrinterOptions = std::vector<std::pair<QByteArray, QByteArray>>;

struct PrinterDestination
{
    // "queue" or "queue/instance", as the print dialog names it.
    QString id;
    // The options saved for it in the lpoptions files (an instance's over its queue's).
    PrinterOptions savedOptions;
    // The queue's state as the scheduler gave it: stopped (paused), and whether it takes jobs.
    bool stopped = false;
    bool acceptingJobs = true;
};

struct PrinterDestinations
{
    std::vector<PrinterDestination> list;
    QString defaultId; // empty: none
    // The printer system did not answer in time: the list is empty for that reason.
    bool silent = false;
    // It refused to list its printers, or its answer could not be read
    // (printerSystemRefusalMessage() of the connection says how): the list is empty for that
    // reason.
    bool refused = false;
};

// Asks the printer system for its destinations over the connection.
PrinterDestinations printerDestinations(PrinterSystemConnection &connection);

struct PrinterChoice
{
    // The destination as the print dialog names it ("queue" or "queue/instance"); empty when
    // there is no printer.
    QString id;
    PrinterOptions savedOptions;
    // The printer system did not answer in time: no printer was chosen, for that reason.
    bool silent = false;
    // What the teacher is told when it refused to list its printers (a password asked for,
    // a redirect, an HTTP error): no printer was chosen, for that reason.
    QString refusal;
    // The printer system listed at least one destination (also where none was chosen: no
    // default, or one that names a queue that is gone).
    bool anyListed = false;
};

// Asks the printer system for its printers over the connection (and within its deadline) and
// chooses one.
PrinterChoice chooseProgramPrinter(PrinterSystemConnection &connection,
                                   const QString &presetName = presetPrinterName());

// The options saved in the lpoptions files for a queue or one of its instances, without
// asking the printer system whether the queue exists.
PrinterOptions savedPrinterOptions(const QString &id);

// The queue name and the instance (empty without one) of a destination id.
struct DestinationName
{
    QByteArray queue;
    QByteArray instance;
};
DestinationName destinationName(const QString &id);

// The resource of a queue on the scheduler ("/printers/教室"), as the client library takes a
// request's path (it encodes the path itself), and the printer-uri by which requests name the
// queue, percent-encoded ("ipp://localhost/printers/%E6%95%99%E5%AE%A4").
QByteArray queueResource(const QByteArray &queue);
QByteArray queueUri(const QByteArray &queue);

} // namespace zanomi
