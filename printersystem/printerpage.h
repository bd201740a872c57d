// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The A4 page of the program's printer, straight from the printer system.
//
// The printer is chosen by the window's rule (printerchoice.h), its description (the PPD) is
// read for the A4 paper and the area the device can print on, and the page is measured
// exactly as the print dialog's printer measures it when asked for A4 at 600 dots per inch:
// the same device metrics, the same printable area, to the dot. What needs only the page (the
// PDF command) thus never loads the print dialog's machinery.
//
// Every request shares the printer system's deadline (printersystem.h); a printer system
// that does not answer in time counts as no printer, and printerSystemSilent() says why.
// These are the same questions the print dialog's support asks without any time limit (the
// queues, the default, the PPD of the printer), so the window asks them this way first.

#include <optional>

#include <QPageLayout>
#include <QRect>
#include <QString>

#include "printersystem/printerchoice.h"

namespace zanomi {

class PrinterSystemConnection;

// The PPD of a queue, fetched over the connection (within its deadline) into a file of its
// own, which goes again with this object. No file when the queue has none, or when it did
// not arrive whole in time (connection.gaveUp() tells).
class QueuePpd
{
public:
    QueuePpd(PrinterSystemConnection &connection, const QByteArray &queue);
    ~QueuePpd();
    QueuePpd(const QueuePpd &) = delete;
    QueuePpd &operator=(const QueuePpd &) = delete;

    // Empty without a file.
    QByteArray path() const { return m_path; }

private:
    QByteArray m_path;
};

class PrinterPage
{
public:
    explicit PrinterPage(const QString &presetName = presetPrinterName());

    bool hasPrinter() const { return m_layout.has_value(); }
    bool printerSystemSilent() const { return m_printerSystemSilent; }
    // The destination chosen ("queue" or "queue/instance"); empty without a printer.
    QString printerName() const { return m_printerName; }

    // One device metric (codes in pagegeometry.h) at 600 dpi; 0 for every code without a
    // printer.
    int PrinterMetric(int code) const;

    // The printable area in tenths of a millimetre from the sheet's corner; empty without a
    // printer.
    QRect printableArea() const;

private:
    std::optional<QPageLayout> m_layout;
    QString m_printerName;
    bool m_printerSystemSilent = false;
};

} // namespace zanomi
