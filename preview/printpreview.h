// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The print-preview component: records a document, shows it in a modal preview window and
// prints it.
//
// BeginDoc starts a new document on the program's printer: the previous one is discarded,
// drawing is clipped to that printer's printable area (unclipped without a printer), and
// the hourglass shows until EndDoc. NewPage and EndDoc are those of PageDocument. Preview
// opens the window on the closed document, page 1 on view, and returns when it is closed.
//
// Printing happens from the window's print button: the print dialog (printdialog.h) picks the
// printer or a file and the pages, the pages go to the printer system as one job, and only
// once that job has been accepted is OnPrint fired, once for every page in it, in print order.
// A job that fails fires nothing: OnPrint counts exactly the pages that reached the printer.
// When the printer is stopped the job waits in its queue and prints once it is resumed; its
// pages count, and the teacher is told why nothing comes out yet.
// The job goes out on the stored paper (A4 where the printer has it). A printer picked in the
// dialog becomes the program's printer once the dialog is accepted (a cancelled dialog changes
// nothing), and a worksheet on view (layOut()), laid out for another printer's paper, is laid
// out again by the preview itself for this one before anything is printed; the preview shows
// it so from then on. A document that is no worksheet is placed whole inside this printer's
// printable area. A PDF file is written as zanomi-pdf writes it for the program's printer: A4,
// laid out for the printable area the printer keeps there (the 5 mm margin without one); the
// preview goes on showing what the printer prints.
//
// Tests drive the modal windows from inside their own event loops: with a preview driver
// set, Preview() shows the window as usual and, once its modal loop runs, calls the driver
// with it; when the driver returns the window is closed unless the driver closed it. The
// print dialog has the same kind of driver, which accepts or rejects the dialog (returning
// without either cancels it). Both hooks are process-wide; pass an empty function to remove.

#include <functional>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include "preview/printdialog.h"
#include "render/pagedocument.h"
#include "render/pageplacement.h"
#include "worksheet/worksheet.h"

class QWidget;

namespace zanomi {

class PreviewWindow;
class PrinterSettings;

class PrintPreview : public QObject, public PageDocument
{
    Q_OBJECT

public:
    using PrintHandler = std::function<void(PrintPreview &sender, int page)>;
    using PreviewDriver = std::function<void(PreviewWindow &window)>;
    using PrintDialogDriver = std::function<void(PrintDialog &dialog)>;

    explicit PrintPreview(PrinterSettings &printer, QObject *parent = nullptr);
    ~PrintPreview() override;

    // The window caption and the print job's name.
    QString Title = QStringLiteral("印刷プレビュー[Norvane]");

    // A word about the document that the preview window's status bar shows beside the page
    // count; empty for none.
    QString StatusNote;

    // What each page is ("問題用紙"), by page, for the name a screen reader gives the page on
    // view; pages without one are named by their number only.
    QStringList PageNames;

    // Fired once per printed page with its 1-based number, after the printer system took
    // the job that holds it.
    PrintHandler OnPrint;

    // Records the worksheet into the document, laid out for the frame, and keeps it: printing
    // lays it out again for the page the pages go to (a printer picked in the print dialog, a
    // PDF file). Anything else recorded into the document (BeginDoc) lets it go.
    void layOut(const Worksheet &worksheet, const PageFrame &frame);

    void BeginDoc() override;
    void EndDoc() override;

    // Shows the closed document modally, page 1 first; returns when the window is closed.
    // A document still being recorded is closed first.
    void Preview();

    // The print button: print dialog on the program's printer (page numbers 1..page count,
    // from and to preset to the page on view, all pages chosen), then printing of the
    // chosen pages. Returns the number of pages printed, 0 when the dialog was cancelled.
    // Throws UserError, or PrinterSystemError for the printer system's refusal, when printing
    // is impossible or failed; nothing was counted then.
    int printWithDialog(QWidget *dialogParent, int pageOnView);

    // Prints the given pages (1-based, in this order) on the program's printer, or into a PDF
    // file where one is named, and fires OnPrint for each once the job was accepted (the file
    // written). Returns their number. Throws UserError or PrinterSystemError when they did not
    // reach the printer.
    int printPages(const std::vector<int> &pages, const PrintOutput &output = {});

    // True while BeginDoc's hourglass is on the screen.
    bool showsBusyCursor() const { return m_busyCursor; }

    static PreviewDriver setPreviewDriver(PreviewDriver driver);
    static PrintDialogDriver setPrintDialogDriver(PrintDialogDriver driver);

private:
    void restoreCursor();
    // The document on the page it goes out on, the printer's or a PDF file's A4: the worksheet
    // kept laid out again for that page's frame, anything else placed on it as it is.
    enum class Target { Printer, File };
    void layOutFor(Target target);

    PrinterSettings &m_printer;
    // The worksheet the document shows, while it shows one.
    std::optional<Worksheet> m_worksheet;
    bool m_layingOut = false;
    bool m_busyCursor = false;
    // Where the last print went to a file: the next dialog opens on it.
    std::optional<QString> m_lastFile;
};

} // namespace zanomi
