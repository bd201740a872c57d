// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Sound worksheets on paper, read back from the PDF files zanomi-pdf writes:
//  - the answer sheet marks exactly the puzzles with more than one answer, counted here by a
//    plain search through every assignment of the numbers the question allows, the hint the
//    question sheet shows taken into account;
//  - with --unique every puzzle has one answer (with --hint: one once the hint is known), and
//    settings that can never give one are refused with a word about --hint;
//  - at the extremes (ten-digit products, ranges at the ends of 32 bits, the longest question
//    lines on a printer with 6.35 mm side margins) no two texts meet and every text lies
//    inside the printable area.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include <QFileInfo>
#include <QLineF>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "commandrun.h"
#include "cupssandbox.h"
#include "pdf/worksheetbatch.h"
#include "pdfreadback.h"
#include "render/polygonfigure.h"
#include "worksheet/worksheetdocument.h"

namespace zanomi {
namespace {

const QString kCommand = QStringLiteral(ZANOMI_PDF_EXECUTABLE);

// Three minutes at most, also in the sanitizer build.
CommandRun runPdf(const QStringList &arguments)
{
    RunOptions options;
    options.timeoutMs = 180000;
    return runProgram(kCommand, arguments, options);
}

// Every page's words, their boxes in page units.
std::vector<std::vector<PdfText>> readWords(const QString &pdf)
{
    std::vector<std::vector<PdfText>> pages;
    for (const std::vector<PdfText> &page : readPdfTexts(pdf))
        pages.push_back(inPageUnits(page));
    return pages;
}

double distanceToBox(QPointF point, const QRectF &box)
{
    const double dx = std::max({box.left() - point.x(), 0.0, point.x() - box.right()});
    const double dy = std::max({box.top() - point.y(), 0.0, point.y() - box.bottom()});
    return std::hypot(dx, dy);
}

// One figure as the paper shows it.
struct Figure
{
    std::map<int, std::int64_t> vertices; // by vertex
    std::map<int, std::int64_t> edges;    // by label
    int marks = 0;
};

std::array<Figure, 6> readFigures(const std::vector<PdfText> &words, int polygonKind)
{
    static const QRegularExpression kWhole(QStringLiteral("^-?\\d+$"));
    std::array<Figure, 6> figures;
    for (const PdfText &word : words) {
        const QPointF centre = word.box.center();
        if (centre.y() < 420)
            continue; // the header
        size_t slot = 0;
        for (size_t s = 1; s < kFigureSlots.size(); ++s) {
            if (QLineF(centre, kFigureSlots[s]).length() < QLineF(centre, kFigureSlots[slot]).length())
                slot = s;
        }
        Figure &figure = figures[slot];
        if (word.text == otherAnswerMarkText()) {
            ++figure.marks;
            continue;
        }
        if (!kWhole.match(word.text).hasMatch())
            continue;
        const FigureGeometry geometry = figureGeometry(PolygonKind(polygonKind), kFigureSlots[slot], kFigureRadius);
        const std::int64_t value = word.text.toLongLong();
        bool placed = false;
        for (int k = 0; k < int(geometry.vertices.size()) && !placed; ++k) {
            if (QLineF(centre, geometry.vertices[size_t(k)]).length() < 30) {
                figure.vertices[k] = value;
                placed = true;
            }
        }
        for (int j = 0; j < int(geometry.labels.size()) && !placed; ++j) {
            if (distanceToBox(geometry.labels[size_t(j)], word.box) < 25) {
                figure.edges[j] = value;
                placed = true;
            }
        }
        EXPECT_TRUE(placed) << "a number that belongs nowhere: " << word.text.toStdString();
    }
    return figures;
}

// The question's rules, plainly: the numbers allowed, and whether each is used once.
struct Rules
{
    int operation;
    int vertexCount;
    int numberKind; // 0 consecutive, 1 arbitrary, 2 totalling zero
    std::int64_t min;
    std::int64_t max;
};

bool keepsRules(const Rules &rules, const std::vector<std::int64_t> &x)
{
    for (const std::int64_t v : x) {
        const bool inRange = v >= rules.min && v <= rules.max;
        if (rules.numberKind == 2 ? !(v <= 0 || inRange) : !inRange)
            return false;
    }
    std::vector<std::int64_t> sorted = x;
    std::sort(sorted.begin(), sorted.end());
    const bool eachOnce = !(rules.operation == 0 && rules.vertexCount == 3 && rules.numberKind == 2);
    if (eachOnce && std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        return false;
    return rules.numberKind != 0 || sorted.back() - sorted.front() == rules.vertexCount - 1;
}

// Every assignment of numbers that gives the figure's edges (and its hint, if any).
int countAnswers(const Rules &rules, const std::map<int, std::int64_t> &edges,
                 std::optional<std::pair<int, std::int64_t>> hint)
{
    const int n = rules.vertexCount;
    std::int64_t largest = 0;
    for (const auto &[label, e] : edges)
        largest = std::max(largest, std::abs(e));
    const std::int64_t lo = rules.numberKind == 2 ? -(largest + rules.max) - 1 : rules.min;
    const auto edgeOf = [&](std::int64_t a, std::int64_t b) { return rules.operation == 1 ? a * b : a + b; };
    std::vector<std::int64_t> x(static_cast<size_t>(n));
    int count = 0;
    const auto place = [&](auto &self, int k) -> void {
        for (std::int64_t v = lo; v <= rules.max; ++v) {
            if (hint && hint->first == k && hint->second != v)
                continue;
            x[size_t(k)] = v;
            if (k > 0 && edgeOf(x[size_t(k - 1)], v) != edges.at(k))
                continue;
            if (k + 1 < n)
                self(self, k + 1);
            else if (edgeOf(x[size_t(n - 1)], x[0]) == edges.at(0) && keepsRules(rules, x))
                ++count;
        }
    };
    place(place, 0);
    return count;
}

class AnswerSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString problem = cupsSandboxProblem();
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        ASSERT_TRUE(folder.isValid());
    }
    QTemporaryDir folder;
};

struct SheetCase
{
    const char *name;
    int polygonKind;
    Rules rules;
    bool inOrder;
    bool hint;
};

void PrintTo(const SheetCase &c, std::ostream *os) { *os << c.name; }

const char *kPolygons[] = {"triangle", "square", "pentagon", "hexagon"};
const char *kKinds[] = {"consecutive", "arbitrary", "zero-sum"};

QStringList argumentsOf(const SheetCase &c)
{
    return {QStringLiteral("--polygon"), QString::fromLatin1(kPolygons[c.polygonKind]),
            QStringLiteral("--operation"), c.rules.operation ? QStringLiteral("multiply") : QStringLiteral("add"),
            QStringLiteral("--numbers"), QString::fromLatin1(kKinds[c.rules.numberKind]),
            QStringLiteral("--run"), c.inOrder ? QStringLiteral("in-order") : QStringLiteral("shuffled"),
            QStringLiteral("--min"), QString::number(c.rules.min),
            QStringLiteral("--max"), QString::number(c.rules.max)};
}

// Reads the worksheets back: for every puzzle the number of answers counted here, and the
// mark its answer figure carries.
struct PuzzleOnPaper
{
    int answers;
    int marks;
};

std::vector<PuzzleOnPaper> readPuzzles(const QString &pdf, const SheetCase &c)
{
    std::vector<PuzzleOnPaper> puzzles;
    const auto pages = readWords(pdf);
    EXPECT_EQ(pages.size() % 2, 0u);
    for (size_t page = 0; page + 1 < pages.size(); page += 2) {
        const auto questions = readFigures(pages[page], c.polygonKind);
        const auto answers = readFigures(pages[page + 1], c.polygonKind);
        for (size_t slot = 0; slot < 6; ++slot) {
            const Figure &question = questions[slot];
            const Figure &answer = answers[slot];
            EXPECT_EQ(question.marks, 0) << "the question sheet is unchanged";
            EXPECT_EQ(int(answer.vertices.size()), c.rules.vertexCount);
            EXPECT_EQ(question.edges, answer.edges);
            if (int(answer.edges.size()) != c.rules.vertexCount)
                continue;
            std::optional<std::pair<int, std::int64_t>> hint;
            if (!question.vertices.empty())
                hint = *question.vertices.begin();
            EXPECT_EQ(question.vertices.size(), c.hint ? 1u : 0u);
            puzzles.push_back({countAnswers(c.rules, answer.edges, hint), answer.marks});
        }
    }
    return puzzles;
}

class MarkedSheets : public AnswerSheetTest, public ::testing::WithParamInterface<SheetCase>
{
};

TEST_P(MarkedSheets, MarkExactlyThePuzzlesWithAnotherAnswer)
{
    const SheetCase c = GetParam();
    const QString pdf = folder.filePath(QStringLiteral("marked.pdf"));
    QStringList arguments = argumentsOf(c) + QStringList{QStringLiteral("--count"), QStringLiteral("5"),
                                                         QStringLiteral("--seed"), QStringLiteral("17"), pdf};
    if (c.hint)
        arguments.prepend(QStringLiteral("--hint"));
    const CommandRun run = runPdf(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    int marked = 0;
    for (const PuzzleOnPaper &puzzle : readPuzzles(pdf, c)) {
        ASSERT_GE(puzzle.answers, 1) << "the answer sheet's own answer";
        EXPECT_EQ(puzzle.marks, puzzle.answers > 1 ? 1 : 0) << puzzle.answers << " answers";
        marked += puzzle.marks;
    }
    RecordProperty("marked", marked);
}

TEST_P(MarkedSheets, UniqueSheetsHaveOneAnswerEach)
{
    const SheetCase c = GetParam();
    const QString pdf = folder.filePath(QStringLiteral("unique.pdf"));
    QStringList arguments = argumentsOf(c) + QStringList{QStringLiteral("--unique"), QStringLiteral("--count"),
                                                         QStringLiteral("5"), pdf};
    if (c.hint)
        arguments.prepend(QStringLiteral("--hint"));
    const CommandRun run = runPdf(arguments);
    if (run.exitCode != 0) {
        // Only where no puzzle can do: refused with the way out, and no file.
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_FALSE(c.hint) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("--hint"))) << run.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(pdf));
        return;
    }
    const auto puzzles = readPuzzles(pdf, c);
    EXPECT_EQ(puzzles.size(), 30u);
    for (const PuzzleOnPaper &puzzle : puzzles) {
        EXPECT_EQ(puzzle.answers, 1);
        EXPECT_EQ(puzzle.marks, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, MarkedSheets,
    ::testing::Values(SheetCase{"square_sums_run_in_order", 1, {0, 4, 0, 1, 12}, true, false},
                      SheetCase{"square_sums_run_in_order_hint", 1, {0, 4, 0, 1, 12}, true, true},
                      SheetCase{"square_sums_arbitrary", 1, {0, 4, 1, 1, 12}, false, false},
                      SheetCase{"hexagon_sums_shuffled_run", 3, {0, 6, 0, 1, 12}, false, false},
                      SheetCase{"hexagon_sums_total_zero", 3, {0, 6, 2, 1, 12}, false, false},
                      SheetCase{"triangle_products_total_zero", 0, {1, 3, 2, 1, 12}, false, false},
                      SheetCase{"square_products_negative_range", 1, {1, 4, 1, -12, 12}, false, false},
                      SheetCase{"square_products_negative_range_hint", 1, {1, 4, 1, -12, 12}, false, true},
                      SheetCase{"pentagon_sums_total_zero_hint", 2, {0, 5, 2, 1, 12}, false, true}),
    [](const ::testing::TestParamInfo<SheetCase> &info) { return std::string(info.param.name); });

TEST_F(AnswerSheetTest, UniqueRefusesARunInOrderOnASquareAndSuggestsTheHint)
{
    const QString pdf = folder.filePath(QStringLiteral("refused.pdf"));
    const CommandRun run = runPdf({QStringLiteral("--polygon"), QStringLiteral("square"), QStringLiteral("--unique"), pdf});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("正方形"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("--hint"))) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

// ---- Every text apart and on the paper, whatever the numbers ------------------------------

// The figure slot a word of a figure belongs to; -1 for the header.
int slotOf(const PdfText &word)
{
    const QPointF centre = word.box.center();
    if (centre.y() < 420)
        return -1;
    const auto nearest = std::min_element(kFigureSlots.begin(), kFigureSlots.end(), [&](QPoint a, QPoint b) {
        return QLineF(centre, a).length() < QLineF(centre, b).length();
    });
    return int(nearest - kFigureSlots.begin());
}

void expectTextsApartInside(const QString &pdf, const QRectF &printable)
{
    const auto pages = readWords(pdf);
    ASSERT_FALSE(pages.empty());
    for (size_t p = 0; p < pages.size(); ++p) {
        const auto &words = pages[p];
        for (size_t i = 0; i < words.size(); ++i) {
            // Points to page units leave a rounding error far below a unit.
            EXPECT_TRUE(printable.adjusted(-0.01, -0.01, 0.01, 0.01).contains(words[i].box))
                << "page " << p + 1 << ": " << words[i].text.toStdString() << " leaves the printable area: "
                << words[i].box.left() << "," << words[i].box.top() << " to " << words[i].box.right() << ","
                << words[i].box.bottom();
            for (size_t j = i + 1; j < words.size(); ++j) {
                // Words of one line written together touch by construction; only texts of
                // different lines or places may not meet.
                const QRectF overlap = words[i].box.intersected(words[j].box);
                EXPECT_FALSE(overlap.width() > 0.5 && overlap.height() > 0.5)
                    << "page " << p + 1 << ": " << words[i].text.toStdString() << " and "
                    << words[j].text.toStdString() << " overlap";
                // Numbers of two figures stand 3 mm apart, never reading as one.
                const int slot = slotOf(words[i]);
                if (slot >= 0 && slotOf(words[j]) >= 0 && slot != slotOf(words[j])) {
                    const QRectF &a = words[i].box;
                    const QRectF &b = words[j].box;
                    const double dx = std::max({a.left() - b.right(), b.left() - a.right(), 0.0});
                    const double dy = std::max({a.top() - b.bottom(), b.top() - a.bottom(), 0.0});
                    EXPECT_GE(std::hypot(dx, dy), 29.5) << "page " << p + 1 << ": " << words[i].text.toStdString()
                                                        << " and " << words[j].text.toStdString();
                }
            }
        }
    }
}

struct ExtremeCase
{
    const char *name;
    QStringList arguments;
};

void PrintTo(const ExtremeCase &c, std::ostream *os) { *os << c.name; }

class ExtremeSheets : public AnswerSheetTest, public ::testing::WithParamInterface<ExtremeCase>
{
};

// Without a printer the sheet has a 5 mm margin all round.
TEST_P(ExtremeSheets, KeepEveryTextApartAndOnThePaper)
{
    const QString pdf = folder.filePath(QStringLiteral("extreme.pdf"));
    const CommandRun run = runPdf(GetParam().arguments + QStringList{QStringLiteral("--count"), QStringLiteral("3"),
                                                               QStringLiteral("--hint"), QStringLiteral("--date-line"),
                                                               QStringLiteral("--seed"), QStringLiteral("5"), pdf});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    expectTextsApartInside(pdf, QRectF(50, 50, 2000, 2870));
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, ExtremeSheets,
    ::testing::Values(
        // Twelve-digit products between the columns, once read as one number.
        ExtremeCase{"hexagon_products_up_to_a_million",
                    {"--polygon", "hexagon", "--operation", "multiply", "--numbers", "arbitrary", "--min", "1",
                     "--max", "1000000"}},
        ExtremeCase{"hexagon_ten_digit_products",
                    {"--polygon", "hexagon", "--operation", "multiply", "--numbers", "arbitrary", "--min",
                     "1000000000", "--max", "2147483647"}},
        ExtremeCase{"pentagon_products_at_both_ends",
                    {"--polygon", "pentagon", "--operation", "multiply", "--numbers", "arbitrary", "--min",
                     "-2147483648", "--max", "2147483647"}},
        ExtremeCase{"square_sums_at_both_ends",
                    {"--polygon", "square", "--numbers", "arbitrary", "--min", "-2147483648", "--max", "2147483647"}},
        ExtremeCase{"triangle_lowest_run", {"--min", "-2147483648", "--max", "-2147483641"}},
        ExtremeCase{"hexagon_lowest_run_products",
                    {"--polygon", "hexagon", "--operation", "multiply", "--min", "-2147483648", "--max",
                     "-2147483638"}},
        ExtremeCase{"hexagon_total_zero_products",
                    {"--polygon", "hexagon", "--operation", "multiply", "--numbers", "zero-sum", "--min", "0",
                     "--max", "400000000"}}),
    [](const ::testing::TestParamInfo<ExtremeCase> &info) { return std::string(info.param.name); });

// A printer with 6.35 mm side margins: the 72-byte first lines and the longest second line
// (the lowest range) are condensed to end inside the printable area instead of being cut.
TEST_F(AnswerSheetTest, LongQuestionLinesFitAPrinterWithWideMargins)
{
    BatchRequest request;
    request.choices.polygonKind = PolygonKind::Hexagon;
    request.choices.operation = Operation::Multiplication;
    request.choices.numberKind = NumberKind::TotalZero;
    request.minText = QStringLiteral("0");
    request.maxText = QStringLiteral("400000000");
    request.choices.hint = Hint::OneVertex;
    request.choices.dateLine = DateLine::Shown;
    request.countText = QStringLiteral("2");
    request.seedText = QStringLiteral("3");
    PageFrame frame;
    frame.anchors = {63, 63, 2100 - 126};
    frame.printableArea = QRect(63, 63, 2100 - 126, 2970 - 126);

    BatchRequest lowest = request;
    lowest.choices.numberKind = NumberKind::Consecutive;
    lowest.minText = QStringLiteral("-2147483648");
    lowest.maxText = QStringLiteral("-2147483638");

    for (const BatchRequest &asked : {request, lowest}) {
        const WorksheetBatch batch = settleBatch(asked);
        const QString pdf = folder.filePath(QStringLiteral("wide-margins-%1.pdf").arg(int(asked.choices.numberKind)));
        saveBatch(pdf, batch, frame);
        expectTextsApartInside(pdf, QRectF(frame.printableArea));
        // The lines are all there, whole, as a search finds them.
        const QString text = pdfPageText(pdf, 0).remove(QRegularExpression(QStringLiteral("[\\s\\x{3000}]")));
        for (const QString &line : {batch.plan.line1, batch.plan.line2}) {
            QString searchable = line;
            searchable.replace(QChar(0xFF5E), QChar(0x301C));
            searchable.remove(QRegularExpression(QStringLiteral("[\\s\\x{3000}]")));
            EXPECT_TRUE(text.contains(searchable)) << line.toStdString();
        }
    }
}

} // namespace
} // namespace zanomi
