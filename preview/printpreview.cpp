// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "preview/printpreview.h"

#include <algorithm>
#include <exception>
#include <optional>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>

#include "preview/pdfdocument.h"
#include "preview/previewwindow.h"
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
                if (dialog.isVisible())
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

// The print dialog, which asks the printer system once more before its choice is taken: the
// print support takes it by asking the printer system again for the printer chosen, without
// any time limit, and a scheduler that stopped answering while the dialog was open would hold
// the window for minutes. The check keeps to the printer system's time limit; when it fails,
// the dialog closes as cancelled and the reason is reported once it has.
class CheckedPrintDialog : public QPrintDialog
{
public:
    CheckedPrintDialog(QPrinter *printer, QWidget *parent) : QPrintDialog(printer, parent)
    {
        // The dialog's own check of its fields, which its print button runs before accept(),
        // opens the file it prints to, to see that it can be written: a pipe would hold the
        // window until something reads it, and a link that leads nowhere would leave an empty
        // file where it leads. The name is looked at first, without opening anything.
        auto *buttons = findChild<QDialogButtonBox *>(QString(), Qt::FindDirectChildrenOnly);
        if (buttons && disconnect(buttons, SIGNAL(accepted()), this, SLOT(_q_checkFields()))) {
            connect(buttons, &QDialogButtonBox::accepted, this, [this] {
                if (!refusedFile())
                    QMetaObject::invokeMethod(this, "_q_checkFields", Qt::DirectConnection);
            });
        }
    }

    void accept() override
    {
        if (refusedFile())
            return;
        // The printer shown in the list counts, also where the print support could not set it
        // up (a scheduler that refused to describe it leaves the printer printing to a file).
        const QString chosen = chosenPrinter();
        if (!m_refusal && !chosenFile()
            && (printer()->outputFormat() == QPrinter::NativeFormat || !chosen.isEmpty())) {
            try {
                checkPrinterSystemAnswers(chosen);
            } catch (const PrinterSystemError &) {
                refuse(std::current_exception());
                return;
            }
        }
        QPrintDialog::accept();
    }

    const std::exception_ptr &refusal() const { return m_refusal; }

private:
    // The printer chosen in the dialog's list, as its print support names it; empty when the
    // dialog prints to a file.
    QString chosenPrinter() const
    {
        const auto *printers = findChild<const QComboBox *>(QStringLiteral("printers"));
        if (!printers)
            return printer()->printerName();
        // "Print to file" comes last, below a separator.
        if (testOption(PrintToFile) && printers->currentIndex() == printers->count() - 1)
            return {};
        return printers->currentText();
    }

    void refuse(std::exception_ptr error)
    {
        m_refusal = std::move(error);
        QDialog::reject();
    }

    // Refuses a file that is none to print to (checkPdfTarget()); true when it did.
    bool refusedFile()
    {
        if (m_refusal)
            return false;
        try {
            if (const std::optional<QString> file = chosenFile())
                checkPdfTarget(*file);
        } catch (const UserError &) {
            refuse(std::current_exception());
            return true;
        }
        return false;
    }

    // The file the dialog prints to; none when it prints on a printer.
    std::optional<QString> chosenFile() const
    {
        const auto *printers = findChild<const QComboBox *>(QStringLiteral("printers"));
        const auto *file = findChild<const QLineEdit *>(QStringLiteral("filename"));
        if (!printers || !file || !testOption(PrintToFile) || printers->currentIndex() != printers->count() - 1)
            return std::nullopt;
        return file->text();
    }

    // Why the dialog closed as cancelled; none when it closed on its own.
    std::exception_ptr m_refusal;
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

void PrintPreview::BeginDoc()
{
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
    if (!m_printer.hasPrinter())
        throwNoPrinter(m_printer);
    const int count = pageCount();
    if (count == 0)
        throw UserError(QStringLiteral("印刷するページがないため、印刷できません"));

    QPrinter &printer = m_printer.printer();
    // The dialog asks the printer system for its printers even when it last printed to a file.
    checkPrinterSystem(printer.outputFormat() == QPrinter::NativeFormat ? printer.printerName() : QString());
    CheckedPrintDialog dialog(&printer, dialogParent);
    dialog.setWindowTitle(QStringLiteral("印刷"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(1, count);
    const int onView = std::clamp(pageOnView, 1, count);
    dialog.setFromTo(onView, onView);
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    const int answer = runModal<QPrintDialog>(dialog, printDialogDriver());
    if (dialog.refusal())
        std::rethrow_exception(dialog.refusal());
    if (answer != QDialog::Accepted)
        return 0;
    // Whatever printer or paper the dialog chose, the worksheet goes out on the stored paper.
    // (A cancelled dialog leaves the printer as it was.) The printer system has just answered
    // the dialog's own check, so asking it for the chosen printer's papers does not wait long.
    m_printer.keepStoredPaper();

    const std::vector<int> pages = choosePages(pageChoiceFrom(printer), count);
    if (pages.empty())
        throw UserError(QStringLiteral("選んだ範囲にページがないため、何も印刷しませんでした"));
    return printPages(pages);
}

int PrintPreview::printPages(const std::vector<int> &pages)
{
    if (!m_printer.hasPrinter())
        throwNoPrinter(m_printer);
    if (pages.empty())
        return 0;

    QString waits;
    std::vector<int> printed;
    {
        const WaitCursor busy;
        layOutFor(m_printer.paperFrame());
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
        const QByteArray pdf = renderPdf(content, Title);
        QPrinter &printer = m_printer.printer();
        if (printer.outputFormat() == QPrinter::PdfFormat) {
            // "Print to file" in the dialog: the file is this printer's paper.
            savePdf(printer.outputFileName(), pdf);
        } else {
            const SubmittedJob job = submitPdf(spoolRequestFrom(printer, Title), pdf);
            if (!job.waitsBecause.isEmpty())
                waits = jobWaitsMessage(printer.printerName(), job.waitsBecause);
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

void PrintPreview::layOutFor(const PaperFrame &paper)
{
    if (placement().frame == paper)
        return;
    // Recorded again for this paper by whoever made the document.
    if (const PaperChangeHandler handler = OnPaperChange)
        handler(*this, paper);
    // What was not recorded again goes out as it is, placed whole inside the printable area.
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
