// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A printer system that hangs or breaks, met by the settings window and by zanomi-pdf: a
// scheduler of the tests' own (fakeprintersystem.h) goes silent from the start or after it,
// lists its printer but never sends the PPD, trickles its answers a byte at a time, closes
// the connection in the middle of a job or stalls once the job exists. Each fault is one row;
// each costs the teacher a few seconds and ends in a message that says what happened, never
// minutes of a frozen window, and the worksheet number counts only pages that were printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <optional>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/fmain.h"
#include "commandrun.h"
#include "cupssandbox.h"
#include "fakeprintersystem.h"
#include "pdfreadback.h"
#include "preview/previewwindow.h"
#include "preview/printpreview.h"
#include "files/systemerror.h"
#include "printersystem/printersystemconnection.h"
#include "printersystem/printersystemerror.h"
#include "printersystem/printjob.h"
#include "settingswindow.h"
#include "windowhelpers.h"
#include "printdialogdriving.h"

namespace zanomi {
namespace {

using namespace std::chrono_literals;
using Behaviour = FakePrinterSystem::Behaviour;
using Transport = FakePrinterSystem::Transport;

// Room for a slow machine or a sanitizer build above each limit; without the limits each
// case takes minutes.
constexpr auto kSlack = 3s;

// When the fault begins.
enum class Onset {
    FromTheStart,     // the behaviour the scheduler has when the program starts
    AfterStartUp,     // once the preview is open, before the print button
    WhileDialogOpen,  // while the print dialog is open, before 印刷(P)
    WhileJobGoesOut,  // once 印刷(P) is taken, as the job goes out
};

struct FaultRow
{
    const char *name;
    Onset onset;
    Behaviour behaviour;
    bool printerAtStartUp;         // the window has a printer, zanomi-pdf the printer's page
    QString message;               // what the print button reports; empty: it prints
    std::chrono::milliseconds limit; // the time limit that applies to the print button
    Transport transport = Transport::UnixSocket;
    // The client asked to encrypt (CUPS_ENCRYPTION=Required), which over TCP it does with a
    // TLS upgrade as it connects: zanomi-pdf's rows only (kCommandFaults).
    bool encryptionRequired = false;
};

void PrintTo(const FaultRow &row, std::ostream *os) { *os << row.name; }

std::chrono::milliseconds elapsedOf(const QElapsedTimer &clock)
{
    return std::chrono::milliseconds(clock.elapsed());
}

// The window, in this process, talks to the fake scheduler.
class PrinterSystemFault : public ::testing::TestWithParam<FaultRow>
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(fake.socketPath().isEmpty());
        setCupsServer(fake.socketPath());
    }

    void TearDown() override { setCupsServer({}); }

    FakePrinterSystem fake{GetParam().onset == Onset::FromTheStart ? GetParam().behaviour : Behaviour::Answers,
                           QStringLiteral("FinePrint"), GetParam().transport};
};

// zanomi-pdf, started by the test, talks to it.
class PdfCommandOnFaultyPrinterSystem : public ::testing::TestWithParam<FaultRow>
{
protected:
    FakePrinterSystem fake{GetParam().behaviour, QStringLiteral("FinePrint"), GetParam().transport};
};

TEST_P(PrinterSystemFault, TheWindowAnswersWithinSecondsAndCountsOnlyPrintedPages)
{
    const FaultRow &row = GetParam();
    ReportedErrors errors;

    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<TForm1> form;
    ASSERT_TRUE(openSettingsWindow(form));
    EXPECT_LT(elapsedOf(clock), kPrinterSystemAnswerTime + kSlack) << "start-up";
    EXPECT_EQ(form->plSetPrinter1.hasPrinter(), row.printerAtStartUp);
    EXPECT_EQ(form->plSetPrinter1.printerSystemSilent(), row.message == printerSystemSilentMessage(true));
    form->edtPrintNum->setText(QStringLiteral("5"));

    int dialogs = 0;
    const auto previousDialog = PrintPreview::setPrintDialogDriver([&](PrintDialog &dialog) {
        ++dialogs;
        if (row.onset == Onset::WhileDialogOpen)
            fake.setBehaviour(row.behaviour);
        dialog.findChild<QRadioButton *>(QStringLiteral("printAll"))->setChecked(true);
        dialog.accept();
        if (row.onset == Onset::WhileJobGoesOut)
            fake.setBehaviour(row.behaviour);
    });
    std::optional<std::chrono::milliseconds> printTook;
    std::optional<std::chrono::milliseconds> previewAfter;
    QStringList messagesAfterPrint;
    bool stayedOpen = false;
    const auto previousPreview = PrintPreview::setPreviewDriver([&](PreviewWindow &window) {
        previewAfter = elapsedOf(clock);
        if (row.onset == Onset::AfterStartUp)
            fake.setBehaviour(row.behaviour);
        auto *print = window.findChild<QToolButton *>(QStringLiteral("btnPrint"));
        ASSERT_NE(print, nullptr);
        QElapsedTimer printClock;
        printClock.start();
        QTest::mouseClick(print, Qt::LeftButton);
        printTook = elapsedOf(printClock);
        messagesAfterPrint = errors.messages;
        stayedOpen = window.isVisible();
    });
    const Restore restore([&] {
        PrintPreview::setPrintDialogDriver(previousDialog);
        PrintPreview::setPreviewDriver(previousPreview);
    });

    QTest::mouseClick(form->btnPreview, Qt::LeftButton);
    ASSERT_TRUE(printTook) << "the preview never opened";
    // The printer is chosen on a thread of its own, and the preview waits for that choice.
    EXPECT_LT(*previewAfter, kPrinterSystemAnswerTime + kSlack) << "the preview";
    EXPECT_LT(*printTook, row.limit + kSlack) << "the print button";
    if (row.behaviour == Behaviour::AnswersTheJobLate) {
        // Within its time, the job is taken, however late.
        EXPECT_GE(*printTook, 4s);
    }
    // A job created and left without its document is withdrawn; none other is.
    const bool halfSent = row.behaviour == Behaviour::ClosesMidJob || row.behaviour == Behaviour::StallsOnJob;
    EXPECT_EQ(fake.jobsCancelled(), halfSent ? 1 : 0);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass stayed";
    if (row.message.isEmpty()) {
        EXPECT_TRUE(messagesAfterPrint.isEmpty()) << messagesAfterPrint.join(u'/').toStdString();
        // One job, printed once: never lost, never sent twice.
        EXPECT_EQ(fake.jobsCreated(), 1);
        EXPECT_EQ(fake.documentsReceived(), 1);
        EXPECT_EQ(form->edtPrintNum->text(), QStringLiteral("6"));
        return;
    }
    ASSERT_EQ(messagesAfterPrint.size(), 1) << messagesAfterPrint.join(u'/').toStdString();
    const QString &message = messagesAfterPrint.front();
    EXPECT_TRUE(message.startsWith(row.message)) << message.toStdString();
    // The printer system's words are never a success for a failure.
    EXPECT_FALSE(message.contains(QStringLiteral("successful-ok"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("Success"))) << message.toStdString();
    EXPECT_EQ(fake.documentsReceived(), 0);
    EXPECT_EQ(form->edtPrintNum->text(), QStringLiteral("5")) << "a page was counted that was not printed";
    EXPECT_EQ(dialogs, row.printerAtStartUp ? 1 : 0);
}

// zanomi-pdf asks the same printer system for the printer's page: a scheduler that hangs at
// start-up costs it the same few seconds, and it says so and makes the sheet with the 5 mm
// margin of a machine without a printer.
TEST_P(PdfCommandOnFaultyPrinterSystem, FinishesWithinSeconds)
{
    const FaultRow &row = GetParam();
    ASSERT_FALSE(fake.socketPath().isEmpty());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString pdf = folder.filePath(QStringLiteral("sheet.pdf"));
    RunOptions onTheFake;
    onTheFake.environment << QStringLiteral("CUPS_SERVER=") + fake.socketPath();
    if (row.encryptionRequired)
        onTheFake.environment << QStringLiteral("CUPS_ENCRYPTION=Required");
    onTheFake.timeoutMs = 60000;
    QElapsedTimer clock;
    clock.start();
    const CommandRun run = runProgram(QStringLiteral(ZANOMI_PDF_EXECUTABLE), {pdf}, onTheFake);
    ASSERT_TRUE(run.finished) << "zanomi-pdf still runs after a minute";
    const auto took = elapsedOf(clock);
    const QString &err = run.err;
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 0) << err.toStdString();
    EXPECT_LT(took, kPrinterSystemAnswerTime + kSlack);
    const bool silent = row.message == printerSystemSilentMessage(true);
    EXPECT_EQ(err.contains(QStringLiteral("印刷システム（CUPS）が応答しない")), silent) << err.toStdString();
    // A refusal is said as it is, never as silence, and no password is ever asked for.
    EXPECT_EQ(err.contains(QStringLiteral("プリンタの一覧を返さなかった")), !row.printerAtStartUp && !silent)
        << err.toStdString();
    if (!row.printerAtStartUp && !silent) {
        EXPECT_TRUE(err.contains(row.message)) << err.toStdString();
    }
    EXPECT_FALSE(err.contains(QStringLiteral("Password"))) << err.toStdString();
    // The worksheet number stands 5 mm inside the printable area: the fake printer's 12 pt
    // margin, or the 5 mm margin of a machine without a printer.
    const std::vector<std::vector<PdfText>> pages = readPdfTexts(pdf);
    ASSERT_EQ(pages.size(), 2u);
    const auto number = std::ranges::find_if(pages.front(), [](const PdfText &word) {
        return word.text.startsWith(QStringLiteral("問題No."));
    });
    ASSERT_NE(number, pages.front().end());
    const double left = number->box.left() * 254.0 / 72.0;
    const double margin = row.printerAtStartUp ? int(12 * 254.0 / 72.0) : 50;
    EXPECT_NEAR(left, margin + 50, 4.0);
}

// Printing to a file needs no printer system: with the scheduler gone silent while the dialog
// is open, "PDF ファイルに出力" still writes the worksheet and counts it. The next print dialog
// opens at once on the file again, and tells within the limit that the printer system does
// not answer.
TEST(PrintingToAFile, NeedsNoPrinterSystemAndTheNextDialogSaysItIsSilent)
{
    FakePrinterSystem fake;
    ASSERT_FALSE(fake.socketPath().isEmpty());
    setCupsServer(fake.socketPath());
    const Restore restoreServer([] { setCupsServer({}); });
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("worksheet.pdf"));
    ReportedErrors errors;
    std::unique_ptr<TForm1> form;
    ASSERT_TRUE(openSettingsWindow(form));
    ASSERT_TRUE(form->plSetPrinter1.hasPrinter());
    form->edtPrintNum->setText(QStringLiteral("5"));

    int dialogs = 0;
    QString secondOffers;
    QString secondSays;
    std::optional<std::chrono::milliseconds> toldWithin;
    const auto previousDialog = PrintPreview::setPrintDialogDriver([&](PrintDialog &dialog) {
        if (++dialogs == 1) {
            fake.setBehaviour(Behaviour::Silent);
            pickFile(dialog, file);
            dialog.findChild<QRadioButton *>(QStringLiteral("printAll"))->setChecked(true);
            dialog.accept();
            return;
        }
        secondOffers = dialog.fileSelected() ? dialog.findChild<QLineEdit *>(QStringLiteral("filename"))->text()
                                             : QString();
        QElapsedTimer clock;
        clock.start();
        if (waitForPrinterList(dialog))
            toldWithin = elapsedOf(clock);
        secondSays = dialog.findChild<QLabel *>(QStringLiteral("printerState"))->text();
        dialog.reject();
    });
    std::vector<std::chrono::milliseconds> took;
    const auto previousPreview = PrintPreview::setPreviewDriver([&](PreviewWindow &window) {
        auto *print = window.findChild<QToolButton *>(QStringLiteral("btnPrint"));
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(print, Qt::LeftButton);
        took.push_back(elapsedOf(clock));
        QTest::mouseClick(print, Qt::LeftButton);
    });
    const Restore restore([&] {
        PrintPreview::setPrintDialogDriver(previousDialog);
        PrintPreview::setPreviewDriver(previousPreview);
    });
    QTest::mouseClick(form->btnPreview, Qt::LeftButton);

    ASSERT_EQ(took.size(), 1u);
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(pdfPageCount(file), 2);
    EXPECT_EQ(form->edtPrintNum->text(), QStringLiteral("6"));
    EXPECT_LT(took.front(), kSlack) << "printing to a file waited on the printer system";
    EXPECT_EQ(secondOffers, file) << "the next dialog did not open on the file";
    ASSERT_TRUE(toldWithin) << "the dialog never finished asking";
    EXPECT_LT(*toldWithin, kPrinterSystemAnswerTime + kSlack);
    EXPECT_EQ(secondSays, printerSystemSilentMessage(false));
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'/').toStdString();
}

// A stopped printer takes the job: it waits in the queue and its pages count. The teacher is
// told why nothing comes out yet, in the printer system's words (its message, else the reasons
// it gives), as news under an information icon in a box that fits on the screen.
struct StoppedRow
{
    const char *name;
    Behaviour behaviour;
    QString says; // the message holds it
    // The printer's message in place of the fake's own; empty: the fake's.
    QString printerSays = {};
    // says is the whole of the printer system's words in the message.
    bool saysExactly = false;
};

void PrintTo(const StoppedRow &row, std::ostream *os) { *os << row.name; }

class StoppedFakePrinter : public ::testing::TestWithParam<StoppedRow>
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(fake.socketPath().isEmpty());
        if (!GetParam().printerSays.isEmpty())
            fake.setStateMessage(GetParam().printerSays.toUtf8());
        setCupsServer(fake.socketPath());
    }
    void TearDown() override { setCupsServer({}); }

    FakePrinterSystem fake{GetParam().behaviour};
};

TEST_P(StoppedFakePrinter, TheJobCountsAndTheTeacherIsToldInAFittingInformationBox)
{
    const StoppedRow &row = GetParam();
    auto form = std::make_unique<TForm1>();
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_TRUE(form->plSetPrinter1.hasPrinter());
    form->edtPrintNum->setText(QStringLiteral("5"));

    // The real message box, read and closed as soon as it is up.
    struct Shown
    {
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool fits = false;
    };
    std::vector<Shown> boxes;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        const QRect screen = box->screen()->availableGeometry();
        boxes.push_back({box->text(), box->icon(),
                         box->frameGeometry().height() <= screen.height()
                             && box->frameGeometry().width() <= screen.width()});
        box->accept();
    });
    const auto previousDialog = PrintPreview::setPrintDialogDriver([](PrintDialog &dialog) {
        dialog.findChild<QRadioButton *>(QStringLiteral("printAll"))->setChecked(true);
        dialog.accept();
    });
    const auto previousPreview = PrintPreview::setPreviewDriver([&](PreviewWindow &window) {
        watch.start();
        QTest::mouseClick(window.findChild<QToolButton *>(QStringLiteral("btnPrint")), Qt::LeftButton);
        watch.stop();
    });
    const Restore restore([&] {
        PrintPreview::setPrintDialogDriver(previousDialog);
        PrintPreview::setPreviewDriver(previousPreview);
    });
    QTest::mouseClick(form->btnPreview, Qt::LeftButton);

    EXPECT_EQ(fake.documentsReceived(), 1);
    EXPECT_EQ(form->edtPrintNum->text(), QStringLiteral("6")) << "the pages of a job taken were not counted";
    ASSERT_EQ(boxes.size(), 1u);
    const Shown &box = boxes.front();
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("印刷システムは印刷を受け付けましたが、プリンタ「FinePrint」が停止している")))
        << box.text.toStdString();
    // As read: without the box's break opportunities in long runs of characters.
    const QString read = QString(box.text).remove(QChar(0x200B));
    EXPECT_TRUE(read.contains(row.says)) << box.text.toStdString();
    if (row.saysExactly) {
        EXPECT_EQ(read.section(QStringLiteral("（印刷システムの応答: "), 1).section(u'）', 0, 0), row.says)
            << box.text.toStdString();
    }
    EXPECT_EQ(box.icon, QMessageBox::Information);
    EXPECT_TRUE(box.fits);
    EXPECT_LT(box.text.size(), 400);
    EXPECT_FALSE(std::ranges::any_of(box.text, [](QChar c) { return c.category() == QChar::Other_Control && c != u'\n'; }))
        << box.text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Stopped, StoppedFakePrinter,
    ::testing::Values(
        // Without a message of its own the printer's reasons are said.
        StoppedRow{"with_reasons_but_no_message", Behaviour::StoppedWithoutMessage,
                   QStringLiteral("paused, media-empty-error")},
        // The escape sequence goes whole: not even its "[2J" is left.
        StoppedRow{"with_a_3000_character_message_holding_an_escape", Behaviour::StoppedWithLongMessage,
                   QStringLiteral("Out of paperxxxx")},
        // At most 200 characters (not bytes) of its words: a message of 200 stays whole, one
        // of 201 keeps 199 and an ellipsis.
        StoppedRow{"with_a_199_character_message", Behaviour::StoppedWithLongMessage, QString(199, u'紙'),
                   QString(199, u'紙'), true},
        StoppedRow{"with_a_200_character_message", Behaviour::StoppedWithLongMessage, QString(200, u'紙'),
                   QString(200, u'紙'), true},
        StoppedRow{"with_a_201_character_message", Behaviour::StoppedWithLongMessage,
                   QString(199, u'紙') + u'…', QString(201, u'紙'), true}),
    [](const ::testing::TestParamInfo<StoppedRow> &info) { return std::string(info.param.name); });

// A scheduler that starts asking for a password while the print dialog is open, as the
// printer is chosen anew in it: the dialog's own requests never show a password prompt (the
// print support's English "Authentication Needed" box, which came back after every refusal),
// and the print button says that a password is needed.
TEST(PrintDialogOnAPasswordScheduler, NeverAsksForAPassword)
{
    FakePrinterSystem fake;
    ASSERT_FALSE(fake.socketPath().isEmpty());
    setCupsServer(fake.socketPath());
    const Restore restoreServer([] { setCupsServer({}); });
    ReportedErrors errors;
    auto form = std::make_unique<TForm1>();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_TRUE(form->plSetPrinter1.hasPrinter());

    // Any other modal box that comes up is noted and closed, so that a prompt cannot hold the
    // test.
    QStringList prompts;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *dialog = qobject_cast<QDialog *>(modal);
        if (dialog && !qobject_cast<PrintDialog *>(dialog) && !qobject_cast<PreviewWindow *>(dialog)
            && dialog->isVisible()) {
            prompts << dialog->windowTitle();
            dialog->reject();
        }
    });
    watch.start();
    const auto previousDialog = PrintPreview::setPrintDialogDriver([&](PrintDialog &dialog) {
        fake.setBehaviour(Behaviour::AsksForPassword);
        auto *printers = dialog.findChild<QComboBox *>(QStringLiteral("printers"));
        ASSERT_NE(printers, nullptr);
        printers->setCurrentIndex(printers->count() - 1);
        printers->setCurrentIndex(0);
        dialog.findChild<QRadioButton *>(QStringLiteral("printAll"))->setChecked(true);
        dialog.accept();
    });
    std::optional<std::chrono::milliseconds> took;
    const auto previousPreview = PrintPreview::setPreviewDriver([&](PreviewWindow &window) {
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(window.findChild<QToolButton *>(QStringLiteral("btnPrint")), Qt::LeftButton);
        took = elapsedOf(clock);
    });
    const Restore restore([&] {
        PrintPreview::setPrintDialogDriver(previousDialog);
        PrintPreview::setPreviewDriver(previousPreview);
    });
    QTest::mouseClick(form->btnPreview, Qt::LeftButton);

    ASSERT_TRUE(took);
    EXPECT_LT(*took, kPrinterSystemAnswerTime + kSlack);
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(u'/').toStdString();
    ASSERT_EQ(errors.messages.size(), 1) << errors.messages.join(u'/').toStdString();
    EXPECT_TRUE(errors.messages.front().contains(QStringLiteral("ユーザー名とパスワードが必要")))
        << errors.messages.front().toStdString();
    EXPECT_EQ(fake.documentsReceived(), 0);
}

// A scheduler that has stopped: the print button says why the connection failed in the
// system's words, the real reason (nothing at the socket's path, or nothing listening there),
// never one left over from closing the failed connection.
TEST(StoppedScheduler, TheMessageGivesTheSystemsReason)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A socket nobody listens on any more, as a scheduler leaves it when killed.
    const QString deserted = folder.filePath(QStringLiteral("deserted.sock"));
    const QByteArray path = QFile::encodeName(deserted);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(socket, 0);
    ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    ::close(socket);

    const struct
    {
        QString server;
        int error;
    } cases[] = {{folder.filePath(QStringLiteral("gone.sock")), ENOENT}, {deserted, ECONNREFUSED}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.server.toStdString());
        setCupsServer(c.server);
        const Restore restore([] { setCupsServer({}); });
        {
            PrinterSystemConnection connection;
            EXPECT_EQ(connection.http(), nullptr);
            EXPECT_EQ(connection.connectError(), c.error);
            EXPECT_FALSE(connection.gaveUp());
        }
        try {
            submitPdf({QStringLiteral("FinePrint"), QStringLiteral("t"), {}}, QByteArray("%PDF-1.4\n"));
            ADD_FAILURE() << "printed without a scheduler";
        } catch (const PrinterSystemError &error) {
            const QString message = QString::fromUtf8(error.what());
            EXPECT_TRUE(message.startsWith(QStringLiteral("印刷システム（CUPS）に接続できない"))) << message.toStdString();
            EXPECT_TRUE(message.contains(systemErrorText(c.error))) << message.toStdString();
        }
    }
}

const FaultRow kFaults[] = {
    // The fake itself, answering: the worksheet prints and counts its two pages.
    {"answering", Onset::FromTheStart, Behaviour::Answers, true, {}, kPrinterSystemAnswerTime},
    {"silent_from_the_start", Onset::FromTheStart, Behaviour::Silent, false, printerSystemSilentMessage(true), 0ms},
    {"lists_the_printer_but_never_sends_its_ppd", Onset::FromTheStart, Behaviour::WithholdsPpd, false,
     printerSystemSilentMessage(true), 0ms},
    {"trickles_a_byte_every_50_ms", Onset::FromTheStart, Behaviour::Trickles, false, printerSystemSilentMessage(true),
     0ms},
    // The dialog opens at once and asks the printer system beside it: the job meets the silence.
    {"silent_after_start_up", Onset::AfterStartUp, Behaviour::Silent, true, printerJobSilentMessage(),
     kPrinterJobAnswerTime},
    {"silent_while_the_print_dialog_is_open", Onset::WhileDialogOpen, Behaviour::Silent, true,
     printerJobSilentMessage(), kPrinterJobAnswerTime},
    {"trickles_while_the_print_dialog_is_open", Onset::WhileDialogOpen, Behaviour::Trickles, true,
     printerJobSilentMessage(), kPrinterJobAnswerTime},
    {"trickles_while_the_job_goes_out", Onset::WhileJobGoesOut, Behaviour::Trickles, true, printerJobSilentMessage(),
     kPrinterJobAnswerTime},
    {"closes_the_connection_in_the_middle_of_the_job", Onset::FromTheStart, Behaviour::ClosesMidJob, true,
     QStringLiteral("印刷システム（CUPS）との接続が途中で切れた"), kPrinterJobAnswerTime},
    {"stalls_once_the_job_exists", Onset::FromTheStart, Behaviour::StallsOnJob, true, printerJobSilentMessage(),
     kPrinterJobAnswerTime},
    {"redirects_every_request", Onset::FromTheStart, Behaviour::Redirects, false,
     QStringLiteral("印刷システム（CUPS）が、プリンタの一覧を読む問い合わせに答えず、別のサーバーへ転送した"), 0ms},
    {"asks_for_a_password", Onset::FromTheStart, Behaviour::AsksForPassword, false,
     QStringLiteral("印刷システム（CUPS）が、プリンタの一覧を読むにはユーザー名とパスワードが必要だと答えた"), 0ms},
    {"asks_for_a_password_while_the_print_dialog_is_open", Onset::WhileDialogOpen, Behaviour::AsksForPassword, true,
     QStringLiteral("印刷システム（CUPS）が、プリンタ「FinePrint」に印刷するにはユーザー名とパスワードが必要だと答えた"),
     kPrinterJobAnswerTime},
    {"asks_for_a_password_as_the_job_goes_out", Onset::WhileJobGoesOut, Behaviour::AsksForPassword, true,
     QStringLiteral("印刷システム（CUPS）が、プリンタ「FinePrint」に印刷するにはユーザー名とパスワードが必要だと答えた"),
     kPrinterJobAnswerTime},
    {"puts_2_mb_of_header_lines_before_every_answer", Onset::FromTheStart, Behaviour::HugeHead, true, {},
     kPrinterJobAnswerTime},
    {"puts_a_1_mb_header_line_before_every_answer", Onset::FromTheStart, Behaviour::HugeHeaderLine, false,
     QStringLiteral("印刷システム（CUPS）が、プリンタの一覧を読む問い合わせに読める返事をしなかった"), 0ms},
    {"closes_the_connection_after_every_answer", Onset::FromTheStart, Behaviour::ClosesBetweenRequests, true, {},
     kPrinterJobAnswerTime},
    {"answers_once_then_closes_and_goes_silent", Onset::FromTheStart, Behaviour::ClosesThenSilent, false,
     printerSystemSilentMessage(true), 0ms},
    {"forbids_jobs", Onset::FromTheStart, Behaviour::ForbidsJobs, true,
     QStringLiteral("印刷システム（CUPS）が、プリンタ「FinePrint」に印刷することを許可していない"), kPrinterJobAnswerTime},
    {"takes_the_job_without_a_job_id", Onset::FromTheStart, Behaviour::GivesNoJobId, true,
     QStringLiteral("印刷システム（CUPS）が印刷を受け付けたと答えながらジョブ番号を返さず"), kPrinterJobAnswerTime},
    // The client library would connect anew for TLS, on its own and beyond the time limit;
    // the refusal is said as it is.
    {"asks_for_tls_once_the_document_is_in", Onset::FromTheStart, Behaviour::UpgradesOnJob, true,
     QStringLiteral("印刷システム（CUPS）が、プリンタ「FinePrint」に印刷する問い合わせにエラーを返した"),
     kPrinterJobAnswerTime},
    {"answers_the_job_after_4_seconds", Onset::FromTheStart, Behaviour::AnswersTheJobLate, true, {},
     kPrinterJobAnswerTime},
    // A header line that never ends in time: the client library reads a line whole, so only
    // the socket shut at the deadline ends the wait.
    {"trickles_a_400_byte_header_line_after_the_status_line", Onset::FromTheStart, Behaviour::TricklesHeaderLine,
     false, printerSystemSilentMessage(true), 0ms},
    // Over TCP a request written to a connection the scheduler has closed goes out without
    // an error: only a connection found closed before the request keeps the job from being
    // lost (or sent twice).
    {"closes_the_connection_after_every_answer_over_tcp", Onset::FromTheStart, Behaviour::ClosesBetweenRequests,
     true, {}, kPrinterJobAnswerTime, Transport::Tcp},
    // A scheduler on this machine that wants to know who asks takes the local socket's peer
    // credentials, as lp gives them, without a prompt; one that refuses them too wants a
    // password, and is told so after one more try.
    {"takes_the_local_peer_credentials", Onset::FromTheStart, Behaviour::TakesPeerCredentials, true, {},
     kPrinterJobAnswerTime},
    {"offers_peer_credentials_but_refuses_them", Onset::FromTheStart, Behaviour::RefusesPeerCredentials, false,
     QStringLiteral("印刷システム（CUPS）が、プリンタの一覧を読むにはユーザー名とパスワードが必要だと答えた"), 0ms},
    {"offers_peer_credentials_but_refuses_them_as_the_job_goes_out", Onset::WhileJobGoesOut,
     Behaviour::RefusesPeerCredentials, true,
     QStringLiteral("印刷システム（CUPS）が、プリンタ「FinePrint」に印刷するにはユーザー名とパスワードが必要だと答えた"),
     kPrinterJobAnswerTime},
};

// Faults zanomi-pdf alone is held to: the encryption is the client library's default of the
// process, which the command takes from its environment.
const FaultRow kCommandFaults[] = {
    // A print server that takes the connection and never answers the TLS upgrade the client
    // library asks for as it connects.
    {"silent_over_tcp_with_encryption_required", Onset::FromTheStart, Behaviour::Silent, false,
     printerSystemSilentMessage(true), 0ms, Transport::Tcp, true},
};

// Faults met at start-up only: the window is held to its start-up here (the print dialog with
// 20,000 printers is PrintDialogWithoutADefault's), and zanomi-pdf as for every other fault.
const FaultRow kStartUpFaults[] = {
    {"lists_20000_printers", Onset::FromTheStart, Behaviour::ManyPrinters, true, {}, 0ms},
};

using PrinterSystemFaultAtStartUp = PrinterSystemFault;

TEST_P(PrinterSystemFaultAtStartUp, TheWindowFindsItsPrinterWithinTheLimit)
{
    const FaultRow &row = GetParam();
    ReportedErrors errors;
    QElapsedTimer clock;
    clock.start();
    auto form = std::make_unique<TForm1>();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_LT(elapsedOf(clock), kPrinterSystemAnswerTime + kSlack) << "start-up";
    EXPECT_EQ(form->plSetPrinter1.hasPrinter(), row.printerAtStartUp);
    EXPECT_FALSE(form->plSetPrinter1.printerSystemSilent());
    EXPECT_EQ(form->plSetPrinter1.printerName(), fake.queue());
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'/').toStdString();
}

// ---- The print dialog and the start-up choice, whatever the printer system does ----------------

// How long the window's thread went at most without handling a timer of 10 ms, while it runs.
class LongestPause
{
public:
    LongestPause()
    {
        m_clock.start();
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_timer.start();
    }

    std::chrono::milliseconds longest() const
    {
        return std::chrono::milliseconds(std::max(m_longest, m_clock.elapsed() - m_last));
    }

private:
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// A window that answers: no pause a teacher would notice as a hang.
constexpr auto kAnswersAtOnce = 500ms;

struct NoDefaultRow
{
    const char *name;
    Behaviour behaviour;
    int listed;         // the queues the scheduler lists
    QString firstListed; // chosen when the dialog has listed them
};

void PrintTo(const NoDefaultRow &row, std::ostream *os) { *os << row.name; }

class PrintDialogWithoutADefault : public ::testing::TestWithParam<NoDefaultRow>
{
};

// Printers but no default (the default named in LPDEST is a queue that is gone): the print
// button opens the dialog, which offers every printer and the file, the first printer chosen
// once they are listed, the window answering meanwhile; the printer picked prints, and the
// worksheet counts its pages.
TEST_P(PrintDialogWithoutADefault, OffersThePrintersAndTheFile)
{
    const NoDefaultRow &row = GetParam();
    const QString queue = QStringLiteral("教室");
    FakePrinterSystem fake(row.behaviour, queue);
    ASSERT_FALSE(fake.socketPath().isEmpty());
    setCupsServer(fake.socketPath());
    const QByteArray lpdest = qgetenv("LPDEST");
    const bool hadLpdest = qEnvironmentVariableIsSet("LPDEST");
    qputenv("LPDEST", "gone");
    const Restore restoreEnvironment([&] {
        setCupsServer({});
        if (hadLpdest)
            qputenv("LPDEST", lpdest);
        else
            qunsetenv("LPDEST");
    });
    ReportedErrors errors;
    std::unique_ptr<TForm1> form;
    ASSERT_TRUE(openSettingsWindow(form));
    EXPECT_FALSE(form->plSetPrinter1.hasPrinter());
    EXPECT_FALSE(form->plSetPrinter1.printerSystemSilent());
    form->edtPrintNum->setText(QStringLiteral("5"));

    int offered = 0;
    QString chosenFirst;
    std::optional<std::chrono::milliseconds> longest;
    printOnceThroughTheDialog(form->btnPreview, [&](PrintDialog &dialog) {
        const LongestPause pause;
        ASSERT_TRUE(waitForPrinterList(dialog));
        longest = pause.longest();
        offered = printerList(dialog)->count();
        chosenFirst = dialog.selectedPrinter();
        ASSERT_TRUE(pickPrinter(dialog, queue));
        dialog.accept();
    });

    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'/').toStdString();
    EXPECT_EQ(offered, row.listed + 2) << "the printers, a separator and the file";
    EXPECT_EQ(chosenFirst, row.firstListed);
    ASSERT_TRUE(longest);
    EXPECT_LT(*longest, kAnswersAtOnce) << "the window stopped answering while the printers were listed";
    EXPECT_EQ(fake.documentsReceived(), 1);
    EXPECT_EQ(form->edtPrintNum->text(), QStringLiteral("6"));
    EXPECT_EQ(form->plSetPrinter1.printerName(), queue) << "the printer picked is the program's from now on";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PrintDialogWithoutADefault,
    ::testing::Values(NoDefaultRow{"a_default_that_names_a_queue_that_is_gone", Behaviour::Answers, 1,
                                   QStringLiteral("教室")},
                      NoDefaultRow{"20000_printers_and_a_default_that_is_gone", Behaviour::ManyPrinters, 20001,
                                   QStringLiteral("Room00000")}),
    [](const ::testing::TestParamInfo<NoDefaultRow> &info) { return std::string(info.param.name); });

// A printer system that falls silent while the dialog is open, and the teacher picks another
// printer in it: the dialog answers at once, says within the time limit that the printer system
// does not answer, and does not take that printer; cancelled, nothing has changed.
TEST(PrintDialogOnASilentPrinterSystem, AnswersAtOnceAndSaysSo)
{
    FakePrinterSystem fake(Behaviour::ManyPrinters);
    ASSERT_FALSE(fake.socketPath().isEmpty());
    setCupsServer(fake.socketPath());
    const Restore restoreServer([] { setCupsServer({}); });
    ReportedErrors errors;
    std::unique_ptr<TForm1> form;
    ASSERT_TRUE(openSettingsWindow(form));
    ASSERT_TRUE(form->plSetPrinter1.hasPrinter());
    form->edtPrintNum->setText(QStringLiteral("5"));

    std::optional<std::chrono::milliseconds> picked;
    std::optional<std::chrono::milliseconds> told;
    std::optional<std::chrono::milliseconds> longest;
    bool printOffered = true;
    bool stayedOpen = false;
    QString says;
    printOnceThroughTheDialog(form->btnPreview, [&](PrintDialog &dialog) {
        ASSERT_TRUE(waitForPrinterList(dialog));
        fake.setBehaviour(Behaviour::Silent);
        const LongestPause pause;
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(pickPrinter(dialog, QStringLiteral("Room00001")));
        picked = elapsedOf(clock);
        auto *state = dialog.findChild<QLabel *>(QStringLiteral("printerState"));
        if (QTest::qWaitFor([&] { return state->text() == printerSystemSilentMessage(false); },
                            int((kPrinterSystemAnswerTime + kSlack).count())))
            told = elapsedOf(clock);
        says = state->text();
        longest = pause.longest();
        printOffered = dialog.findChild<QPushButton *>(QStringLiteral("print"))->isEnabled();
        dialog.accept(); // a printer that did not answer is not taken
        stayedOpen = dialog.isVisible();
        dialog.reject();
    });

    ASSERT_TRUE(picked);
    EXPECT_LT(*picked, kAnswersAtOnce);
    ASSERT_TRUE(told) << "the dialog says: " << says.toStdString();
    EXPECT_LT(*told, kPrinterSystemAnswerTime + kSlack);
    ASSERT_TRUE(longest);
    EXPECT_LT(*longest, kAnswersAtOnce) << "the window stopped answering while the printer was asked";
    EXPECT_FALSE(printOffered);
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'/').toStdString();
    EXPECT_EQ(form->plSetPrinter1.printerName(), fake.queue());
    EXPECT_EQ(form->edtPrintNum->text(), QStringLiteral("5"));
    EXPECT_EQ(fake.jobsCreated(), 0);
}

// A printer whose description lists 40,000 paper sizes: the window answers all the while the
// printer is chosen and measured after its first frame, and asks for the description once.
// (Whether all of it arrives within the printer system's time limit depends on the machine's
// load; the window answers either way.)
TEST(StartUpOnAHugePpd, TheWindowAnswersWhileThePrinterIsMeasured)
{
    FakePrinterSystem fake;
    ASSERT_FALSE(fake.socketPath().isEmpty());
    fake.setPpd(FakePrinterSystem::hugePpd(40000));
    setCupsServer(fake.socketPath());
    const Restore restoreServer([] { setCupsServer({}); });
    auto form = std::make_unique<TForm1>();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const LongestPause pause;
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->plSetPrinter1.isChosen(); }, 30000));
    // The window measures the page once the choice is handed over.
    QTest::qWait(0);
    EXPECT_LT(pause.longest(), kAnswersAtOnce);
    EXPECT_EQ(fake.ppdRequests(), 1);
}

// Closed while the printer is still being chosen from a printer system that fell silent, the
// window goes at once; the choice ends on its own within its limit.
TEST(StartUpOnASilentPrinterSystem, ClosingTheWindowDuringTheChoiceClosesItAtOnce)
{
    FakePrinterSystem fake(Behaviour::ClosesThenSilent);
    ASSERT_FALSE(fake.socketPath().isEmpty());
    setCupsServer(fake.socketPath());
    const Restore restoreServer([] { setCupsServer({}); });
    auto form = std::make_unique<TForm1>();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.connections() > 0; }, 10000)) << "the choice never began";
    ASSERT_FALSE(form->plSetPrinter1.isChosen());
    QElapsedTimer clock;
    clock.start();
    form->close();
    form.reset();
    EXPECT_LT(elapsedOf(clock), kAnswersAtOnce);
}

std::string rowName(const ::testing::TestParamInfo<FaultRow> &info)
{
    return info.param.name;
}

// The faults zanomi-pdf can meet, and the fake answering: it asks the printer system only
// as it starts, and prints nothing.
std::vector<FaultRow> faultsAtStartUp()
{
    std::vector<FaultRow> rows;
    std::ranges::copy_if(kFaults, std::back_inserter(rows), [](const FaultRow &row) {
        return row.onset == Onset::FromTheStart && (!row.printerAtStartUp || row.message.isEmpty());
    });
    std::ranges::copy(kStartUpFaults, std::back_inserter(rows));
    std::ranges::copy(kCommandFaults, std::back_inserter(rows));
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Faults, PrinterSystemFault, ::testing::ValuesIn(kFaults), rowName);
INSTANTIATE_TEST_SUITE_P(Faults, PrinterSystemFaultAtStartUp, ::testing::ValuesIn(kStartUpFaults), rowName);
INSTANTIATE_TEST_SUITE_P(Faults, PdfCommandOnFaultyPrinterSystem, ::testing::ValuesIn(faultsAtStartUp()), rowName);

} // namespace
} // namespace zanomi
