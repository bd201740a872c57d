// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The printer system failing after the program started, met from the settings window: the
// queue disabled or removed, the scheduler stopped before printing or in the middle of a job.
// Each fault must end in a message that says why, with the preview still open; once the
// printer is back the same preview prints, the settings window goes on working, and the
// worksheet number has counted exactly the pages the queue stored. (A cancelled print dialog
// is covered with the worksheet numbers in printing_test.) A stopped printer that takes the job
// and holds it is no fault: the pages count, and the teacher is told.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "cupssandbox.h"
#include "widgets/errorreport.h"
#include "app/fmain.h"
#include "pdfreadback.h"
#include "preview/previewwindow.h"
#include "preview/printpreview.h"
#include "printersystem/printjob.h"
#include "widgets/radiogroup.h"
#include "settingswindow.h"
#include "windowhelpers.h"
#include "printdialogdriving.h"

namespace zanomi {
namespace {

using namespace std::chrono_literals;

const QString kQueue = QStringLiteral("FinePrint");

void printAllPages(PrintDialog &dialog)
{
    dialog.findChild<QRadioButton *>(QStringLiteral("printAll"))->setChecked(true);
    dialog.accept();
}

// Whether the test made the scheduler ask for a user name and password.
bool &askingForPasswords()
{
    static bool asking = false;
    return asking;
}

// The sandbox as the fixture made it: a running scheduler with the FinePrint queue taking
// jobs. A fresh start wipes the queue's stored jobs and numbers jobs from 1 again.
void mendPrinting()
{
    // A scheduler that asks for passwords takes them no more.
    if (std::exchange(askingForPasswords(), false)) {
        ASSERT_TRUE(runCupsSandbox({QStringLiteral("policy"), QStringLiteral("open")}));
    }
    if (!printerSystemLists(kQueue)) {
        if (!runCupsSandbox({QStringLiteral("add"), kQueue})) {
            ASSERT_TRUE(runCupsSandbox({QStringLiteral("start")})) << "could not restart the scheduler";
        }
    }
    ASSERT_TRUE(runCupsSandbox({QStringLiteral("enable"), kQueue}));
}

int pagesStoredAfter(int jobId)
{
    int pages = 0;
    for (const PrintedJob &job : printedJobs()) {
        if (job.id > jobId)
            pages += pdfPageCount(job.dataPath);
    }
    return pages;
}

enum class FaultMoment {
    BeforePreview,   // between start-up and the click on プレビュー
    DialogOpen,      // while the print dialog is open
    JobCreated,      // the job exists in the queue, its document not yet sent
    DocumentSending, // part of the document has gone out
};

struct FaultCase
{
    const char *name;
    FaultMoment moment;
    QStringList sandboxCommand; // what breaks printing
    QString reason;             // the message starts with it
};

void PrintTo(const FaultCase &c, std::ostream *os) { *os << c.name; }

// The settings window, made while the printer is fine: the faults come after start-up.
class WindowOnTheSandboxQueue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString problem = cupsSandboxProblem();
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        mendPrinting();
        ASSERT_TRUE(openSettingsWindow(form));
        ASSERT_TRUE(form->plSetPrinter1.hasPrinter());
    }

    void TearDown() override
    {
        form.reset();
        // Later tests share the scheduler.
        mendPrinting();
    }

    ReportedErrors errors;
    std::unique_ptr<TForm1> form;
};

class PrintingFault : public WindowOnTheSandboxQueue, public ::testing::WithParamInterface<FaultCase>
{
protected:
    void breakPrinting()
    {
        if (GetParam().sandboxCommand.value(0) == QStringLiteral("policy"))
            askingForPasswords() = true;
        ASSERT_TRUE(runCupsSandbox(GetParam().sandboxCommand)) << GetParam().sandboxCommand.join(u' ').toStdString();
    }
};

TEST_P(PrintingFault, EndsInAMessageAndTheNumberCountsOnlyStoredPages)
{
    const FaultCase &c = GetParam();
    form->edtPrintNum->setText(QStringLiteral("5"));
    if (c.moment == FaultMoment::BeforePreview)
        breakPrinting();

    bool broken = false;
    const auto previousHook = setSpoolStageHook([&](SpoolStage stage) {
        const bool now = (c.moment == FaultMoment::JobCreated && stage == SpoolStage::JobCreated)
            || (c.moment == FaultMoment::DocumentSending && stage == SpoolStage::DocumentPieceSent);
        if (now && !broken) {
            broken = true;
            breakPrinting();
        }
    });
    const auto previousDialog = PrintPreview::setPrintDialogDriver([&](PrintDialog &dialog) {
        if (c.moment == FaultMoment::DialogOpen && !broken) {
            broken = true;
            breakPrinting();
        }
        printAllPages(dialog);
    });

    bool opened = false;
    QString numberAfterFault;
    QStringList messagesAfterFault;
    bool openAfterFault = false;
    QString numberAfterMend;
    bool openAfterMend = false;
    int lastJobAfterMend = 0;
    const auto previousPreview = PrintPreview::setPreviewDriver([&](PreviewWindow &window) {
        opened = true;
        auto *print = window.findChild<QToolButton *>(QStringLiteral("btnPrint"));
        ASSERT_NE(print, nullptr);
        QTest::mouseClick(print, Qt::LeftButton);
        numberAfterFault = form->edtPrintNum->text();
        messagesAfterFault = errors.messages;
        openAfterFault = window.isVisible();

        mendPrinting();
        lastJobAfterMend = lastPrintedJobId();
        QTest::mouseClick(print, Qt::LeftButton);
        numberAfterMend = form->edtPrintNum->text();
        openAfterMend = window.isVisible();
    });
    const Restore restore([&] {
        setSpoolStageHook(previousHook);
        PrintPreview::setPrintDialogDriver(previousDialog);
        PrintPreview::setPreviewDriver(previousPreview);
    });

    QTest::mouseClick(form->btnPreview, Qt::LeftButton);
    ASSERT_TRUE(opened);
    if (c.moment != FaultMoment::BeforePreview) {
        EXPECT_TRUE(broken) << "the fault was never made";
    }

    // The fault: one message with the reason, nothing counted, the preview still open.
    ASSERT_EQ(messagesAfterFault.size(), 1) << messagesAfterFault.join(u'/').toStdString();
    EXPECT_TRUE(messagesAfterFault.front().startsWith(c.reason + QStringLiteral("ため、印刷できませんでした")))
        << messagesAfterFault.front().toStdString();
    EXPECT_EQ(numberAfterFault, QStringLiteral("5"));
    EXPECT_TRUE(openAfterFault);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass stayed";

    // Mended, the same preview prints both pages and counts them.
    EXPECT_EQ(errors.messages.size(), 1) << errors.messages.join(u'/').toStdString();
    // Worksheet 5: the answer sheet is drawn as 4, and each printed page counts one.
    EXPECT_EQ(numberAfterMend, QStringLiteral("6"));
    EXPECT_TRUE(openAfterMend);
    const std::optional<PrintedJob> job = waitForPrintedJob(lastJobAfterMend);
    ASSERT_TRUE(job) << "the print after mending never reached the queue";
    EXPECT_EQ(pdfPageCount(job->dataPath), 2);

    // The settings window goes on working: the rules run, and the next worksheet is built
    // and printed with the next number.
    QTest::mouseClick(form->rgPolygonKind->button(3), Qt::LeftButton);
    EXPECT_TRUE(form->edtQuestMes1->text().contains(QStringLiteral("６つの数")))
        << form->edtQuestMes1->text().toStdString();
    form->edtMin->setFocus(Qt::MouseFocusReason);
    form->edtMin->setText(QStringLiteral("5"));
    form->edtMax->setText(QStringLiteral("8"));
    QTest::keyClick(form->edtMin, Qt::Key_Tab);
    EXPECT_EQ(form->edtMax->text(), QStringLiteral("15"));

    const auto secondPreview = PrintPreview::setPreviewDriver([&](PreviewWindow &window) {
        QTest::mouseClick(window.findChild<QToolButton *>(QStringLiteral("btnPrint")), Qt::LeftButton);
    });
    const Restore restoreSecond([&] { PrintPreview::setPreviewDriver(secondPreview); });
    QTest::mouseClick(form->btnPreview, Qt::LeftButton);
    EXPECT_EQ(errors.messages.size(), 1) << errors.messages.join(u'/').toStdString();
    EXPECT_EQ(form->edtPrintNum->text(), QStringLiteral("7"));
    const std::optional<PrintedJob> next = waitForPrintedJob(job->id);
    ASSERT_TRUE(next) << "the next worksheet never reached the queue";

    // Every page counted is a page the queue stored, and nothing else was sent.
    EXPECT_EQ(schedulerJobsAfter(next->id), kNoJobs) << "a job nobody counted";
    EXPECT_EQ(pagesStoredAfter(lastJobAfterMend), 4);
}

// A stopped printer (paused, or stopped by the printer system after a failure) still takes
// jobs: they wait in its queue and print once it is resumed. Such a job counts its pages, and
// the teacher, who would otherwise wait at a silent printer, is told why nothing comes out.
using PrintingOnAStoppedPrinter = WindowOnTheSandboxQueue;

TEST_F(PrintingOnAStoppedPrinter, TheJobWaitsCountedAndTheTeacherIsTold)
{
    form->edtPrintNum->setText(QStringLiteral("5"));
    ASSERT_TRUE(runCupsSandbox({QStringLiteral("pause"), kQueue}));
    const int before = lastPrintedJobId();
    const auto previousDialog = PrintPreview::setPrintDialogDriver(printAllPages);
    const auto previousPreview = PrintPreview::setPreviewDriver([&](PreviewWindow &window) {
        QTest::mouseClick(window.findChild<QToolButton *>(QStringLiteral("btnPrint")), Qt::LeftButton);
    });
    const Restore restore([&] {
        PrintPreview::setPrintDialogDriver(previousDialog);
        PrintPreview::setPreviewDriver(previousPreview);
    });
    QTest::mouseClick(form->btnPreview, Qt::LeftButton);

    // Worksheet 5 printed whole: the next is 6.
    EXPECT_EQ(form->edtPrintNum->text(), QStringLiteral("6"));
    ASSERT_EQ(errors.messages.size(), 1) << errors.messages.join(u'/').toStdString();
    EXPECT_TRUE(errors.messages.front().startsWith(QStringLiteral("印刷システムは印刷を受け付けましたが、プリンタ「FinePrint」が停止している")))
        << errors.messages.front().toStdString();
    EXPECT_TRUE(errors.messages.front().contains(QStringLiteral("paused by the test suite")))
        << errors.messages.front().toStdString();

    // Held in the stopped queue until the printer is resumed, then printed whole.
    const auto waiting = schedulerJobsAfter(before);
    ASSERT_TRUE(waiting) << "the printer system does not answer";
    ASSERT_EQ(waiting->size(), 1u);
    EXPECT_EQ(waiting->front().state, SchedulerJob::State::Pending) << "the stopped printer printed";
    EXPECT_EQ(lastPrintedJobId(), before) << "the stopped printer printed";
    ASSERT_TRUE(runCupsSandbox({QStringLiteral("enable"), kQueue}));
    const std::optional<PrintedJob> job = waitForPrintedJob(before);
    ASSERT_TRUE(job) << "the waiting job never printed";
    EXPECT_EQ(pdfPageCount(job->dataPath), 2);
}

INSTANTIATE_TEST_SUITE_P(
    AfterStartUp, PrintingFault,
    ::testing::Values(
        FaultCase{"queue_disabled_before_the_preview", FaultMoment::BeforePreview,
                  {"disable", kQueue}, QStringLiteral("プリンタ「FinePrint」が印刷を受け付けていない")},
        FaultCase{"queue_removed_before_the_preview", FaultMoment::BeforePreview,
                  {"remove", kQueue}, QStringLiteral("プリンタ「FinePrint」が見つからない")},
        FaultCase{"queue_removed_while_the_dialog_is_open", FaultMoment::DialogOpen,
                  {"remove", kQueue}, QStringLiteral("プリンタ「FinePrint」が見つからない")},
        // A real scheduler with AuthType Basic on every operation: no password is asked for,
        // the teacher is told that one is needed.
        FaultCase{"scheduler_asks_for_a_password_before_the_preview", FaultMoment::BeforePreview,
                  {"policy", "basic"},
                  QStringLiteral("印刷システム（CUPS）が、プリンタ「FinePrint」に印刷するにはユーザー名とパスワードが必要だと答えた")},
        FaultCase{"scheduler_stopped_before_the_preview", FaultMoment::BeforePreview,
                  {"stop"}, QStringLiteral("印刷システム（CUPS）に接続できない")},
        FaultCase{"scheduler_stopped_while_the_dialog_is_open", FaultMoment::DialogOpen,
                  {"stop"}, QStringLiteral("印刷システム（CUPS）に接続できない")},
        FaultCase{"scheduler_stopped_once_the_job_exists", FaultMoment::JobCreated,
                  {"stop"}, QStringLiteral("印刷システム（CUPS）との接続が途中で切れた")},
        FaultCase{"scheduler_stopped_while_the_document_goes_out", FaultMoment::DocumentSending,
                  {"stop"}, QStringLiteral("印刷システム（CUPS）との接続が途中で切れた")}),
    [](const ::testing::TestParamInfo<FaultCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace zanomi
