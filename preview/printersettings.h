// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The program's current printer, in the print dialog's terms.
//
// At load the component picks its printer by the program's rule (printersystem/printerpage.h):
// the first installed printer, in the printer system's order, whose name occurs within the
// preset name (ignoring case), else the system's default printer. It gives that printer the
// program's stored settings (portrait, A4, 600 dots per inch, one copy) and answers device
// metrics for it, as a PrinterPage whose page is the one this printer is set to, also after the
// print dialog picked another printer or paper. With no printer installed every metric reads
// 0 and nothing can be printed, but everything else works. A printer system that does not
// answer within a few seconds counts as no printer, and printerSystemSilent() tells why.
//
// The preview prints on exactly this printer, so the metrics describe the paper the
// worksheet comes out on.

#include <functional>
#include <future>
#include <memory>
#include <optional>

#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include "printersystem/printerpage.h"
#include "render/pageplacement.h"

class QObject;
class QPrinter;

namespace zanomi {

class PrinterSettings : public PrinterPage
{
public:
    // When the printer is chosen: as the object is made, or when it is first asked about
    // (anything below), so that a window can be on the screen before the printer system is
    // asked; either way within the printer system's time limit.
    enum class Choice { AtOnce, WhenFirstAsked };

    explicit PrinterSettings(Choice when = Choice::AtOnce);
    ~PrinterSettings() override;

    // Chooses the printer as at load; called by the constructor, and again by tests.
    void selectPrinter(const QString &presetName = presetPrinterName());

    // Starts choosing the printer on a thread of its own, so that a window goes on answering
    // while the printer system takes its time (within its limit, as ever). `whenChosen` runs
    // on the thread of `context` once the choice is there; anything that asks about the
    // printer before then waits for it. A printer chosen already is there at once.
    void chooseInBackground(QObject *context, std::function<void()> whenChosen);

    // The printer's name as the print dialog left it; empty without a printer.
    QString printerName() const override;
    bool printerSystemSilent() const override;
    QString printerSystemRefusal() const override;

    // Asks for a paper by the printer system's code; true when the printer reports that
    // paper afterwards. A printer that lists its papers without this one keeps its own (the
    // one it is set to in the printer system). Before the printer is chosen the paper is
    // asked for once it is, and the answer is true.
    bool SelectPaper(int paperCode);

    // The stored paper again, A4 where the printer has it, after the print dialog may have
    // picked another printer or paper; asks the printer system for the papers of a printer
    // only when the printer changed.
    void keepStoredPaper();

    // The paper the printer prints on and its printable area, in tenths of a millimetre; the
    // unclipped A4 sheet without a printer.
    PaperFrame paperFrame() const;

    // The configured printer; valid only while hasPrinter().
    QPrinter &printer();

protected:
    // The page the printer is set to now, at its resolution.
    std::optional<QPageLayout> pageLayout() const override;
    int resolution() const override;

private:
    // Chooses the printer if it is not chosen yet.
    void settle() const;

    // Sets up the print dialog's printer for the destination the printer system's answers chose.
    void setUpPrinter();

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
    bool m_chosen = false;
    std::optional<int> m_paperOnceChosen;
    // The choice being made on a thread of its own; waited for when this goes, too.
    std::future<Chosen> m_background;
};

} // namespace zanomi
