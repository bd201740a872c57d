// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "preview/printpreview.h"

#include <algorithm>
#include <exception>
#include <optional>

#include <QApplication>

#include "preview/pdfdocument.h"
#include "preview/previewwindow.h"
#include "preview/printdialog.h"
#include "preview/printchoices.h"
#include "preview/printersettings.h"
#include "printersystem/printjob.h"
#include "printersystem/printersystemconnection.h"
#include "printersystem/printersystemerror.h"
#include "widgets/errorreport.h"

namespace zanomi {

namespace {

PrintPreview::PreviewDriver &previewDriver()
{
    static PrintPreview::PreviewDriver driver;
    return driver;
}

PrintPreview::PrintDialogDriver &printDialogDriver()
{
    static PrintPreview::PrintDialogDriver driver;
    return driver;
}

// Whether a dialog the driver left open waits for something to finish (a print dialog whose
// print button waits for the printer's page) rather than for a person.
bool waitsOnItsOwn(const QWidget &) { return false; }
bool waitsOnItsOwn(const PrintDialog &dialog) { return dialog.acceptPending(); }

// Runs a dialog modally. A driver, when set, runs inside the dialog's own modal loop, so
// the dialog is tested exactly as the user meets it; whatever the driver leaves open is
// closed as cancelled, so a test can never leave a modal loop waiting for a person.
template<typename Dialog>
int runModal(Dialog &dialog, const std::function<void(Dialog &)> &driver)
{
    if (driver) {
        QMetaObject::invokeMethod(
            &dialog,
            [&dialog, driver] {
                try {
                    driver(dialog);
                } catch (...) {
                    reportCurrentException();
                }
                if (dialog.isVisible() && !waitsOnItsOwn(dialog))
                    dialog.reject();
            },
            Qt::QueuedConnection);
    }
    return dialog.exec();
}

class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

const QString kNoPrinterMessage = QStringLiteral("プリンタがインストールされていないため、印刷できません");

[[noreturn]] void throwNoPrinter(const PrinterSettings &printer)
{
    if (printer.printerSystemSilent())
        throw UserError(printerSystemSilentMessage(true));
    if (!printer.printerSystemRefusal().isEmpty())
        throw UserError(printer.printerSystemRefusal());
    throw UserError(kNoPrinterMessage);
}

} // namespace

PrintPreview::PrintPreview(PrinterSettings &printer, QObject *parent)
    : QObject(parent), m_printer(printer)
{
}

PrintPreview::~PrintPreview()
{
    restoreCursor();
}

void PrintPreview::layOut(const Worksheet &worksheet, const PageFrame &frame)
{
    m_worksheet = worksheet;
    m_layingOut = true;
    try {
        worksheet.layOut(*this, frame);
    } catch (...) {
        m_layingOut = false;
        m_worksheet.reset();
        throw;
    }
    m_layingOut = false;
}

void PrintPreview::BeginDoc()
{
    if (!m_layingOut)
        m_worksheet.reset();
    // Drawn from the corner of the printer's paper, clipped to its printable area; whoever
    // records may place the sheet otherwise (setPlacement).
    PagePlacement placement;
    placement.frame = m_printer.paperFrame();
    setPlacement(placement);
    PageDocument::BeginDoc();
    // A second BeginDoc without EndDoc keeps the one hourglass it already shows, so the
    // cursor stack stays balanced however the build ends.
    if (!m_busyCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_busyCursor = true;
    }
}

void PrintPreview::EndDoc()
{
    PageDocument::EndDoc();
    restoreCursor();
}

void PrintPreview::restoreCursor()
{
    if (m_busyCursor) {
        m_busyCursor = false;
        QApplication::restoreOverrideCursor();
    }
}

void PrintPreview::Preview()
{
    if (isRecording())
        EndDoc();
    PreviewWindow window(*this, QApplication::activeWindow());
    runModal<PreviewWindow>(window, previewDriver());
}

int PrintPreview::printWithDialog(QWidget *dialogParent, int pageOnView)
{
    // Without a printer the dialog opens only where the printer system listed printers (none of
    // them the default): it offers them and the file. Where it did not answer or refused, the
    // teacher is told why.
    if (!m_printer.hasPrinter()
        && (m_printer.printerSystemSilent() || !m_printer.printerSystemRefusal().isEmpty()
            || !m_printer.printersListed()))
        throwNoPrinter(m_printer);
    const int count = pageCount();
    if (count == 0)
        throw UserError(QStringLiteral("印刷するページがないため、印刷できません"));

    PrintDialog::Setup setup;
    setup.printer = m_printer.hasPrinter() ? m_printer.printerName() : QString();
    setup.pageCount = count;
    setup.pageOnView = pageOnView;
    setup.lastFile = m_lastFile;
    PrintDialog dialog(setup, dialogParent);
    const int answer = runModal<PrintDialog>(dialog, printDialogDriver());
    if (dialog.refusal())
        std::rethrow_exception(dialog.refusal());
    if (answer != QDialog::Accepted)
        return 0;

    const PrintDialog::Choice choice = dialog.choice();
    const std::vector<int> pages = choosePages(choice.pages, count);
    if (pages.empty())
        throw UserError(QStringLiteral("選んだ範囲にページがないため、何も印刷しませんでした"));
    // Taken only now: a cancelled dialog leaves the printer as it was.
    if (choice.otherPrinter)
        m_printer.adopt(*choice.otherPrinter);
    return printPages(pages, choice.output);
}

int PrintPreview::printPages(const std::vector<int> &pages, const PrintOutput &output)
{
    const std::optional<QString> &file = output.file;
    if (!file && !m_printer.hasPrinter())
        throwNoPrinter(m_printer);
    if (pages.empty())
        return 0;

    QString waits;
    std::vector<int> printed;
    {
        const WaitCursor busy;
        // A file is the A4 sheet zanomi-pdf makes for the program's printer; the preview is laid
        // out for the printer again afterwards, so that it shows what the next print gives.
        layOutFor(file ? Target::File : Target::Printer);
        std::vector<const RecordedPage *> content;
        for (int page : pages) {
            Q_ASSERT_X(page >= 1 && page <= pageCount(), "PrintPreview::printPages",
                       "page number outside the document");
            if (page >= 1 && page <= pageCount()) {
                printed.push_back(page);
                content.push_back(&this->pages()[size_t(page - 1)]);
            }
        }
        if (printed.empty())
            return 0;
        if (file) {
            QByteArray pdf;
            try {
                pdf = renderPdf(content, Title);
            } catch (...) {
                layOutFor(Target::Printer);
                throw;
            }
            layOutFor(Target::Printer);
            savePdf(*file, pdf);
            m_lastFile = file;
        } else {
            const QByteArray pdf = renderPdf(content, Title);
            const SubmittedJob job = submitPdf(m_printer.spoolRequest(Title, output.copies, output.sides), pdf);
            if (!job.waitsBecause.isEmpty())
                waits = jobWaitsMessage(m_printer.printerName(), job.waitsBecause);
            m_lastFile.reset();
        }
    }

    // Counted only now: every page of the job is with the printer system.
    const PrintHandler handler = OnPrint;
    if (handler) {
        for (int page : printed)
            handler(*this, page);
    }
    if (!waits.isEmpty())
        reportInformation(waits);
    return int(printed.size());
}

void PrintPreview::layOutFor(Target target)
{
    const bool toFile = target == Target::File;
    const PaperFrame paper = toFile ? m_printer.fileFrame() : m_printer.paperFrame();
    if (placement().frame == paper)
        return;
    // The worksheet is laid out again for the printer's page, or for the PDF file's A4 page, as
    // if that had been the frame from the start.
    if (m_worksheet)
        layOut(*m_worksheet, toFile ? m_printer.filePageFrame() : m_printer.pageFrame());
    // What was not laid out again goes out as it is, placed whole inside the printable area.
    if (placement().frame != paper)
        placeOn(placementOnPaper(this->pages(), paper));
}

PrintPreview::PreviewDriver PrintPreview::setPreviewDriver(PreviewDriver driver)
{
    return std::exchange(previewDriver(), std::move(driver));
}

PrintPreview::PrintDialogDriver PrintPreview::setPrintDialogDriver(PrintDialogDriver driver)
{
    return std::exchange(printDialogDriver(), std::move(driver));
}

} // namespace zanomi

// The meta-object code of the class, compiled with this file rather than on its own.
#include "moc_printpreview.cpp"
