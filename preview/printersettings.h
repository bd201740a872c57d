// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The program's current printer and the paper it prints on.
//
// At load the component picks its printer by the program's rule (printersystem/printerpage.h):
// the first installed printer, in the printer system's order, whose name occurs within the
// preset name (ignoring case), else the system's default printer. It gives that printer the
// program's stored settings (portrait, A4, 600 dots per inch) and answers device metrics for
// it, as a PrinterPage whose page is the paper a job goes out on: A4 where the printer has it,
// else the printer's own. A printer picked in the print dialog takes its place (adopt()), with
// the page measured the same way. With no printer installed every metric reads 0 and nothing
// can be printed, but everything else works. A printer system that does not answer within a
// few seconds counts as no printer, and printerSystemSilent() tells why.
//
// Everything here is the printer system's answers, asked through printersystem/ within its
// time limit; nothing else asks the printer system about the printer.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include <QPageLayout>
#include <QString>

#include "printersystem/printerpage.h"
#include "printersystem/printersystemtask.h"
#include "printersystem/printjob.h"
#include "render/pageplacement.h"
#include "worksheet/worksheetdocument.h"

class QObject;

namespace zanomi {

class PrinterSettings : public PrinterPage
{
public:
    // When the printer is chosen: as the object is made, or when it is first asked about
    // (anything below), so that a window can be on the screen before the printer system is
    // asked; either way within the printer system's time limit.
    enum class Choice { AtOnce, WhenFirstAsked };

    explicit PrinterSettings(Choice when = Choice::AtOnce);
    // Waits for nothing: a choice still being made in the background is dropped.
    ~PrinterSettings() override;

    // Chooses the printer as at load; called by the constructor, and again by tests.
    void selectPrinter(const QString &presetName = presetPrinterName());

    // Starts choosing the printer on a thread of its own, so that a window goes on answering
    // while the printer system takes its time (within its limit, as ever). `whenChosen` runs
    // on the thread of `context` once the choice is there, unless this object went first;
    // anything that asks about the printer before then waits for it. A printer chosen already
    // is there at once.
    void chooseInBackground(QObject *context, std::function<void()> whenChosen);

    // Whether the printer has been chosen; never waits.
    bool isChosen() const;

    // The printer picked in the print dialog, measured there, becomes the program's printer.
    void adopt(Chosen picked);

    QString printerName() const override;
    bool printerSystemSilent() const override;
    QString printerSystemRefusal() const override;
    // The printer system listed destinations when the printer was chosen.
    bool printersListed() const;

    // Asks for a paper by the printer system's code; true when the printer reports that
    // paper afterwards. A printer without it keeps its own (the one it is set to in the
    // printer system). Before the printer is chosen the answer is true.
    bool SelectPaper(int paperCode);

    // The paper the printer prints on and its printable area, in tenths of a millimetre; the
    // unclipped A4 sheet without a printer.
    PaperFrame paperFrame() const;

    // The frame of a page of an A4 PDF file made for this printer, as zanomi-pdf makes it: its
    // A4 page with the printable area it keeps there; the unclipped A4 sheet without a printer.
    PaperFrame fileFrame() const;
    // A device metric of that page (codes in printersystem/pagegeometry.h); 0 without a printer.
    int fileMetric(int code) const;

    // The frame a worksheet is laid out for on this printer's paper, measured now: the header
    // from the printable area the device metrics give, drawing clipped to paperFrame()
    // (printerPageFrame); the 5 mm margin without a printer. The one place the window's printer
    // is turned into a frame, for the preview as for printing.
    [[nodiscard]] PageFrame pageFrame() const;
    // The same for a page of a PDF file made for this printer (fileFrame(), fileMetric()).
    [[nodiscard]] PageFrame filePageFrame() const;

    // The job for this printer: its destination, its paper, the copies and the sides asked for
    // ("one-sided", "two-sided-long-edge", "two-sided-short-edge").
    SpoolRequest spoolRequest(const QString &title, int copies, const QByteArray &sides) const;

protected:
    // The paper a job goes out on, at 600 dpi.
    std::optional<QPageLayout> pageLayout() const override;

private:
    // Chooses the printer if it is not chosen yet, waiting for a choice being made.
    void settle() const;

    bool m_chosen = false;
    // The choice being made on a thread of its own.
    struct Background
    {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<Chosen> chosen;
    };
    std::shared_ptr<Background> m_background;
    std::unique_ptr<PrinterSystemTasks> m_tasks;
};

} // namespace zanomi
