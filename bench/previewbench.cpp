// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The settings window's main road, timed on the program's own window and preview: from the
// click on プレビュー until the preview window is on the screen, from a click on 次頁 or
// 前頁 until the other page is drawn, and from the click on 印刷 (the print dialog answered
// at once) until both pages are with the printer system.
//
//   previewbench [runs]
//
// Needs a display (bench/preview-bench.sh starts Xvfb and a private CUPS scheduler). Prints
// every run and the medians, in milliseconds.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/fmain.h"
#include "app/startup.h"
#include "preview/previewwindow.h"
#include "preview/printdialog.h"
#include "preview/printersettings.h"
#include "preview/printpreview.h"
#include "render/fontsetup.h"
#include "widgets/reportingapplication.h"
#include "widgets/firstframe.h"

namespace {

double milliseconds(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    using namespace zanomi;
    ReportingApplication app(argc, argv);
    installFontSubstitutions();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;

    TForm1 form;
    form.show();
    finishAfterFirstFrame(form);
    // A teacher's first click comes after the start-up's work that follows the first frame.
    bool started = false;
    afterFirstPaint(&form, [&started] { QTimer::singleShot(0, [&started] { started = true; }); });
    if (!QTest::qWaitForWindowExposed(&form) || !QTest::qWaitFor([&started] { return started; }, 30000)) {
        std::fprintf(stderr, "previewbench: the settings window never showed\n");
        return 1;
    }
    const bool printing = form.plSetPrinter1.hasPrinter();
    if (!printing)
        std::fprintf(stderr, "previewbench: no printer, only the preview is timed\n");

    QElapsedTimer sinceClick;
    QElapsedTimer sinceAnswer;
    std::vector<double> toPreview;
    std::vector<double> pageTurns;
    std::vector<double> toQueue;
    std::vector<double> answerToQueue;
    PrintPreview::setPrintDialogDriver([&](PrintDialog &dialog) {
        sinceAnswer.start();
        dialog.accept(); // all pages, as the dialog opens
    });
    PrintPreview::setPreviewDriver([&](PreviewWindow &window) {
        if (!QTest::qWaitForWindowExposed(&window))
            return;
        toPreview.push_back(milliseconds(sinceClick));
        // To the answer sheet and back, each page drawn on the screen before the clock stops.
        auto *view = window.findChild<QWidget *>(QStringLiteral("pageView"));
        for (const char *button : {"btnNextPage", "btnPriorPage"}) {
            QElapsedTimer sinceTurn;
            sinceTurn.start();
            window.findChild<QToolButton *>(QString::fromLatin1(button))->click();
            view->repaint();
            pageTurns.push_back(milliseconds(sinceTurn));
        }
        if (printing) {
            auto *print = window.findChild<QToolButton *>(QStringLiteral("btnPrint"));
            QElapsedTimer sincePrint;
            sincePrint.start();
            print->click();
            toQueue.push_back(milliseconds(sincePrint));
            answerToQueue.push_back(milliseconds(sinceAnswer));
        }
    });

    for (int run = 0; run < runs; ++run) {
        sinceClick.start();
        QTest::mouseClick(form.btnPreview, Qt::LeftButton);
        std::printf("run %2d: preview %6.1f ms, page turns %5.1f and %5.1f ms", run + 1,
                    toPreview.empty() ? 0.0 : toPreview.back(),
                    pageTurns.size() < 2 ? 0.0 : pageTurns[pageTurns.size() - 2],
                    pageTurns.empty() ? 0.0 : pageTurns.back());
        if (printing && !toQueue.empty())
            std::printf(", print %6.1f ms (dialog answered to queued %6.1f ms)", toQueue.back(),
                        answerToQueue.back());
        std::printf("\n");
    }
    std::printf("median: click to preview shown %.1f ms, page turn %.1f ms", median(toPreview), median(pageTurns));
    if (printing)
        std::printf(", print button to both pages queued %.1f ms (from the dialog's OK %.1f ms)",
                    median(toQueue), median(answerToQueue));
    std::printf("; worksheet number now %s\n", qPrintable(form.edtPrintNum->text()));
    return toPreview.size() == size_t(runs) ? 0 : 1;
}
