// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One road to a worksheet: the settings window and zanomi-pdf, given the same settings and the
// same seed, make the same two pages. The window is the real one, its controls set as a
// teacher sets them (choices clicked, the range typed and left, the question lines typed), its
// preview button clicked; its recorded pages go through the PDF writer zanomi-pdf uses. The
// command is the real executable. Both files are read back with poppler and must hold the
// same texts in the same boxes, page by page.
//
// Both run on the suite's FinePrint queue, so that the window and the command measure the same
// printer. "PDF ファイルに出力" in the window's print dialog writes what the command writes for
// the same printer, whatever its margins and papers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/fmain.h"
#include "commandrun.h"
#include "cupssandbox.h"
#include "generator/randomsource.h"
#include "pageinspection.h"
#include "pdfreadback.h"
#include "preview/previewwindow.h"
#include "preview/printpreview.h"
#include "printdialogdriving.h"
#include "render/pagecanvas.h"
#include "render/pdfpagewriter.h"
#include "windowhelpers.h"
#include "widgets/radiogroup.h"
#include "settingswindow.h"

namespace zanomi {
namespace {

const QString kCommand = QStringLiteral(ZANOMI_PDF_EXECUTABLE);

// The settings of one worksheet, as the window's item indexes and texts; the command gets the
// same as options.
struct RoadCase
{
    const char *name;
    int polygonKind;
    int operation;
    int numberKind;
    int placement; // 0 shuffled, 1 in order
    int hint;
    int date;
    QString minText;
    QString maxText;
    QString printNum = QStringLiteral("1");
    // The teacher's own question lines; empty keeps the lines the settings compose.
    QString line1;
    QString line2;
    std::uint64_t seed = 1;
};

QStringList commandOptions(const RoadCase &c)
{
    static const char *const polygons[] = {"triangle", "square", "pentagon", "hexagon"};
    static const char *const operations[] = {"add", "multiply"};
    static const char *const numbers[] = {"consecutive", "arbitrary", "zero-sum"};
    static const char *const runs[] = {"shuffled", "in-order"};
    QStringList options{
        QStringLiteral("--polygon"), QString::fromLatin1(polygons[c.polygonKind]),
        QStringLiteral("--operation"), QString::fromLatin1(operations[c.operation]),
        QStringLiteral("--numbers"), QString::fromLatin1(numbers[c.numberKind]),
        QStringLiteral("--run"), QString::fromLatin1(runs[c.placement]),
        QStringLiteral("--min=") + c.minText, QStringLiteral("--max=") + c.maxText,
        QStringLiteral("--number=") + c.printNum, QStringLiteral("--seed"), QString::number(c.seed),
    };
    if (c.hint == 1)
        options << QStringLiteral("--hint");
    if (c.date == 1)
        options << QStringLiteral("--date-line");
    if (!c.line1.isEmpty())
        options << QStringLiteral("--line1") << c.line1;
    if (!c.line2.isEmpty())
        options << QStringLiteral("--line2") << c.line2;
    return options;
}

// Every word of every page, with its box: what the two files are compared by.
using PdfWords = std::vector<std::vector<PdfText>>;

// Page by page, word by word; a page is reported at its first word that differs.
void expectSamePages(const PdfWords &window, const PdfWords &command)
{
    ASSERT_EQ(window.size(), 2u) << "the window's worksheet";
    ASSERT_EQ(command.size(), window.size()) << "the command's worksheet";
    for (std::size_t page = 0; page < window.size(); ++page) {
        SCOPED_TRACE(page == 0 ? "question sheet" : "answer sheet");
        EXPECT_EQ(window[page].size(), command[page].size()) << "words on the page";
        const auto differs = std::mismatch(window[page].begin(), window[page].end(), command[page].begin(),
                                           command[page].end(), [](const PdfText &w, const PdfText &p) {
                                               return w.text == p.text && w.box == p.box;
                                           });
        if (differs.first == window[page].end() || differs.second == command[page].end())
            continue;
        const PdfText &w = *differs.first;
        const PdfText &p = *differs.second;
        ADD_FAILURE() << "word " << (differs.first - window[page].begin()) << ": the window has '"
                      << w.text.toStdString() << "' at " << w.box.left() << ',' << w.box.top() << ' '
                      << w.box.width() << 'x' << w.box.height() << ", the command '" << p.text.toStdString()
                      << "' at " << p.box.left() << ',' << p.box.top() << ' ' << p.box.width() << 'x'
                      << p.box.height();
    }
}

class SameWorksheet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString problem = cupsSandboxProblem();
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(openSettingsWindow(form));
    }

    void choose(RadioGroup *group, int item)
    {
        if (group->itemIndex() != item)
            QTest::mouseClick(group->button(item), Qt::LeftButton);
        ASSERT_EQ(group->itemIndex(), item) << group->objectName().toStdString();
    }

    // The teacher's way through the window: the choices first (the number kind before the
    // placement it governs), then the range typed and left, which the settings rules repair
    // and compose the question text from, then the question lines and the number typed.
    void applySettings(const RoadCase &c)
    {
        // Back from the preview window of the case before.
        QApplication::setActiveWindow(form.get());
        choose(form->rgQuestType, c.numberKind);
        choose(form->rgSerialType, c.placement);
        choose(form->rgPolygonKind, c.polygonKind);
        choose(form->rgOpe, c.operation);
        choose(form->rgHint, c.hint);
        choose(form->rgDate, c.date);
        form->edtMin->setFocus(Qt::MouseFocusReason);
        form->edtMin->setText(c.minText);
        form->edtMax->setText(c.maxText);
        form->edtPrintNum->setFocus(Qt::TabFocusReason);
        if (!c.line1.isEmpty())
            form->edtQuestMes1->setText(c.line1);
        if (!c.line2.isEmpty())
            form->edtQuestMes2->setText(c.line2);
        form->edtPrintNum->setText(c.printNum);
        ASSERT_EQ(form->edtPrintNum, QApplication::focusWidget());
        ASSERT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'/').toStdString();
    }

    // The pages the preview opens on after a real click, seeded as the command is; written
    // with the command's PDF writer.
    QString windowWorksheet(const RoadCase &c, const QString &name)
    {
        std::vector<RecordedPage> pages;
        const auto previous = PrintPreview::setPreviewDriver([&](PreviewWindow &) { pages = form->plPrev1->pages(); });
        const Restore restore([&] { PrintPreview::setPreviewDriver(previous); });
        // The window seeds its source from the clock when it is made; the test takes it over.
        programRandom().seed(c.seed);
        QTest::mouseClick(form->btnPreview, Qt::LeftButton);
        EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'/').toStdString();

        const QString path = folder.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        PdfPageWriter writer(file, QStringLiteral("Zanomi"));
        if (!writer.begin())
            return {};
        for (const RecordedPage &page : pages)
            writer.addPage(page);
        return writer.finish() ? path : QString();
    }

    QString commandWorksheet(const QStringList &options, const QString &name)
    {
        const QString path = folder.filePath(name);
        RunOptions withinAMinute;
        withinAMinute.timeoutMs = 60000;
        const CommandRun run = runProgram(kCommand, options + QStringList{path}, withinAMinute);
        EXPECT_EQ(run.exitCode, 0) << run;
        return path;
    }

    ReportedErrors errors;
    QTemporaryDir folder;
    std::unique_ptr<TForm1> form;
};

TEST_F(SameWorksheet, WindowAndCommandGiveTheSamePages)
{
    const QString ownLine1 = QStringLiteral("　次の数を入れなさい。");
    const QString ownLine2 = QStringLiteral("(1～12)");
    // Each polygon, both operations, each kind of numbers, both placements, hint and date
    // line on and off, ranges repaired, typed full-width, with negative and very large numbers.
    const std::vector<RoadCase> cases{
        {"the initial settings", 0, 0, 0, 1, 0, 0, QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("1"),
         {}, {}, 1},
        {"square, products of arbitrary numbers, hint and date line", 1, 1, 1, 0, 1, 1, QStringLiteral("-9"),
         QStringLiteral("9"), QStringLiteral("7"), {}, {}, 2},
        {"pentagon, sums totalling zero, hint", 2, 0, 2, 0, 1, 0, QStringLiteral("1"), QStringLiteral("20"),
         QStringLiteral("12"), {}, {}, 3},
        {"hexagon, products of a shuffled run, date line", 3, 1, 0, 0, 0, 1, QStringLiteral("-3"),
         QStringLiteral("15"), QStringLiteral("2"), {}, {}, 4},
        {"hexagon, sums of arbitrary numbers, hint", 3, 0, 1, 0, 1, 0, QStringLiteral("1"), QStringLiteral("30"),
         QStringLiteral("1"), {}, {}, 5},
        {"triangle, products totalling zero, hint and date line", 0, 1, 2, 0, 1, 1, QStringLiteral("2"),
         QStringLiteral("40"), QStringLiteral("1"), {}, {}, 6},
        {"square, sums of a run in order, hint", 1, 0, 0, 1, 1, 0, QStringLiteral("5"), QStringLiteral("20"),
         QStringLiteral("1"), {}, {}, 7},
        {"pentagon, products of numbers too wide for their places", 2, 1, 1, 0, 0, 0, QStringLiteral("-99999"),
         QStringLiteral("99999"), QStringLiteral("2147483647"), {}, {}, 8},
        {"a reversed range in full-width digits", 0, 0, 1, 0, 0, 1, QStringLiteral("３０"), QStringLiteral("２"),
         QStringLiteral("1"), {}, {}, 9},
        {"a range too narrow for the hexagon, widened", 3, 0, 0, 1, 0, 0, QStringLiteral("1"), QStringLiteral("3"),
         QStringLiteral("1"), {}, {}, 10},
        {"the teacher's own question lines", 1, 0, 0, 1, 0, 0, QStringLiteral("1"), QStringLiteral("12"),
         QStringLiteral("-3"), ownLine1, ownLine2, 11},
    };
    for (const RoadCase &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(applySettings(c));
        const QString window = windowWorksheet(c, QStringLiteral("window.pdf"));
        ASSERT_FALSE(window.isEmpty());
        const PdfWords windowWords = readPdfTexts(window);
        const QString command = commandWorksheet(commandOptions(c), QStringLiteral("command.pdf"));
        ASSERT_NO_FATAL_FAILURE(expectSamePages(windowWords, readPdfTexts(command)));
        const QString number = QStringLiteral("問題No.") + c.printNum;
        EXPECT_TRUE(std::any_of(windowWords.front().begin(), windowWords.front().end(),
                                [&](const PdfText &word) { return word.text == number; }))
            << number.toStdString();
        QFile::remove(window);
        QFile::remove(command);
    }

    // The comparison sees the puzzles: another seed makes another worksheet.
    const RoadCase &last = cases.back();
    QStringList otherSeed = commandOptions(last);
    otherSeed[otherSeed.indexOf(QStringLiteral("--seed")) + 1] = QString::number(last.seed + 1);
    const PdfWords other = readPdfTexts(commandWorksheet(otherSeed, QStringLiteral("other.pdf")));
    const PdfWords same = readPdfTexts(windowWorksheet(last, QStringLiteral("again.pdf")));
    ASSERT_EQ(other.size(), same.size());
    bool differs = false;
    for (std::size_t page = 0; page < other.size(); ++page) {
        differs = differs || other[page].size() != same[page].size();
        for (std::size_t i = 0; !differs && i < other[page].size(); ++i)
            differs = other[page][i].text != same[page][i].text;
    }
    EXPECT_TRUE(differs) << "the seed changed no word";
}

// "PDF ファイルに出力" writes the sheet the command writes for the program's printer: on a queue
// of wide margins, and on one without A4, the file is the command's A4 sheet, word for word.
// The preview meanwhile goes on showing what the printer prints: the next print is the same.
TEST_F(SameWorksheet, PrintedToAFileItIsTheCommandsSheetForThatPrinter)
{
    struct Queue
    {
        const char *what;
        const char *papers;
    };
    // "Fine" is within "FinePrint" and sorts before it: the program's printer for both.
    const QString name = QStringLiteral("Fine");
    for (const Queue &queue : {Queue{"A4 with 25.4 mm margins", "A4:72"}, Queue{"Letter only, 1 inch", "Letter:72"}}) {
        SCOPED_TRACE(queue.what);
        ASSERT_TRUE(runCupsSandbox({QStringLiteral("add"), name, QStringLiteral("--papers=") + QLatin1String(queue.papers)}));
        const Restore remove([&] { runCupsSandbox({QStringLiteral("remove"), name}); });
        ASSERT_TRUE(openSettingsWindow(form));
        form->plSetPrinter1.selectPrinter();
        ASSERT_EQ(form->plSetPrinter1.printerName(), name);
        const RoadCase c{"hexagon, products, hint and date line", 3, 1, 1, 0, 1, 1, QStringLiteral("-9"),
                         QStringLiteral("9"), QStringLiteral("3"), {}, {}, 42};
        ASSERT_NO_FATAL_FAILURE(applySettings(c));

        const QString file = folder.filePath(QStringLiteral("window.pdf"));
        std::vector<RecordedPage> shownBefore;
        std::vector<RecordedPage> shownAfter;
        int dialogs = 0;
        const auto previousDialog = PrintPreview::setPrintDialogDriver([&](PrintDialog &dialog) {
            ++dialogs;
            pickFile(dialog, file);
            dialog.accept();
        });
        const auto previousPreview = PrintPreview::setPreviewDriver([&](PreviewWindow &window) {
            shownBefore = form->plPrev1->pages();
            QTest::mouseClick(window.findChild<QToolButton *>(QStringLiteral("btnPrint")), Qt::LeftButton);
            shownAfter = form->plPrev1->pages();
        });
        const Restore restore([&] {
            PrintPreview::setPrintDialogDriver(previousDialog);
            PrintPreview::setPreviewDriver(previousPreview);
        });
        programRandom().seed(c.seed);
        QTest::mouseClick(form->btnPreview, Qt::LeftButton);
        ASSERT_EQ(dialogs, 1);
        ASSERT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'/').toStdString();
        EXPECT_EQ(form->edtPrintNum->text(), QStringLiteral("4")) << "the file's two pages count";

        const QString command = commandWorksheet(commandOptions(c), QStringLiteral("command.pdf"));
        ASSERT_NO_FATAL_FAILURE(expectSamePages(readPdfTexts(file), readPdfTexts(command)));

        ASSERT_EQ(shownAfter.size(), shownBefore.size());
        for (std::size_t page = 0; page < shownBefore.size(); ++page) {
            EXPECT_EQ(shownAfter[page].placement(), shownBefore[page].placement());
            const std::vector<TextCommand> after = testing::textsOf(shownAfter[page]);
            const std::vector<TextCommand> before = testing::textsOf(shownBefore[page]);
            ASSERT_EQ(after.size(), before.size());
            for (std::size_t i = 0; i < after.size(); ++i)
                EXPECT_EQ(after[i].topLeft, before[i].topLeft) << after[i].text.toStdString();
        }
        QFile::remove(file);
        QFile::remove(command);
    }
}

} // namespace
} // namespace zanomi
