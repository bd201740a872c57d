// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Printing the worksheet as the teacher does it: a click on "プレビュー" in the settings
// window, then the preview window's print button and the real print dialog, on the suite's
// own CUPS scheduler. What the queue stores is read back, and the question number in the
// settings window follows the pages that reached the printer.
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <limits>
#include <functional>
#include <optional>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMarginsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "cupssandbox.h"
#include "pageinspection.h"
#include "widgets/errorreport.h"
#include "app/fmain.h"
#include "generator/randomsource.h"
#include "render/pagesurface.h"
#include "render/pageplacement.h"
#include "pdfreadback.h"
#include "preview/previewwindow.h"
#include "preview/printpreview.h"
#include "printersystem/printersystemconnection.h"
#include "widgets/radiogroup.h"
#include "silentprintersystem.h"
#include "settingswindow.h"
#include "windowhelpers.h"
#include "printdialogdriving.h"

namespace zanomi {
namespace {

using namespace std::chrono_literals;

const QString kQueue = QStringLiteral("FinePrint");

// How the teacher leaves the print dialog.
using DialogAnswer = std::function<void(PrintDialog &)>;

void allPages(PrintDialog &dialog)
{
    dialog.findChild<QRadioButton *>(QStringLiteral("printAll"))->setChecked(true);
    dialog.accept();
}

DialogAnswer pageRange(int from, int to)
{
    return [from, to](PrintDialog &dialog) {
        dialog.findChild<QRadioButton *>(QStringLiteral("printRange"))->setChecked(true);
        dialog.findChild<QSpinBox *>(QStringLiteral("from"))->setValue(from);
        dialog.findChild<QSpinBox *>(QStringLiteral("to"))->setValue(to);
        dialog.accept();
    };
}

void cancel(PrintDialog &dialog)
{
    dialog.reject();
}

// What happened inside one preview.
struct PreviewSession
{
    bool opened = false;
    bool printButtonFound = false;
    QStringList numberAfterEachPrint; // edtPrintNum while the preview is still open
    bool stayedOpen = false;
    int dialogsShown = 0;
    std::vector<RecordedPage> pagesShown; // the document as the preview opened on it
};

using testing::textsOf;

// Left, right and top of a text's cells in page units.
struct CellBox
{
    double left;
    double right;
    double top;
};

CellBox cellBox(const TextCommand &text)
{
    PageCanvas canvas;
    canvas.font = text.font;
    return {double(text.topLeft.x()), double(text.topLeft.x() + canvas.measure(text.text).width),
            double(text.topLeft.y())};
}

class SettingsWindowOnSandbox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString problem = cupsSandboxProblem();
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        ASSERT_TRUE(openSettingsWindow(form));
    }

    // A click on the preview button; inside the preview, one click on its print button per
    // dialog answer. `whileDialogOpen` runs in the dialog before it is answered.
    PreviewSession previewAndPrint(const std::vector<DialogAnswer> &answers,
                                   const std::function<void()> &whileDialogOpen = {})
    {
        PreviewSession session;
        size_t next = 0;
        const auto previousDialog = PrintPreview::setPrintDialogDriver([&](PrintDialog &dialog) {
            ++session.dialogsShown;
            if (whileDialogOpen)
                whileDialogOpen();
            if (next < answers.size())
                answers[next++](dialog);
        });
        const auto previousPreview = PrintPreview::setPreviewDriver([&](PreviewWindow &window) {
            session.opened = true;
            session.pagesShown = form->plPrev1->pages();
            auto *print = window.findChild<QToolButton *>(QStringLiteral("btnPrint"));
            session.printButtonFound = print != nullptr;
            if (!print)
                return;
            for (size_t i = 0; i < answers.size(); ++i) {
                QTest::mouseClick(print, Qt::LeftButton);
                session.numberAfterEachPrint << form->edtPrintNum->text();
            }
            session.stayedOpen = window.isVisible();
        });
        const Restore restore([&] {
            PrintPreview::setPrintDialogDriver(previousDialog);
            PrintPreview::setPreviewDriver(previousPreview);
        });
        QTest::mouseClick(form->btnPreview, Qt::LeftButton);
        return session;
    }

    ReportedErrors errors;
    std::unique_ptr<TForm1> form;
};

// ---- Printing on the queue --------------------------------------------------------------------

struct NumberCase
{
    const char *name;
    QString printNum;
    std::vector<DialogAnswer> answers;
    QStringList numberAfterEachPrint;
    std::vector<int> pagesPerJob;
};

void PrintTo(const NumberCase &c, std::ostream *os) { *os << c.name; }

class PaperPrintingNumbers : public SettingsWindowOnSandbox, public ::testing::WithParamInterface<NumberCase>
{
};

// Each printed page raises the number in the field by one, while the preview is still open;
// a worksheet printed once in full leaves the next number.
TEST_P(PaperPrintingNumbers, FollowThePagesThatReachedTheQueue)
{
    const NumberCase &c = GetParam();
    form->edtPrintNum->setText(c.printNum);
    const int before = lastPrintedJobId();

    const PreviewSession session = previewAndPrint(c.answers);
    ASSERT_TRUE(session.opened);
    ASSERT_TRUE(session.printButtonFound);
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'/').toStdString();
    EXPECT_EQ(session.numberAfterEachPrint, c.numberAfterEachPrint);
    EXPECT_TRUE(session.stayedOpen);
    EXPECT_EQ(form->edtPrintNum->text(), c.numberAfterEachPrint.back());

    // One job per accepted print, each with the counted pages, and no job beyond them.
    int after = before;
    for (int pages : c.pagesPerJob) {
        const std::optional<PrintedJob> job = waitForPrintedJob(after);
        ASSERT_TRUE(job) << "the queue got no job";
        EXPECT_EQ(job->title, kPreviewTitle);
        EXPECT_EQ(pdfPageCount(job->dataPath), pages);
        after = job->id;
    }
    EXPECT_EQ(schedulerJobsAfter(after), kNoJobs) << "a job nobody asked for";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PaperPrintingNumbers,
    ::testing::Values(
        NumberCase{"all_pages_once", "1", {allPages}, {"2"}, {2}},
        NumberCase{"only_the_answer_page", "1", {pageRange(2, 2)}, {"1"}, {1}},
        NumberCase{"all_pages_twice_from_one_preview", "1", {allPages, allPages}, {"2", "4"}, {2, 2}},
        NumberCase{"negative_number", "-3", {allPages}, {"-2"}, {2}},
        // The next number after the largest 32-bit one is written as it is, never wrapped to
        // a negative one; the next build then refuses it as it refuses any out-of-range text.
        NumberCase{"largest_number", "2147483647", {pageRange(1, 1), pageRange(2, 2)},
                   {"2147483647", "2147483648"}, {1, 1}},
        NumberCase{"smallest_number", "-2147483648", {allPages}, {"-2147483647"}, {2}},
        NumberCase{"cancelled", "1", {cancel}, {"1"}, {}},
        NumberCase{"cancelled_then_printed", "5", {cancel, allPages}, {"5", "6"}, {2}}),
    [](const ::testing::TestParamInfo<NumberCase> &info) { return std::string(info.param.name); });

class PaperPrinting : public SettingsWindowOnSandbox
{
};

bool isBlank(QChar c)
{
    return c == u' ' || c == QChar(0x3000);
}

// The paper's text layer names the glyph the full-width tilde shares with the wave dash by
// the wave dash; on paper both are the same ink.
QString paperSpelling(QString text)
{
    return text.replace(QChar(0xFF5E), QChar(0x301C));
}

// Where the first and the last word of a recorded text begin and end, in page units: the
// paper's text layer splits at blanks and keeps no leading or trailing ones.
struct WordSpan
{
    QString firstWord;
    double firstLeft = 0;
    QString lastWord;
    double lastRight = 0;
    double top = 0;
};

WordSpan wordSpanOf(const TextCommand &text)
{
    PageCanvas canvas;
    canvas.font = text.font;
    const QString &s = text.text;
    qsizetype begin = 0;
    while (begin < s.size() && isBlank(s[begin]))
        ++begin;
    qsizetype firstEnd = begin;
    while (firstEnd < s.size() && !isBlank(s[firstEnd]))
        ++firstEnd;
    qsizetype end = s.size();
    while (end > begin && isBlank(s[end - 1]))
        --end;
    qsizetype lastBegin = end;
    while (lastBegin > begin && !isBlank(s[lastBegin - 1]))
        --lastBegin;
    const auto advance = [&](qsizetype length) { return double(canvas.measure(s.left(length)).width); };
    return {paperSpelling(s.mid(begin, firstEnd - begin)), text.topLeft.x() + advance(begin),
            paperSpelling(s.mid(lastBegin, end - lastBegin)), text.topLeft.x() + advance(end),
            double(text.topLeft.y())};
}

enum class Edge { Left, Right };

// The paper's word with this text whose top and left (or right) edge lie nearest to a point
// of the page (page units); null when the page has no such word.
const PdfText *wordOnPaper(const std::vector<PdfText> &paper, const QString &text, QPointF near,
                           Edge edge = Edge::Left)
{
    const auto offset = [near, edge](const PdfText &word) {
        const double x = edge == Edge::Left ? word.box.left() : word.box.right();
        return std::hypot(x * kUnitsPerPoint - near.x(), word.box.top() * kUnitsPerPoint - near.y());
    };
    const PdfText *best = nullptr;
    for (const PdfText &word : paper) {
        if (word.text == text && (!best || offset(word) < offset(*best)))
            best = &word;
    }
    return best;
}

// What the queue stored with a job: the key=value lines of job-<id>.info.
QMap<QString, QString> jobInfo(const PrintedJob &job)
{
    QMap<QString, QString> info;
    QFile file(QFileInfo(job.dataPath).dir().filePath(QStringLiteral("job-%1.info").arg(job.id)));
    if (!file.open(QIODevice::ReadOnly))
        return info;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            info.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
    }
    return info;
}

// A class set: the copies and the two-sided choice made in the print dialog go to the queue
// with the job, as the printer needs them.
TEST_F(PaperPrinting, CopiesAndTwoSidedChoiceReachTheQueue)
{
    struct Case
    {
        const char *what;
        int copies;
        const char *sidesButton;
        QString sides;
    };
    const Case cases[] = {
        {"30 copies, two-sided along the long edge", 30, "duplexLong", QStringLiteral("two-sided-long-edge")},
        {"2 copies, two-sided along the short edge", 2, "duplexShort", QStringLiteral("two-sided-short-edge")},
        {"1 copy, one-sided", 1, "noDuplex", QStringLiteral("one-sided")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int before = lastPrintedJobId();
        bool chosen = false;
        const PreviewSession session = previewAndPrint({[&](PrintDialog &dialog) {
            auto *copies = dialog.findChild<QSpinBox *>(QStringLiteral("copies"));
            auto *sides = dialog.findChild<QRadioButton *>(QString::fromLatin1(c.sidesButton));
            if (!copies || !sides || !sides->isEnabled())
                return;
            copies->setValue(c.copies);
            sides->setChecked(true);
            chosen = true;
            dialog.accept();
        }});
        ASSERT_TRUE(session.opened);
        ASSERT_TRUE(chosen) << "the dialog offers no copies or no " << c.sidesButton;
        ASSERT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'/').toStdString();
        const std::optional<PrintedJob> job = waitForPrintedJob(before);
        ASSERT_TRUE(job);
        const QMap<QString, QString> info = jobInfo(*job);
        EXPECT_EQ(info.value(QStringLiteral("copies")), QString::number(c.copies));
        const QStringList options = info.value(QStringLiteral("options")).split(u' ', Qt::SkipEmptyParts);
        EXPECT_TRUE(options.contains(QStringLiteral("sides=") + c.sides))
            << info.value(QStringLiteral("options")).toStdString();
        // Both sheets printed: the number moves on by the pages, whatever the copies.
        EXPECT_EQ(session.numberAfterEachPrint, QStringList{QStringLiteral("2")});
        form->edtPrintNum->setText(QStringLiteral("1"));
    }
}

// The paper carries what the preview showed, where the preview showed it: both sheets with
// their header, the answers in their circles.
TEST_F(PaperPrinting, PaperShowsTheWorksheetWhereThePreviewShowsIt)
{
    form->edtPrintNum->setText(QStringLiteral("1"));
    QTest::mouseClick(form->rgDate->button(1), Qt::LeftButton);
    ASSERT_EQ(form->rgDate->itemIndex(), 1);
    const int before = lastPrintedJobId();

    const PreviewSession session = previewAndPrint({allPages});
    ASSERT_TRUE(session.opened);
    ASSERT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'/').toStdString();
    const std::optional<PrintedJob> job = waitForPrintedJob(before);
    ASSERT_TRUE(job);
    ASSERT_EQ(pdfPageCount(job->dataPath), 2);
    for (int page = 0; page < 2; ++page) {
        const QSizeF size = pdfPageSize(job->dataPath, page);
        EXPECT_NEAR(size.width(), 595.3, 1.0) << "A4";
        EXPECT_NEAR(size.height(), 841.9, 1.0) << "A4";
    }
    const std::vector<std::vector<PdfText>> paper = readPdfTexts(job->dataPath);
    ASSERT_EQ(paper.size(), 2u);
    const std::vector<RecordedPage> &pages = form->plPrev1->pages();
    ASSERT_EQ(pages.size(), 2u);

    const QStringList header{QStringLiteral("問題No.1"), QStringLiteral("（") + QString(11, QChar(0x3000)) + QStringLiteral("）"),
                             form->edtQuestMes1->text(), form->edtQuestMes2->text(),
                             QStringLiteral("月\u3000\u3000日\u3000（\u3000\u3000）\u3000\u3000分\u3000\u3000秒")};
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page == 0 ? "question sheet" : "answer sheet");
        const std::vector<TextCommand> texts = textsOf(pages[size_t(page)]);
        ASSERT_GE(texts.size(), size_t(header.size()));
        const std::vector<PdfText> &words = paper[size_t(page)];
        for (int i = 0; i < header.size(); ++i) {
            SCOPED_TRACE(header[i].toStdString());
            ASSERT_EQ(texts[size_t(i)].text, header[i]);
            // Each text begins and ends on paper where it begins and ends in the preview,
            // to within a tenth of a millimetre.
            const WordSpan span = wordSpanOf(texts[size_t(i)]);
            const PdfText *first = wordOnPaper(words, span.firstWord, {span.firstLeft, span.top});
            const PdfText *last = wordOnPaper(words, span.lastWord, {span.lastRight, span.top}, Edge::Right);
            ASSERT_TRUE(first && last) << pdfPageText(job->dataPath, page).toStdString();
            EXPECT_NEAR(first->box.left() * kUnitsPerPoint, span.firstLeft, 1.0);
            EXPECT_NEAR(last->box.right() * kUnitsPerPoint, span.lastRight, 1.0);
            EXPECT_NEAR(first->box.top() * kUnitsPerPoint, span.top, 1.0);
        }
    }

    // The numbers in the answer sheet's circles, on paper where the preview has them.
    int answers = 0;
    for (const TextCommand &text : textsOf(pages[1])) {
        if (text.font.height != 80 || header.contains(text.text))
            continue;
        ++answers;
        const WordSpan span = wordSpanOf(text);
        const PdfText *word = wordOnPaper(paper[1], span.firstWord, {span.firstLeft, span.top});
        ASSERT_NE(word, nullptr) << text.text.toStdString();
        EXPECT_NEAR(word->box.left() * kUnitsPerPoint, span.firstLeft, 1.0) << text.text.toStdString();
        EXPECT_NEAR(word->box.top() * kUnitsPerPoint, span.top, 1.0) << text.text.toStdString();
    }
    EXPECT_EQ(answers, 6 * 3);
}

// ---- On every printer -------------------------------------------------------------------------

// The dialog's answer that prints all pages on another queue.
DialogAnswer allPagesOn(const QString &queue)
{
    return [queue](PrintDialog &dialog) {
        ASSERT_TRUE(pickPrinter(dialog, queue)) << "the dialog does not offer " << queue.toStdString();
        allPages(dialog);
    };
}

// A queue of the sandbox described by its papers (cups-sandbox.sh add --papers), and what a
// worksheet printed on it must be: the paper the job asks for, that paper's size, and the
// printer's margins on it (left, top, right, bottom), in points.
struct PrinterCase
{
    const char *name;
    const char *papers;
    QString media;
    QSizeF paperPoints;
    QMarginsF margins;
    // Whether the sheet keeps its size there (it may still move down, clear of the header).
    bool fullSize;
};

void PrintTo(const PrinterCase &c, std::ostream *os) { *os << c.name; }

const QSizeF kA4Points(595.28, 841.89);
const QSizeF kLetterPoints(612, 792);

// A question line as long as the field takes: 31 full-width characters, 62 bytes.
const QString kLongestLine = QStringLiteral("　○に数を入れて、辺の数が両はしの数の和になるようにしなさい。");

// What one stored job shows, read back from its PDF, in points from each page's corner.
struct PaperSheet
{
    QSizeF size;
    std::vector<PdfText> words;
};

std::vector<PaperSheet> paperSheets(const PrintedJob &job)
{
    std::vector<PaperSheet> sheets;
    const std::vector<std::vector<PdfText>> pages = readPdfTexts(job.dataPath);
    for (int page = 0; page < int(pages.size()); ++page)
        sheets.push_back({pdfPageSize(job.dataPath, page), pages[size_t(page)]});
    return sheets;
}

double smallestWord(const std::vector<PaperSheet> &sheets)
{
    double smallest = std::numeric_limits<double>::max();
    for (const PaperSheet &sheet : sheets) {
        for (const PdfText &word : sheet.words)
            smallest = std::min(smallest, word.box.height());
    }
    return smallest;
}

// The circles of a recorded page where its placement puts them on paper: centre and radius
// with the pen, in points.
struct PaperCircle
{
    QPointF centre;
    double radius;
};

std::vector<PaperCircle> circlesOnPaper(const RecordedPage &page)
{
    std::vector<PaperCircle> circles;
    const PagePlacement &placement = page.placement();
    for (const DrawCommand &command : page.commands()) {
        if (const auto *circle = std::get_if<EllipseCommand>(&command)) {
            const QPointF centre = placement.sheetToPaper().map(QRectF(circle->bounds).center());
            const double radius = (circle->bounds.width() / 2.0 + circle->pen.width / 2.0) * placement.scale;
            circles.push_back({centre / kUnitsPerPoint, radius / kUnitsPerPoint});
        }
    }
    return circles;
}

bool overCircle(const QRectF &box, const PaperCircle &circle)
{
    const double dx = std::max({box.left() - circle.centre.x(), 0.0, circle.centre.x() - box.right()});
    const double dy = std::max({box.top() - circle.centre.y(), 0.0, circle.centre.y() - box.bottom()});
    return std::hypot(dx, dy) < circle.radius;
}

// A worksheet job as the printer must get it: on the paper asked for, with every word and
// every circle inside the printable area and 3 mm off the paper's edge, the header (every word
// standing above the top of the figures' first row) clear of each circle and of every other
// word, the whole sheet there, a sheet drawn smaller centred across the printable area, and
// nothing smaller than on the reference sheet times the scale the sheet was drawn at.
void expectSoundJob(const PrintedJob &job, const PrinterCase &c, const std::vector<RecordedPage> &pages,
                    const std::vector<PaperSheet> &reference)
{
    const QMap<QString, QString> info = jobInfo(job);
    const QStringList options = info.value(QStringLiteral("options")).split(u' ', Qt::SkipEmptyParts);
    EXPECT_TRUE(options.contains(QStringLiteral("media=") + c.media)) << info.value(QStringLiteral("options")).toStdString();
    EXPECT_TRUE(options.contains(QStringLiteral("PageSize=") + c.media)) << info.value(QStringLiteral("options")).toStdString();

    const std::vector<PaperSheet> sheets = paperSheets(job);
    ASSERT_EQ(sheets.size(), 2u);
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(reference.size(), 2u);
    const double scale = pages.front().placement().scale;
    constexpr double kSlack = 0.3; // points
    for (std::size_t page = 0; page < 2; ++page) {
        SCOPED_TRACE(page == 0 ? "question sheet" : "answer sheet");
        const PaperSheet &sheet = sheets[page];
        EXPECT_NEAR(sheet.size.width(), c.paperPoints.width(), 1.0);
        EXPECT_NEAR(sheet.size.height(), c.paperPoints.height(), 1.0);
        EXPECT_EQ(sheet.words.size(), reference[page].words.size()) << "every text of the sheet is on the paper";

        constexpr double kEdgeClearance = 3 * 72 / 25.4; // 3 mm in points
        const QRectF printable = QRectF(QPointF(0, 0), c.paperPoints)
                                     .marginsRemoved(c.margins)
                                     .intersected(QRectF(QPointF(0, 0), c.paperPoints)
                                                      .adjusted(kEdgeClearance, kEdgeClearance, -kEdgeClearance,
                                                                -kEdgeClearance))
                                     .adjusted(-kSlack, -kSlack, kSlack, kSlack);
        const std::vector<PaperCircle> circles = circlesOnPaper(pages[page]);
        ASSERT_FALSE(circles.empty());
        double firstRow = std::numeric_limits<double>::max();
        QRectF figures;
        for (const PaperCircle &circle : circles) {
            firstRow = std::min(firstRow, circle.centre.y() - circle.radius);
            const QRectF ink(circle.centre - QPointF(circle.radius, circle.radius),
                             QSizeF(2 * circle.radius, 2 * circle.radius));
            EXPECT_TRUE(printable.contains(ink)) << "circle outside the printable area: " << ink.left() << ','
                                                 << ink.top() << ' ' << ink.right() << ',' << ink.bottom();
            figures |= ink;
        }
        for (const PdfText &word : sheet.words) {
            if (word.box.center().y() >= firstRow)
                figures |= word.box;
        }
        if (scale < 1.0 || pages.front().placement().offset.x() != 0) {
            EXPECT_NEAR(figures.left() - printable.left(), printable.right() - figures.right(), 2.0)
                << "a sheet drawn smaller or moved sideways stands in the middle of the printable area";
        }
        for (const PdfText &word : sheet.words) {
            SCOPED_TRACE(word.text.toStdString());
            EXPECT_TRUE(printable.contains(word.box)) << "outside the printable area: " << word.box.left() << ','
                                                      << word.box.top() << ' ' << word.box.right() << ','
                                                      << word.box.bottom();
            if (word.box.center().y() >= firstRow)
                continue;
            for (const PaperCircle &circle : circles)
                EXPECT_FALSE(overCircle(word.box, circle)) << "over the circle at " << circle.centre.x() << ','
                                                           << circle.centre.y();
            for (const PdfText &other : sheet.words) {
                if (&other != &word)
                    EXPECT_FALSE(word.box.intersects(other.box)) << "over " << other.text.toStdString();
            }
        }
    }
    EXPECT_GE(smallestWord(sheets), smallestWord(reference) * scale - 0.05);
}

class PaperPrintingOnEveryPrinter : public SettingsWindowOnSandbox, public ::testing::WithParamInterface<PrinterCase>
{
protected:
    void SetUp() override
    {
        SettingsWindowOnSandbox::SetUp();
        ASSERT_TRUE(runCupsSandbox({QStringLiteral("add"), queue(), QStringLiteral("--papers=") + GetParam().papers}));
    }
    void TearDown() override { runCupsSandbox({QStringLiteral("remove"), queue()}); }

    static QString queue() { return QStringLiteral("Zanomi_") + QString::fromLatin1(GetParam().name); }

    // Previews and prints the worksheet with one dialog answer; the job the queue stored.
    std::optional<PrintedJob> printOnce(const DialogAnswer &answer)
    {
        const int before = lastPrintedJobId();
        const PreviewSession session = previewAndPrint({answer});
        EXPECT_TRUE(session.opened);
        EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'/').toStdString();
        return waitForPrintedJob(before);
    }
};

// With the date line and the longest question line: first on the sandbox's FinePrint queue as
// the reference; then the same preview printed on the printer picked in the dialog; then a new
// preview, now made for that printer, printed on it.
TEST_P(PaperPrintingOnEveryPrinter, GetsTheWholeWorksheetInsideItsPrintableArea)
{
    const PrinterCase &c = GetParam();
    QTest::mouseClick(form->rgDate->button(1), Qt::LeftButton);
    ASSERT_EQ(form->rgDate->itemIndex(), 1);
    form->edtQuestMes1->setText(kLongestLine);

    const std::optional<PrintedJob> fine = printOnce(allPages);
    ASSERT_TRUE(fine);
    const std::vector<PaperSheet> reference = paperSheets(*fine);
    const PrinterCase finePrint{"FinePrint", "", QStringLiteral("A4"), kA4Points, {12, 12, 12, 12}, true};
    {
        SCOPED_TRACE("the reference sheet on FinePrint");
        expectSoundJob(*fine, finePrint, form->plPrev1->pages(), reference);
        EXPECT_TRUE(form->plPrev1->placement().isUnscaled()) << "the sandbox queue holds the sheet as it is";
    }

    const std::optional<PrintedJob> picked = printOnce(allPagesOn(queue()));
    ASSERT_TRUE(picked);
    {
        SCOPED_TRACE("the preview printed on the printer picked in the dialog");
        EXPECT_EQ(form->plSetPrinter1.printerName(), queue());
        expectSoundJob(*picked, c, form->plPrev1->pages(), reference);
    }

    const std::optional<PrintedJob> made = printOnce(allPages);
    ASSERT_TRUE(made);
    {
        SCOPED_TRACE("a preview made for that printer");
        expectSoundJob(*made, c, form->plPrev1->pages(), reference);
        EXPECT_EQ(form->plPrev1->placement().scale == 1.0, c.fullSize) << form->plPrev1->placement().scale;
        if (c.margins.left() <= 12 && c.margins.top() <= 12 && c.media == u"A4") {
            EXPECT_TRUE(form->plPrev1->placement().isUnscaled()) << "small margins: the sheet as it always was";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Queues, PaperPrintingOnEveryPrinter,
    ::testing::Values(PrinterCase{"no_margins", "A4:0", QStringLiteral("A4"), kA4Points, {}, true},
                      PrinterCase{"margins_4_2mm", "A4:12", QStringLiteral("A4"), kA4Points, {12, 12, 12, 12}, true},
                      PrinterCase{"margins_6_35mm", "A4:18", QStringLiteral("A4"), kA4Points, {18, 18, 18, 18}, true},
                      PrinterCase{"margins_12_7mm", "A4:36", QStringLiteral("A4"), kA4Points, {36, 36, 36, 36}, true},
                      PrinterCase{"margins_25_4mm", "A4:72", QStringLiteral("A4"), kA4Points, {72, 72, 72, 72}, false},
                      PrinterCase{"letter_default_also_a4", "Letter:72,A4:18", QStringLiteral("A4"), kA4Points,
                                  {18, 18, 18, 18}, true},
                      PrinterCase{"letter_only", "Letter:72", QStringLiteral("Letter"), kLetterPoints,
                                  {72, 72, 72, 72}, false},
                      // Printer descriptions that claim the impossible: an area larger than
                      // the paper is the paper; one 2 cm wide holds only a small sheet.
                      PrinterCase{"area_beyond_the_paper", "A4:-50/-50/645/891", QStringLiteral("A4"), kA4Points, {},
                                  true},
                      PrinterCase{"area_2cm_wide", "A4:288/18/345/824", QStringLiteral("A4"), kA4Points,
                                  {288, 17.89, 250.28, 18}, false},
                      // Printable areas far off centre: a 40 mm top margin and nothing else;
                      // left 30, top 5, right 5 and bottom 20 mm.
                      PrinterCase{"top_40mm_only", "A4:0/0/595.28/728.5", QStringLiteral("A4"), kA4Points,
                                  {0, 113.39, 0, 0}, false},
                      PrinterCase{"left_30_top_5_right_5_bottom_20mm", "A4:85/57/581/827.7", QStringLiteral("A4"),
                                  kA4Points, {85, 14.19, 14.28, 57}, true}),
    [](const ::testing::TestParamInfo<PrinterCase> &info) { return std::string(info.param.name); });

// Printing once on another printer leaves no spoiled sheet behind: the preview made after it
// is made for that printer, printing it on the first one again fits it there, and the next
// preview is the first printer's sheet as before.
class PaperPrintingAfterAnotherPrinter : public SettingsWindowOnSandbox
{
protected:
    void TearDown() override { runCupsSandbox({QStringLiteral("remove"), kLetterQueue}); }

    const QString kLetterQueue = QStringLiteral("Zanomi_letter_only");
};

TEST_F(PaperPrintingAfterAnotherPrinter, LeavesEveryLaterSheetWhole)
{
    ASSERT_TRUE(runCupsSandbox({QStringLiteral("add"), kLetterQueue, QStringLiteral("--papers=Letter:72")}));
    QTest::mouseClick(form->rgDate->button(1), Qt::LeftButton);
    const PrinterCase letter{"letter", "", QStringLiteral("Letter"), kLetterPoints, {72, 72, 72, 72}, false};
    const PrinterCase finePrint{"FinePrint", "", QStringLiteral("A4"), kA4Points, {12, 12, 12, 12}, true};

    struct Step
    {
        const char *what;
        DialogAnswer answer;
        const PrinterCase &printer;
        PrintedJob job;
        std::vector<RecordedPage> shown;
        std::vector<RecordedPage> pages;
    };
    std::vector<Step> steps{{"the first preview, printed on the Letter printer", allPagesOn(kLetterQueue), letter, {}, {}, {}},
                            {"the next preview, printed on FinePrint", allPagesOn(kQueue), finePrint, {}, {}, {}},
                            {"the preview after that, printed as it comes", allPages, finePrint, {}, {}, {}}};
    for (Step &step : steps) {
        SCOPED_TRACE(step.what);
        const int before = lastPrintedJobId();
        const PreviewSession session = previewAndPrint({step.answer});
        ASSERT_TRUE(session.opened);
        ASSERT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'/').toStdString();
        const std::optional<PrintedJob> job = waitForPrintedJob(before);
        ASSERT_TRUE(job);
        step.job = *job;
        step.shown = session.pagesShown;
        step.pages = form->plPrev1->pages();
    }

    // The second preview was made for the Letter printer it followed: on Letter paper, all of
    // it inside the printable area there.
    ASSERT_FALSE(steps[1].shown.empty());
    const PagePlacement &onLetter = steps[1].shown.front().placement();
    EXPECT_EQ(onLetter.frame.paper, QSize(2159, 2794));
    EXPECT_LT(onLetter.scale, 1.0);
    for (const DrawnExtent &drawn : drawnExtents(steps[1].shown.front()))
        EXPECT_TRUE(onLetter.frame.printableArea.contains(onLetter.sheetToPaper().mapRect(drawn.box)));
    const std::vector<PaperSheet> reference = paperSheets(steps[2].job);
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        expectSoundJob(step.job, step.printer, step.pages, reference);
    }

    // The last sheet is FinePrint's as the first preview showed it before it went to the
    // Letter printer: unscaled, its header where it was.
    EXPECT_TRUE(steps[2].pages.front().placement().isUnscaled());
    ASSERT_FALSE(steps[0].shown.empty());
    const std::vector<TextCommand> first = textsOf(steps[0].shown.front());
    const std::vector<TextCommand> last = textsOf(steps[2].pages.front());
    ASSERT_GE(first.size(), 5u);
    ASSERT_GE(last.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(last[i].topLeft, first[i].topLeft) << last[i].text.toStdString();
}

// ---- A printer picked in the print dialog ----------------------------------------------------

// Queues of the sandbox that the program takes at start-up or the teacher picks in the dialog.
struct PickedQueue
{
    const char *name;
    const char *papers;
};
constexpr PickedQueue kA4Narrow{"Zanomi_pick_a4_6mm", "A4:18"};
constexpr PickedQueue kA4Wide{"Zanomi_pick_a4_25mm", "A4:72"};
constexpr PickedQueue kLetterOnly{"Zanomi_pick_letter", "Letter:72"};

struct PickCase
{
    const char *name;
    PickedQueue atStartUp;
    PickedQueue picked;
};

void PrintTo(const PickCase &c, std::ostream *os) { *os << c.name; }

// Two printed worksheets, the first printed on the printer the dialog was left on, the next
// one made and printed afterwards, and the first sheet as the preview showed it once printed.
struct TwoWorksheets
{
    std::vector<std::vector<PdfText>> first;
    std::vector<std::vector<PdfText>> next;
    std::vector<QSizeF> firstPaper;
    std::vector<RecordedPage> firstShownAfterPrinting;
};

class PaperPrintingOnThePickedPrinter : public SettingsWindowOnSandbox, public ::testing::WithParamInterface<PickCase>
{
protected:
    static void SetUpTestSuite()
    {
        for (const PickedQueue &queue : {kA4Narrow, kA4Wide, kLetterOnly})
            runCupsSandbox({QStringLiteral("add"), QString::fromLatin1(queue.name),
                            QStringLiteral("--papers=") + QString::fromLatin1(queue.papers)});
    }
    static void TearDownTestSuite()
    {
        for (const PickedQueue &queue : {kA4Narrow, kA4Wide, kLetterOnly})
            runCupsSandbox({QStringLiteral("remove"), QString::fromLatin1(queue.name)});
    }

    // A fresh window whose printer at start-up is `queue`, seeded alike every time, with the
    // date line and the longest question line; then a worksheet printed with `answer`, and the
    // next one printed as it comes.
    TwoWorksheets printTwo(const PickedQueue &queue, const DialogAnswer &answer)
    {
        TwoWorksheets printed;
        form = std::make_unique<TForm1>();
        form->show();
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->plSetPrinter1.selectPrinter(QString::fromLatin1(queue.name));
        form->plSetPrinter1.SelectPaper(kPaperA4);
        EXPECT_EQ(form->plSetPrinter1.printerName(), QString::fromLatin1(queue.name));
        QTest::mouseClick(form->rgDate->button(1), Qt::LeftButton);
        form->edtQuestMes1->setText(kLongestLine);
        programRandom().seed(2026);

        for (const DialogAnswer &each : {answer, DialogAnswer(allPages)}) {
            const int before = lastPrintedJobId();
            const PreviewSession session = previewAndPrint({each});
            EXPECT_TRUE(session.opened);
            EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'/').toStdString();
            const std::optional<PrintedJob> job = waitForPrintedJob(before);
            EXPECT_TRUE(job);
            if (!job)
                return printed;
            if (printed.first.empty()) {
                printed.first = readPdfTexts(job->dataPath);
                for (int page = 0; page < int(printed.first.size()); ++page)
                    printed.firstPaper.push_back(pdfPageSize(job->dataPath, page));
                printed.firstShownAfterPrinting = form->plPrev1->pages();
            } else {
                printed.next = readPdfTexts(job->dataPath);
            }
        }
        return printed;
    }
};

void expectSameWords(const std::vector<std::vector<PdfText>> &printed, const std::vector<std::vector<PdfText>> &expected)
{
    ASSERT_EQ(printed.size(), 2u);
    ASSERT_EQ(printed.size(), expected.size());
    for (std::size_t page = 0; page < printed.size(); ++page) {
        SCOPED_TRACE(page == 0 ? "question sheet" : "answer sheet");
        ASSERT_EQ(printed[page].size(), expected[page].size());
        for (std::size_t i = 0; i < printed[page].size(); ++i) {
            const PdfText &word = printed[page][i];
            const PdfText &want = expected[page][i];
            EXPECT_EQ(word.text, want.text);
            EXPECT_NEAR(word.box.left(), want.box.left(), 0.01) << word.text.toStdString();
            EXPECT_NEAR(word.box.top(), want.box.top(), 0.01) << word.text.toStdString();
            EXPECT_NEAR(word.box.width(), want.box.width(), 0.01) << word.text.toStdString();
            EXPECT_NEAR(word.box.height(), want.box.height(), 0.01) << word.text.toStdString();
        }
    }
}

// The worksheet on view, printed on a printer picked in the dialog, comes out exactly as that
// printer prints it when it is the program's printer from the start (the same puzzles, number
// and texts, the same seed): the same words in the same boxes on the same paper; the preview
// shows it so once printed, and the next worksheet is made for that printer.
TEST_P(PaperPrintingOnThePickedPrinter, PrintsWhatThatPrinterPrintsFromTheStart)
{
    const PickCase &c = GetParam();
    const QString picked = QString::fromLatin1(c.picked.name);
    const TwoWorksheets viaDialog = printTwo(c.atStartUp, allPagesOn(picked));
    EXPECT_EQ(form->plSetPrinter1.printerName(), picked);
    const TwoWorksheets fromStart = printTwo(c.picked, allPages);

    {
        SCOPED_TRACE("the worksheet on view, printed on the printer picked in the dialog");
        expectSameWords(viaDialog.first, fromStart.first);
        ASSERT_EQ(viaDialog.firstPaper.size(), fromStart.firstPaper.size());
        for (std::size_t page = 0; page < viaDialog.firstPaper.size(); ++page) {
            EXPECT_NEAR(viaDialog.firstPaper[page].width(), fromStart.firstPaper[page].width(), 0.5);
            EXPECT_NEAR(viaDialog.firstPaper[page].height(), fromStart.firstPaper[page].height(), 0.5);
        }
    }
    {
        SCOPED_TRACE("the preview once printed");
        const auto &shown = viaDialog.firstShownAfterPrinting;
        const auto &expected = fromStart.firstShownAfterPrinting;
        ASSERT_EQ(shown.size(), expected.size());
        for (std::size_t page = 0; page < shown.size(); ++page) {
            EXPECT_EQ(shown[page].placement(), expected[page].placement());
            const std::vector<TextCommand> texts = textsOf(shown[page]);
            const std::vector<TextCommand> want = textsOf(expected[page]);
            ASSERT_EQ(texts.size(), want.size());
            for (std::size_t i = 0; i < texts.size(); ++i) {
                EXPECT_EQ(texts[i].text, want[i].text);
                EXPECT_EQ(texts[i].topLeft, want[i].topLeft) << texts[i].text.toStdString();
                EXPECT_EQ(texts[i].font.height, want[i].font.height) << texts[i].text.toStdString();
            }
        }
    }
    {
        SCOPED_TRACE("the next worksheet");
        expectSameWords(viaDialog.next, fromStart.next);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, PaperPrintingOnThePickedPrinter,
    ::testing::Values(PickCase{"a4_6mm_then_a4_25mm", kA4Narrow, kA4Wide},
                      PickCase{"a4_25mm_then_a4_6mm", kA4Wide, kA4Narrow},
                      PickCase{"a4_6mm_then_letter", kA4Narrow, kLetterOnly},
                      PickCase{"letter_then_a4_6mm", kLetterOnly, kA4Narrow},
                      PickCase{"a4_25mm_then_letter", kA4Wide, kLetterOnly},
                      PickCase{"letter_then_a4_25mm", kLetterOnly, kA4Wide}),
    [](const ::testing::TestParamInfo<PickCase> &info) { return std::string(info.param.name); });

// Laid out again for the printer picked the second time, the worksheet keeps the pages its
// first printing counted: the number goes on from there.
class PaperPrintingAgainOnAnotherPrinter : public PaperPrintingOnThePickedPrinter
{
};

TEST_F(PaperPrintingAgainOnAnotherPrinter, KeepsCountingThePages)
{
    const PreviewSession session = previewAndPrint({allPages, allPagesOn(QString::fromLatin1(kA4Wide.name))});
    ASSERT_TRUE(session.opened);
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'/').toStdString();
    EXPECT_EQ(session.numberAfterEachPrint, QStringList({QStringLiteral("2"), QStringLiteral("4")}));
    EXPECT_EQ(form->plSetPrinter1.printerName(), QString::fromLatin1(kA4Wide.name));
    EXPECT_LT(form->plPrev1->placement().scale, 1.0) << "laid out for the wide margins";
}

// The dialog cancelled after another printer was picked in it changes nothing: the program's
// printer, the layout on view and the next dialog stay as they were, and the next print comes
// out as the one before it, on the same printer.
class PaperPrintingAfterACancelledPick : public PaperPrintingOnThePickedPrinter
{
};

TEST_F(PaperPrintingAfterACancelledPick, PrintsAsBefore)
{
    const QString wide = QString::fromLatin1(kA4Wide.name);
    QString offeredNext;
    std::vector<PagePlacement> placements;
    const DialogAnswer printAll = [&](PrintDialog &dialog) {
        if (!placements.empty())
            offeredNext = dialog.selectedPrinter();
        placements.push_back(form->plPrev1->placement());
        allPages(dialog);
    };
    const DialogAnswer pickWideThenCancel = [&](PrintDialog &dialog) {
        ASSERT_TRUE(pickPrinter(dialog, wide));
        // Its page is asked for, and known, before the teacher cancels.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.asking(); }, 15000));
        cancel(dialog);
    };
    const int before = lastPrintedJobId();
    const PreviewSession session = previewAndPrint({printAll, pickWideThenCancel, printAll});
    ASSERT_TRUE(session.opened);
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'/').toStdString();
    EXPECT_EQ(session.numberAfterEachPrint, QStringList({QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("4")}));
    EXPECT_EQ(form->plSetPrinter1.printerName(), kQueue);
    EXPECT_EQ(offeredNext, kQueue) << "the next dialog opened on the printer picked and cancelled";
    ASSERT_EQ(placements.size(), 2u);
    EXPECT_EQ(placements[1], placements[0]) << "the layout on view changed";
    EXPECT_EQ(form->plPrev1->placement(), placements[0]);
    const std::optional<PrintedJob> first = waitForPrintedJob(before);
    ASSERT_TRUE(first);
    const std::optional<PrintedJob> second = waitForPrintedJob(first->id);
    ASSERT_TRUE(second);
    expectSameWords(readPdfTexts(second->dataPath), readPdfTexts(first->dataPath));

    // The next preview is laid out for the program's printer too.
    const PreviewSession next = previewAndPrint({});
    ASSERT_TRUE(next.opened);
    ASSERT_FALSE(next.pagesShown.empty());
    EXPECT_EQ(next.pagesShown.front().placement(), placements[0]);
}

// The dialog marks the program's printer as the printer system reports it: paused, or taking no
// jobs; the teacher reads why beside the list. A cancelled dialog prints nothing.
class PaperPrintingDialogOnAStoppedQueue : public SettingsWindowOnSandbox
{
protected:
    void TearDown() override { runCupsSandbox({QStringLiteral("enable"), kQueue}); }
};

TEST_F(PaperPrintingDialogOnAStoppedQueue, MarksItsStateInTheList)
{
    struct Case
    {
        const char *what;
        const char *command;
        QString listed;
        QString says;
    };
    const Case cases[] = {
        {"paused", "pause", QStringLiteral("FinePrint（一時停止中）"), QStringLiteral("一時停止中です")},
        {"taking no jobs", "disable", QStringLiteral("FinePrint（受付停止中）"), QStringLiteral("受け付けていません")},
        {"ready again", "enable", QStringLiteral("FinePrint"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(runCupsSandbox({QString::fromLatin1(c.command), kQueue}));
        QString listed;
        QString says;
        const int before = lastPrintedJobId();
        const PreviewSession session = previewAndPrint({[&](PrintDialog &dialog) {
            ASSERT_TRUE(waitForPrinterList(dialog));
            listed = printerList(dialog)->currentText();
            says = dialog.findChild<QLabel *>(QStringLiteral("printerState"))->text();
            cancel(dialog);
        }});
        ASSERT_TRUE(session.opened);
        EXPECT_EQ(listed, c.listed);
        if (c.says.isEmpty())
            EXPECT_TRUE(says.isEmpty()) << says.toStdString();
        else
            EXPECT_TRUE(says.contains(c.says)) << says.toStdString();
        EXPECT_EQ(session.numberAfterEachPrint, QStringList{QStringLiteral("1")});
        EXPECT_EQ(lastPrintedJobId(), before);
    }
}

// When the printer system refuses the job: the reason in a message, no number raised, and
// the preview still open.
class PaperPrintingRefused : public SettingsWindowOnSandbox
{
protected:
    void TearDown() override
    {
        // Later tests share the scheduler: leave the queue as the fixture made it.
        if (!printerSystemLists(kQueue))
            runCupsSandbox({QStringLiteral("add"), kQueue});
        runCupsSandbox({QStringLiteral("enable"), kQueue});
    }
};

TEST_F(PaperPrintingRefused, DisabledQueueLeavesTheNumberAndThePreviewOpen)
{
    form->edtPrintNum->setText(QStringLiteral("1"));
    const int before = lastPrintedJobId();
    const PreviewSession session = previewAndPrint(
        {allPages}, [] { ASSERT_TRUE(runCupsSandbox({QStringLiteral("disable"), kQueue})); });
    ASSERT_TRUE(session.opened);
    EXPECT_EQ(session.dialogsShown, 1);
    EXPECT_TRUE(session.stayedOpen);
    EXPECT_EQ(session.numberAfterEachPrint, QStringList{"1"});
    ASSERT_EQ(errors.messages.size(), 1);
    EXPECT_TRUE(errors.messages.front().startsWith(
        QStringLiteral("プリンタ「FinePrint」が印刷を受け付けていないため、印刷できませんでした")))
        << errors.messages.front().toStdString();
    EXPECT_EQ(form->questionNumber(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass stayed";
    TearDown();
    EXPECT_EQ(schedulerJobsAfter(before), kNoJobs) << "a refused job was printed after all";
}

// ---- Without any printer ----------------------------------------------------------------------

class PrintingWithoutPrinter : public SettingsWindowOnSandbox
{
};

TEST_F(PrintingWithoutPrinter, PreviewOpensButThePrintButtonRefuses)
{
    EXPECT_EQ(form->pageGeometry(), PageGeometry{}) << "nothing to measure without a printer";
    form->edtPrintNum->setText(QStringLiteral("1"));
    const PreviewSession session = previewAndPrint({allPages});
    ASSERT_TRUE(session.opened);
    EXPECT_EQ(session.dialogsShown, 0);
    EXPECT_TRUE(session.stayedOpen);
    EXPECT_EQ(errors.messages,
              QStringList{QStringLiteral("プリンタがインストールされていないため、印刷できません.")});
    EXPECT_EQ(form->edtPrintNum->text(), QStringLiteral("1"));
    EXPECT_EQ(form->questionNumber(), 0);

    // The worksheet itself is whole, laid out as zanomi-pdf writes it without a printer: in
    // a 5 mm margin all round, the header 5 mm inside it.
    ASSERT_EQ(form->plPrev1->pageCount(), 2);
    for (const RecordedPage &page : form->plPrev1->pages()) {
        const std::vector<TextCommand> texts = textsOf(page);
        ASSERT_GE(texts.size(), 4u);
        EXPECT_EQ(texts[0].text, QStringLiteral("問題No.1"));
        EXPECT_EQ(texts[0].topLeft, QPoint(100, 100));
        const CellBox bracket = cellBox(texts[1]);
        EXPECT_GE(bracket.left, 0) << "the name bracket fell off the sheet";
        EXPECT_NEAR(bracket.right, 2100 - 100, 2);
        EXPECT_EQ(page.placement().frame.printableArea, QRect(50, 50, 2000, 2870));
    }
}

// A printer system that takes the connection and never answers: the window comes up without
// a printer after a few seconds, the preview opens, and the print button says why.
TEST_F(PrintingWithoutPrinter, SilentPrinterSystemIsNamedWhenPrinting)
{
    const SilentPrinterSystem silent;
    ASSERT_FALSE(silent.socketPath().isEmpty());
    setCupsServer(silent.socketPath());
    const Restore restore([] { setCupsServer({}); });
    ASSERT_TRUE(openSettingsWindow(form));
    EXPECT_FALSE(form->plSetPrinter1.hasPrinter());
    EXPECT_TRUE(form->plSetPrinter1.printerSystemSilent());

    const PreviewSession session = previewAndPrint({allPages});
    ASSERT_TRUE(session.opened);
    EXPECT_EQ(session.dialogsShown, 0);
    ASSERT_EQ(errors.messages.size(), 1);
    EXPECT_TRUE(errors.messages.first().startsWith(QStringLiteral("印刷システムが応答しません。")))
        << errors.messages.first().toStdString();
    EXPECT_EQ(errors.messages.first(), printerSystemSilentMessage(true) + u'.');
    EXPECT_EQ(form->edtPrintNum->text(), QStringLiteral("1"));
}

} // namespace
} // namespace zanomi
