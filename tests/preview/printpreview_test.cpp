// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The print-preview component with its window and printing, on the suite's own CUPS
// scheduler: documents are recorded, shown in the real modal window (driven from inside its
// modal loop), printed through the real print dialog and read back from what the queue got.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <stdexcept>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cupssandbox.h"
#include "widgets/errorreport.h"
#include "pdfreadback.h"
#include "preview/pdfdocument.h"
#include "preview/previewwindow.h"
#include "preview/printersettings.h"
#include "preview/printchoices.h"
#include "preview/printpreview.h"
#include "render/pageplacement.h"
#include "windowhelpers.h"
#include "printdialogdriving.h"

namespace zanomi {
namespace {

using namespace std::chrono_literals;

// The sandbox's default queue. The expected refusal messages further down spell the name
// "FinePrint" out, so renaming the queue means changing those strings too.
const QString kQueue = QStringLiteral("FinePrint");
// This text goes on both pages and kAnswerText on page 2 alone, so finding kAnswerText in a
// printed file tells which page it holds.
const QString kQuestionText = QStringLiteral("問題No.7");
const QString kAnswerText = QStringLiteral("解答のページ");

// Two pages as the worksheet records them: a header line on each, and a wide band across
// the middle of page 1 that reaches into the margins, where it must be clipped away.
void recordTwoPages(PrintPreview &preview)
{
    preview.BeginDoc();
    // One reference serves both pages: after NewPage() the same canvas records onto the new page.
    PageCanvas &canvas = preview.canvas();
    canvas.font.height = 60;
    canvas.textOut(300, 300, kQuestionText);
    // 1485 is half the sheet's height of 2970 units, and the line runs over the full width from 0
    // to 2100, through both side margins. The drawing test looks at this band at x = 20 and x =
    // 2080 to see the clipping.
    canvas.pen.width = 200;
    canvas.moveTo(0, 1485);
    canvas.lineTo(2100, 1485);
    preview.NewPage();
    // The pen carries over to a new page, so the band's width of 200 has to be taken back here.
    canvas.pen.width = 2;
    canvas.textOut(300, 300, kQuestionText);
    canvas.textOut(300, 500, kAnswerText);
    preview.EndDoc();
}

// The words of one page of a printed PDF, joined by spaces.
QString printedText(const QString &path, int pageIndex)
{
    const std::vector<std::vector<PdfText>> pages = readPdfTexts(path);
    // A page the file does not have gives an empty string, so a text check fails instead of
    // reading past the vector. The negative index is ruled out before the cast, which would turn
    // it into a huge number.
    if (pageIndex < 0 || size_t(pageIndex) >= pages.size())
        return {};
    QStringList words;
    for (const PdfText &word : pages[size_t(pageIndex)])
        words << word.text;
    return words.join(u' ');
}

// Finds a button by object name at any depth in the window. An unknown name gives null, which the
// callers do not check, so the names used must be those listed in the caption test.
QToolButton *button(PreviewWindow &window, const char *name)
{
    return window.findChild<QToolButton *>(QString::fromLatin1(name));
}

QString pageStatus(PreviewWindow &window)
{
    return window.findChild<QLabel *>(QStringLiteral("pageStatus"))->text();
}

// Keys are sent to this area rather than to the window, and its scroll bars show whether the page
// fits the view.
QScrollArea *pageArea(PreviewWindow &window)
{
    return window.findChild<QScrollArea *>(QStringLiteral("pageArea"));
}

// Opens the preview and runs `drive` inside its modal loop.
void previewAndDrive(PrintPreview &preview, const std::function<void(PreviewWindow &)> &drive)
{
    // Shows that the driver ran at all: the checks inside `drive` would otherwise be passed over
    // in silence if the window never opened.
    bool driven = false;
    // The driver is a process-wide hook. The lambda refers to locals of this function, so the
    // previous driver has to be put back when the function is left, which the Restore below does
    // on a throw as well.
    const auto previous = PrintPreview::setPreviewDriver([&](PreviewWindow &window) {
        driven = true;
        // Clicks, sizes and scroll ranges mean something once the window is on the screen, so this
        // wait comes before the test's own steps.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        drive(window);
    });
    const Restore restore([&] { PrintPreview::setPreviewDriver(previous); });
    // Returns after the modal loop has ended, so everything the driver captured by reference is
    // still alive while it runs.
    preview.Preview();
    EXPECT_TRUE(driven) << "the preview window never ran its modal loop";
}

// Answers the print dialog: how the user leaves it.
using DialogAnswer = std::function<void(PrintDialog &)>;

// Calls accept() directly and so goes past the check the dialog makes when OK is clicked. The test
// that needs this check clicks the button itself.
void acceptAllPages(PrintDialog &dialog)
{
    dialog.findChild<QRadioButton *>(QStringLiteral("printAll"))->setChecked(true);
    dialog.accept();
}

// Page numbers count from 1 and both ends are printed. They are captured by value because the
// returned answer runs long after this call has ended.
DialogAnswer acceptRange(int from, int to)
{
    return [from, to](PrintDialog &dialog) {
        dialog.findChild<QRadioButton *>(QStringLiteral("printRange"))->setChecked(true);
        dialog.findChild<QSpinBox *>(QStringLiteral("from"))->setValue(from);
        dialog.findChild<QSpinBox *>(QStringLiteral("to"))->setValue(to);
        dialog.accept();
    };
}

void cancelDialog(PrintDialog &dialog)
{
    dialog.reject();
}

// Clicks the window's print button `times` times, answering each print dialog with
// `answer`; returns the pages OnPrint reported.
std::vector<int> printFromWindow(PrintPreview &preview, const DialogAnswer &answer, int times = 1,
                                 int pageOnView = 1, bool *windowStayedOpen = nullptr)
{
    std::vector<int> printed;
    // Collects the page numbers in the order they are reported, over all clicks: two prints of
    // both pages give 1, 2, 1, 2.
    preview.OnPrint = [&](PrintPreview &sender, int page) {
        EXPECT_EQ(&sender, &preview);
        printed.push_back(page);
    };
    // Set before the preview opens, because the click on the print button opens the dialog and the
    // hook must be there to answer it.
    const auto previousDialog = PrintPreview::setPrintDialogDriver(answer);
    const Restore restore([&] { PrintPreview::setPrintDialogDriver(previousDialog); });
    previewAndDrive(preview, [&](PreviewWindow &window) {
        // The page on view decides the range the dialog is preset with, so it is chosen before the
        // first click.
        window.showPage(pageOnView);
        for (int i = 0; i < times; ++i)
            QTest::mouseClick(button(window, "btnPrint"), Qt::LeftButton);
        // Read while the driver still runs: once the preview has returned, the window no longer
        // tells whether printing closed it.
        if (windowStayedOpen)
            *windowStayedOpen = window.isVisible();
    });
    // The callback writes into a local vector while the preview lives on in the fixture, so it
    // must not stay behind after the return.
    preview.OnPrint = nullptr;
    return printed;
}

// Base of the fixtures that need the suite's scheduler. A fatal failure in SetUp() keeps the
// test's body from running, so a broken sandbox is reported by its own reason. Members of derived
// fixtures are built before this check.
class SandboxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString problem = cupsSandboxProblem();
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    }
};

// ---- The document ---------------------------------------------------------------------------

class PreviewDocument : public SandboxTest
{
protected:
    // Declared before the preview, which is built with it: members are made in this order and
    // destroyed in reverse, so the settings outlive the preview.
    PrinterSettings m_printer;
    PrintPreview m_preview{m_printer};
};

TEST_F(PreviewDocument, BeginDocDiscardsThePreviousDocumentAndClipsToThePrinter)
{
    // Without a printer the printable area is empty, and the checks of the margins below would
    // have nothing to measure.
    ASSERT_TRUE(m_printer.hasPrinter());
    recordTwoPages(m_preview);
    ASSERT_EQ(m_preview.pageCount(), 2);

    // Two pages are recorded by now; beginning again must leave one page with no commands on it.
    m_preview.BeginDoc();
    EXPECT_EQ(m_preview.pageCount(), 1);
    EXPECT_TRUE(m_preview.pages().front().commands().empty());
    // The sandbox printer's margins are 12 pt (4.23 mm) on every side of the A4 sheet.
    const QRect area = m_preview.pages().front().printableArea();
    EXPECT_EQ(area, m_printer.printableArea());
    // 12 pt are 12 * 254 / 72 = 42.3 units of a tenth of a millimetre.
    EXPECT_NEAR(area.left(), 42, 1);
    EXPECT_NEAR(area.top(), 42, 1);
    // QRect::right() names the last unit inside the rectangle, one less than left plus width. The
    // margin begins at 2100 - 42.3 = 2057.7, so the last unit is about 2057, which is 2100 - 43;
    // the bottom works the same way.
    EXPECT_NEAR(area.right(), 2100 - 43, 1);
    EXPECT_NEAR(area.bottom(), 2970 - 43, 1);
    m_preview.EndDoc();
}

TEST_F(PreviewDocument, NewPageKeepsPenFontAndBrushColourButClearsTheBrush)
{
    m_preview.BeginDoc();
    PageCanvas &canvas = m_preview.canvas();
    canvas.pen.width = 7;
    canvas.font.face = QStringLiteral("ＭＳ ゴシック");
    canvas.font.height = 80;
    canvas.font.bold = true;
    canvas.brush.color = Qt::white;
    // Set to false so that the reset shows: after NewPage() the brush must be clear again while
    // its colour stays.
    canvas.brush.isClear = false;
    // A copy taken before the page changes, as `canvas.font` is the live object being tested.
    const CanvasFont font = canvas.font;

    m_preview.NewPage();
    EXPECT_EQ(m_preview.pageCount(), 2);
    EXPECT_EQ(canvas.pen.width, 7);
    EXPECT_EQ(canvas.font, font);
    EXPECT_EQ(canvas.brush.color, QColor(Qt::white));
    EXPECT_TRUE(canvas.brush.isClear);
    canvas.textOut(0, 0, kAnswerText);
    m_preview.EndDoc();
    // Setting pen, font and brush records no command by itself, so page 1 stays empty, and the one
    // text went to the page that was current when it was drawn.
    EXPECT_EQ(m_preview.pages()[0].commands().size(), 0u);
    EXPECT_EQ(m_preview.pages()[1].commands().size(), 1u);
}

// The hourglass shows from BeginDoc to EndDoc, and the override-cursor stack is left as it
// was found on every path, including a build that throws and one that is never closed.
TEST_F(PreviewDocument, HourglassStaysBalancedOnEveryPath)
{
    // One way to use the component. The steps may leave the document in any state; the loop below
    // then checks the cursor in the same way for each.
    struct Case
    {
        const char *name;
        std::function<void(PrintPreview &)> steps;
    };
    // The unbalanced cases catch opposite mistakes. With two begins, a cursor pushed twice would
    // outlive the single end. With an end and no begin, an unconditional pop would take away the
    // cross cursor that belongs to someone else.
    const Case cases[] = {
        {"begin then end", [](PrintPreview &p) { p.BeginDoc(); p.EndDoc(); }},
        {"two begins, one end", [](PrintPreview &p) { p.BeginDoc(); p.BeginDoc(); p.EndDoc(); }},
        {"end without begin", [](PrintPreview &p) { p.EndDoc(); p.EndDoc(); }},
        {"build throws inside a guard",
         [](PrintPreview &p) {
             try {
                 p.BeginDoc();
                 // Made after BeginDoc() so that it ends the document while the exception unwinds,
                 // before the handler is entered. This is the pattern a caller needs when building
                 // a page can throw.
                 const Restore guard([&] { p.EndDoc(); });
                 EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
                 throw UserError(QStringLiteral("'x' は整数ではありません"));
             } catch (const UserError &) {
             }
         }},
        {"preview closes an open document",
         [](PrintPreview &p) {
             // The document is left open on purpose and no step ends it, so the check after the
             // steps passes only if the preview has closed it.
             p.BeginDoc();
             previewAndDrive(p, [](PreviewWindow &) {
                 EXPECT_NE(QApplication::overrideCursor(), nullptr) << "someone else's cursor";
             });
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Someone else's override below ours must survive untouched.
        QApplication::setOverrideCursor(Qt::CrossCursor);
        {
            // Lives in an inner block so that its destructor has run before the cursor stack is
            // checked, which covers a pop too many at destruction as well.
            PrintPreview preview(m_printer);
            c.steps(preview);
            // Asked while the component still exists; otherwise its destructor could hide an
            // hourglass that the steps left on.
            EXPECT_FALSE(preview.showsBusyCursor());
        }
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
        // Taking off the one cursor the loop pushed must empty the stack. A shape check alone
        // would miss a second cursor lying underneath.
        QApplication::restoreOverrideCursor();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    // A component destroyed while recording takes its hourglass with it.
    {
        // Here the destructor alone has to remove the hourglass: there is no EndDoc() and no
        // preview.
        PrintPreview preview(m_printer);
        preview.BeginDoc();
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// ---- The window -----------------------------------------------------------------------------

class PreviewWindowTest : public PreviewDocument
{
protected:
    // Every test of this fixture starts with a finished document of two pages, so page 1 is the
    // first and page 2 the last in the checks that follow.
    void SetUp() override
    {
        PreviewDocument::SetUp();
        recordTwoPages(m_preview);
    }
};

TEST_F(PreviewWindowTest, OpensModallyOnPageOneWithTheCaptionsInOrder)
{
    previewAndDrive(m_preview, [](PreviewWindow &window) {
        EXPECT_EQ(QApplication::activeModalWidget(), &window);
        EXPECT_TRUE(window.isModal());
        EXPECT_EQ(window.windowTitle(), kPreviewTitle);
        const Qt::WindowFlags flags = window.windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
        // A window of fixed size has equal minimum and maximum widths.
        EXPECT_LT(window.minimumWidth(), window.maximumWidth()) << "the window must be resizable";

        QStringList captions;
        QStringList names;
        const auto *toolBar = window.findChild<QToolBar *>(QStringLiteral("toolBar"));
        // A fatal assertion in a lambda returns from the lambda, not from the test; the failure is
        // recorded all the same.
        ASSERT_NE(toolBar, nullptr);
        for (QAction *action : toolBar->actions()) {
            // The tool bar also holds actions whose widget is no tool button, such as separators;
            // the cast gives null for those and they are passed over. The order of the actions is
            // the order on the screen.
            if (auto *tool = qobject_cast<QToolButton *>(toolBar->widgetForAction(action))) {
                EXPECT_TRUE(tool->isVisible()) << tool->text().toStdString();
                captions << tool->text();
                names << tool->objectName();
            }
        }
        EXPECT_EQ(captions, (QStringList{"印刷 (&P)", "先頭頁", "前頁", "次頁", "最終頁", "縮小",
                                         "拡大", "全体", "頁幅", "閉じる(&X)"}));
        // The other tests find the buttons by these names, so a renamed button shows here first.
        EXPECT_EQ(names, (QStringList{"btnPrint", "btnFirstPage", "btnPriorPage", "btnNextPage",
                                      "btnLastPage", "btnZoomDown", "btnZoomUp", "btnPageWhole",
                                      "btnPageWidth", "btnClose"}));

        EXPECT_EQ(window.currentPage(), 1);
        EXPECT_EQ(pageStatus(window), QStringLiteral("1 / 2 ページ"));
        EXPECT_EQ(window.zoomMode(), PreviewWindow::ZoomMode::WholePage);
        // Whole page: the full sheet fits the view without scrolling.
        EXPECT_EQ(pageArea(window)->verticalScrollBar()->maximum(), 0);
        // A scroll bar whose maximum is 0 has nowhere to go, which is how these tests tell that
        // the page fits in that direction.
        EXPECT_EQ(pageArea(window)->horizontalScrollBar()->maximum(), 0);
    });
}

TEST_F(PreviewWindowTest, CloseButtonAndEscapeEndThePreview)
{
    // Both passes use the same preview, so this also shows that a document can be previewed again
    // after its window was closed.
    for (const bool useEscape : {false, true}) {
        SCOPED_TRACE(useEscape ? "Escape" : "close button");
        bool closedByUser = false;
        previewAndDrive(m_preview, [&](PreviewWindow &window) {
            if (useEscape)
                QTest::keyClick(pageArea(window), Qt::Key_Escape);
            else
                QTest::mouseClick(button(window, "btnClose"), Qt::LeftButton);
            // Read inside the driver, because Preview() also returns for drives that never close
            // the window; its return alone would not prove that the click or key did it.
            closedByUser = !window.isVisible();
        });
        EXPECT_TRUE(closedByUser);
    }
}

TEST_F(PreviewWindowTest, ButtonsAndKeysTurnThePages)
{
    // One move and the page it must lead to. The steps form a chain: each starts on the page the
    // step before it left, so their order matters.
    struct Step
    {
        const char *what;
        std::function<void(PreviewWindow &)> act;
        int pageAfter;
    };
    // Makes a step from a button's name. The lambda keeps the pointer, which is fine for the
    // string literals passed here.
    const auto click = [](const char *name) {
        return [name](PreviewWindow &w) { QTest::mouseClick(button(w, name), Qt::LeftButton); };
    };
    const auto key = [](Qt::Key k) {
        return [k](PreviewWindow &w) { QTest::keyClick(pageArea(w), k); };
    };
    // The window opens on page 1. The first and third steps press buttons that the checks below
    // expect to be disabled at that point, so the page must stay where it is. The keys come after
    // that and walk between pages 1 and 2 again.
    const Step steps[] = {
        {"prior on the first page stays", click("btnPriorPage"), 1},
        {"next", click("btnNextPage"), 2},
        {"next on the last page stays", click("btnNextPage"), 2},
        {"first", click("btnFirstPage"), 1},
        {"last", click("btnLastPage"), 2},
        {"prior", click("btnPriorPage"), 1},
        {"PageDown on a whole page turns it", key(Qt::Key_PageDown), 2},
        {"PageUp", key(Qt::Key_PageUp), 1},
        {"End", key(Qt::Key_End), 2},
        {"Home", key(Qt::Key_Home), 1},
        {"Right with nothing to scroll sideways", key(Qt::Key_Right), 2},
        {"Left", key(Qt::Key_Left), 1},
    };
    previewAndDrive(m_preview, [&](PreviewWindow &window) {
        for (const Step &step : steps) {
            SCOPED_TRACE(step.what);
            step.act(window);
            EXPECT_EQ(window.currentPage(), step.pageAfter);
            EXPECT_EQ(pageStatus(window), QStringLiteral("%1 / 2 ページ").arg(step.pageAfter));
            // The backward pair is enabled from page 2 on and the forward pair up to the page
            // before the last, which with two pages means that one pair is always disabled.
            EXPECT_EQ(button(window, "btnPriorPage")->isEnabled(), step.pageAfter > 1);
            EXPECT_EQ(button(window, "btnFirstPage")->isEnabled(), step.pageAfter > 1);
            EXPECT_EQ(button(window, "btnNextPage")->isEnabled(), step.pageAfter < 2);
            EXPECT_EQ(button(window, "btnLastPage")->isEnabled(), step.pageAfter < 2);
        }
    });
}

TEST_F(PreviewWindowTest, ZoomFromButtonsKeysAndWheel)
{
    previewAndDrive(m_preview, [](PreviewWindow &window) {
        QScrollArea *area = pageArea(window);
        // Kept for the end of the test, where the fit must come back to this very factor and then
        // shrink with the window.
        const double whole = window.zoomFactor();
        // Sends a wheel turn to the middle of the viewport. Qt counts in eighths of a degree, so
        // 120 is one notch of a common wheel; a positive value turns away from the user.
        const auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
            const QPoint at = area->viewport()->rect().center();
            QWheelEvent event(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                              Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
            // sendEvent() delivers the event before it returns, so the checks can follow without
            // waiting.
            QApplication::sendEvent(area->viewport(), &event);
        };

        QTest::mouseClick(button(window, "btnZoomUp"), Qt::LeftButton);
        EXPECT_EQ(window.zoomMode(), PreviewWindow::ZoomMode::Fixed);
        EXPECT_GT(window.zoomFactor(), whole);

        // Starts from a known factor so that the steps can be checked exactly: plus gives 1.25,
        // two minuses go through 1.0 to 0.75, one notch with Ctrl gives 1.0, and two notches back
        // go through 0.75 to 2/3.
        window.setZoomFactor(1.0);
        const char *const status = "zoomStatus";
        EXPECT_EQ(window.findChild<QLabel *>(status)->text(), QStringLiteral("100%"));
        QTest::keyClick(area, Qt::Key_Plus);
        EXPECT_DOUBLE_EQ(window.zoomFactor(), 1.25);
        QTest::keyClick(area, Qt::Key_Minus);
        QTest::keyClick(area, Qt::Key_Minus);
        EXPECT_DOUBLE_EQ(window.zoomFactor(), 0.75);
        wheel(120, Qt::ControlModifier);
        EXPECT_DOUBLE_EQ(window.zoomFactor(), 1.0);
        // Two notches in one event count as two zoom steps, not one.
        wheel(-240, Qt::ControlModifier);
        EXPECT_DOUBLE_EQ(window.zoomFactor(), 2.0 / 3);

        // Zoomed in, PageDown scrolls first and turns the page only at the bottom.
        window.setZoomFactor(2.0);
        window.showFirstPage();
        QScrollBar *bar = area->verticalScrollBar();
        // Needs a page taller than the view; with nothing to scroll, PageDown would turn the page
        // at once and the checks below would test something else.
        ASSERT_GT(bar->maximum(), 0);
        bar->setValue(0);
        QTest::keyClick(area, Qt::Key_PageDown);
        EXPECT_EQ(window.currentPage(), 1);
        EXPECT_GT(bar->value(), 0);
        // Goes to the bottom directly, so that the next key press has nothing left to scroll on
        // this page.
        bar->setValue(bar->maximum());
        QTest::keyClick(area, Qt::Key_PageDown);
        EXPECT_EQ(window.currentPage(), 2);
        EXPECT_EQ(bar->value(), 0) << "the next page starts at its top";
        // The wheel at the top of page 2 turns back to the bottom of page 1.
        wheel(120, Qt::NoModifier);
        EXPECT_EQ(window.currentPage(), 1);
        // Turning back with the wheel must land at the bottom, so that the reader goes on upwards
        // from where the previous page ends.
        EXPECT_EQ(bar->value(), bar->maximum());

        // Zoom stops at its ends; the buttons say so.
        for (int i = 0; i < 20; ++i)
            QTest::mouseClick(button(window, "btnZoomUp"), Qt::LeftButton);
        // Twenty clicks are more than the steps from 2.0 up to the limit; the extra ones must
        // change nothing.
        EXPECT_DOUBLE_EQ(window.zoomFactor(), 4.0);
        EXPECT_FALSE(button(window, "btnZoomUp")->isEnabled());
        for (int i = 0; i < 20; ++i)
            QTest::mouseClick(button(window, "btnZoomDown"), Qt::LeftButton);
        // The same from the top end down to the smallest factor, where the other button goes grey.
        EXPECT_DOUBLE_EQ(window.zoomFactor(), 0.1);
        EXPECT_FALSE(button(window, "btnZoomDown")->isEnabled());

        // The fits follow the window's size.
        QTest::mouseClick(button(window, "btnPageWidth"), Qt::LeftButton);
        EXPECT_EQ(window.zoomMode(), PreviewWindow::ZoomMode::PageWidth);
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
        // Fitted to its width, a portrait page is taller than the view, so there is still
        // something to scroll downwards.
        EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
        QTest::mouseClick(button(window, "btnPageWhole"), Qt::LeftButton);
        // The window has not changed its size so far, so the fit must give the factor measured at
        // the start.
        EXPECT_DOUBLE_EQ(window.zoomFactor(), whole);
        window.resize(window.width() / 2, window.height() / 2);
        // Lets the pending resize and layout events run; before that the factor could still be the
        // one for the old size.
        QApplication::processEvents();
        EXPECT_LT(window.zoomFactor(), whole);
        EXPECT_EQ(area->verticalScrollBar()->maximum(), 0);
    });
}

// A double-click on the page switches between the whole page and actual size, keeping the
// point of the sheet under the pointer where it is. It once ended the program at once.
TEST_F(PreviewWindowTest, DoubleClickOnThePageSwitchesBetweenWholePageAndActualSize)
{
    previewAndDrive(m_preview, [](PreviewWindow &window) {
        QScrollArea *area = pageArea(window);
        QWidget *view = window.findChild<QWidget *>(QStringLiteral("pageView"));
        ASSERT_NE(view, nullptr);
        // Turns a viewport position into a point on the sheet in page units: into the coordinates
        // of the view, less its border of 12 pixels, divided by the pixels per unit. It reads
        // scroll position and scale at the time of the call, so it serves before and after the
        // zoom.
        const auto sheetPointAt = [&](const QPoint &inViewport) {
            return QPointF(view->mapFrom(area->viewport(), inViewport) - QPoint(12, 12))
                / window.pixelsPerUnit();
        };
        // Off the centre on purpose: a zoom that kept the middle of the view in place instead of
        // the pointer's position would move this point and be noticed.
        const QPoint pointer = area->viewport()->rect().center() + QPoint(40, -60);
        const QPointF before = sheetPointAt(pointer);

        QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, view->mapFrom(area->viewport(), pointer));
        EXPECT_EQ(window.zoomMode(), PreviewWindow::ZoomMode::Fixed);
        EXPECT_DOUBLE_EQ(window.zoomFactor(), 1.0);
        const QPointF after = sheetPointAt(pointer);
        // Three units are 0.3 mm, room for scroll positions that are whole pixels.
        EXPECT_NEAR(after.x(), before.x(), 3.0);
        EXPECT_NEAR(after.y(), before.y(), 3.0);

        // The pointer is mapped again because the first double-click has resized and scrolled the
        // view: the same place on the screen is now another position in the widget.
        QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, view->mapFrom(area->viewport(), pointer));
        EXPECT_EQ(window.zoomMode(), PreviewWindow::ZoomMode::WholePage);
        // Other buttons leave the zoom alone.
        QTest::mouseDClick(view, Qt::RightButton, Qt::NoModifier, view->rect().center());
        EXPECT_EQ(window.zoomMode(), PreviewWindow::ZoomMode::WholePage);
    });
}

// What the window draws: white paper, the recorded ink, nothing in the printer's margins.
TEST_F(PreviewWindowTest, DrawsThePageOnWhitePaperClippedToThePrintableArea)
{
    previewAndDrive(m_preview, [](PreviewWindow &window) {
        window.setZoomFactor(1.0);
        QWidget *view = window.findChild<QWidget *>(QStringLiteral("pageView"));
        ASSERT_NE(view, nullptr);
        // grab() paints the whole widget, including what is scrolled out of sight, so points
        // anywhere on the sheet can be looked at.
        const QImage image = view->grab().toImage();
        const double scale = window.pixelsPerUnit();
        // Sheet position of a page point in the grabbed view (12 px border).
        const auto at = [&](double x, double y) {
            return image.pixelColor(int(12 + x * scale), int(12 + y * scale));
        };
        EXPECT_EQ(at(1050, 600), QColor(Qt::white)) << "paper";
        EXPECT_EQ(at(1050, 1485), QColor(Qt::black)) << "the band inside the printable area";
        // 20 units are 2 mm from the edge and so inside the margin of about 42 units; 2080 is as
        // far from the right edge. The recorded line covers both points, so white here comes from
        // the clipping.
        EXPECT_EQ(at(20, 1485), QColor(Qt::white)) << "the band clipped in the left margin";
        EXPECT_EQ(at(2080, 1485), QColor(Qt::white)) << "the band clipped in the right margin";
        int inkInHeader = 0;
        // Looks along one row at y = 330, which crosses the text drawn at 300 with a height of 60.
        // Smoothed glyph edges are grey, so anything darker than half counts as ink, and a single
        // hit is enough.
        for (int x = 300; x < 600; x += 2)
            inkInHeader += at(x, 330).lightness() < 128 ? 1 : 0;
        EXPECT_GT(inkInHeader, 0) << "the header text was drawn";
    });
}

// ---- Printing -------------------------------------------------------------------------------

class PreviewPrinting : public PreviewWindowTest
{
};

// Which pages the print dialog's choices print, and how many OnPrint counts: each job that
// reached the queue holds exactly the counted pages.
TEST_F(PreviewPrinting, CountsExactlyThePagesThatReachTheQueue)
{
    // One answer to the dialog, the page on view and the number of clicks, with the pages that
    // OnPrint must report in order.
    struct Case
    {
        const char *name;
        DialogAnswer answer;
        int pageOnView;
        int times;
        std::vector<int> printed;
    };
    const Case cases[] = {
        {"all pages", acceptAllPages, 1, 1, {1, 2}},
        {"the range preset to the page on view", acceptRange(2, 2), 2, 1, {2}},
        {"a range of both pages", acceptRange(1, 2), 1, 1, {1, 2}},
        {"all pages, twice from one preview", acceptAllPages, 1, 2, {1, 2, 1, 2}},
        {"cancelled", cancelDialog, 1, 1, {}},
        {"closed without an answer", [](PrintDialog &) {}, 1, 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Jobs are found by their number, so the last one before printing marks where the new ones
        // begin.
        const int before = lastPrintedJobId();
        EXPECT_EQ(printFromWindow(m_preview, c.answer, c.times, c.pageOnView), c.printed);

        // Each print is one job; together they hold the counted pages.
        int pagesInJobs = 0;
        int after = before;
        // Where nothing is to be printed the loop does not run, since waiting for a job that must
        // not come would only cost time; the check after the loop covers that case.
        for (int job = 0; job < (c.printed.empty() ? 0 : c.times); ++job) {
            const std::optional<PrintedJob> printed = waitForPrintedJob(after);
            ASSERT_TRUE(printed) << "the queue got no job";
            EXPECT_EQ(printed->title, kPreviewTitle);
            pagesInJobs += pdfPageCount(printed->dataPath);
            // Moves the mark on, so that the next wait finds the following job rather than this
            // one again.
            after = printed->id;
        }
        // Printed twice, the two-page document makes two jobs of 2 pages, 4 together, equal to the
        // four numbers reported.
        EXPECT_EQ(pagesInJobs, int(c.printed.size()));
        EXPECT_EQ(schedulerJobsAfter(after), kNoJobs) << "a job nobody counted";
    }
}

TEST_F(PreviewPrinting, DialogOffersThePagesWithThePageOnViewPreset)
{
    // Set by the answer itself; without it the test would pass if the dialog never came up.
    bool asked = false;
    printFromWindow(
        m_preview,
        [&](PrintDialog &dialog) {
            asked = true;
            const auto *from = dialog.findChild<QSpinBox *>(QStringLiteral("from"));
            const auto *to = dialog.findChild<QSpinBox *>(QStringLiteral("to"));
            ASSERT_TRUE(from && to);
            EXPECT_TRUE(from->isEnabled() && to->isEnabled());
            EXPECT_EQ(from->minimum(), 1);
            EXPECT_EQ(from->maximum(), 2);
            EXPECT_EQ(to->minimum(), 1);
            EXPECT_EQ(to->maximum(), 2);
            // The preset comes from the page on view, 2, which is the last argument of this call.
            // Printing all pages is still the choice selected at first, as checked below.
            EXPECT_EQ(from->value(), 2);
            EXPECT_EQ(to->value(), 2);
            EXPECT_TRUE(dialog.findChild<QRadioButton *>(QStringLiteral("printAll"))->isChecked());
            EXPECT_FALSE(dialog.findChild<QRadioButton *>(QStringLiteral("printRange"))->isChecked());
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("印刷"));
            dialog.reject();
        },
        1, 2);
    EXPECT_TRUE(asked);
}

// The whole road: what the queue stores is the recorded document, A4, with its text.
TEST_F(PreviewPrinting, QueueReceivesBothPagesAsOnePdfWithTheirJapaneseText)
{
    // Taken before the click, so that a job left by an earlier test cannot be mistaken for this
    // one.
    const int before = lastPrintedJobId();
    ASSERT_EQ(printFromWindow(m_preview, acceptAllPages), (std::vector<int>{1, 2}));

    const std::optional<PrintedJob> job = waitForPrintedJob(before);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->title, kPreviewTitle);
    ASSERT_TRUE(job->dataPath.endsWith(QStringLiteral(".pdf")));
    // Both pages travel in one job and one file, not one job per page.
    ASSERT_EQ(pdfPageCount(job->dataPath), 2);
    for (int page = 0; page < 2; ++page) {
        const QSizeF size = pdfPageSize(job->dataPath, page);
        EXPECT_NEAR(size.width(), 595.3, 1.0);
        EXPECT_NEAR(size.height(), 841.9, 1.0);
    }
    const QString first = printedText(job->dataPath, 0);
    // The question's text is on both pages, so it is the answer's text, present here and absent
    // from the first page, that proves the pages are in order.
    const QString second = printedText(job->dataPath, 1);
    EXPECT_TRUE(first.contains(kQuestionText)) << first.toStdString();
    EXPECT_FALSE(first.contains(kAnswerText)) << first.toStdString();
    EXPECT_TRUE(second.contains(kQuestionText)) << second.toStdString();
    EXPECT_TRUE(second.contains(kAnswerText)) << second.toStdString();

    // Page units land on the sheet unchanged: 300 units = 30 mm = 85 pt from the left.
    const auto words = readPdfTexts(job->dataPath);
    const auto found = std::find_if(words[0].begin(), words[0].end(),
                                    [](const PdfText &w) { return w.text == kQuestionText; });
    ASSERT_NE(found, words[0].end());
    EXPECT_NEAR(found->box.left(), 300 * 72 / 254.0, 2.0);
}

// When the printer system refuses the job: a message with the reason, nothing counted,
// nothing half-printed, and the preview still open for another try.
class PreviewPrintingFailure : public PreviewPrinting
{
protected:
    void TearDown() override
    {
        // Later tests share the scheduler: leave it as the fixture made it.
        setCupsServer({});
        // One of the cases removes the queue altogether and the others leave it in place, so it is
        // added again only when the system no longer lists it.
        if (!printerSystemLists(kQueue))
            runCupsSandbox({QStringLiteral("add"), kQueue});
        // Comes last because a queue has to exist before it can be enabled. The test also calls
        // this function between its cases, so it has to work when there is nothing to mend.
        runCupsSandbox({QStringLiteral("enable"), kQueue});
    }
};

TEST_F(PreviewPrintingFailure, ReportsTheReasonAndCountsNothing)
{
    // One way for printing to fail and the start of the message it must give.
    struct Case
    {
        const char *name;
        std::function<void()> breakPrinting; // runs while the print dialog is open
        QString reason;
    };
    // Each failure sets in with the dialog already open, after the printer was found in order, so
    // it has to be noticed when the job is sent and not when the dialog is opened.
    const Case cases[] = {
        {"queue disabled", [] { ASSERT_TRUE(runCupsSandbox({"disable", kQueue})); },
         QStringLiteral("プリンタ「FinePrint」が印刷を受け付けていない")},
        {"queue removed", [] { ASSERT_TRUE(runCupsSandbox({"remove", kQueue})); },
         QStringLiteral("プリンタ「FinePrint」が見つからない")},
        // A scheduler that went away leaves no socket behind.
        {"scheduler gone", [] { setCupsServer(QStringLiteral("/nonexistent/zanomi/cups.sock")); },
         QStringLiteral("印刷システム（CUPS）に接続できない")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = lastPrintedJobId();
        // Gathers the messages the program reports while it is in scope; a new one for each case
        // keeps the count at one.
        ReportedErrors reports;
        bool stayedOpen = false;
        const std::vector<int> printed = printFromWindow(
            m_preview,
            [&](PrintDialog &dialog) {
                // The order matters: the printer breaks first, then the user confirms.
                c.breakPrinting();
                dialog.accept();
            },
            1, 1, &stayedOpen);
        EXPECT_TRUE(printed.empty());
        EXPECT_TRUE(stayedOpen);
        ASSERT_EQ(reports.messages.size(), 1);
        EXPECT_TRUE(reports.messages.front().startsWith(c.reason + QStringLiteral("ため、印刷できませんでした")))
            << reports.messages.front().toStdString();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass stayed";

        // Mends the printer now rather than at the end of the test. A job that had merely been
        // held back by the disabled queue would go through at this point, which the next check
        // would see.
        TearDown();
        EXPECT_EQ(schedulerJobsAfter(before), kNoJobs) << "a refused job was printed after all";
        // Mended, the same preview prints again.
        EXPECT_EQ(printFromWindow(m_preview, acceptAllPages), (std::vector<int>{1, 2}));
        // Waits for the job to arrive, so that the next case takes its starting number after this
        // job and does not count it as its own.
        ASSERT_TRUE(waitForPrintedJob(before));
    }
}

// "Print to file" in the dialog: the file is the paper, so its pages count.
TEST_F(PreviewPrinting, PrintToFileWritesThePdfAndCountsItsPages)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fileName = folder.filePath(QStringLiteral("worksheet.pdf"));
    const int before = lastPrintedJobId();

    // The file name is filled in after the PDF entry is picked, and the range is confirmed last,
    // since accepting ends the dialog.
    const auto toFile = [&](PrintDialog &dialog) {
        auto *printers = dialog.findChild<QComboBox *>(QStringLiteral("printers"));
        ASSERT_NE(printers, nullptr);
        printers->setCurrentIndex(printers->count() - 1); // "Print to File (PDF)"
        dialog.findChild<QLineEdit *>(QStringLiteral("filename"))->setText(fileName);
        acceptRange(2, 2)(dialog);
    };
    EXPECT_EQ(printFromWindow(m_preview, toFile, 1, 2), std::vector<int>{2});
    // One page was asked for, and the answer's text below shows that it is the second of the
    // document.
    ASSERT_EQ(pdfPageCount(fileName), 1);
    EXPECT_TRUE(printedText(fileName, 0).contains(kAnswerText));
    EXPECT_EQ(schedulerJobsAfter(before), kNoJobs) << "a file print went to the queue";
}

// "Print to file" writes only a file: a name that stands for a pipe or a folder is refused in
// the program's words and left as it was, nothing is counted, and nothing of the attempt stays
// beside it; an existing file is replaced whole (a link writes the file it names), keeping its
// access.
TEST_F(PreviewPrinting, PrintToFileWritesOnlyAFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString pipe = folder.filePath(QStringLiteral("pipe.pdf"));
    // A named pipe is an entry in the folder like a file; the later checks require it to survive
    // as a pipe.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    const QString subfolder = folder.filePath(QStringLiteral("folder.pdf"));
    ASSERT_TRUE(QDir().mkdir(subfolder));
    const QString existing = folder.filePath(QStringLiteral("old.pdf"));
    const QString linked = folder.filePath(QStringLiteral("linked.pdf"));
    const QString link = folder.filePath(QStringLiteral("link.pdf"));
    for (const QString &name : {existing, linked}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("an older worksheet");
        file.close();
        // Owner may read and write, the group may read: 0640. It is set explicitly because a file
        // newly made under a common umask would have 0644, and the check after printing could then
        // not tell kept access from default access.
        ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    }
    // Writing to `link` has to change `linked` and leave the link itself in place.
    ASSERT_TRUE(QFile::link(linked, link));
    const QString nowhere = folder.filePath(QStringLiteral("nowhere.pdf"));
    const QString dangling = folder.filePath(QStringLiteral("dangling.pdf"));
    // The target is never created, neither here nor, as the folder's listing at the end shows, by
    // printing.
    ASSERT_TRUE(QFile::link(nowhere, dangling));
    const QString socketName = folder.filePath(QStringLiteral("socket.pdf"));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    // Closing the descriptor does not remove the name that bind() makes, so the socket stays in
    // the folder until the folder goes.
    const Restore closeSocket([listener] { ::close(listener); });
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(socketName);
    // The path has to fit the fixed array with one byte to spare. The structure was set to zeros,
    // so that byte ends the string.
    ASSERT_LT(size_t(socketPath.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    // Binding is what creates the socket's entry in the folder; nobody has to listen on it.
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    const QString locked = folder.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    // The folder may be read and entered but not written to, so no new file can be made in it.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // Made after the temporary folder and so destroyed before it: the access is back by the time
    // the folder is deleted.
    const Restore unlock([&] { QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner); });
    const QString notAFile = QStringLiteral("「%1」は装置や名前付きパイプなどで、ファイルではないため、印刷できませんでした");

    // A name to print to and its outcome. Each case fills in just one of `refusal` and `written`.
    struct Case
    {
        const char *what;
        QString name;
        QString refusal; // empty: written
        QString written; // the file that holds the PDF afterwards
    };
    // The refusals are compared as beginnings, so the system's own wording may follow. For the
    // link, the file to look at afterwards is the one it leads to.
    const Case cases[] = {
        {"a pipe", pipe, notAFile.arg(pipe), {}},
        {"a socket", socketName, notAFile.arg(socketName), {}},
        {"a device", QStringLiteral("/dev/null"), notAFile.arg(QStringLiteral("/dev/null")), {}},
        {"a link that leads nowhere", dangling,
         QStringLiteral("「%1」は行き先のないリンクのため、印刷できませんでした").arg(dangling), {}},
        {"a folder", subfolder, QStringLiteral("「%1」はフォルダのため、印刷できませんでした").arg(subfolder), {}},
        {"a missing folder", folder.filePath(QStringLiteral("missing/sheet.pdf")),
         QStringLiteral("ファイル「%1」に書き込めないため、印刷できませんでした\n（ファイルまたはフォルダがありません")
             .arg(folder.filePath(QStringLiteral("missing/sheet.pdf"))),
         {}},
        {"a new file in a folder that takes none", QDir(locked).filePath(QStringLiteral("sheet.pdf")),
         QStringLiteral("フォルダ「%1」にファイルを作れない（書き込みが許されていない）ため、印刷できませんでした").arg(locked), {}},
        {"an existing file", existing, {}, existing},
        {"a link to a file", link, {}, linked},
    };
    // The print button as the teacher presses it, with the dialog's own check of its fields;
    // a complaint of that check (which opens the file) is noted and closed, its question
    // whether to replace a file answered. A reader on the pipe
    // keeps an opening for writing from waiting.
    const int pipeReader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // O_NONBLOCK lets the reading end open at once; otherwise the test itself would wait here for
    // a writer.
    ASSERT_GE(pipeReader, 0);
    const Restore closePipe([pipeReader] { ::close(pipeReader); });
    QStringList dialogBoxes;
    QTimer boxCloser;
    // A message box runs its own event loop, during which the click on OK has not returned yet.
    // The timer still fires in that loop and is what lets the test go on.
    QObject::connect(&boxCloser, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            // Whether to replace an existing file is the dialog's question to ask.
            if (QAbstractButton *yes = box->button(QMessageBox::Yes)) {
                // Answering yes lets the printing of an existing file go ahead, and the question
                // is not noted as a complaint.
                yes->click();
                return;
            }
            dialogBoxes << box->text();
            box->reject();
        }
    });
    boxCloser.start(20);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Matches the one case whose name lies in the locked folder; with root's rights the write
        // would succeed and the expected refusal would not come.
        if (::geteuid() == 0 && c.name.startsWith(locked))
            continue; // the superuser writes into any folder
        ReportedErrors reports;
        const auto toFile = [&](PrintDialog &dialog) {
            auto *printers = dialog.findChild<QComboBox *>(QStringLiteral("printers"));
            ASSERT_NE(printers, nullptr);
            printers->setCurrentIndex(printers->count() - 1); // "Print to File (PDF)"
            dialog.findChild<QLineEdit *>(QStringLiteral("filename"))->setText(c.name);
            dialog.findChild<QRadioButton *>(QStringLiteral("printAll"))->setChecked(true);
            // The search stays at the dialog's direct children, so a button box inside one of its
            // panels is not taken by mistake.
            auto *buttons = dialog.findChild<QDialogButtonBox *>(QString(), Qt::FindDirectChildrenOnly);
            ASSERT_NE(buttons, nullptr);
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        };
        const std::vector<int> printed = printFromWindow(m_preview, toFile);
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(printed, (std::vector<int>{1, 2}));
            EXPECT_TRUE(reports.messages.isEmpty()) << reports.messages.join(u'/').toStdString();
            EXPECT_EQ(pdfPageCount(c.written), 2);
            struct stat written = {};
            // stat() follows links, so this looks at a file's own access; the check of the pipe
            // below uses lstat(), which looks at the entry itself.
            ASSERT_EQ(::stat(QFile::encodeName(c.written).constData(), &written), 0);
            // The mask drops the bits for the kind of file and keeps the permissions, which must
            // still be the 0640 set above.
            EXPECT_EQ(written.st_mode & 07777, 0640u) << "the file keeps its access";
        } else {
            EXPECT_TRUE(printed.empty());
            ASSERT_EQ(reports.messages.size(), 1);
            EXPECT_TRUE(reports.messages.front().startsWith(c.refusal)) << reports.messages.front().toStdString();
        }
    }
    struct stat status = {};
    ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the pipe stays a pipe";
    EXPECT_TRUE(QFileInfo(subfolder).isDir());
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link stays a link";
    EXPECT_TRUE(QFileInfo(dangling).isSymLink()) << "the link that leads nowhere stays";
    // QDir::System is needed for the pipe, the socket and the broken link to be listed at all, and
    // QDir::Hidden brings out any leftover temporary file. The list comes sorted by name.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{"dangling.pdf", "folder.pdf", "link.pdf", "linked.pdf", "locked", "old.pdf", "pipe.pdf",
                           "socket.pdf"}))
        << "nothing left beside them, nothing made where the link leads";
    EXPECT_TRUE(QDir(locked).isEmpty());
    // No complaint was noted, so the refusals came from the program and not from the dialog.
    EXPECT_TRUE(dialogBoxes.isEmpty()) << "the dialog's own check ran first: " << dialogBoxes.join(u'/').toStdString();
}

// Killed while it writes the file (here by the file size limit, whose signal ends a process as
// SIGKILL does), printing to a file leaves the old file as it was and nothing beside it.
TEST(PrintToFileKilled, LeavesNothingBehind)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fresh = folder.filePath(QStringLiteral("new.pdf"));
    const QString existing = folder.filePath(QStringLiteral("old.pdf"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("an older worksheet");
    }
    // The new name comes first: if its run left anything behind, the listing at the end would show
    // it beside the old file.
    for (const QString &name : {fresh, existing}) {
        SCOPED_TRACE(name.toStdString());
        // The write happens in a child process because the signal ends the process that gets it;
        // the test itself must live on to look at the folder.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The limit of 64 KiB is far below the 1 MiB written next, so the write is cut off
            // partway and the system sends SIGXFSZ, which ends a process by default.
            const rlimit small{64 * 1024, 64 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &small);
            // The bytes need not be a PDF, as the content is beside the point here. Should the
            // write get through after all, the child leaves with code 0 and the parent sees that
            // no signal ended it.
            savePdf(name, QByteArray(1024 * 1024, 'x'));
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Without this check a run in which the limit had no effect would look like success.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the write was not stopped: " << status;
        EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("old.pdf")});
    QFile old(existing);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("an older worksheet"));
}

// The job asks the printer for the paper the program chose (A4 here), by its common name and
// by the printer's own, with the copies and sides chosen; nothing else selects a paper.
TEST_F(PreviewDocument, JobAsksForThePrintersA4)
{
    ASSERT_TRUE(m_printer.hasPrinter());
    // Builds the request without sending it, so no job reaches the queue: the document's title,
    // three copies, and both sides turned on the long edge.
    const SpoolRequest request = m_printer.spoolRequest(kPreviewTitle, 3, "two-sided-long-edge");
    EXPECT_EQ(request.destination, m_printer.printerName());
    using Options = std::vector<std::pair<QByteArray, QByteArray>>;
    // The options are compared as a list, so their order counts as well as their values, and an
    // extra one fails the test.
    EXPECT_EQ(request.options, (Options{{"media", "A4"}, {"PageSize", "A4"}, {"copies", "3"}, {"Collate", "True"},
                                        {"sides", "two-sided-long-edge"}}));
}

// Printed on a printer picked in the dialog whose paper is Letter, the pages go out whole on
// Letter, and the preview shows them on that paper from then on; printed on the first printer
// again, they are back on A4 as they were.
TEST_F(PreviewPrinting, PagesGoOutAndShowOnThePaperOfThePrinterPicked)
{
    const QString letterQueue = QStringLiteral("Zanomi_letter_only");
    // Adds a queue that offers Letter alone, with margins of 36 pt, the same margins used for the
    // printable rectangle below.
    ASSERT_TRUE(runCupsSandbox({QStringLiteral("add"), letterQueue, QStringLiteral("--papers=Letter:36")}));
    const Restore removeQueue([&] { runCupsSandbox({QStringLiteral("remove"), letterQueue}); });
    // Makes an answer that picks the given printer and prints all pages. The queue's name is
    // copied into the lambda, as the answer is used after this call.
    const auto on = [](const QString &queue) -> DialogAnswer {
        return [queue](PrintDialog &dialog) {
            ASSERT_TRUE(pickPrinter(dialog, queue)) << "the dialog does not offer " << queue.toStdString();
            acceptAllPages(dialog);
        };
    };

    // What the window shows after printing, copied out while it is still open.
    struct Shown
    {
        QSize paper;
        QSize view;
        double pixelsPerUnit = 0;
    };
    const auto printOn = [&](const QString &queue, Shown &shown) {
        const int before = lastPrintedJobId();
        // The reported pages do not matter in this test. The callback refers to nothing, so it may
        // stay set.
        m_preview.OnPrint = [](PrintPreview &, int) {};
        const auto previousDialog = PrintPreview::setPrintDialogDriver(on(queue));
        const Restore restore([&] { PrintPreview::setPrintDialogDriver(previousDialog); });
        previewAndDrive(m_preview, [&](PreviewWindow &window) {
            QTest::mouseClick(button(window, "btnPrint"), Qt::LeftButton);
            // The click returns when the dialog has been answered and the printing is over, so
            // these values already belong to the printer just picked.
            shown.paper = window.paperSize();
            shown.view = window.findChild<QWidget *>(QStringLiteral("pageView"))->size();
            shown.pixelsPerUnit = window.pixelsPerUnit();
        });
        return waitForPrintedJob(before);
    };

    Shown letter;
    const std::optional<PrintedJob> onLetter = printOn(letterQueue, letter);
    ASSERT_TRUE(onLetter);
    // Letter is 8.5 by 11 inches, which is 612 by 792 pt.
    EXPECT_NEAR(pdfPageSize(onLetter->dataPath, 0).width(), 612, 0.5);
    EXPECT_NEAR(pdfPageSize(onLetter->dataPath, 0).height(), 792, 0.5);
    // In tenths of a millimetre 8.5 inches are 2159 and 11 inches are 2794.
    EXPECT_EQ(letter.paper, QSize(2159, 2794));
    // The view is 27 pixels larger than the paper in each direction; 12 of them are the border on
    // the left and at the top, which the drawing test also allows for.
    EXPECT_NEAR(letter.view.width() - 27, 2159 * letter.pixelsPerUnit, 1.5) << "the view is the Letter paper";
    EXPECT_NEAR(letter.view.height() - 27, 2794 * letter.pixelsPerUnit, 1.5);
    // A4 is 2970 units high and Letter 2794, so the sheet has to shrink to go on whole.
    EXPECT_LT(m_preview.placement().scale, 1.0) << "the A4 sheet drawn whole on Letter";
    const auto words = readPdfTexts(onLetter->dataPath);
    ASSERT_EQ(words.size(), 2u);
    // The paper less 36 pt on every side, 540 by 720 pt. Every word has to lie inside completely,
    // not just begin there.
    const QRectF printable(36, 36, 612 - 72, 792 - 72);
    for (const auto &page : words) {
        for (const PdfText &word : page)
            EXPECT_TRUE(printable.contains(word.box)) << word.text.toStdString();
    }

    Shown a4;
    // Uses the same preview again, so the scale left from Letter has to be given up and not
    // carried into this print.
    const std::optional<PrintedJob> onFinePrint = printOn(kQueue, a4);
    ASSERT_TRUE(onFinePrint);
    EXPECT_NEAR(pdfPageSize(onFinePrint->dataPath, 0).width(), 595.3, 0.5);
    EXPECT_EQ(a4.paper, QSize(2100, 2970));
    EXPECT_TRUE(m_preview.placement().isUnscaled());
    const auto back = readPdfTexts(onFinePrint->dataPath);
    ASSERT_FALSE(back.empty());
    const auto found = std::find_if(back[0].begin(), back[0].end(),
                                    [](const PdfText &w) { return w.text == kQuestionText; });
    ASSERT_NE(found, back[0].end());
    // 300 units are 85 pt, the same place as in a print that never went to another printer.
    EXPECT_NEAR(found->box.left(), 300 * 72 / 254.0, 2.0) << "the sheet as recorded";
}

// ---- Without a printer ----------------------------------------------------------------------

class PreviewWithoutPrinter : public SandboxTest
{
protected:
    // This fixture needs a scheduler that runs but has no queue, so its tests cannot share one
    // with the tests above; the first assertion of the test makes sure of it.
    PrinterSettings m_printer;
    PrintPreview m_preview{m_printer};
};

TEST_F(PreviewWithoutPrinter, PreviewsUnclippedButRefusesToPrint)
{
    ASSERT_FALSE(m_printer.hasPrinter());
    recordTwoPages(m_preview);
    // An empty area stands for no clipping: without a printer there are no margins to respect.
    EXPECT_TRUE(m_preview.pages().front().printableArea().isEmpty());

    ReportedErrors reports;
    bool dialogShown = false;
    // The answer would confirm the dialog if it came up, so both the flag and the empty list show
    // that the program stopped before asking.
    const std::vector<int> printed = printFromWindow(m_preview, [&](PrintDialog &dialog) {
        dialogShown = true;
        dialog.accept();
    });
    EXPECT_TRUE(printed.empty());
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(reports.messages,
              QStringList{QStringLiteral("プリンタがインストールされていないため、印刷できません.")});
}

// ---- Page choice ----------------------------------------------------------------------------

TEST(PageChoiceTest, ChoosesPagesAsTheDialogMeantThem)
{
    // A choice as the dialog gives it, the length of the document, and the pages to print in their
    // printing order.
    struct Case
    {
        const char *name;
        PageChoice choice;
        int pageCount;
        std::vector<int> pages;
    };
    // A range has to switch `allPages` off, which is on in a choice left at its defaults.
    const auto range = [](int from, int to) {
        PageChoice choice;
        choice.allPages = false;
        choice.fromPage = from;
        choice.toPage = to;
        return choice;
    };
    // Takes the choice by value and changes the copy, so that a case can differ from another
    // choice in one field and still fit on one line.
    const auto with = [](PageChoice choice, auto change) {
        change(choice);
        return choice;
    };
    // Ranges are cut to the pages that exist: 1 to 9 in a document of 2 gives 1 and 2, and 3 to 4
    // gives none. Even pages of the range 2 to 4 are counted by place: 2 is first, 3 second, 4
    // third, so page 3 is printed. In the Pages field "1, 3-" of 4 pages gives 1, 3 and 4, while
    // the backward "2-1" gives nothing rather than all pages.
    const Case cases[] = {
        {"all pages", PageChoice{}, 2, {1, 2}},
        {"one page", range(2, 2), 2, {2}},
        {"range past the end is cut to the last page", range(1, 9), 2, {1, 2}},
        {"range before the first page is cut to page 1", range(-3, 1), 2, {1}},
        {"range entirely past the end prints nothing", range(3, 4), 2, {}},
        {"empty document", PageChoice{}, 0, {}},
        {"reverse order", with(PageChoice{}, [](PageChoice &c) { c.lastPageFirst = true; }), 2, {2, 1}},
        {"odd pages", with(PageChoice{}, [](PageChoice &c) { c.pageSet = PageSet::Odd; }), 3, {1, 3}},
        {"even pages", with(PageChoice{}, [](PageChoice &c) { c.pageSet = PageSet::Even; }), 3, {2}},
        // Qt swaps odd and even when a range starts on an even page: the set counts within it.
        {"even within a range from page 2",
         with(range(2, 4), [](PageChoice &c) { c.pageSet = PageSet::Even; }), 4, {3}},
        {"the Pages field", with(PageChoice{}, [](PageChoice &c) { c.cupsPageRanges = "2"; }), 2, {2}},
        {"the Pages field with lists and open ends",
         with(PageChoice{}, [](PageChoice &c) { c.cupsPageRanges = "1, 3-"; }), 4, {1, 3, 4}},
        {"an unreadable Pages field prints nothing",
         with(PageChoice{}, [](PageChoice &c) { c.cupsPageRanges = "2-1"; }), 2, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The vectors are compared in order, so the reversed case fails if the right pages come
        // out first to last.
        EXPECT_EQ(choosePages(c.choice, c.pageCount), c.pages);
    }
}

} // namespace
} // namespace zanomi
