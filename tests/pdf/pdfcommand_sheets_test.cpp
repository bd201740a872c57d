// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// zanomi-pdf's worksheets read back from its PDF files: question and answer sheets that belong
// together for every kind of setting, the header in the 5 mm margin without a printer, the
// font embedded and the text searchable, the same seed giving the same file, control
// characters printed as the window's fields show them, and the answer sheets put last.
#include "pdfcommandfixture.h"

namespace zanomi {
namespace {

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
         QStringLiteral("印刷システム（CUPS）が応答しないため、プリンタがない場合と同じく、"
                        "用紙の周りに 5 mm の余白を取って作ります。\n")},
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

} // namespace
} // namespace zanomi
