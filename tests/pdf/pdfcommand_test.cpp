// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// zanomi-pdf as a teacher or a scheduled job runs it: the real executable, started with real
// arguments, writing real PDF files that are read back with poppler. The worksheets on paper
// are checked the way a teacher checks them (numbers, question text, every answer fitting its
// question), refused settings must leave no file behind, and the faults of the file system
// (a file already there, a folder that cannot be written, a full disk, a size limit, Ctrl+C)
// must end in a message, a non-zero status and no partial file.
//
// The tests run on the suite's CUPS sandbox, so no printer of the machine is ever asked: the
// PdfCommand* suites on the scheduler without queues, HeaderOnPrinter on the one with the
// FinePrint queue (and queues of its own, described by PPDs of other printers, where it
// holds the page the command asks of CUPS against the print dialog's printer).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "commandrun.h"
#include "cupssandbox.h"
#include "pdf/worksheetbatch.h"
#include "pdfreadback.h"
#include "preview/printersettings.h"
#include "printersystem/pagegeometry.h"
#include "printersystem/printerpage.h"
#include "render/polygonfigure.h"
#include "render/worksheetdocument.h"
#include "silentprintersystem.h"
#include "testhelpers.h"

namespace zanomi {
namespace {

const QString kCommand = QStringLiteral(ZANOMI_PDF_EXECUTABLE);

const QString kUsageHint = QStringLiteral("使い方は zanomi-pdf --help で表示できます。\n");

// ---- Running the command -----------------------------------------------------------------

CommandRun runPdf(const QStringList &arguments, const RunOptions &options = {})
{
    return runProgram(kCommand, arguments, options);
}

// Everything in a folder, hidden leftovers included.
QStringList folderContent(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class PdfCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString problem = cupsSandboxProblem();
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        ASSERT_TRUE(QFileInfo(kCommand).isExecutable()) << kCommand.toStdString();
        ASSERT_TRUE(folder.isValid());
    }

    QString path(const QString &name) const { return folder.filePath(name); }

    QTemporaryDir folder;
};

// ---- Reading worksheets back from the PDF ------------------------------------------------

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// One figure as it stands on paper: the numbers in its circles by vertex and the values
// beside its edges by label (label j on the edge from vertex j-1 to vertex j).
struct FigureOnPaper
{
    std::map<int, std::int64_t> vertices;
    std::map<int, std::int64_t> labels;
    QStringList strays;
};

struct SheetOnPaper
{
    QStringList numbers;          // words "問題No.…"
    QString text;                 // the page's text without blanks, as a search finds it
    std::array<FigureOnPaper, 6> figures;
};

// What a search of the paper's text finds for a text: blanks do not survive, and the glyph
// that the full-width tilde shares with the wave dash is named by the wave dash.
QString searchable(QString text)
{
    text.replace(QChar(0xFF5E), QChar(0x301C));
    text.remove(QRegularExpression(QStringLiteral("[\\s\\x{3000}]")));
    return text;
}

// Below the header every whole number belongs to the figure in whose slot it stands, as the
// number in a circle when it is centred on a vertex, else as the value of the nearest edge.
SheetOnPaper readSheet(const QString &pdf, int page, int polygonKind)
{
    static const QRegularExpression kWhole(QStringLiteral("^-?\\d+$"));
    SheetOnPaper sheet;
    sheet.text = searchable(pdfPageText(pdf, page));
    const std::vector<std::vector<PdfText>> pages = readPdfTexts(pdf);
    if (page >= int(pages.size()))
        return sheet;
    std::array<FigureGeometry, 6> figures;
    for (size_t slot = 0; slot < figures.size(); ++slot)
        figures[slot] = figureGeometry(PolygonKind(polygonKind), kFigureSlots[slot], kFigureRadius);

    for (const PdfText &word : inPageUnits(pages[size_t(page)])) {
        if (word.text.startsWith(QStringLiteral("問題No.")))
            sheet.numbers << word.text;
        const QPointF centre = word.box.center();
        if (!kWhole.match(word.text).hasMatch() || centre.y() < 440)
            continue;
        const auto slotIt = std::min_element(kFigureSlots.begin(), kFigureSlots.end(), [&](QPoint a, QPoint b) {
            return distance(centre, a) < distance(centre, b);
        });
        const size_t slot = size_t(slotIt - kFigureSlots.begin());
        FigureOnPaper &figure = sheet.figures[slot];
        const FigureGeometry &geometry = figures[slot];
        const auto nearest = [&](const std::vector<QPoint> &points) {
            int best = 0;
            for (int i = 1; i < int(points.size()); ++i) {
                if (distance(centre, points[size_t(i)]) < distance(centre, points[size_t(best)]))
                    best = i;
            }
            return std::pair{best, distance(centre, points[size_t(best)])};
        };
        const auto [vertex, offVertex] = nearest(geometry.vertices);
        const auto [label, offLabel] = nearest(geometry.labels);
        const std::int64_t value = word.text.toLongLong();
        if (offVertex < 40 && !figure.vertices.count(vertex))
            figure.vertices[vertex] = value;
        else if (offLabel < 150 && offLabel < offVertex && !figure.labels.count(label))
            figure.labels[label] = value;
        else
            figure.strays << word.text;
    }
    return sheet;
}

std::int64_t edgeValue(int operation, std::int64_t first, std::int64_t second)
{
    return operation == 0 ? first + second : first * second;
}

// An answer sheet: every circle filled, every edge value the sum or product of the numbers
// at its two ends.
void expectAnswerSheet(const SheetOnPaper &sheet, int vertexCount, int operation)
{
    for (int slot = 0; slot < 6; ++slot) {
        SCOPED_TRACE("figure " + std::to_string(slot));
        const FigureOnPaper &figure = sheet.figures[size_t(slot)];
        EXPECT_TRUE(figure.strays.isEmpty()) << figure.strays.join(u' ').toStdString();
        ASSERT_EQ(int(figure.vertices.size()), vertexCount);
        ASSERT_EQ(int(figure.labels.size()), vertexCount);
        for (int j = 0; j < vertexCount; ++j) {
            const int previous = (j + vertexCount - 1) % vertexCount;
            EXPECT_EQ(figure.labels.at(j), edgeValue(operation, figure.vertices.at(previous), figure.vertices.at(j)))
                << "edge " << j;
        }
    }
}

// A question sheet belongs to its answer sheet: the same edge values in every figure, and
// the hint (if any) the number the answer has in that circle.
void expectQuestionOf(const SheetOnPaper &question, const SheetOnPaper &answer, bool hint)
{
    for (int slot = 0; slot < 6; ++slot) {
        SCOPED_TRACE("figure " + std::to_string(slot));
        const FigureOnPaper &asked = question.figures[size_t(slot)];
        const FigureOnPaper &solved = answer.figures[size_t(slot)];
        EXPECT_TRUE(asked.strays.isEmpty()) << asked.strays.join(u' ').toStdString();
        EXPECT_EQ(asked.labels, solved.labels);
        ASSERT_EQ(asked.vertices.size(), hint ? 1u : 0u);
        for (const auto &[vertex, value] : asked.vertices)
            EXPECT_EQ(value, solved.vertices.at(vertex)) << "hint at vertex " << vertex;
    }
}

// The numbers of every figure are of the chosen kind, from the settled range.
void expectNumberKind(const SheetOnPaper &answer, int numberKind, std::int64_t min, std::int64_t max)
{
    for (int slot = 0; slot < 6; ++slot) {
        SCOPED_TRACE("figure " + std::to_string(slot));
        std::vector<std::int64_t> values;
        for (const auto &[vertex, value] : answer.figures[size_t(slot)].vertices)
            values.push_back(value);
        std::sort(values.begin(), values.end());
        ASSERT_FALSE(values.empty());
        if (numberKind != 0) {
            EXPECT_EQ(std::count(values.begin(), values.end(), 0), 0) << "0 is never drawn";
        }
        if (numberKind == 2) {
            // The derived negative numbers may be equal; the drawn positive ones may not.
            EXPECT_EQ(std::accumulate(values.begin(), values.end(), std::int64_t(0)), 0);
            std::vector<std::int64_t> positive;
            std::copy_if(values.begin(), values.end(), std::back_inserter(positive), [](std::int64_t v) { return v > 0; });
            EXPECT_EQ(std::adjacent_find(positive.begin(), positive.end()), positive.end()) << "a number drawn twice";
            for (std::int64_t value : positive) {
                EXPECT_GE(value, min);
                EXPECT_LE(value, max);
            }
            continue;
        }
        EXPECT_EQ(std::adjacent_find(values.begin(), values.end()), values.end()) << "a number used twice";
        EXPECT_GE(values.front(), min);
        EXPECT_LE(values.back(), max);
        if (numberKind == 0) {
            EXPECT_EQ(values.back() - values.front(), std::int64_t(values.size()) - 1) << "not a run";
        }
    }
}

// ---- Worksheets written ------------------------------------------------------------------

struct OutputCase
{
    const char *name;
    QStringList arguments;
    int count;
    int firstNumber;
    bool answersLast;
    int polygonKind;
    int operation;
    int numberKind;
    bool hint;
    bool dateLine;
    QString line1;
    QString line2;
    std::int64_t min; // the range after the window's repair
    std::int64_t max;
};

void PrintTo(const OutputCase &c, std::ostream *os) { *os << c.name; }

class PdfCommandOutput : public PdfCommandTest, public ::testing::WithParamInterface<OutputCase>
{
};

TEST_P(PdfCommandOutput, WritesQuestionAndAnswerSheetsThatBelongTogether)
{
    const OutputCase &c = GetParam();
    const QString pdf = path(QStringLiteral("worksheets.pdf"));
    const CommandRun run = runPdf(c.arguments + QStringList{pdf});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run;
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(run.err, QString()) << "a finished run says nothing";
    EXPECT_EQ(run.out, QString());
    EXPECT_EQ(folderContent(folder.path()), QStringList{QStringLiteral("worksheets.pdf")});

    const int pages = 2 * c.count;
    ASSERT_EQ(pdfPageCount(pdf), pages);
    const int n = c.polygonKind + 3;
    std::vector<SheetOnPaper> sheets;
    for (int page = 0; page < pages; ++page) {
        const QSizeF size = pdfPageSize(pdf, page);
        EXPECT_NEAR(size.width(), 595.3, 1.0) << "A4, page " << page + 1;
        EXPECT_NEAR(size.height(), 841.9, 1.0) << "A4, page " << page + 1;
        sheets.push_back(readSheet(pdf, page, c.polygonKind));
    }

    // Worksheet i is numbered first + i; with its sheets in print order or the answers last.
    const auto questionPage = [&](int i) { return c.answersLast ? i : 2 * i; };
    const auto answerPage = [&](int i) { return c.answersLast ? c.count + i : 2 * i + 1; };
    for (int i = 0; i < c.count; ++i) {
        SCOPED_TRACE("worksheet " + std::to_string(i + 1));
        const QString number = QStringLiteral("問題No.") + QString::number(c.firstNumber + i);
        const SheetOnPaper &question = sheets[size_t(questionPage(i))];
        const SheetOnPaper &answer = sheets[size_t(answerPage(i))];
        for (const SheetOnPaper *sheet : {&question, &answer}) {
            SCOPED_TRACE(sheet == &question ? "question sheet" : "answer sheet");
            EXPECT_EQ(sheet->numbers, QStringList{number});
            EXPECT_TRUE(sheet->text.contains(searchable(c.line1))) << sheet->text.toStdString();
            EXPECT_TRUE(sheet->text.contains(searchable(c.line2))) << sheet->text.toStdString();
            EXPECT_EQ(sheet->text.contains(searchable(kDateLine)), c.dateLine);
        }
        expectAnswerSheet(answer, n, c.operation);
        expectQuestionOf(question, answer, c.hint);
        expectNumberKind(answer, c.numberKind, c.min, c.max);
    }
}

const QString kConsecutiveTriangleSums = QStringLiteral("　連続した３つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の");
const QString kConsecutivePrefix = QStringLiteral("指定された数になるように入れなさい。(数は");
const QString kFullWidth31 = QString(31, QChar(0x3042));   // あ × 31: 62 bytes of Shift-JIS
const QString kHalfWidth62 = QString(62, QChar(u'k'));

INSTANTIATE_TEST_SUITE_P(
    Settings, PdfCommandOutput,
    ::testing::Values(
        // The window's initial values.
        OutputCase{"defaults", {}, 1, 1, false, 0, 0, 0, false, false, kConsecutiveTriangleSums,
                   kConsecutivePrefix + QStringLiteral("1～12のどれか)"), 1, 12},
        OutputCase{"batch_of_square_products",
                   {"--polygon", "square", "--operation", "multiply", "--min", "2", "--max", "15",
                    "--number", "21", "--count", "3"},
                   3, 21, false, 1, 1, 0, false, false,
                   QStringLiteral("　連続した４つの数を１回ずつ使って、頂点の積がそれぞれの辺の間の"),
                   kConsecutivePrefix + QStringLiteral("2～15のどれか)"), 2, 15},
        OutputCase{"answers_last_with_hints",
                   {"--count", "3", "--answers-last", "--number", "7", "--hint", "--run", "shuffled",
                    "--max", "30"},
                   3, 7, true, 0, 0, 0, true, false, kConsecutiveTriangleSums,
                   kConsecutivePrefix + QStringLiteral("1～30のどれか)"), 1, 30},
        OutputCase{"pentagon_total_zero_date_line_negative_number",
                   {"--polygon", "pentagon", "--numbers", "zero-sum", "--hint", "--date-line", "--min", "1",
                    "--max", "40", "--number", "-3", "--count", "2"},
                   2, -3, false, 2, 0, 2, true, true,
                   QStringLiteral("　任意の５つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の指定された"),
                   QStringLiteral("数になるように入れなさい。(正の数は1～40のどれか)"), 1, 40},
        OutputCase{"hexagon_arbitrary_products_own_lines",
                   {"--polygon", "hexagon", "--numbers", "arbitrary", "--operation", "multiply", "--min",
                    "-20", "--max", "20", "--line1", "　次の数を入れなさい。", "--line2", "ABC (半角も全角も) 1～20"},
                   1, 1, false, 3, 1, 1, false, false, QStringLiteral("　次の数を入れなさい。"),
                   QStringLiteral("ABC (半角も全角も) 1～20"), -20, 20},
        // The window's range repair: reversed texts exchanged, a range too small for the
        // hexagon widened to min + 6 + 4, and both shown as repaired.
        OutputCase{"reversed_range_exchanged",
                   {"--min", "20", "--max", "5"}, 1, 1, false, 0, 0, 0, false, false, kConsecutiveTriangleSums,
                   kConsecutivePrefix + QStringLiteral("5～20のどれか)"), 5, 20},
        // Numbers typed with the input method on read as the same numbers; the question
        // line shows them as typed, a raised maximum in plain digits.
        OutputCase{"full_width_numbers",
                   {"--polygon", "hexagon", "--min", "５", "--max", "８", "--number", "－１２", "--count", "２"}, 2,
                   -12, false, 3, 0, 0, false, false,
                   QStringLiteral("　連続した６つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の"),
                   kConsecutivePrefix + QStringLiteral("５～15のどれか)"), 5, 15},
        OutputCase{"narrow_range_widened",
                   {"--polygon", "hexagon", "--min", "5", "--max", "8", "--number", " 12"}, 1, 12, false, 3,
                   0, 0, false, false,
                   QStringLiteral("　連続した６つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の"),
                   kConsecutivePrefix + QStringLiteral("5～15のどれか)"), 5, 15},
        // Question lines exactly as long as the window's question field takes.
        OutputCase{"longest_question_lines",
                   {"--line1", kFullWidth31, "--line2", kHalfWidth62, "--min", "-5", "--max", "3"}, 1, 1,
                   false, 0, 0, 0, false, false, kFullWidth31, kHalfWidth62, -5, 3}),
    [](const ::testing::TestParamInfo<OutputCase> &info) { return std::string(info.param.name); });

// The header stands 5 mm inside a 5 mm margin on a machine without printers, the name
// bracket ending 5 mm inside the margin's right edge, and nothing is drawn in the margin.
// A printer system that takes the connection and never answers counts as no printer after a
// few seconds, and says so on standard error, instead of stalling the run for minutes.
TEST_F(PdfCommandTest, HeaderStandsInsideTheMarginWithoutPrinter)
{
    const SilentPrinterSystem silent;
    ASSERT_FALSE(silent.socketPath().isEmpty());
    struct Case
    {
        const char *what;
        QStringList environment;
        QString message;
    };
    const Case cases[] = {
        {"scheduler without queues", {}, QString()},
        {"silent printer system", {QStringLiteral("CUPS_SERVER=") + silent.socketPath()},
         QStringLiteral("印刷システム（CUPS）が応答しないため、プリンタのない場合と同じく"
                        "用紙の端から 5 mm の余白で作ります。\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString pdf = path(QString::fromLatin1(c.what) + QStringLiteral(".pdf"));
        RunOptions options;
        options.environment = c.environment;
        QElapsedTimer clock;
        clock.start();
        const CommandRun run = runPdf({QStringLiteral("--date-line"), pdf}, options);
        ASSERT_EQ(run.exitCode, 0) << run;
        EXPECT_EQ(run.err, c.message);
        // Minutes without the time limit; the bound leaves room for a slow sanitizer build.
        EXPECT_LT(clock.elapsed(), 20000);
        const std::vector<std::vector<PdfText>> pages = readPdfTexts(pdf);
        ASSERT_EQ(pages.size(), 2u);
        for (const std::vector<PdfText> &page : pages) {
            const std::vector<PdfText> words = inPageUnits(page);
            const auto word = [&](const QString &text) {
                const auto it = std::find_if(words.begin(), words.end(), [&](const PdfText &w) { return w.text == text; });
                return it == words.end() ? std::optional<QRectF>() : std::optional<QRectF>(it->box);
            };
            const std::optional<QRectF> number = word(QStringLiteral("問題No.1"));
            const std::optional<QRectF> bracketEnd = word(QStringLiteral("）"));
            ASSERT_TRUE(number && bracketEnd);
            EXPECT_NEAR(number->left(), 50 + 50, 1.5);
            EXPECT_NEAR(number->top(), 50 + 50, 1.5);
            EXPECT_NEAR(bracketEnd->right(), 2100 - 50 - 50, 2.0);
            for (const PdfText &w : words) {
                EXPECT_GE(w.box.left(), 50 - 1) << w.text.toStdString();
                EXPECT_LE(w.box.right(), 2100 - 50 + 1) << w.text.toStdString();
                EXPECT_GE(w.box.top(), 50 - 1) << w.text.toStdString();
                EXPECT_LE(w.box.bottom(), 2970 - 50 + 1) << w.text.toStdString();
            }
        }
    }
}

// What a teacher's tools see: the fonts travel inside the file, and the text can be found.
TEST_F(PdfCommandTest, FontsAreEmbeddedAndTheTextIsSearchable)
{
    const QString pdf = path(QStringLiteral("fonts.pdf"));
    ASSERT_EQ(runPdf({QStringLiteral("--count"), QStringLiteral("2"), pdf}).exitCode, 0);

    const CommandRun fonts = runProgram(QStringLiteral("pdffonts"), {pdf});
    ASSERT_EQ(fonts.exitCode, 0) << fonts;
    // name, type..., encoding, emb, sub, uni, object, id: "emb" is the fifth column from the
    // end, "uni" (a map from the glyphs back to the characters) the third.
    const QStringList lines = fonts.out.split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(lines.isEmpty()) << fonts.out.toStdString();
    for (const QString &line : lines) {
        const QStringList columns = line.split(u' ', Qt::SkipEmptyParts);
        ASSERT_GE(columns.size(), 6) << line.toStdString();
        EXPECT_EQ(columns.at(columns.size() - 5), QStringLiteral("yes")) << "not embedded: " << line.toStdString();
        EXPECT_EQ(columns.at(columns.size() - 3), QStringLiteral("yes")) << "no ToUnicode map: " << line.toStdString();
    }
    // Only the glyphs the pages use travel: the Gothic face alone is some 6 MB.
    EXPECT_LT(QFileInfo(pdf).size(), 100 * 1024);

    const CommandRun text = runProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_EQ(text.exitCode, 0) << text;
    EXPECT_EQ(text.out.count(QStringLiteral("問題No.1")), 2);
    EXPECT_EQ(text.out.count(QStringLiteral("問題No.2")), 2);
    EXPECT_TRUE(text.out.contains(QStringLiteral("頂点の和がそれぞれの辺の間の")));
}

// ---- The same seed, the same file ----------------------------------------------------------

// The file without the moments it names: creation and modification date and the file
// identifier are blanked.
QByteArray withoutDates(QByteArray pdf)
{
    QString text = QString::fromLatin1(pdf);
    for (const char *pattern : {"/CreationDate\\s*\\([^)]*\\)", "/ModDate\\s*\\([^)]*\\)", "/ID\\s*\\[[^\\]]*\\]"}) {
        text.replace(QRegularExpression(QString::fromLatin1(pattern)), QStringLiteral("<blanked>"));
    }
    return text.toLatin1();
}

TEST_F(PdfCommandTest, TheSameSeedWritesTheSameFile)
{
    const QStringList settings{"--polygon", "pentagon", "--numbers", "arbitrary", "--hint", "--min", "-50",
                               "--max", "50", "--count", "4", "--seed", "2024"};
    // The second run in another time zone: a date in the file then differs, even within the
    // same second of the clock. Both zones are hours off UTC, so the dates are written alike
    // long ("+09'00'", "+01'00'") and only their text differs.
    RunOptions inJapan, inEurope;
    inJapan.environment << QStringLiteral("TZ=JST-9");
    inEurope.environment << QStringLiteral("TZ=CET-1");
    ASSERT_EQ(runPdf(settings + QStringList{path("a.pdf")}, inJapan).exitCode, 0);
    ASSERT_EQ(runPdf(settings + QStringList{path("b.pdf")}, inEurope).exitCode, 0);
    QStringList otherSeed = settings;
    otherSeed.last() = QStringLiteral("2025");
    ASSERT_EQ(runPdf(otherSeed + QStringList{path("c.pdf")}, inJapan).exitCode, 0);
    // Typed with the input method on, the seed is the same number.
    QStringList fullWidthSeed = settings;
    fullWidthSeed.last() = QStringLiteral("２０２４");
    ASSERT_EQ(runPdf(fullWidthSeed + QStringList{path("d.pdf")}, inJapan).exitCode, 0);

    const QByteArray a = fileBytes(path("a.pdf"));
    ASSERT_FALSE(a.isEmpty());
    EXPECT_TRUE(withoutDates(a) == withoutDates(fileBytes(path("b.pdf")))) << "same seed, different file";
    EXPECT_FALSE(withoutDates(a) == withoutDates(fileBytes(path("c.pdf")))) << "the seed changed nothing";
    EXPECT_TRUE(withoutDates(a) == withoutDates(fileBytes(path("d.pdf")))) << "a full-width seed is another seed";
}

// Control characters in a text that goes on the sheet follow the settings window's rule: a
// tab or a line break prints as a blank, everything else of them as nothing. So the file is
// the one the line as the window's field shows it would make.
TEST_F(PdfCommandTest, ControlCharactersPrintAsTheWindowsFieldsShowThem)
{
    const struct
    {
        const char *what;
        QStringList given;
        QStringList shown;
    } cases[] = {
        {"a paste from a terminal in line 1", {"--line1", "AB\tCD\x1b[31m…\x01"}, {"--line1", "AB CD[31m…"}},
        {"line breaks in line 2", {"--line2", "一行目\r\n二行目\n"}, {"--line2", "一行目 二行目 "}},
        {"a tab before the maximum", {"--min", " +5", "--max", "\t20"}, {"--min", " +5", "--max", " 20"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList seed{QStringLiteral("--seed"), QStringLiteral("8")};
        const QString given = path(QStringLiteral("given.pdf"));
        const QString shown = path(QStringLiteral("shown.pdf"));
        const CommandRun run = runPdf(seed + c.given + QStringList{given});
        ASSERT_EQ(run.exitCode, 0) << run;
        EXPECT_EQ(run.err, QString());
        ASSERT_EQ(runPdf(seed + c.shown + QStringList{shown}).exitCode, 0);
        EXPECT_TRUE(withoutDates(fileBytes(given)) == withoutDates(fileBytes(shown)));
        QFile::remove(given);
        QFile::remove(shown);
    }
}

// With the answers last the pages are the same worksheets, only in another order: the
// answer sheets recorded again at the end are those of the question sheets.
TEST_F(PdfCommandTest, AnswersLastReordersTheSameWorksheets)
{
    const QStringList settings{"--hint", "--max", "40", "--count", "3", "--seed", "77"};
    ASSERT_EQ(runPdf(settings + QStringList{path("print-order.pdf")}).exitCode, 0);
    ASSERT_EQ(runPdf(settings + QStringList{"--answers-last", path("answers-last.pdf")}).exitCode, 0);
    const QString inOrder = path("print-order.pdf");
    const QString answersLast = path("answers-last.pdf");
    ASSERT_EQ(pdfPageCount(answersLast), 6);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pdfPageText(answersLast, i), pdfPageText(inOrder, 2 * i)) << "question sheet " << i + 1;
        EXPECT_EQ(pdfPageText(answersLast, 3 + i), pdfPageText(inOrder, 2 * i + 1)) << "answer sheet " << i + 1;
    }
}

// ---- Settings refused ----------------------------------------------------------------------

struct RefusalCase
{
    const char *name;
    QStringList arguments;
    int exitCode;
    QString message; // all of standard error
};

void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

class PdfCommandRefusal : public PdfCommandTest, public ::testing::WithParamInterface<RefusalCase>
{
};

// Refused in the window's words, with a non-zero status, and not even an empty file is left.
TEST_P(PdfCommandRefusal, SaysWhyAndWritesNothing)
{
    const RefusalCase &c = GetParam();
    QStringList arguments = c.arguments;
    arguments.replaceInStrings(QStringLiteral("OUT"), path(QStringLiteral("out.pdf")));
    const CommandRun run = runPdf(arguments);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(run.out, QString());
    EXPECT_EQ(folderContent(folder.path()), QStringList());
}

QString usage(const QString &message)
{
    return message + u'\n' + kUsageHint;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, PdfCommandRefusal,
    ::testing::Values(
        // Texts that are no 32-bit whole number, in the window's conversion message.
        RefusalCase{"minimum_letters", {"--min", "abc", "OUT"}, 1, "'abc' は整数ではありません.\n"},
        RefusalCase{"minimum_empty", {"--min", "", "OUT"}, 1, "'' は整数ではありません.\n"},
        RefusalCase{"maximum_trailing_letter", {"--max", "12x", "OUT"}, 1, "'12x' は整数ではありません.\n"},
        RefusalCase{"maximum_too_large", {"--max", "2147483648", "OUT"}, 1, "'2147483648' は整数ではありません.\n"},
        RefusalCase{"number_trailing_blank", {"--number", "12 ", "OUT"}, 1, "'12 ' は整数ではありません.\n"},
        // Ranges the window's rules refuse.
        RefusalCase{"minimum_without_room_to_widen", {"--min", "2147483645", "--max", "2147483647", "OUT"}, 1,
                    "最小値が大きすぎます。最小値は 2147483640 以下にしてください.\n"},
        RefusalCase{"total_zero_negative_minimum", {"--numbers", "zero-sum", "--min", "-5", "OUT"}, 1,
                    "合計が０になる数では、最小値に負の数は使えません。最小値を0以上にしてください.\n"},
        RefusalCase{"total_zero_maximum_too_large", {"--numbers", "zero-sum", "--max", "2000000000", "OUT"}, 1,
                    "最大値が大きすぎて、合計が０になる数を作れません。最大値を1073741824以下にしてください.\n"},
        // The batch: count, numbers running past the 32-bit range, seed.
        RefusalCase{"count_zero", {"--count", "0", "OUT"}, 1,
                    "枚数は 1 から 10000 までで指定してください（0 は指定できません）.\n"},
        RefusalCase{"count_too_large", {"--count", "10001", "OUT"}, 1,
                    "枚数は 1 から 10000 までで指定してください（10001 は指定できません）.\n"},
        RefusalCase{"count_full_width_too_large", {"--count", "１０００１", "OUT"}, 1,
                    "枚数は 1 から 10000 までで指定してください（10001 は指定できません）.\n"},
        RefusalCase{"count_not_a_number", {"--count", "1.5", "OUT"}, 1, "'1.5' は整数ではありません.\n"},
        RefusalCase{"numbers_past_the_largest", {"--number", "2147483647", "--count", "2", "OUT"}, 1,
                    "問題番号 2147483647 から 2 枚では、最後の番号が 2147483647 を超えます.\n"},
        RefusalCase{"seed_negative", {"--seed", "-1", "OUT"}, 1,
                    "乱数の種 '-1' は 0 から 18446744073709551615 までの整数で指定してください.\n"},
        RefusalCase{"seed_full_width_negative", {"--seed", "－１", "OUT"}, 1,
                    "乱数の種 '－１' は 0 から 18446744073709551615 までの整数で指定してください.\n"},
        RefusalCase{"seed_letters", {"--seed", "x", "OUT"}, 1,
                    "乱数の種 'x' は 0 から 18446744073709551615 までの整数で指定してください.\n"},
        RefusalCase{"seed_too_large", {"--seed", "18446744073709551616", "OUT"}, 1,
                    "乱数の種 '18446744073709551616' は 0 から 18446744073709551615 までの整数で指定してください.\n"},
        // Question lines the window's field could not hold.
        RefusalCase{"line1_one_character_too_long", {"--line1", QString(32, QChar(0x3042)), "OUT"}, 1,
                    "問題文の1行目が長すぎます（全角31文字、半角62文字まで）.\n"},
        RefusalCase{"line2_one_byte_too_long", {"--line2", QString(63, QChar(u'k')), "OUT"}, 1,
                    "問題文の2行目が長すぎます（全角31文字、半角62文字まで）.\n"},
        RefusalCase{"line1_too_long_once_its_tab_is_a_blank", {"--line1", QString(61, QChar(u'k')) + "\t\t", "OUT"}, 1,
                    "問題文の1行目が長すぎます（全角31文字、半角62文字まで）.\n"},
        // The command line itself.
        RefusalCase{"unknown_polygon", {"--polygon", "circle", "OUT"}, 2,
                    usage("--polygon には triangle, square, pentagon, hexagon のどれかを指定してください（'circle' は指定できません）")},
        RefusalCase{"unknown_operation", {"--operation", "divide", "OUT"}, 2,
                    usage("--operation には add, multiply のどれかを指定してください（'divide' は指定できません）")},
        RefusalCase{"unknown_number_kind", {"--numbers", "prime", "OUT"}, 2,
                    usage("--numbers には consecutive, arbitrary, zero-sum のどれかを指定してください（'prime' は指定できません）")},
        RefusalCase{"unknown_run", {"--run", "sideways", "OUT"}, 2,
                    usage("--run には shuffled, in-order のどれかを指定してください（'sideways' は指定できません）")},
        RefusalCase{"unknown_option", {"--colour", "red", "OUT"}, 2, usage("'colour' は未知のオプションです。")},
        RefusalCase{"no_file_name", {"--count", "2"}, 2, usage("作る PDF ファイルの名前を指定してください。")},
        RefusalCase{"empty_file_name", {""}, 2, usage("作る PDF ファイルの名前を指定してください。")},
        // Nothing reaches standard output either.
        RefusalCase{"standard_output_setting_refused", {"--min", "abc", "-"}, 1, "'abc' は整数ではありません.\n"},
        RefusalCase{"standard_output_unknown_choice", {"--polygon", "circle", "-"}, 2,
                    usage("--polygon には triangle, square, pentagon, hexagon のどれかを指定してください（'circle' は指定できません）")}),
    [](const ::testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

// ---- The surroundings of a run ---------------------------------------------------------------

// Whether the program under test is the sanitizer build's (tests/CMakeLists.txt).
#if defined(ZANOMI_SANITIZED_BUILD)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

const QString kNoJapaneseFace = QStringLiteral(
    "日本語を表示できるフォントが見つかりません。このままでは画面にも問題用紙にも文字が出ません。"
    "IPA ゴシック（Debian のパッケージ fonts-ipafont-gothic）を入れてから、もう一度始めてください.\n");

struct SurroundingsCase
{
    const char *name;
    QStringList arguments;   // "OUT" stands for the file's name
    QString fileName;        // in the test's folder, where the command runs
    QStringList environment; // NAME=value set, -NAME removed; FONTS and FOLDER name the test's folders
    std::function<void()> inChild;
    int exitCode;
    QString message;         // all of standard error
    QString printed;         // a text the written sheet shows
};

void PrintTo(const SurroundingsCase &c, std::ostream *os) { *os << c.name; }

class PdfCommandSurroundings : public PdfCommandTest, public ::testing::WithParamInterface<SurroundingsCase>
{
};

// What the command meets in the process it is started in, from a desktop's Qt settings to a
// closed standard output: it runs as it would anywhere, or says why it cannot in its own
// words, before drawing a page; either way it leaves nothing behind but the file it makes.
TEST_P(PdfCommandSurroundings, RunsOrSaysWhyInItsOwnWords)
{
    const SurroundingsCase &c = GetParam();
    if (kSanitized && c.name == std::string("address_space_below_the_floor"))
        GTEST_SKIP() << "the sanitizers' shadow memory needs more address space than any floor";
    QTemporaryDir fonts;
    ASSERT_TRUE(fonts.isValid());
    const auto writeConfig = [&](const char *name, const QByteArray &content) {
        QFile config(fonts.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("<?xml version=\"1.0\"?>\n<fontconfig>" + content + "</fontconfig>\n");
    };
    writeConfig("empty.conf", {});
    writeConfig("latin-only.conf", "<dir>/usr/share/fonts/truetype/dejavu</dir>");

    QStringList arguments = c.arguments;
    arguments.replaceInStrings(QStringLiteral("OUT"), c.fileName);
    RunOptions options;
    options.workingDirectory = folder.path();
    options.inChild = c.inChild;
    options.environment = c.environment;
    options.environment.replaceInStrings(QStringLiteral("FONTS"), fonts.path());
    options.environment.replaceInStrings(QStringLiteral("FOLDER"), folder.path());
    const CommandRun run = runPdf(arguments, options);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit) << run;
    EXPECT_EQ(run.exitCode, c.exitCode) << run;
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(folderContent(folder.path()), c.exitCode == 0 ? QStringList{c.fileName} : QStringList());
    if (c.exitCode == 0) {
        EXPECT_EQ(pdfPageCount(path(c.fileName)), 2);
        if (!c.printed.isEmpty())
            EXPECT_TRUE(pdfPageText(path(c.fileName), 0).contains(c.printed)) << pdfPageText(path(c.fileName), 0).toStdString();
    }
}

// A run killed outright cannot remove the private runtime folder it made for the toolkit: the
// next run removes it, and leaves those of runs still going.
TEST_F(PdfCommandTest, KilledRunsRuntimeFolderGoesWithTheNextRun)
{
    const QString temporary = path(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkdir(temporary));
    const auto runtimeFolders = [&] {
        return QDir(temporary).entryList({QStringLiteral("zanomi-pdf-runtime-*")}, QDir::Dirs | QDir::Hidden);
    };
    // A folder of a run still going: this test's own process number.
    const QString going = QStringLiteral("zanomi-pdf-runtime-%1-abcdef").arg(::getpid());
    ASSERT_TRUE(QDir(temporary).mkdir(going));
    RunOptions options;
    options.environment << QStringLiteral("-XDG_RUNTIME_DIR") << QStringLiteral("TMPDIR=") + temporary;
    bool killed = false;
    options.whileRunning = [&](QProcess &process) {
        ASSERT_TRUE(waitUntil([&] { return runtimeFolders().size() == 2; }, std::chrono::seconds(60))) << "no runtime folder";
        killed = ::kill(pid_t(process.processId()), SIGKILL) == 0;
    };
    const CommandRun run = runPdf({QStringLiteral("--count"), QStringLiteral("1000"), path(QStringLiteral("a.pdf"))}, options);
    ASSERT_TRUE(killed) << run;
    EXPECT_EQ(run.exitStatus, QProcess::CrashExit) << run;
    EXPECT_EQ(runtimeFolders().size(), 2) << "the killed run's folder stays until the next run";

    options.whileRunning = {};
    const CommandRun next = runPdf({path(QStringLiteral("b.pdf"))}, options);
    ASSERT_EQ(next.exitCode, 0) << next;
    EXPECT_EQ(runtimeFolders(), QStringList{going});
}

// A file name one byte longer than the folder takes.
QString nameTooLong()
{
    const long longest = ::pathconf(QFile::encodeName(QDir::tempPath()).constData(), _PC_NAME_MAX);
    return QString(int(longest > 0 ? longest : 255) - 3, QChar(u'x')) + QStringLiteral(".pdf");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PdfCommandSurroundings,
    ::testing::Values(
        // Qt's platform and options are no business of the command's.
        SurroundingsCase{"qt_platform_that_needs_a_display", {"OUT"}, "a.pdf",
                         {"QT_QPA_PLATFORM=xcb", "-DISPLAY", "-WAYLAND_DISPLAY"}, {}, 0, {}, {}},
        SurroundingsCase{"qt_option_platform_as_a_question_line", {"--line1", "-platform", "OUT"}, "b.pdf", {}, {},
                         0, {}, "-platform"},
        SurroundingsCase{"qt_option_style_as_a_question_line", {"--line1", "-style", "OUT"}, "c.pdf", {}, {}, 0, {},
                         "-style"},
        SurroundingsCase{"qt_option_reverse_as_the_file_name", {"--", "OUT"}, "-reverse", {}, {}, 0, {}, {}},
        // Without a face for Japanese every text would be a box, and the run a success.
        SurroundingsCase{"no_font_configured", {"OUT"}, "d.pdf", {"FONTCONFIG_FILE=FONTS/empty.conf"}, {}, 1,
                         kNoJapaneseFace, {}},
        SurroundingsCase{"no_face_for_japanese", {"OUT"}, "e.pdf", {"FONTCONFIG_FILE=FONTS/latin-only.conf"}, {}, 1,
                         kNoJapaneseFace, {}},
        // ulimit -v 100000: the font configuration would run out of memory and crash.
        SurroundingsCase{"address_space_below_the_floor", {"OUT"}, "f.pdf", {},
                         [] {
                             const rlimit limit{100000 * 1024, 100000 * 1024};
                             ::setrlimit(RLIMIT_AS, &limit);
                         },
                         1,
                         "このセッションで使えるメモリの上限（ulimit -v 100000）では足りません。zanomi-pdf には "
                         "262144 KiB（256 MiB）以上が必要です。ulimit -v 262144 のように上限を上げてください.\n",
                         {}},
        // su, cron: the toolkit's runtime folder is not left in the temporary folder.
        SurroundingsCase{"no_runtime_folder", {"OUT"}, "g.pdf", {"-XDG_RUNTIME_DIR", "TMPDIR=FOLDER"}, {}, 0, {}, {}},
        // `zanomi-pdf - >&-`: the first file opened would have become standard output.
        SurroundingsCase{"standard_output_closed", {"OUT"}, "-", {}, [] { ::close(STDOUT_FILENO); }, 1,
                         "標準出力が閉じられているため、PDF を書き出せません。ファイルの名前を指定するか、"
                         "書き出し先を開いて（zanomi-pdf - > 問題.pdf）ください.\n",
                         {}},
        // `zanomi-pdf -` makes its document in the temporary folder first; the system's reason
        // in its words.
        SurroundingsCase{"temporary_folder_missing", {"OUT"}, "-", {"TMPDIR=/nonexistent/zanomi-pdf"}, {}, 1,
                         "一時フォルダ「/nonexistent/zanomi-pdf」にファイルを作れません（ファイルまたはフォルダがありません "
                         "[No such file or directory]）。環境変数 TMPDIR で書き込めるフォルダを指定してください.\n",
                         {}},
        // Said before 10000 worksheets are drawn, not after.
        SurroundingsCase{"file_name_too_long", {"--count", "10000", "OUT"}, nameTooLong(), {}, {}, 1,
                         QStringLiteral("PDF ファイルの名前「%1」が長すぎます（このフォルダではファイル名は %2 バイトまで）。"
                                        "短い名前を指定してください.\n")
                             .arg(nameTooLong())
                             .arg(nameTooLong().size() - 1),
                         {}}),
    [](const ::testing::TestParamInfo<SurroundingsCase> &info) { return std::string(info.param.name); });

// Columns a terminal gives the line: two for a Japanese character.
int terminalColumns(const QString &line)
{
    int columns = 0;
    for (const uint c : line.toUcs4()) {
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3)
                          || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60)
                          || (c >= 0xFFE0 && c <= 0xFFE6);
        columns += wide ? 2 : 1;
    }
    return columns;
}

// What the help says, with the line breaks and the indents of its wrapping taken out.
QString unwrapped(const QString &help)
{
    return QString(help).remove(QRegularExpression(QStringLiteral(" *(\\\\)?\n *")));
}

// The help keeps to the width it is read at: whole words, Japanese broken only between two
// characters and never before "。", at most 80 columns off a terminal, the terminal's own
// width on one.
void expectWrappedHelp(const QString &help, int width)
{
    const QStringList lines = help.split(u'\n');
    ASSERT_GT(lines.size(), 40);
    for (const QString &line : lines) {
        EXPECT_LE(terminalColumns(line), width) << line.toStdString();
        EXPECT_FALSE(line.trimmed().startsWith(u'。') || line.trimmed().startsWith(u'、')) << line.toStdString();
    }
    for (const char *word : {"triangle", "pentagon", "hexagon", "multiply", "consecutive", "arbitrary", "zero-sum",
                             "in-order", "shuffled", "--first-number", "--answers-last"})
        EXPECT_TRUE(help.contains(QRegularExpression(QStringLiteral("(^|[^-a-z])%1([^-a-z]|$)").arg(word))))
            << word << " is cut";
    for (const char *expected : {"--polygon", "--operation", "--numbers", "--run", "--hint", "--date-line", "--min",
                                 "--max", "--number", "--line1", "--line2", "--count", "--answers-last", "--seed",
                                 "--version", "「-」なら標準出力", "例:", "zanomi-pdf問題.pdf", "掛け算。",
                                 "zanomi-pdf--count5-|lp-d教室", "終了コード"}) {
        EXPECT_TRUE(unwrapped(help).remove(u' ').contains(QString::fromUtf8(expected).remove(u' '))) << expected;
    }
}

TEST_F(PdfCommandTest, HelpShowsTheOptionsWithExamples)
{
    const CommandRun run = runPdf({QStringLiteral("--help")});
    ASSERT_EQ(run.exitCode, 0) << run;
    EXPECT_EQ(run.err, QString());
    expectWrappedHelp(run.out, 80);
    EXPECT_TRUE(run.out.contains(QStringLiteral("\n  --polygon <kind>   "))) << "options in a column of their own";
    EXPECT_EQ(folderContent(folder.path()), QStringList());
}

TEST_F(PdfCommandTest, HelpKeepsToTheTerminalsWidth)
{
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        GTEST_SKIP() << "script (util-linux) is needed for a terminal";
    const auto quoted = [](QString text) { return u'\'' + text.replace(u'\'', QStringLiteral("'\\''")) + u'\''; };
    for (const int width : {100, 60, 36}) {
        SCOPED_TRACE(std::to_string(width) + " columns");
        const CommandRun run = runProgram(
            QStringLiteral("script"),
            {"-q", "-e", "-c", QStringLiteral("stty cols %1 && ").arg(width) + quoted(kCommand) + QStringLiteral(" --help"),
             "/dev/null"});
        ASSERT_EQ(run.exitCode, 0) << run;
        const QString help = QString(run.out).remove(u'\r');
        expectWrappedHelp(help, width);
        // The width is used, not only kept to.
        int widest = 0;
        for (const QString &line : help.split(u'\n'))
            widest = std::max(widest, terminalColumns(line));
        EXPECT_GE(widest, width - 4);
    }
}

TEST_F(PdfCommandTest, VersionNamesTheReleaseAndTheLicence)
{
    const CommandRun run = runPdf({QStringLiteral("--version")});
    ASSERT_EQ(run.exitCode, 0) << run;
    EXPECT_EQ(run.err, QString());
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("zanomi-pdf " ZANOMI_VERSION "\n"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("GPL-3.0-or-later"))) << run.out.toStdString();
    EXPECT_EQ(folderContent(folder.path()), QStringList());
}

// ---- Standard output -------------------------------------------------------------------------

// `zanomi-pdf - | pdfinfo -`: the document goes down a real pipe to a program that reads it,
// and no file is made on the way.
TEST_F(PdfCommandTest, DashWritesTheDocumentIntoAPipe)
{
    QProcess writer;
    QProcess reader;
    writer.setWorkingDirectory(folder.path());
    writer.setStandardOutputProcess(&reader);
    reader.start(QStringLiteral("pdfinfo"), {QStringLiteral("-")});
    writer.start(kCommand, {QStringLiteral("--count"), QStringLiteral("3"), QStringLiteral("-")});
    ASSERT_TRUE(writer.waitForFinished(kProgramTimeoutMs));
    ASSERT_TRUE(reader.waitForFinished(kProgramTimeoutMs));
    EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    EXPECT_EQ(writer.readAllStandardError(), QByteArray());
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QString info = QString::fromUtf8(reader.readAllStandardOutput());
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("^Pages:\\s+6$"),
                                                 QRegularExpression::MultilineOption)))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("^Title:\\s+Zanomi 問題No.1～3$"),
                                                 QRegularExpression::MultilineOption)))
        << info.toStdString();
    EXPECT_EQ(folderContent(folder.path()), QStringList());
}

// The same settings and seed give the same document on standard output as in a file.
TEST_F(PdfCommandTest, DashWritesWhatAFileWouldHold)
{
    const QStringList settings{"--polygon", "hexagon", "--hint", "--count", "2", "--answers-last", "--seed", "31"};
    const CommandRun toFile = runPdf(settings + QStringList{path("file.pdf")});
    ASSERT_EQ(toFile.exitCode, 0) << toFile;
    const CommandRun toOutput = runPdf(settings + QStringList{QStringLiteral("-")});
    ASSERT_EQ(toOutput.exitCode, 0) << toOutput;
    EXPECT_EQ(toOutput.err, QString());
    ASSERT_TRUE(toOutput.outBytes.startsWith("%PDF-"));
    ASSERT_TRUE(toOutput.outBytes.trimmed().endsWith("%%EOF"));
    EXPECT_TRUE(withoutDates(toOutput.outBytes) == withoutDates(fileBytes(path("file.pdf"))));
}

// An output that fails under the document: a full disk behind the redirection, a reader that
// stops early. Reported, not passed over as success.
TEST_F(PdfCommandTest, DashReportsAnOutputThatFails)
{
    {
        QProcess writer;
        writer.setStandardOutputFile(QStringLiteral("/dev/full"));
        writer.start(kCommand, {QStringLiteral("-")});
        ASSERT_TRUE(writer.waitForFinished(kProgramTimeoutMs));
        EXPECT_EQ(writer.exitCode(), 1);
        EXPECT_EQ(QString::fromUtf8(writer.readAllStandardError()),
                  QStringLiteral("PDF を標準出力に最後まで書き込めませんでした（ディスクの空きが足りません [No space left on device]）.\n"));
    }
    {
        QProcess writer;
        QProcess reader;
        writer.setStandardOutputProcess(&reader);
        reader.start(QStringLiteral("head"), {QStringLiteral("-c"), QStringLiteral("10")});
        // About 200 KB: three times what a pipe holds (64 KiB), so the writer is still
        // sending when the reader has gone.
        writer.start(kCommand, {QStringLiteral("--count"), QStringLiteral("40"), QStringLiteral("-")});
        ASSERT_TRUE(writer.waitForFinished(kProgramTimeoutMs));
        ASSERT_TRUE(reader.waitForFinished(kProgramTimeoutMs));
        EXPECT_EQ(reader.readAllStandardOutput(), QByteArray("%PDF-1.4\n%"));
        EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(writer.exitCode(), 1);
        EXPECT_EQ(QString::fromUtf8(writer.readAllStandardError()),
                  QStringLiteral("PDF を受け取るコマンドが途中で終わったため、最後まで渡せませんでした.\n"));
    }
}

// Bytes of a PDF would only garble the terminal: refused before anything is made.
TEST_F(PdfCommandTest, DashRefusesATerminal)
{
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        GTEST_SKIP() << "script (util-linux) is needed for a terminal";
    const auto quoted = [](QString text) { return u'\'' + text.replace(u'\'', QStringLiteral("'\\''")) + u'\''; };
    RunOptions options;
    options.workingDirectory = folder.path();
    const CommandRun run = runProgram(QStringLiteral("script"),
                                      {"-q", "-e", "-c", quoted(kCommand) + QStringLiteral(" --count 2 -"), "/dev/null"},
                                      options);
    EXPECT_EQ(run.exitCode, 1) << run;
    EXPECT_EQ(run.out.trimmed(),
              QStringLiteral("PDF は端末には書き出しません。ファイルに書くか（zanomi-pdf - > 問題.pdf）、"
                             "パイプで次のコマンドに渡してください（zanomi-pdf - | lp）."));
    EXPECT_FALSE(run.out.contains(QStringLiteral("%PDF")));
    EXPECT_EQ(folderContent(folder.path()), QStringList());
}

// ---- The file system failing ---------------------------------------------------------------

const QString kNotOverwritten = QStringLiteral(
    "ファイル「%1」はすでにあります。上書きはしないので、別の名前を指定するか、"
    "今のファイルを移すか消してからもう一度作ってください.\n");
// The reason is the system's, said in Japanese with its own words in brackets.
const QString kCannotFinish = QStringLiteral(
    "PDF ファイル「%1」を最後まで書き込めませんでした（%2）。ファイルは作っていません.\n");
const QString kDiskFull = QStringLiteral("ディスクの空きが足りません [No space left on device]");
const QString kTooLarge = QStringLiteral("ファイルの大きさが上限を超えました [File too large]");

// Whatever stands under the name is kept exactly as it was.
TEST_F(PdfCommandTest, AnExistingFileIsNeverReplaced)
{
    const QString existing = path(QStringLiteral("last-week.pdf"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("last week's worksheets");
    }
    const QString link = path(QStringLiteral("link.pdf"));
    ASSERT_TRUE(QFile::link(QStringLiteral("nowhere.pdf"), link));
    for (const QString &name : {existing, link}) {
        SCOPED_TRACE(name.toStdString());
        const CommandRun run = runPdf({QStringLiteral("--count"), QStringLiteral("2"), name});
        EXPECT_EQ(run.exitCode, 1) << run;
        EXPECT_EQ(run.err, kNotOverwritten.arg(name));
    }
    EXPECT_EQ(fileBytes(existing), QByteArray("last week's worksheets"));
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), path(QStringLiteral("nowhere.pdf")));
    EXPECT_EQ(folderContent(folder.path()), (QStringList{QStringLiteral("last-week.pdf"), QStringLiteral("link.pdf")}));
}

TEST_F(PdfCommandTest, AFolderOrAMissingFolderIsNoFileName)
{
    const CommandRun onFolder = runPdf({folder.path()});
    EXPECT_EQ(onFolder.exitCode, 1) << onFolder;
    EXPECT_EQ(onFolder.err, QStringLiteral("「%1」はフォルダです。作る PDF ファイルの名前を指定してください.\n").arg(folder.path()));

    const QString missing = path(QStringLiteral("no-such-folder"));
    const CommandRun inMissing = runPdf({missing + QStringLiteral("/out.pdf")});
    EXPECT_EQ(inMissing.exitCode, 1) << inMissing;
    EXPECT_EQ(inMissing.err,
              QStringLiteral("フォルダ「%1」がありません。PDF ファイルを置くフォルダを確かめてください.\n").arg(missing));
    EXPECT_EQ(folderContent(folder.path()), QStringList());
}

// zanomi-pdf started with its arguments as raw bytes (QProcess would pass them as UTF-8), the
// environment changed ("NAME=value" sets, "-NAME" removes) and standard output on a
// descriptor of the test's (or inherited).
class SpawnedPdf
{
public:
    explicit SpawnedPdf(const std::vector<QByteArray> &arguments, const QStringList &environment = {},
                        int outputFd = -1)
    {
        std::vector<QByteArray> variables;
        for (char **variable = environ; *variable; ++variable)
            variables.emplace_back(*variable);
        for (const QString &change : environment) {
            const QByteArray name = (change.startsWith(u'-') ? change.mid(1) : change.section(u'=', 0, 0)).toUtf8();
            std::erase_if(variables, [&](const QByteArray &v) { return v.startsWith(name + '='); });
            if (!change.startsWith(u'-'))
                variables.push_back(change.toUtf8());
        }
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0)
            return;
        m_err = pipe[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe[1], STDERR_FILENO);
        if (outputFd >= 0)
            posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
        QByteArray program = QFile::encodeName(kCommand);
        std::vector<QByteArray> argumentBytes = arguments;
        std::vector<char *> argv{program.data()};
        for (QByteArray &argument : argumentBytes)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<char *> envp;
        for (QByteArray &variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        if (posix_spawn(&m_pid, program.constData(), &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[1]);
    }

    ~SpawnedPdf()
    {
        if (m_pid > 0 && !m_ended) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_err >= 0)
            ::close(m_err);
    }

    pid_t pid() const { return m_pid; }

    // Waits at most timeoutMs for the end: the exit status (128 + signal when killed, -1 when
    // it has not ended), and all of standard error once it has.
    std::pair<int, QByteArray> finish(int timeoutMs = kProgramTimeoutMs)
    {
        int status = 0;
        if (m_pid > 0 && !m_ended) {
            waitUntil(
                [&] {
                    const pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
                    m_ended = ended == m_pid;
                    return ended != 0; // ended, or no such child to wait for
                },
                std::chrono::milliseconds(timeoutMs));
        }
        if (!m_ended)
            return {-1, QByteArray()};
        QByteArray err;
        char buffer[4096];
        for (ssize_t n; (n = ::read(m_err, buffer, sizeof buffer)) > 0;)
            err.append(buffer, n);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), err};
    }

private:
    pid_t m_pid = 0;
    int m_err = -1;
    bool m_ended = false;
};

// Runs zanomi-pdf with one argument given as raw bytes: its exit status and standard error.
std::pair<int, QString> runPdfWithBytes(const QByteArray &argument)
{
    SpawnedPdf run({argument});
    const auto [status, err] = run.finish();
    return {status, QString::fromUtf8(err)};
}

// A file name is bytes: one that is not UTF-8 (made on a system in another encoding) names
// exactly the file it was typed as, and two such names are two files.
TEST_F(PdfCommandTest, AFileNameIsKeptByteForByte)
{
    const QByteArray folderBytes = QFile::encodeName(folder.path());
    const std::vector<QByteArray> names{"caf\xe9.pdf", "caf\xe8.pdf", "\x83\x65\x83\x58\x83\x67.pdf",
                                        "\xff\xfe.pdf", "\xe3\x81.pdf", "\xed\xa0\x80.pdf",
                                        "\xe5\x95\x8f\xe9\xa1\x8c.pdf"};
    for (const QByteArray &name : names) {
        SCOPED_TRACE(name.toHex().toStdString());
        const QByteArray target = folderBytes + '/' + name;
        const auto [status, err] = runPdfWithBytes(target);
        EXPECT_EQ(status, 0) << err.toStdString();
        struct stat file = {};
        EXPECT_EQ(::stat(target.constData(), &file), 0) << "no file under the very bytes";
    }
    // Nothing else was made: exactly one file per name (counted as bytes, as Qt would merge
    // the names it cannot decode).
    int entries = 0;
    if (DIR *dir = ::opendir(folderBytes.constData())) {
        while (const dirent *entry = ::readdir(dir))
            entries += std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0;
        ::closedir(dir);
    }
    EXPECT_EQ(entries, int(names.size()));

    // The same bytes again are refused as existing, the name shown with the byte spelled out.
    const auto [status, err] = runPdfWithBytes(folderBytes + "/caf\xe9.pdf");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, kNotOverwritten.arg(folder.path() + QStringLiteral("/caf\\xE9.pdf")));
}

// Text in another encoding, as a terminal set to it sends and shows it.
QByteArray encodedAs(const char *encoding, const QString &text)
{
    const iconv_t conversion = iconv_open(encoding, "UTF-8");
    if (conversion == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray utf8 = text.toUtf8();
    QByteArray out(utf8.size() * 4 + 16, '\0');
    char *in = utf8.data();
    size_t inLeft = size_t(utf8.size());
    char *next = out.data();
    size_t room = size_t(out.size());
    const bool whole = iconv(conversion, &in, &inLeft, &next, &room) != size_t(-1);
    iconv_close(conversion);
    return whole ? out.left(next - out.data()) : QByteArray();
}

// On a terminal set to EUC-JP (ja_JP.eucJP, made for the test with localedef) the command reads
// its arguments and writes its messages in EUC-JP; bytes that are no character there are
// refused rather than printed as a stand-in. In a UTF-8 locale the same holds for bytes that
// are no UTF-8.
TEST_F(PdfCommandTest, ArgumentsAndMessagesAreInTheLocalesEncoding)
{
    if (QStandardPaths::findExecutable(QStringLiteral("localedef")).isEmpty()
        || !QFileInfo::exists(QStringLiteral("/usr/share/i18n/locales/ja_JP")))
        GTEST_SKIP() << "the locale sources (Debian package locales) are needed";
    QTemporaryDir locales;
    ASSERT_TRUE(locales.isValid());
    const CommandRun made = runProgram(QStringLiteral("localedef"),
                                       {"-i", "ja_JP", "-f", "EUC-JP", locales.filePath(QStringLiteral("ja_JP.eucJP"))});
    ASSERT_EQ(made.exitCode, 0) << made;
    // glibc keeps LOCPATH's folders to the end, which a sanitizer build's leak check lets pass
    // (tests/support/lsan-suppressions.txt) but would list on standard error.
    const QString quietLeakCheck =
        QStringLiteral("LSAN_OPTIONS=%1:print_suppressions=0").arg(qEnvironmentVariable("LSAN_OPTIONS"));
    const QStringList eucJp{QStringLiteral("LOCPATH=") + locales.path(), QStringLiteral("LC_ALL=ja_JP.eucJP"),
                            quietLeakCheck};
    const QStringList utf8{QStringLiteral("LC_ALL=C.UTF-8")};
    const auto euc = [](const QString &text) { return encodedAs("EUC-JP", text); };
    const QByteArray out = QFile::encodeName(path(QStringLiteral("out.pdf")));
    const QByteArray eucName = QFile::encodeName(folder.path()) + '/' + euc(QStringLiteral("問題.pdf"));
    ASSERT_FALSE(euc(QStringLiteral("問題")).isEmpty());

    const struct
    {
        const char *what;
        QStringList environment;
        std::vector<QByteArray> arguments;
        int exitCode;
        QByteArray message; // all of standard error, in the locale's encoding
        QString printed;    // a text the sheet shows
        QByteArray file;    // the file written, by its bytes
    } cases[] = {
        {"a question line in EUC-JP", eucJp, {"--line1", euc(QStringLiteral("　次の数を入れなさい。")), out}, 0, {},
         QStringLiteral("次の数を入れなさい。"), out},
        {"a file name in EUC-JP", eucJp, {eucName}, 0, {}, QStringLiteral("問題No.1"), eucName},
        {"a refusal said in EUC-JP", eucJp, {"--min", euc(QStringLiteral("ａｂｃ")), out}, 1,
         euc(QStringLiteral("'ａｂｃ' は整数ではありません.\n")), {}, {}},
        {"bytes that are no EUC-JP", eucJp, {"--line1", "\xff\xfe", out}, 1,
         euc(QStringLiteral("--line1 の値「\\xFF\\xFE」には文字として読めないバイトがあります。"
                            "端末の文字コード（EUC-JP）で指定してください.\n")),
         {}, {}},
        {"bytes that are no UTF-8", utf8, {"--line2", euc(QStringLiteral("問題")), out}, 1,
         QStringLiteral("--line2 の値「\\xCC\\xE4\\xC2\\xEA」には文字として読めないバイトがあります。"
                        "端末の文字コード（UTF-8）で指定してください.\n")
             .toUtf8(),
         {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SpawnedPdf run(c.arguments, c.environment);
        const auto [status, err] = run.finish();
        EXPECT_EQ(status, c.exitCode) << err.toStdString();
        EXPECT_EQ(err, c.message);
        struct stat written = {};
        if (c.file.isEmpty()) {
            EXPECT_EQ(folderContent(folder.path()), QStringList());
            continue;
        }
        ASSERT_EQ(::stat(c.file.constData(), &written), 0) << "no file under the very bytes";
        // Read back under a name the reader takes.
        const QString readable = path(QStringLiteral("read-back.pdf"));
        ASSERT_EQ(::rename(c.file.constData(), QFile::encodeName(readable).constData()), 0);
        EXPECT_TRUE(pdfPageText(readable, 0).contains(c.printed)) << pdfPageText(readable, 0).toStdString();
        QFile::remove(readable);
    }
}

// Runs zanomi-pdf with `mountPoint` covered, for this run only, by a fresh tmpfs mounted
// with `mountOptions`, in a mount namespace of its own that nobody else sees; standard output
// lists what the tmpfs holds once the command has ended. nullopt where mounting is not
// allowed (not root, or a container without the right).
std::optional<CommandRun> runOnOwnMount(const QString &mountOptions, const QString &mountPoint,
                                        const QStringList &arguments)
{
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
        return std::nullopt;
    const QString script = QStringLiteral(
        "options=$1; dir=$2; shift 2\n"
        "mount -t tmpfs -o \"$options\" zanomi-test \"$dir\" || exit 99\n"
        "\"$@\"\n"
        "status=$?\n"
        "ls -A \"$dir\"\n"
        "exit $status\n");
    const CommandRun run = runProgram(QStringLiteral("unshare"),
                                      QStringList{"--mount", "--propagation", "private", "sh", "-c", script, "sh",
                                                  mountOptions, mountPoint, kCommand} + arguments);
    if (run.exitCode == 99 || run.err.startsWith(QStringLiteral("unshare:")))
        return std::nullopt;
    return run;
}

// A folder the user may not write to: by its permissions, or for root a read-only file system.
TEST_F(PdfCommandTest, AFolderThatCannotBeWrittenIsReported)
{
    const QString locked = path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    const QStringList arguments{"--count", "2", locked + QStringLiteral("/out.pdf")};
    std::optional<CommandRun> run;
    if (::geteuid() == 0) {
        run = runOnOwnMount(QStringLiteral("ro,size=64k"), locked, arguments);
        if (!run)
            GTEST_SKIP() << "root here cannot mount a read-only file system";
        EXPECT_EQ(run->out, QString()) << "left behind: " << run->out.toStdString();
    } else {
        ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
        run = runPdf(arguments);
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(folderContent(locked), QStringList());
    }
    EXPECT_EQ(run->exitCode, 1) << *run;
    const QString reason = ::geteuid() == 0 ? QStringLiteral("読み取り専用のファイルシステムです [Read-only file system]")
                                            : QStringLiteral("アクセスが許可されていません [Permission denied]");
    EXPECT_EQ(run->err, QStringLiteral("フォルダ「%1」にファイルを作れません（%2）。書き込みが許されたフォルダを指定してください.\n")
                            .arg(locked, reason));
}

// A disk that fills up in the middle of a batch: a 64 KiB file system takes a few pages.
TEST_F(PdfCommandTest, AFullDiskLeavesNoPartialFile)
{
    const QString small = path(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkdir(small));
    const QString pdf = small + QStringLiteral("/batch.pdf");
    const std::optional<CommandRun> run =
        runOnOwnMount(QStringLiteral("size=64k"), small, {"--count", "50", pdf});
    if (!run)
        GTEST_SKIP() << "no small file system can be mounted here (needs root)";
    EXPECT_EQ(run->exitCode, 1) << *run;
    EXPECT_EQ(run->err, kCannotFinish.arg(pdf, kDiskFull));
    EXPECT_EQ(run->out, QString()) << "left behind: " << run->out.toStdString();
}

// The same through the file size limit of the session (ulimit -f), which any user can set:
// the write fails part-way like on a full disk, and the command must say so, not be killed.
TEST_F(PdfCommandTest, AFileSizeLimitLeavesNoPartialFile)
{
    const QString pdf = path(QStringLiteral("limited.pdf"));
    RunOptions options;
    options.inChild = [] {
        const rlimit limit{40 * 1024, 40 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
    const CommandRun run = runPdf({QStringLiteral("--count"), QStringLiteral("30"), pdf}, options);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit) << "killed by the size limit";
    EXPECT_EQ(run.exitCode, 1) << run;
    EXPECT_EQ(run.err, kCannotFinish.arg(pdf, kTooLarge));
    EXPECT_EQ(folderContent(folder.path()), QStringList());
}

// ---- Stopped from outside ------------------------------------------------------------------

// True once the process holds a file open in the folder: the run is writing its document.
// The size of the file a process has open in a folder (also one without a name); -1 while it
// has none open there.
qint64 sizeWrittenInto(qint64 pid, const QString &folder)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString &fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        const QString link = fds.filePath(fd);
        struct stat file = {};
        if (QFileInfo(link).symLinkTarget().startsWith(folder + u'/')
            && ::stat(QFile::encodeName(link).constData(), &file) == 0)
            return file.st_size;
    }
    return -1;
}

struct InterruptCase
{
    const char *name;
    int signal;
    bool toStandardOutput = false;
};

void PrintTo(const InterruptCase &c, std::ostream *os) { *os << c.name; }

class PdfCommandInterrupted : public PdfCommandTest, public ::testing::WithParamInterface<InterruptCase>
{
};

TEST_P(PdfCommandInterrupted, StopsWithoutLeavingAFile)
{
    const InterruptCase &c = GetParam();
    const QString canonicalFolder = QFileInfo(folder.path()).canonicalFilePath();
    bool signalled = false;
    RunOptions options;
    options.whileRunning = [&](QProcess &process) {
        // Pages of the batch are on the disk: the run has a part of a document to leave behind.
        waitUntil([&] { return sizeWrittenInto(process.processId(), canonicalFolder) > 0; },
                  std::chrono::seconds(60));
        signalled = ::kill(pid_t(process.processId()), c.signal) == 0;
    };
    // Standard output's document is made in the temporary folder, here the test's own (and
    // Qt's runtime folder, which would otherwise go there too, elsewhere).
    QTemporaryDir runtime;
    if (c.toStandardOutput)
        options.environment << QStringLiteral("TMPDIR=") + folder.path()
                            << QStringLiteral("XDG_RUNTIME_DIR=") + runtime.path();
    const CommandRun run = runPdf({QStringLiteral("--count"), QStringLiteral("10000"),
                                   c.toStandardOutput ? QStringLiteral("-") : path("long.pdf")},
                                  options);
    ASSERT_TRUE(signalled);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 128 + c.signal) << run;
    EXPECT_EQ(run.err, QStringLiteral("作成を中断しました。ファイルは書き込まれていません.\n"));
    EXPECT_EQ(folderContent(folder.path()), QStringList());
    EXPECT_EQ(run.outBytes.size(), 0) << "half a document went out";
}

INSTANTIATE_TEST_SUITE_P(Signals, PdfCommandInterrupted,
                         ::testing::Values(InterruptCase{"ctrl_c", SIGINT}, InterruptCase{"terminated", SIGTERM},
                                           InterruptCase{"ctrl_c_standard_output", SIGINT, true}),
                         [](const ::testing::TestParamInfo<InterruptCase> &info) {
                             return std::string(info.param.name);
                         });

// `zanomi-pdf - | lp` with a queue that stops reading: the document waits in a full pipe, and
// Ctrl+C, a termination or a hang-up must still end the run at once, with its status.
class PdfCommandStalledReader : public PdfCommandTest, public ::testing::WithParamInterface<InterruptCase>
{
};

TEST_P(PdfCommandStalledReader, StopsAtOnceWhileTheDocumentWaits)
{
    const InterruptCase &c = GetParam();
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    // Forty worksheets are about 200 KB, three times what the pipe holds.
    SpawnedPdf run({"--count", "40", "-"}, {QStringLiteral("TMPDIR=") + folder.path()}, pipe[1]);
    ::close(pipe[1]);
    ASSERT_GT(run.pid(), 0);
    const int capacity = ::fcntl(pipe[0], F_GETPIPE_SZ);
    int held = 0;
    waitUntil([&] { return ::ioctl(pipe[0], FIONREAD, &held) != 0 || held >= capacity; }, std::chrono::seconds(60));
    ASSERT_EQ(held, capacity) << "the pipe never filled";

    ASSERT_EQ(::kill(run.pid(), c.signal), 0);
    // Seconds at most even in the sanitizer build; without the fix it waits for ever.
    const auto [status, err] = run.finish(20000);
    ::close(pipe[0]); // a run that did not stop now fails to write and ends
    EXPECT_EQ(status, 128 + c.signal);
    EXPECT_EQ(QString::fromUtf8(err),
              QStringLiteral("PDF を渡す途中で中断しました。受け取るコマンドには途中までしか渡っていません.\n"));
    EXPECT_EQ(folderContent(folder.path()), QStringList()) << "the document made on the way is left behind";
}

INSTANTIATE_TEST_SUITE_P(Signals, PdfCommandStalledReader,
                         ::testing::Values(InterruptCase{"ctrl_c", SIGINT}, InterruptCase{"terminated", SIGTERM},
                                           InterruptCase{"hung_up", SIGHUP}),
                         [](const ::testing::TestParamInfo<InterruptCase> &info) {
                             return std::string(info.param.name);
                         });

// On a terminal a long batch shows how far it has got, on one line rewritten in place.
TEST_F(PdfCommandTest, ALongBatchShowsProgressOnATerminal)
{
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        GTEST_SKIP() << "script (util-linux) is needed for a terminal";
    const QString pdf = path(QStringLiteral("progress.pdf"));
    const auto quoted = [](QString text) { return u'\'' + text.replace(u'\'', QStringLiteral("'\\''")) + u'\''; };
    const CommandRun run = runProgram(
        QStringLiteral("script"),
        {"-q", "-e", "-c", quoted(kCommand) + QStringLiteral(" --count 10 ") + quoted(pdf), "/dev/null"});
    ASSERT_EQ(run.exitCode, 0) << run;
    EXPECT_TRUE(run.out.contains(QStringLiteral("\r作成中: 1 / 20 頁"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("\r作成中: 20 / 20 頁"))) << run.out.toStdString();
    EXPECT_EQ(pdfPageCount(pdf), 20);
}

// The command loads neither the window's toolkit nor the print dialog's: they would cost every
// run their loading and bring nothing to a PDF.
TEST_F(PdfCommandTest, NeedsNeitherWidgetsNorPrintSupport)
{
    const CommandRun run = runProgram(QStringLiteral("readelf"), {QStringLiteral("--dynamic"), kCommand});
    ASSERT_EQ(run.exitCode, 0) << run;
    QStringList needed;
    const QRegularExpression neededLine(QStringLiteral("\\(NEEDED\\)\\s+Shared library: \\[([^\\]]+)\\]"));
    for (auto match = neededLine.globalMatch(run.out); match.hasNext();)
        needed.append(match.next().captured(1));
    ASSERT_TRUE(needed.contains(QStringLiteral("libQt6Gui.so.6"))) << needed.join(u' ').toStdString();
    for (const QString &library : needed) {
        EXPECT_FALSE(library.contains(QStringLiteral("Widgets"), Qt::CaseInsensitive)) << library.toStdString();
        EXPECT_FALSE(library.contains(QStringLiteral("PrintSupport"), Qt::CaseInsensitive)) << library.toStdString();
    }
}

// ---- With a printer --------------------------------------------------------------------------

class HeaderOnPrinter : public PdfCommandTest
{
};

// The sandbox queue's A4 sheet has 12 pt (4.2 mm) margins: the header moves into that
// printable area as it does on the window's paper, while the figures keep their place.
TEST_F(HeaderOnPrinter, StandsInThePrintersPrintableArea)
{
    const QString pdf = path(QStringLiteral("printer.pdf"));
    const CommandRun run = runPdf({QStringLiteral("--seed"), QStringLiteral("3"), pdf});
    ASSERT_EQ(run.exitCode, 0) << run;
    const std::vector<std::vector<PdfText>> pages = readPdfTexts(pdf);
    ASSERT_EQ(pages.size(), 2u);
    const int left = 42, top = 42, width = 2100 - 85;
    for (const std::vector<PdfText> &page : pages) {
        const std::vector<PdfText> words = inPageUnits(page);
        const auto number = std::find_if(words.begin(), words.end(), [](const PdfText &w) {
            return w.text == QStringLiteral("問題No.1");
        });
        const auto bracketEnd = std::find_if(words.begin(), words.end(), [](const PdfText &w) {
            return w.text == QStringLiteral("）");
        });
        ASSERT_TRUE(number != words.end() && bracketEnd != words.end());
        EXPECT_NEAR(number->box.left(), left + 50, 1.5);
        EXPECT_NEAR(number->box.top(), top + 50, 1.5);
        EXPECT_NEAR(bracketEnd->box.right(), left + width - 50, 2.0);
    }
    const SheetOnPaper answer = readSheet(pdf, 1, 0);
    expectAnswerSheet(answer, 3, 0);
    expectQuestionOf(readSheet(pdf, 0, 0), answer, false);
}

// One paper size of a test printer's PPD: its PPD name and its name for people, its size and
// its imageable area (left bottom right top), in points.
struct PpdPaper
{
    const char *key;
    const char *text;
    const char *dimension;
    const char *imageableArea;
};

// A PPD like the sandbox queue's, with other paper sizes and printable areas.
QByteArray ppdFor(const std::vector<PpdPaper> &papers, const QByteArray &extra)
{
    QByteArray ppd = "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                     "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"ZANOMIT.PPD\"\n"
                     "*Manufacturer: \"Zanomi\"\n*Product: \"(Zanomi test printer)\"\n"
                     "*ModelName: \"Zanomi test printer\"\n*ShortNickName: \"Zanomi test printer\"\n"
                     "*NickName: \"Zanomi test printer, other paper\"\n*PSVersion: \"(3010.000) 0\"\n"
                     "*LanguageLevel: \"3\"\n*ColorDevice: True\n*DefaultColorSpace: RGB\n*FileSystem: False\n"
                     "*Throughput: \"1\"\n*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
                     "*cupsVersion: 2.4\n*cupsFilter2: \"application/pdf application/pdf 0 -\"\n";
    ppd += extra;
    const QByteArray first = papers.front().key;
    for (const char *option : {"PageSize", "PageRegion"}) {
        ppd += QByteArray("*OpenUI *") + option + "/Media Size: PickOne\n*OrderDependency: 10 AnySetup *" + option
               + "\n*Default" + option + ": " + first + "\n";
        for (const PpdPaper &paper : papers)
            ppd += QByteArray("*") + option + " " + paper.key + "/" + paper.text + ": \"<</PageSize["
                   + paper.dimension + "]/ImagingBBox null>>setpagedevice\"\n";
        ppd += QByteArray("*CloseUI: *") + option + "\n";
    }
    ppd += "*DefaultImageableArea: " + first + "\n";
    for (const PpdPaper &paper : papers)
        ppd += QByteArray("*ImageableArea ") + paper.key + "/" + paper.text + ": \"" + paper.imageableArea + "\"\n";
    ppd += "*DefaultPaperDimension: " + first + "\n";
    for (const PpdPaper &paper : papers)
        ppd += QByteArray("*PaperDimension ") + paper.key + "/" + paper.text + ": \"" + paper.dimension + "\"\n";
    ppd += "*OpenUI *Resolution/Resolution: PickOne\n*OrderDependency: 10 AnySetup *Resolution\n"
           "*DefaultResolution: 600dpi\n*Resolution 600dpi/600 dpi: \"<</HWResolution[600 600]>>setpagedevice\"\n"
           "*CloseUI: *Resolution\n*DefaultFont: Courier\n*Font Courier: Standard \"(002.004S)\" Standard ROM\n";
    return ppd;
}

void expectSameFrame(const PageFrame &frame, const PageFrame &expected)
{
    EXPECT_EQ(frame.anchors.left, expected.anchors.left);
    EXPECT_EQ(frame.anchors.top, expected.anchors.top);
    EXPECT_EQ(frame.anchors.width, expected.anchors.width);
    EXPECT_EQ(frame.printableArea, expected.printableArea);
}

enum class QueueKind { Sandbox, OwnPpd, Raw };

struct QueueCase
{
    const char *what;
    QueueKind kind;
    const char *queue;      // the queue chosen; added for the case unless it is the sandbox's
    const char *preset;     // the printer the program looks for first
    std::vector<PpdPaper> papers;
    QByteArray extra;       // more PPD lines
    double leftPoints;      // the printable area's left margin the case is about
    // The window prints on A4 as the command writes it; a printer without A4 keeps its own
    // paper there, and the command's A4 page takes the margins the printer keeps on any size.
    bool windowOnA4 = true;
};

// The page the command asks of CUPS is the page the print dialog's printer reports, to the
// dot: every device metric, the printable area and so the header's frame, on printers that
// describe A4 in every way a PPD can, on one without a description, and where no printer or
// no answer leaves the 5 mm margin.
TEST_F(HeaderOnPrinter, FrameIsThePrintDialogPrintersOnEveryQueue)
{
    const QByteArray a4 = "595.28 841.89";
    const std::vector<QueueCase> cases{
        {"the sandbox queue, 12 pt margins", QueueKind::Sandbox, "FinePrint", "FinePrint", {}, {}, 12},
        {"no queue named like the preset: the default", QueueKind::Sandbox, "FinePrint", "ZanomiNoSuchPrinter", {}, {}, 12},
        {"6.35 mm margins", QueueKind::OwnPpd, "ZanomiWide", "ZanomiWide",
         {{"A4", "A4", a4, "18 18 577.28 823.89"}}, {}, 18},
        {"uneven margins in fractions of a point", QueueKind::OwnPpd, "ZanomiUneven", "ZanomiUneven",
         {{"Letter", "US Letter", "612 792", "18 18 594 774"}, {"A4", "A4", a4, "11.9 14.17 580.5 830.02"}}, {}, 11.9},
        {"A4 under the printer's own name", QueueKind::OwnPpd, "ZanomiOwnName", "ZanomiOwnName",
         {{"Letter", "US Letter", "612 792", "18 18 594 774"}, {"ISOA4", "ISO A4", "595 842", "9.5 9.5 585.5 832.5"}},
         {}, 9.5},
        {"two A4 papers, the one named A4 counts", QueueKind::OwnPpd, "ZanomiTwoA4", "ZanomiTwoA4",
         {{"ISOA4", "ISO A4", a4, "21 21 574.28 820.89"}, {"A4", "A4", a4, "13 13 582.28 828.89"}}, {}, 13},
        {"two A4 papers, neither named A4: the first counts", QueueKind::OwnPpd, "ZanomiFirstA4", "ZanomiFirstA4",
         {{"ISOA4", "ISO A4", a4, "21 21 574.28 820.89"}, {"A4", "A4 210x297", a4, "13 13 582.28 828.89"}}, {}, 21},
        {"A4 Small is a paper of its own", QueueKind::OwnPpd, "ZanomiSmall", "ZanomiSmall",
         {{"A4Small", "A4 Small", a4, "21 21 574.28 820.89"}, {"A4", "A4 210x297", a4, "13 13 582.28 828.89"}}, {}, 13},
        {"A4 only turned", QueueKind::OwnPpd, "ZanomiTurned", "ZanomiTurned",
         {{"A4Rotated", "A4 Landscape", "841.89 595.28", "10 20 831.89 585.28"}}, {}, 10},
        {"no A4: the margins for any size", QueueKind::OwnPpd, "ZanomiLetter", "ZanomiLetter",
         {{"Letter", "US Letter", "612 792", "18 36 594 756"}}, "*HWMargins: 14 28 15 29\n", 14, false},
        {"no description at all", QueueKind::Raw, "ZanomiRaw", "ZanomiRaw", {}, {}, 0},
        {"a queue named in Japanese, 1-inch margins", QueueKind::OwnPpd, "教室", "教室",
         {{"A4", "A4", a4, "72 72 523.28 769.89"}}, {}, 72},
    };
    for (const QueueCase &c : cases) {
        SCOPED_TRACE(c.what);
        const QString queue = QString::fromUtf8(c.queue);
        std::optional<Restore> removeQueue;
        if (c.kind != QueueKind::Sandbox) {
            QStringList add{QStringLiteral("add"), queue};
            if (c.kind == QueueKind::Raw) {
                add.append(QStringLiteral("--no-ppd"));
            } else {
                QFile ppd(path(queue + QStringLiteral(".ppd")));
                ASSERT_TRUE(ppd.open(QIODevice::WriteOnly));
                ppd.write(ppdFor(c.papers, c.extra));
                ppd.close();
                add.append(QStringLiteral("--ppd=") + ppd.fileName());
            }
            ASSERT_TRUE(runCupsSandbox(add));
            removeQueue.emplace([queue] { runCupsSandbox({QStringLiteral("remove"), queue}); });
        }

        PrinterSettings dialogPrinter;
        dialogPrinter.selectPrinter(QString::fromUtf8(c.preset));
        ASSERT_TRUE(dialogPrinter.hasPrinter());
        dialogPrinter.SelectPaper(kPaperA4);
        const PrinterPage page(QString::fromUtf8(c.preset));
        ASSERT_TRUE(page.hasPrinter());
        EXPECT_FALSE(page.printerSystemSilent());
        EXPECT_EQ(page.printerName(), queue);
        EXPECT_EQ(dialogPrinter.printerName(), queue);
        // The case is about the margin it names, not one read from somewhere else.
        EXPECT_NEAR(page.printableArea().left(), c.leftPoints * 254 / 72, 2.0);
        if (!c.windowOnA4) {
            EXPECT_EQ(dialogPrinter.paperFrame().paper, QSize(2159, 2794)) << "the printer's own Letter";
            EXPECT_NEAR(page.PrinterMetric(kPhysicalWidth), 4961, 5) << "A4 at 600 dpi";
            continue;
        }
        for (const int code : {kLogPixelsX, kLogPixelsY, kPhysicalWidth, kPhysicalHeight, kHorzRes, kVertRes,
                               kPhysicalOffsetY, kPhysicalOffsetX})
            EXPECT_EQ(page.PrinterMetric(code), dialogPrinter.PrinterMetric(code)) << "metric " << code;
        EXPECT_EQ(page.printableArea(), dialogPrinter.printableArea());

        const PageFrame expected = pageFrameFrom(
            [&](int code) { return dialogPrinter.PrinterMetric(code); }, dialogPrinter.printableArea());
        expectSameFrame(pageFrameFor(page), expected);
    }
}

// A printer description that claims an impossible printable area: one larger than the paper
// counts as the paper itself, and one 2 cm wide, too narrow for any sheet, gets the whole
// sheet drawn small enough to fit in it, as wide margins do. Either way every word stands
// inside the area, the number left of the name bracket, no word over another, and the
// question line as little condensed as on a sound printer.
TEST_F(HeaderOnPrinter, ImpossiblePrintableAreasStillGiveAWholeSheet)
{
    const QString longest = QStringLiteral("　○に数を入れて、辺の数が両はしの数の和になるようにしなさい。");
    // The command takes the first queue whose name the preset "FinePrint" holds: "Fine".
    const QString queue = QStringLiteral("Fine");
    const Restore removeQueue([&] { runCupsSandbox({QStringLiteral("remove"), queue}); });
    struct Case
    {
        const char *what;
        const char *papers;
        QRectF area; // points
    };
    const Case cases[] = {
        {"a sound printer, for the question line's proportions", "A4:12", QRectF(12, 12, 571.28, 817.89)},
        {"an area larger than the paper", "A4:-50/-50/645/891", QRectF(0, 0, 595.28, 841.89)},
        {"an area 2 cm wide", "A4:288/18/345/824", QRectF(288, 17.89, 57, 806)},
    };
    double soundProportion = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(runCupsSandbox({QStringLiteral("add"), queue, QStringLiteral("--papers=") + c.papers}));
        const QString pdf = path(queue + QString::number(&c - cases) + QStringLiteral(".pdf"));
        const CommandRun run = runPdf({QStringLiteral("--date-line"), QStringLiteral("--line1"), longest, pdf});
        ASSERT_EQ(run.exitCode, 0) << run;
        const std::vector<std::vector<PdfText>> pages = readPdfTexts(pdf);
        ASSERT_EQ(pages.size(), 2u);
        for (const std::vector<PdfText> &words : pages) {
            const PdfText *number = nullptr;
            const PdfText *bracket = nullptr;
            const PdfText *line = nullptr;
            for (const PdfText &word : words) {
                SCOPED_TRACE(word.text.toStdString());
                EXPECT_TRUE(c.area.adjusted(-0.3, -0.3, 0.3, 0.3).contains(word.box))
                    << word.box.left() << ',' << word.box.top() << ' ' << word.box.right() << ',' << word.box.bottom();
                if (word.text.startsWith(QStringLiteral("問題No.")))
                    number = &word;
                else if (word.text == QStringLiteral("（") && !bracket)
                    bracket = &word;
                else if (longest.contains(word.text) && word.text.size() > 20)
                    line = &word;
            }
            ASSERT_TRUE(number && bracket && line);
            EXPECT_LT(number->box.right(), bracket->box.left());
            const double proportion = line->box.width() / line->box.height();
            if (soundProportion == 0)
                soundProportion = proportion;
            EXPECT_GE(proportion, soundProportion * kLeastLineStretch / 100.0);
            // Header words never cover each other.
            for (const PdfText &word : words) {
                for (const PdfText &other : words) {
                    if (&word != &other && word.box.bottom() < line->box.bottom() + 1
                        && other.box.bottom() < line->box.bottom() + 1)
                        EXPECT_FALSE(word.box.intersects(other.box)) << word.text.toStdString() << " / " << other.text.toStdString();
                }
            }
        }
        ASSERT_TRUE(runCupsSandbox({QStringLiteral("remove"), queue}));
    }
}

TEST_F(HeaderOnPrinter, NoSchedulerOrASilentOneLeavesTheMarginFrame)
{
    const SilentPrinterSystem silent;
    ASSERT_FALSE(silent.socketPath().isEmpty());
    const Restore restore([] { setCupsServer({}); });
    const struct
    {
        const char *what;
        QString server;
        bool silent;
    } cases[] = {{"no scheduler", QStringLiteral("/nonexistent/zanomi/cups.sock"), false},
                   {"a silent scheduler", silent.socketPath(), true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        setCupsServer(c.server);
        const PrinterSettings dialogPrinter;
        const PrinterPage page;
        EXPECT_FALSE(dialogPrinter.hasPrinter());
        EXPECT_FALSE(page.hasPrinter());
        EXPECT_EQ(dialogPrinter.printerSystemSilent(), c.silent);
        EXPECT_EQ(page.printerSystemSilent(), c.silent);
        for (const int code : {kLogPixelsX, kPhysicalWidth, kHorzRes, kPhysicalOffsetX})
            EXPECT_EQ(page.PrinterMetric(code), 0);
        expectSameFrame(pageFrameFor(page), marginFrame());
    }
}

} // namespace
} // namespace zanomi
