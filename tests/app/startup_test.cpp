// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The settings window is on the screen before the printer system is asked: its first frame
// does not wait for a scheduler that never answers, and the printer is chosen and measured
// right after it; a click on プレビュー before then chooses first and measures the right
// printer (tests/support/fakeprintersystem.h).
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/fmain.h"
#include "cupssandbox.h"
#include "fakeprintersystem.h"
#include "preview/previewwindow.h"
#include "preview/printpreview.h"
#include "printersystem/printersystemconnection.h"
#include "widgets/radiogroup.h"
#include "windowhelpers.h"

namespace zanomi {
namespace {

using namespace std::chrono_literals;
using Behaviour = FakePrinterSystem::Behaviour;

// The time of a widget's first paint, from when this clock is made.
class FirstPaintClock : public QObject
{
public:
    FirstPaintClock() { m_clock.start(); }
    void watch(QWidget &widget) { widget.installEventFilter(this); }
    std::optional<std::chrono::milliseconds> firstPaint;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !firstPaint)
            firstPaint = std::chrono::milliseconds(m_clock.elapsed());
        return false;
    }

private:
    QElapsedTimer m_clock;
};

class StartUp : public ::testing::Test
{
protected:
    void TearDown() override { setCupsServer({}); }
};

// The window started on a scheduler that never answers, up to its first frame.
class StartUpOnSilentScheduler : public StartUp
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(fake.socketPath().isEmpty());
        setCupsServer(fake.socketPath());
        form = std::make_unique<TForm1>();
        clock.watch(*form);
        form->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return clock.firstPaint.has_value(); }, 30000));
    }

    // Then the printer is chosen, within the limit, and none found.
    void expectNoPrinterFound()
    {
        EXPECT_FALSE(form->plSetPrinter1.hasPrinter());
        EXPECT_TRUE(form->plSetPrinter1.printerSystemSilent());
        EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'/').toStdString();
    }

    FakePrinterSystem fake{Behaviour::Silent};
    ReportedErrors errors;
    FirstPaintClock clock;
    std::unique_ptr<TForm1> form;
};

// A scheduler that never answers costs the window its printer, after the first frame: the
// frame itself comes as on a machine without a printer system.
TEST_F(StartUpOnSilentScheduler, FirstFrameDoesNotWaitForThePrinterSystem)
{
    EXPECT_LT(*clock.firstPaint, kPrinterSystemAnswerTime / 2) << "the first frame waited for the printer system";
    expectNoPrinterFound();
}

// While a scheduler that never answers has the printer system's time limit to do so, the
// window goes on answering: the printer is chosen beside it, not in its way.
TEST_F(StartUpOnSilentScheduler, WindowAnswersWhileThePrinterSystemIsSilent)
{
// A teacher's click right after the window came up: the settings rules run at once.
    QElapsedTimer answered;
    answered.start();
    bool clicked = false;
    QTimer::singleShot(0, form.get(), [&] {
        form->rgOpe->button(1)->click();
        clicked = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicked; }, 30000));
    EXPECT_LT(std::chrono::milliseconds(answered.elapsed()), kPrinterSystemAnswerTime / 3)
        << "the window waited for the printer system";
    EXPECT_EQ(form->rgOpe->itemIndex(), 1);
    EXPECT_TRUE(form->edtQuestMes1->text().contains(QStringLiteral("積"))) << form->edtQuestMes1->text().toStdString();
    // The printer system's silence is still found within its limit.
    expectNoPrinterFound();
}

// Right after the first frame the window knows its printer's page, unasked: also that of a
// queue named in Japanese, through the print dialog's printer.
TEST_F(StartUp, PrinterIsMeasuredRightAfterTheFirstFrame)
{
    for (const QString &queue : {QStringLiteral("FinePrint"), QStringLiteral("教室")}) {
        SCOPED_TRACE(queue.toStdString());
        FakePrinterSystem fake(Behaviour::Answers, queue);
        ASSERT_FALSE(fake.socketPath().isEmpty());
        setCupsServer(fake.socketPath());
        auto form = std::make_unique<TForm1>();
        form->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->pageGeometry().PrintLeft != 0; }, 10000));
        EXPECT_EQ(form->plSetPrinter1.printerName(), queue);
        EXPECT_EQ(form->pageGeometry().PrintLeft, 42) << "the fake printer's 12 pt margin";
        EXPECT_EQ(form->pageGeometry().PrintTop, 42);
    }
}

// プレビュー clicked before the printer is known: the printer is chosen first, and the sheet is
// laid out for its page, not for none.
TEST_F(StartUp, PreviewBeforeThePrinterIsKnownIsForThatPrinter)
{
    FakePrinterSystem fake;
    ASSERT_FALSE(fake.socketPath().isEmpty());
    setCupsServer(fake.socketPath());
    ReportedErrors errors;
    auto form = std::make_unique<TForm1>();
    std::optional<PageGeometry> measured;
    const auto previous = PrintPreview::setPreviewDriver([&](PreviewWindow &) { measured = form->pageGeometry(); });
    const Restore restore([&] { PrintPreview::setPreviewDriver(previous); });
    EXPECT_EQ(fake.ppdRequests(), 0) << "asked before the window was shown";
    form->btnPreview->click();
    ASSERT_TRUE(measured) << errors.messages.join(u'/').toStdString();
    EXPECT_EQ(measured->PrintLeft, 42);
    EXPECT_EQ(measured->PrintTop, 42);
}

} // namespace
} // namespace zanomi
