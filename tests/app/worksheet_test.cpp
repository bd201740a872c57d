// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main road as the teacher walks it: a real click on "プレビュー" in the shown settings
// window builds the two-page worksheet on the real preview component (printer page measured
// from the suite's own CUPS queue), and the modal preview window opens on it. The document is
// read back from what the preview shows: header texts, figures per slot, numbers in circles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "cupssandbox.h"
#include "pageinspection.h"
#include "widgets/errorreport.h"
#include "app/fmain.h"
#include "generator/generator.h"
#include "render/pagesurface.h"
#include "render/polygonfigure.h"
#include "preview/previewwindow.h"
#include "preview/printpreview.h"
#include "widgets/radiogroup.h"
#include "worksheet/worksheetdocument.h"
#include "settingswindow.h"
#include "windowhelpers.h"

namespace zanomi {
namespace {

const QString kPageFace = QStringLiteral("ＭＳ ゴシック");
const QString kBracket = QStringLiteral("（") + QString(11, QChar(0x3000)) + QStringLiteral("）");

const std::vector<QPoint> kSlots{{600, 800}, {1500, 800}, {600, 1650}, {1500, 1650}, {600, 2500}, {1500, 2500}};

// Vertex and edge-label offsets from a figure's centre at radius 300, per polygon kind; label j
// stands on the edge from vertex j-1 to vertex j (label 0: last vertex to vertex 0).
struct Shape
{
    std::vector<QPoint> vertices;
    std::vector<QPoint> labels;
};
const Shape kShapes[] = {
    {{{0, -300}, {-259, 150}, {259, 150}}, {{129, -75}, {-129, -75}, {0, 150}}},
    {{{0, -300}, {-300, 0}, {0, 300}, {300, 0}}, {{150, -150}, {-150, -150}, {-150, 150}, {150, 150}}},
    {{{0, -300}, {-285, -92}, {-176, 242}, {176, 242}, {285, -92}},
     {{142, -196}, {-142, -196}, {-230, 75}, {0, 242}, {230, 75}}},
    {{{0, -300}, {-259, -150}, {-259, 150}, {0, 300}, {259, 150}, {259, -150}},
     {{129, -225}, {-129, -225}, {-259, 0}, {-129, 225}, {129, 225}, {259, 0}}},
};

using testing::textsOf;

QStringList wordsOf(const std::vector<RecordedPage> &pages)
{
    QStringList words;
    for (const RecordedPage &page : pages) {
        for (const TextCommand &text : textsOf(page))
            words << text.text;
        words << QStringLiteral("<page>");
    }
    return words;
}

// Middle of a text's first-to-last character cells, in page units.
QRect cellOf(const TextCommand &text)
{
    PageCanvas canvas;
    canvas.font = text.font;
    const TextMeasure measure = canvas.measure(text.text);
    return QRect(text.topLeft, QSize(measure.width, measure.cellHeight));
}

// A text as the reader takes it in: one text command, or the lines of a long number broken
// over several, drawn one after another, each a cell under the one before.
struct ReadText
{
    TextCommand first;
    QString text;
    QRect cell;
};

std::vector<ReadText> readTexts(const std::vector<TextCommand> &commands)
{
    std::vector<ReadText> texts;
    for (const TextCommand &command : commands) {
        const QRect cell = cellOf(command);
        if (!texts.empty()) {
            ReadText &last = texts.back();
            const bool under = command.font == last.first.font && cell.top() == last.cell.bottom() + 1
                && cell.left() <= last.cell.right() && last.cell.left() <= cell.right();
            if (under) {
                last.text += command.text;
                last.cell |= cell;
                continue;
            }
        }
        texts.push_back({command, command.text, cell});
    }
    return texts;
}

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// One figure as it stands on a page.
struct FigureReading
{
    std::vector<QRect> circles;
    std::map<int, QString> vertexNumbers; // by vertex
    std::map<int, QString> edgeValues;    // by label
    QStringList strays;                   // texts that belong to no vertex or label
    int otherAnswerMarks = 0;             // "別解あり" under the figure
};

// The header is the first texts of a page; everything after it belongs to the figure whose
// slot it is nearest to.
struct PageReading
{
    std::vector<TextCommand> header;
    std::vector<FigureReading> figures;
};

PageReading readPage(const RecordedPage &page, int headerCount, int polygonKind)
{
    const Shape &shape = kShapes[polygonKind];
    PageReading reading;
    reading.figures.resize(kSlots.size());
    const auto slotOf = [](QPointF point) {
        const auto nearest = std::min_element(kSlots.begin(), kSlots.end(), [&](QPoint a, QPoint b) {
            return distance(point, a) < distance(point, b);
        });
        return int(nearest - kSlots.begin());
    };
    const auto nearestOf = [](QPointF point, QPoint centre, const std::vector<QPoint> &offsets) {
        int best = 0;
        for (int i = 1; i < int(offsets.size()); ++i) {
            if (distance(point, centre + offsets[i]) < distance(point, centre + offsets[best]))
                best = i;
        }
        return std::pair{best, distance(point, centre + offsets[best])};
    };

    std::vector<TextCommand> figureTexts;
    for (const DrawCommand &command : page.commands()) {
        if (const auto *circle = std::get_if<EllipseCommand>(&command)) {
            reading.figures[slotOf(QRectF(circle->bounds).center())].circles.push_back(circle->bounds);
            continue;
        }
        const auto *text = std::get_if<TextCommand>(&command);
        if (!text)
            continue;
        if (int(reading.header.size()) < headerCount)
            reading.header.push_back(*text);
        else
            figureTexts.push_back(*text);
    }
    for (const ReadText &read : readTexts(figureTexts)) {
        const TextCommand *text = &read.first;
        const QPointF centre = QRectF(read.cell).center();
        const int slot = slotOf(centre);
        FigureReading &figure = reading.figures[slot];
        // Numbers too wide for their circle or room are drawn smaller than 80 and 60.
        const auto [vertex, offVertex] = nearestOf(centre, kSlots[slot], shape.vertices);
        if (read.text == otherAnswerMarkText() && text->font.height == kOtherAnswerMarkHeight) {
            ++figure.otherAnswerMarks;
        } else if (text->font.height <= 80 && offVertex <= 2) {
            if (!figure.vertexNumbers.count(vertex))
                figure.vertexNumbers[vertex] = read.text;
            else
                figure.strays << read.text;
        } else if (text->font.height <= 60) {
            // A value stands against its label point, however long it is: the label is the
            // one nearest to the text's cell.
            const QRect cell = read.cell;
            int label = 0;
            double off = 1e9;
            for (int i = 0; i < int(shape.labels.size()); ++i) {
                const QPoint point = kSlots[slot] + shape.labels[size_t(i)];
                const double dx = std::max({cell.left() - point.x(), 0, point.x() - cell.right()});
                const double dy = std::max({cell.top() - point.y(), 0, point.y() - cell.bottom()});
                if (std::hypot(dx, dy) < off) {
                    off = std::hypot(dx, dy);
                    label = i;
                }
            }
            if (off <= 20 && !figure.edgeValues.count(label))
                figure.edgeValues[label] = read.text;
            else
                figure.strays << read.text;
        } else {
            figure.strays << read.text;
        }
    }
    return reading;
}

// What the preview window was opened on.
struct PreviewCapture
{
    int opened = 0;
    bool modal = false;
    int pageOnView = 0;
    int pageCountOnView = 0;
    QString statusNote; // what the status bar says beside the page count
    std::vector<RecordedPage> pages;
};

class WorksheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString problem = cupsSandboxProblem();
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        ASSERT_TRUE(openSettingsWindow(form));
        // Out of the fields whose exit runs the settings rules, so that texts put straight
        // into them reach the build unrepaired.
        form->edtPrintNum->setFocus(Qt::OtherFocusReason);
    }

    // A real click on the preview button; the window it opens is read and closed at once.
    PreviewCapture clickPreview()
    {
        PreviewCapture capture;
        const auto previous = PrintPreview::setPreviewDriver([&](PreviewWindow &window) {
            ++capture.opened;
            capture.modal = QApplication::activeModalWidget() == &window;
            capture.pageOnView = window.currentPage();
            capture.pageCountOnView = window.pageCount();
            capture.pages = form->plPrev1->pages();
            if (const auto *note = window.findChild<QLabel *>(QStringLiteral("noteStatus")))
                capture.statusNote = note->isVisible() ? note->text() : QStringLiteral("(hidden)");
            // For a person to look at: the window as it opened, status bar included.
            if (const QString png = qEnvironmentVariable("ZANOMI_PREVIEW_PNG"); !png.isEmpty())
                window.grab().save(png);
        });
        const Restore restore([&] { PrintPreview::setPreviewDriver(previous); });
        QTest::mouseClick(form->btnPreview, Qt::LeftButton);
        return capture;
    }

    void choose(RadioGroup *group, int item)
    {
        QTest::mouseClick(group->button(item), Qt::LeftButton);
        ASSERT_EQ(group->itemIndex(), item) << group->objectName().toStdString();
    }

    // The printer's page as the window measured it once its printer was chosen, which it does
    // in the background right after its first frame.
    HeaderAnchors anchors() const
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->pageGeometry().PrintWidth > 0; }, 10000))
            << "the window never measured its printer's page";
        const PageGeometry &g = form->pageGeometry();
        return {g.PrintLeft, g.PrintTop, g.PrintWidth};
    }

    ReportedErrors errors;
    std::unique_ptr<TForm1> form;
};

// Where the surface puts a header text of the given font for an anchor point.
QPoint placedAt(const TextCommand &text, QPoint point, TextAnchor anchor)
{
    PageCanvas canvas;
    canvas.font = text.font;
    return placeText(point, anchor, PageSurface(canvas).extentOf(text.text));
}

// ---- The whole build --------------------------------------------------------------------------

struct BuildCase
{
    const char *name;
    int polygonKind;
    int operation;
    int numberKind;
    int placement;
    QString minText;
    QString maxText;
    int hint;
    int date;
    QString printNum;
    QString shownNumber;
    // Hand-made question lines typed over the composed ones; empty keeps the composed text.
    QString line1;
    QString line2;
};

void PrintTo(const BuildCase &c, std::ostream *os) { *os << c.name; }

class WorksheetBuild : public WorksheetTest, public ::testing::WithParamInterface<BuildCase>
{
protected:
    void applySettings(const BuildCase &c)
    {
        // The range first, then the choices: every choice that changes runs the settings
        // rules, which repair the range and compose the question text as the teacher sees it.
        form->edtMin->setText(c.minText);
        form->edtMax->setText(c.maxText);
        choose(form->rgOpe, c.operation);
        choose(form->rgQuestType, c.numberKind);
        choose(form->rgSerialType, c.placement);
        choose(form->rgPolygonKind, c.polygonKind);
        choose(form->rgHint, c.hint);
        choose(form->rgDate, c.date);
        if (!c.line1.isEmpty())
            form->edtQuestMes1->setText(c.line1);
        if (!c.line2.isEmpty())
            form->edtQuestMes2->setText(c.line2);
        form->edtPrintNum->setText(c.printNum);
        form->edtPrintNum->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'/').toStdString();
    }
};

TEST_P(WorksheetBuild, ShowsQuestionAndAnswerSheetsOfTheSamePuzzles)
{
    const BuildCase &c = GetParam();
    applySettings(c);
    const QString line1 = form->edtQuestMes1->text();
    const QString line2 = form->edtQuestMes2->text();
    const int n = c.polygonKind + 3;

    // The sandbox queue's A4 sheet has 12 pt (4.2 mm) margins on every side.
    const HeaderAnchors a = anchors();
    ASSERT_NEAR(a.left, 42, 1);
    ASSERT_NEAR(a.top, 42, 1);
    ASSERT_NEAR(a.width, 2100 - 85, 2);

    const PreviewCapture shown = clickPreview();
    ASSERT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'/').toStdString();
    ASSERT_EQ(shown.opened, 1);
    EXPECT_TRUE(shown.modal);
    EXPECT_EQ(shown.pageOnView, 1);
    EXPECT_EQ(shown.pageCountOnView, 2);
    ASSERT_EQ(shown.pages.size(), 2u);
    EXPECT_EQ(wordsOf(form->plPrev1->pages()), wordsOf(shown.pages)) << "the component keeps the document";
    EXPECT_FALSE(form->plPrev1->isRecording());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass outlived the build";

    // Both sheets show the number from the field; the number held is one lower, and the
    // field is not touched until something is printed.
    EXPECT_EQ(form->questionNumber(), c.shownNumber.toInt() - 1);
    EXPECT_EQ(form->edtPrintNum->text(), c.printNum);

    struct HeaderElement
    {
        QString text;
        int height;
        TextAnchor anchor;
        QPoint point;
    };
    std::vector<HeaderElement> header{
        {QStringLiteral("問題No.") + c.shownNumber, 30, TextAnchor::TopLeft, {a.left + 50, a.top + 50}},
        {kBracket, 80, TextAnchor::TopRight, {a.left + a.width - 50, a.top + 70}},
        {line1, 60, TextAnchor::TopLeft, {a.left + 50, a.top + 170}},
        {line2, 60, TextAnchor::TopLeft, {a.left + 50, a.top + 240}},
    };
    if (c.date == 1)
        header.push_back({kDateLine, 40, TextAnchor::MiddleLeft, {a.left + 100, a.top + 340}});

    const ProblemSet &set = form->problemSet();
    std::vector<PageReading> pages;
    for (int p = 0; p < 2; ++p)
        pages.push_back(readPage(shown.pages[size_t(p)], int(header.size()), c.polygonKind));

    // The status bar counts the marks the teacher finds on the answer sheet.
    int marked = 0;
    for (const FigureReading &figure : pages[1].figures)
        marked += figure.otherAnswerMarks;
    EXPECT_EQ(shown.statusNote.toStdString(),
              (marked == 0 ? QStringLiteral("どの問題も答えは１つです")
                           : QStringLiteral("別解のある問題: %1 問（解答用紙に「別解あり」）").arg(marked))
                  .toStdString());

    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p == 0 ? "question page" : "answer page");
        const PageReading &page = pages[size_t(p)];
        ASSERT_EQ(page.header.size(), header.size());
        for (size_t i = 0; i < header.size(); ++i) {
            SCOPED_TRACE(header[i].text.toStdString());
            const TextCommand &text = page.header[i];
            EXPECT_EQ(text.text, header[i].text);
            EXPECT_EQ(text.font.height, header[i].height);
            EXPECT_EQ(text.font.face, kPageFace);
            EXPECT_FALSE(text.font.bold || text.font.italic || text.font.underline || text.font.strikeOut);
            EXPECT_EQ(text.font.color, QColor(Qt::black));
            EXPECT_TRUE(text.brush.isClear);
            EXPECT_EQ(text.topLeft, placedAt(text, header[i].point, header[i].anchor));
        }

        for (int slot = 0; slot < 6; ++slot) {
            SCOPED_TRACE("slot " + std::to_string(slot));
            const FigureReading &figure = page.figures[size_t(slot)];
            EXPECT_TRUE(figure.strays.isEmpty()) << figure.strays.join(u'/').toStdString();
            ASSERT_EQ(int(figure.circles.size()), n);
            for (int k = 0; k < n; ++k) {
                const QPoint vertex = kSlots[size_t(slot)] + kShapes[c.polygonKind].vertices[size_t(k)];
                EXPECT_LE(distance(QRectF(figure.circles[size_t(k)]).center(), vertex), 1.5) << "vertex " << k;
                EXPECT_EQ(figure.circles[size_t(k)].width(), 160);
            }
            ASSERT_EQ(int(figure.edgeValues.size()), n);

            const Puzzle &puzzle = set[size_t(slot)];
            // The mark stands under the answer figures of puzzles that, with the hint the
            // question showed, still have more than one answer.
            const auto &hints = pages[0].figures[size_t(slot)].vertexNumbers;
            const int hintShown = hints.empty() ? kNoHint : hints.begin()->first;
            EXPECT_EQ(figure.otherAnswerMarks, p == 1 && hasOtherAnswer(puzzle, hintShown) ? 1 : 0);
            if (p == 0) {
                // Question form: the edge values of the answer sheet, empty circles but one
                // with the hint.
                EXPECT_EQ(figure.edgeValues, pages[1].figures[size_t(slot)].edgeValues);
                ASSERT_EQ(int(figure.vertexNumbers.size()), c.hint == 1 ? 1 : 0);
                for (const auto &[vertex, number] : figure.vertexNumbers)
                    EXPECT_EQ(number, puzzle.vertices[size_t(vertex)].text);
                continue;
            }
            // Answer form: every vertex filled with the puzzle's number, and every edge value
            // the sum or product of the two numbers printed at its ends.
            ASSERT_EQ(int(figure.vertexNumbers.size()), n);
            for (int k = 0; k < n; ++k)
                EXPECT_EQ(figure.vertexNumbers.at(k), puzzle.vertices[size_t(k)].text) << "vertex " << k;
            for (int j = 0; j < n; ++j) {
                bool ok1 = false, ok2 = false, ok3 = false;
                const std::int64_t first = figure.vertexNumbers.at((j + n - 1) % n).toLongLong(&ok1);
                const std::int64_t second = figure.vertexNumbers.at(j).toLongLong(&ok2);
                const std::int64_t edge = figure.edgeValues.at(j).toLongLong(&ok3);
                ASSERT_TRUE(ok1 && ok2 && ok3);
                EXPECT_EQ(edge, c.operation == 0 ? first + second : first * second) << "label " << j;
            }
        }
    }
}

const QString kLongLine = QStringLiteral("　手で書き換えた問題文：この行はとても長く、印刷できる範囲の右端を越えても折り返さずにそのまま一行で出ます。");

INSTANTIATE_TEST_SUITE_P(
    Settings, WorksheetBuild,
    ::testing::Values(
        BuildCase{"defaults", 0, 0, 0, 1, "1", "12", 0, 0, "1", "1", {}, {}},
        BuildCase{"square_products_arbitrary_hint_date", 1, 1, 1, 0, "-20", "20", 1, 1, "7", "7", {}, {}},
        BuildCase{"pentagon_shuffled_run_hand_made_lines", 2, 0, 0, 0, "-4", "30", 0, 1, " 12", "12",
                  kLongLine, QStringLiteral("ABC (半角も全角も) 1～30")},
        BuildCase{"hexagon_total_zero_hint_negative_number", 3, 0, 2, 0, "1", "40", 1, 0, "-3", "-3", {}, {}},
        // Typed with the input method on: full-width digits and minus.
        BuildCase{"full_width_numbers", 0, 0, 1, 0, "－１０", "１０", 0, 0, "－１２", "-12", {}, {}},
        // Every run laid round a square in order has a second answer: six marks.
        BuildCase{"square_sums_run_in_order", 1, 0, 0, 1, "1", "12", 0, 0, "5", "5", {}, {}},
        // Ten-digit products: numbers drawn smaller to fit their circles and rooms.
        BuildCase{"hexagon_large_products", 3, 1, 1, 0, "1000000", "99999999", 0, 0, "9", "9", {}, {}}),
    [](const ::testing::TestParamInfo<BuildCase> &info) { return std::string(info.param.name); });

// ---- Build after build ------------------------------------------------------------------------

TEST_F(WorksheetTest, EveryBuildDrawsNewPuzzlesAndReplacesTheDocument)
{
    // A wide range, so two builds of the same puzzles are practically impossible.
    form->edtMax->setText(QStringLiteral("500"));
    const PreviewCapture first = clickPreview();
    ASSERT_EQ(first.opened, 1);
    const ProblemSet before = form->problemSet();
    EXPECT_EQ(form->questionNumber(), 0);

    // Closed without printing: the next build shows the same number, on new puzzles.
    const PreviewCapture again = clickPreview();
    ASSERT_EQ(again.opened, 1);
    EXPECT_EQ(form->questionNumber(), 0);
    const auto vertexTexts = [](const ProblemSet &set) {
        QStringList texts;
        for (const Puzzle &puzzle : set)
            for (int k = 0; k < 3; ++k)
                texts << puzzle.vertices[size_t(k)].text;
        return texts;
    };
    EXPECT_NE(vertexTexts(form->problemSet()), vertexTexts(before));
    EXPECT_TRUE(textsOf(again.pages[0]).front().text == QStringLiteral("問題No.1"));

    // Another number: the old pages are gone, not added to.
    form->edtPrintNum->setText(QStringLiteral("5"));
    const PreviewCapture third = clickPreview();
    ASSERT_EQ(third.pages.size(), 2u);
    const QStringList words = wordsOf(form->plPrev1->pages());
    EXPECT_EQ(words.count(QStringLiteral("問題No.5")), 2);
    EXPECT_FALSE(words.contains(QStringLiteral("問題No.1")));
    EXPECT_EQ(words.count(QStringLiteral("<page>")), 2);
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'/').toStdString();
}

// Clicking the button leaves the minimum field: the range is repaired and the question text
// composed before the build, which prints that text and draws from that range.
TEST_F(WorksheetTest, TheClickThatLeavesTheMinimumBuildsFromTheRepairedRange)
{
    form->edtMin->setFocus(Qt::MouseFocusReason);
    form->edtMin->setText(QStringLiteral("20"));
    const PreviewCapture shown = clickPreview();
    ASSERT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'/').toStdString();
    ASSERT_EQ(shown.opened, 1);
    EXPECT_EQ(form->edtMin->text(), QStringLiteral("12"));
    EXPECT_EQ(form->edtMax->text(), QStringLiteral("20"));
    const QString line2 = QStringLiteral("指定された数になるように入れなさい。(数は12～20のどれか)");
    EXPECT_EQ(form->edtQuestMes2->text(), line2);
    for (const RecordedPage &page : shown.pages)
        EXPECT_EQ(textsOf(page)[3].text, line2);
    for (const Puzzle &puzzle : form->problemSet()) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(puzzle.vertices[size_t(k)].value, 12);
            EXPECT_LE(puzzle.vertices[size_t(k)].value, 20);
        }
    }
}

// ---- Builds that cannot go on -----------------------------------------------------------------

struct FailureCase
{
    const char *name;
    std::function<void(TForm1 &)> spoil;
    QString message; // as reported, full stop included; empty: the generator's own words
    bool recordsPartialDocument;
};

void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.name; }

class WorksheetFailure : public WorksheetTest, public ::testing::WithParamInterface<FailureCase>
{
};

// One message, no preview; a bad question number stops the build before anything is recorded,
// a failure inside the build leaves a closed document of what was drawn so far.
TEST_P(WorksheetFailure, ReportsOnceAndOpensNoPreview)
{
    const FailureCase &c = GetParam();
    const QByteArray sourceDateEpoch = qgetenv("SOURCE_DATE_EPOCH");
    const bool hadSourceDateEpoch = qEnvironmentVariableIsSet("SOURCE_DATE_EPOCH");
    const Restore restoreEpoch([&] {
        if (hadSourceDateEpoch)
            qputenv("SOURCE_DATE_EPOCH", sourceDateEpoch);
        else
            qunsetenv("SOURCE_DATE_EPOCH");
    });
    form->edtPrintNum->setText(QStringLiteral("8"));
    ASSERT_EQ(clickPreview().opened, 1);
    const QStringList earlierDocument = wordsOf(form->plPrev1->pages());
    const std::int64_t earlierNumber = form->questionNumber();
    ASSERT_EQ(earlierNumber, 7);

    c.spoil(*form);
    const QString printNum = form->edtPrintNum->text();
    QString expected = c.message;
    if (expected.isEmpty()) {
        GeneratorInput input{form->rgPolygonKind->itemIndex() + 3, form->edtMin->text().toInt(),
                             form->edtMax->text().toInt(), NumberKind(form->rgQuestType->itemIndex()),
                             Placement(form->rgSerialType->itemIndex())};
        expected = reportText(generationProblem(input));
        ASSERT_FALSE(generationProblem(input).isEmpty());
    }

    const PreviewCapture shown = clickPreview();
    EXPECT_EQ(errors.messages, QStringList{expected});
    EXPECT_EQ(shown.opened, 0);
    EXPECT_EQ(form->edtPrintNum->text(), printNum);
    EXPECT_FALSE(form->plPrev1->isRecording()) << "the document was left open";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass stayed";

    if (!c.recordsPartialDocument) {
        EXPECT_EQ(wordsOf(form->plPrev1->pages()), earlierDocument) << "nothing may be recorded";
        EXPECT_EQ(form->questionNumber(), earlierNumber);
        return;
    }
    // The header of page 1 was drawn before the puzzles were made; nothing after it.
    EXPECT_EQ(form->questionNumber(), 4);
    ASSERT_EQ(form->plPrev1->pageCount(), 1);
    const std::vector<TextCommand> texts = textsOf(form->plPrev1->pages().front());
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts.front().text, QStringLiteral("問題No.4"));
}

const auto printNumber = [](const char *text) {
    return [text = QString::fromUtf8(text)](TForm1 &form) { form.edtPrintNum->setText(text); };
};

INSTANTIATE_TEST_SUITE_P(
    Cases, WorksheetFailure,
    ::testing::Values(
        FailureCase{"empty_number", printNumber(""), QStringLiteral("'' は整数ではありません."), false},
        FailureCase{"trailing_blank", printNumber("12 "), QStringLiteral("'12 ' は整数ではありません."), false},
        FailureCase{"trailing_letter", printNumber("1a"), QStringLiteral("'1a' は整数ではありません."), false},
        FailureCase{"beyond_32_bits", printNumber("99999999999"),
                    QStringLiteral("'99999999999' は整数ではありません."), false},
        // A SOURCE_DATE_EPOCH that is no date is told at the click, before any preview, in
        // the window's box; the number stays as it was.
        FailureCase{"source_date_epoch_no_date",
                    [](TForm1 &form) {
                        form.edtPrintNum->setText(QStringLiteral("4"));
                        qputenv("SOURCE_DATE_EPOCH", "tomorrow");
                    },
                    QStringLiteral("環境変数 SOURCE_DATE_EPOCH の値「tomorrow」は日時として使えません。"
                                   "1970年1月1日 0時（UTC）からの秒数を、0 から 253402300799 までの整数で指定してください."),
                    false},
        // Put straight into the field while the focus is elsewhere: no exit rule saw it.
        FailureCase{"minimum_not_a_number",
                    [](TForm1 &form) {
                        form.edtPrintNum->setText(QStringLiteral("4"));
                        form.edtMin->setText(QStringLiteral("abc"));
                    },
                    QStringLiteral("'abc' は整数ではありません."), true},
        // The settings rules let a negative minimum stand for numbers totalling zero; the
        // generator refuses it in words of its own.
        FailureCase{"total_zero_with_negative_minimum",
                    [](TForm1 &form) {
                        form.edtPrintNum->setText(QStringLiteral("4"));
                        QTest::mouseClick(form.rgQuestType->button(2), Qt::LeftButton);
                        form.edtMin->setFocus(Qt::MouseFocusReason);
                        form.edtMin->setText(QStringLiteral("-5"));
                        QTest::keyClick(form.edtMin, Qt::Key_Tab);
                        form.edtPrintNum->setFocus(Qt::OtherFocusReason);
                    },
                    {}, true}),
    [](const ::testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace zanomi
