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

#include <optional>

#include <QPageLayout>
#include <QRect>
#include <QString>

#include "printer/printerchoice.h"

namespace zanomi {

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
