// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The A4 page of the program's printer, straight from the printer system.
//
// The printer is chosen by the window's rule (printerchoice.h), its description (the PPD) is
// read for the A4 paper and the area the device can print on, and the page is measured as a
// printer asked for A4 at 600 dots per inch measures it: the same device metrics, the same
// printable area, to the dot. The window, its print dialog and the PDF command all measure a
// printer here, and nothing else asks the printer system about one.
//
// Every request shares the printer system's deadline (printersystemconnection.h); a printer
// system that does not answer in time counts as no printer, and printerSystemSilent() says why.

#include <optional>

#include <QMarginsF>
#include <QPageLayout>
#include <QRect>
#include <QString>

#include "printersystem/pagegeometry.h"
#include "printersystem/printerchoice.h"

namespace zanomi {

class PrinterSystemConnection;

// The margins (left, top, right, bottom) an imageable area (left, bottom, right, top from the
// lower left corner, in points) leaves on a paper, every figure brought inside the paper
// before anything is done with it: an edge that is no number stands at the paper's edge, one
// beyond the paper on the paper's edge, one before the opposite edge on that edge (an empty
// area, as a description without an area for the paper gives).
QMarginsF marginsWithin(double width, double length, double left, double bottom, double right, double top);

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

// The program's printer and the page it prints on: chosen and measured from the printer
// system's answers, as zanomi-pdf takes it. The window's printer (preview/printersettings.h)
// is a PrinterPage whose page is the paper its jobs go out on, so both answer the same
// questions by the same rules.
class PrinterPage
{
public:
    // Chooses the printer by the window's rule and reads its A4 page from the printer system.
    explicit PrinterPage(const QString &presetName = presetPrinterName());
    virtual ~PrinterPage();
    PrinterPage(const PrinterPage &) = delete;
    PrinterPage &operator=(const PrinterPage &) = delete;

    bool hasPrinter() const { return pageLayout().has_value(); }
    // True when the printer system did not answer in time while the printer was chosen.
    virtual bool printerSystemSilent() const { return m_printerSystemSilent; }
    // Not empty when the printer system refused to list its printers while the printer was
    // chosen (a password asked for, a redirect, an HTTP error): what the teacher is told.
    virtual QString printerSystemRefusal() const { return m_printerSystemRefusal; }
    // The destination printed on ("queue" or "queue/instance"); empty without a printer.
    virtual QString printerName() const { return m_printerName; }

    // One device metric (codes in pagegeometry.h) of the page at the printer's resolution; 0
    // for every code without a printer.
    int PrinterMetric(int code) const;

    // The printable area in tenths of a millimetre from the sheet's corner; empty without a
    // printer.
    QRect printableArea() const;

    // The printer system listed destinations when the printer was chosen, also where none was
    // the program's (no default, or a default that names a queue that is gone).
    bool anyListed() const { return m_anyListed; }

    // What choosing the program's printer found: made on any thread, taken by one page.
    struct Chosen
    {
        // The A4 page of the printer's description (zanomi-pdf's page).
        std::optional<QPageLayout> layout;
        // The paper a job goes out on, and its printable area: A4 where the printer has it (or
        // takes any size, or has no description), else the printer's own paper; and the
        // description's name for it, which the job names.
        std::optional<QPageLayout> paper;
        QString paperKey;
        QString printerName;
        bool printerSystemSilent = false;
        QString printerSystemRefusal;
        // The printer system listed destinations, also where none was chosen.
        bool anyListed = false;
    };
    [[nodiscard]] static Chosen choose(const QString &presetName);
    // Measures a destination ("queue" or "queue/instance") picked by the teacher, as choose()
    // measures the program's printer; on a connection of its own, within its time limit.
    [[nodiscard]] static Chosen measure(const QString &id);

protected:
    // Chooses no printer yet; choosePrinter() does, later.
    struct NotYet
    {
    };
    explicit PrinterPage(NotYet) {}

    // Chooses the printer anew, as the constructor did.
    void choosePrinter(const QString &presetName) { take(choose(presetName)); }
    // The printer a choice found, as the page's own.
    void take(Chosen chosen);

    // The layout of the page the printer prints on, and its resolution: the A4 page of the
    // printer's description at 600 dpi; none without a printer.
    virtual std::optional<QPageLayout> pageLayout() const { return m_layout; }
    virtual int resolution() const { return kStoredResolution; }

    // The paper a job goes out on (Chosen::paper), and the description's name for it.
    const std::optional<QPageLayout> &jobPaper() const { return m_paper; }
    const QString &jobPaperKey() const { return m_paperKey; }

private:
    std::optional<QPageLayout> m_layout;
    std::optional<QPageLayout> m_paper;
    QString m_paperKey;
    bool m_anyListed = false;
    QString m_printerName;
    bool m_printerSystemSilent = false;
    QString m_printerSystemRefusal;
};

} // namespace zanomi
