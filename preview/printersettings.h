// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The program's current printer.
//
// At load the component picks its printer: the first installed printer, in the printer
// system's order, whose name occurs within the preset name (ignoring case), else the
// system's default printer. It gives that printer the program's stored settings (portrait,
// A4, 600 dots per inch, one copy) and answers device metrics for it. With no printer
// installed every metric reads 0 and nothing can be printed, but everything else works.
// A printer system that does not answer within a few seconds counts as no printer, and
// printerSystemSilent() tells why.
//
// The preview prints on exactly this printer, so the metrics describe the paper the
// worksheet comes out on.

#include <memory>

#include <QList>
#include <QPageSize>
#include <QRect>
#include <QString>

#include "printersystem/pagegeometry.h"
#include "printersystem/printerchoice.h"
#include "render/pageplacement.h"

class QPrinter;

namespace zanomi {

class PrinterSettings
{
public:
    static QString presetPrinterName() { return zanomi::presetPrinterName(); }

    PrinterSettings();
    ~PrinterSettings();
    PrinterSettings(const PrinterSettings &) = delete;
    PrinterSettings &operator=(const PrinterSettings &) = delete;

    // Chooses the printer as at load; called by the constructor, and again by tests.
    void selectPrinter(const QString &presetName = presetPrinterName());

    bool hasPrinter() const;
    // True when the printer system did not answer in time while the printer was chosen.
    bool printerSystemSilent() const { return m_printerSystemSilent; }
    QString printerName() const;

    // Asks for a paper by the printer system's code; true when the printer reports that
    // paper afterwards. A printer that lists its papers without this one keeps its own (the
    // one it is set to in the printer system).
    bool SelectPaper(int paperCode);

    // The stored paper again, A4 where the printer has it, after the print dialog may have
    // picked another printer or paper; asks the printer system for the papers of a printer
    // only when the printer changed.
    void keepStoredPaper();

    // The paper the printer prints on and its printable area, in tenths of a millimetre; the
    // unclipped A4 sheet without a printer.
    PaperFrame paperFrame() const;

    // One device metric of the current printer (codes in printersystem/pagegeometry.h); 0 without a
    // printer.
    int PrinterMetric(int code) const;

    // The printable area in tenths of a millimetre from the sheet's corner.
    QRect printableArea() const;

    // The configured printer; valid only while hasPrinter().
    QPrinter &printer();

private:
    // The papers a printer lists, as it names them, and the one it is set to.
    struct Papers
    {
        QString printer;
        QList<QPageSize> sizes;
        QPageSize own;
        bool anySize = false;
    };
    const Papers &papers();

    std::unique_ptr<QPrinter> m_printer;
    Papers m_papers;
    bool m_printerSystemSilent = false;
};

} // namespace zanomi
