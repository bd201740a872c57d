// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Which printer is the program's: the first installed printer, in the printer system's
// order, whose name occurs within the preset name (ignoring case), else the system's default
// printer, else none. The settings window and zanomi-pdf both choose by this one rule, so
// the header of a PDF stands where the printed sheet would have it.

#include <QString>

namespace zanomi {

class PrinterSystemConnection;

// The printer the program looks for first.
inline QString presetPrinterName()
{
    return QStringLiteral("FinePrint");
}

struct PrinterChoice
{
    // The destination as the print dialog names it ("queue" or "queue/instance"); empty when
    // there is no printer.
    QString id;
    // The printer system did not answer in time: no printer was chosen, for that reason.
    bool silent = false;
};

// Asks the printer system for its printers over the connection (and within its deadline) and
// chooses one.
PrinterChoice chooseProgramPrinter(const PrinterSystemConnection &connection,
                                   const QString &presetName = presetPrinterName());

// The queue name and the instance (empty without one) of a destination id.
struct DestinationName
{
    QByteArray queue;
    QByteArray instance;
};
DestinationName destinationName(const QString &id);

} // namespace zanomi
