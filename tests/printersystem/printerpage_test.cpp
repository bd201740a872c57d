// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The printer's A4 page read from what the scheduler sends (tests/support/fakeprintersystem.h):
// a queue named in Japanese, or with a blank, reached by the path the scheduler knows it by;
// a description of tens of thousands of paper sizes read in its time; and descriptions whose
// figures are no sizes at all (inf, NaN, 1e308, negative, crossed), which give a printable
// area on the paper, never a wild one. The PPD's part the program reads, and the queue's names
// on the wire, are checked on their own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <limits>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include "commandrun.h"
#include "cupssandbox.h"
#include "fakeprintersystem.h"
#include "pdfreadback.h"
#include "printersystem/pagegeometry.h"
#include "printersystem/ppdpapers.h"
#include "printersystem/printerchoice.h"
#include "printersystem/printerpage.h"
#include "printersystem/printersystemconnection.h"
#include "testhelpers.h"

namespace zanomi {
namespace {

using namespace std::chrono_literals;

// Room above a limit for a slow machine or the sanitizer build.
constexpr auto kSlack = 3s;

// The fake printer's A4 printable area in tenths of a millimetre: 12 pt all round.
const QRect kFakeArea = [] {
    const int margin = qRound(12 * 254.0 / 72.0);
    return QRect(margin, margin, 2100 - 2 * margin, 2970 - 2 * margin);
}();

// A test on a fake scheduler: no lpoptions file and no environment picks another printer.
class OnFakeScheduler
{
public:
    OnFakeScheduler()
    {
        for (const char *name : {"LPDEST", "PRINTER"})
            ::unsetenv(name);
        m_home = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(m_folder.path()));
    }
    ~OnFakeScheduler()
    {
        qputenv("HOME", m_home);
        setCupsServer({});
    }
    OnFakeScheduler(const OnFakeScheduler &) = delete;
    OnFakeScheduler &operator=(const OnFakeScheduler &) = delete;

    QString folder() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
    QByteArray m_home;
};

// Printable areas alike to a tenth of a millimetre (the dots they are measured in round).
void expectArea(const QRect &area, const QRect &expected)
{
    EXPECT_NEAR(area.left(), expected.left(), 1);
    EXPECT_NEAR(area.top(), expected.top(), 1);
    EXPECT_NEAR(area.width(), expected.width(), 1);
    EXPECT_NEAR(area.height(), expected.height(), 1);
}

// ---- Queues by any name, descriptions of any size --------------------------------------

struct QueueRow
{
    const char *name;
    const char *queue; // UTF-8
    int morePapers;    // paper sizes of the printer's own besides A4
};

void PrintTo(const QueueRow &row, std::ostream *os) { *os << row.name; }

class PrinterPageOnQueue : public ::testing::TestWithParam<QueueRow>
{
};

// The program's printer is the scheduler's one queue, and its A4 page the one the PPD
// describes: the PPD was asked for once, by the path the scheduler keeps it under, and read
// within the printer system's time, for the window's page and zanomi-pdf's alike.
TEST_P(PrinterPageOnQueue, ReadsThePpdOnceWithinTheTimeLimit)
{
    const QueueRow &row = GetParam();
    const OnFakeScheduler scope;
    const QString queue = QString::fromUtf8(row.queue);
    FakePrinterSystem fake(FakePrinterSystem::Behaviour::Answers, queue);
    ASSERT_FALSE(fake.socketPath().isEmpty());
    if (row.morePapers > 0)
        fake.setPpd(FakePrinterSystem::hugePpd(row.morePapers));
    setCupsServer(fake.socketPath());

    QElapsedTimer clock;
    clock.start();
    const PrinterPage page;
    EXPECT_LT(std::chrono::milliseconds(clock.elapsed()), kPrinterSystemAnswerTime + kSlack);
    ASSERT_TRUE(page.hasPrinter());
    EXPECT_FALSE(page.printerSystemSilent());
    EXPECT_EQ(page.printerName(), queue);
    EXPECT_EQ(fake.ppdRequests(), 1);
    EXPECT_TRUE(fake.resourcesAsked().contains("/printers/" + queue.toUtf8() + ".ppd"))
        << QByteArray(fake.resourcesAsked().join(' ')).toStdString();
    SCOPED_TRACE("the PPD's margins, not none");
    expectArea(page.printableArea(), kFakeArea);

    // zanomi-pdf puts its header in the same place: 5 mm inside that area.
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("sheet.pdf"));
    RunOptions options;
    options.environment << QStringLiteral("CUPS_SERVER=") + fake.socketPath()
                        << QStringLiteral("HOME=") + scope.folder() << QStringLiteral("-LPDEST")
                        << QStringLiteral("-PRINTER");
    clock.restart();
    const CommandRun run = runProgram(QStringLiteral(ZANOMI_PDF_EXECUTABLE), {pdf}, options);
    ASSERT_EQ(run.exitCode, 0) << run;
    EXPECT_LT(std::chrono::milliseconds(clock.elapsed()), kPrinterSystemAnswerTime + kSlack);
    EXPECT_FALSE(run.err.contains(QStringLiteral("応答しない"))) << run;
    const std::vector<std::vector<PdfText>> pages = readPdfTexts(pdf);
    ASSERT_EQ(pages.size(), 2u);
    const auto number = std::ranges::find_if(pages.front(), [](const PdfText &word) {
        return word.text.startsWith(QStringLiteral("問題No."));
    });
    ASSERT_NE(number, pages.front().end());
    EXPECT_NEAR(number->box.left() * 254.0 / 72.0, kFakeArea.left() + 50, 1.5);
    EXPECT_NEAR(number->box.top() * 254.0 / 72.0, kFakeArea.top() + 50, 1.5);
}

const QueueRow kQueues[] = {
    {"latin", "FinePrint", 0},
    {"japanese", "教室", 0},
    {"japanese_with_a_blank_and_a_percent", "三年 2組%", 0},
    // Every paper needs its printable area looked up by its name: read as the client
    // library reads a whole PPD, this one took 12 s.
    {"forty_thousand_paper_sizes", "FinePrint", 40000},
};

INSTANTIATE_TEST_SUITE_P(Queues, PrinterPageOnQueue, ::testing::ValuesIn(kQueues),
                         [](const auto &info) { return std::string(info.param.name); });

// The names on the wire: a request's path as the client library takes it (it encodes it once
// itself), the printer-uri inside a request encoded once, and an instance never part of either.
TEST(QueueNames, AreEncodedOnceWhereTheyGoOut)
{
    const struct
    {
        const char *id;
        const char *queue;
        const char *instance;
        const char *resource;
        const char *uri;
    } cases[] = {
        {"FinePrint", "FinePrint", "", "/printers/FinePrint", "ipp://localhost/printers/FinePrint"},
        {"教室", "教室", "", "/printers/教室", "ipp://localhost/printers/%E6%95%99%E5%AE%A4"},
        {"教室/二組", "教室", "二組", "/printers/教室", "ipp://localhost/printers/%E6%95%99%E5%AE%A4"},
        {"a b%c/x y", "a b%c", "x y", "/printers/a b%c", "ipp://localhost/printers/a%20b%25c"},
        {"Laser_2-A.b@host", "Laser_2-A.b@host", "", "/printers/Laser_2-A.b@host",
         "ipp://localhost/printers/Laser_2-A.b@host"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        const DestinationName name = destinationName(QString::fromUtf8(c.id));
        EXPECT_EQ(name.queue, QByteArray(c.queue));
        EXPECT_EQ(name.instance, QByteArray(c.instance));
        EXPECT_EQ(queueResource(name.queue), QByteArray(c.resource));
        EXPECT_EQ(queueUri(name.queue), QByteArray(c.uri));
    }
}

// ---- Descriptions whose figures are no sizes ------------------------------------------

struct HostileRow
{
    const char *name;
    const char *dimension;     // A4's PaperDimension
    const char *imageableArea; // A4's ImageableArea
    const char *hwMargins;     // margins for any size; empty: none
    QRect area;                // the printable area, tenths of a millimetre
};

void PrintTo(const HostileRow &row, std::ostream *os) { *os << row.name; }

class HostilePpd : public ::testing::TestWithParam<HostileRow>
{
};

const QRect kWholeA4(0, 0, 2100, 2970);

// The fake's PPD with A4's figures replaced.
QByteArray ppdWith(const HostileRow &row)
{
    QByteArray ppd = FakePrinterSystem::ppd();
    ppd.replace("*PaperDimension A4/A4: \"595.28 841.89\"", "*PaperDimension A4/A4: \"" + QByteArray(row.dimension) + "\"");
    ppd.replace("*ImageableArea A4/A4: \"12 12 583.28 829.89\"",
                "*ImageableArea A4/A4: \"" + QByteArray(row.imageableArea) + "\"");
    if (*row.hwMargins)
        ppd.replace("*DefaultFont:", "*HWMargins: " + QByteArray(row.hwMargins) + "\n*DefaultFont:");
    return ppd;
}

// Whatever the figures, the page is A4 with a printable area on it, measured in whole dots
// that fit the paper: a figure that is no number or beyond the paper stands on the paper's
// edge, a paper of no size is no paper (the margins for any size count), and nothing is
// converted before it is brought inside the paper.
TEST_P(HostilePpd, GivesAPrintableAreaOnThePaper)
{
    const HostileRow &row = GetParam();
    const OnFakeScheduler scope;
    FakePrinterSystem fake;
    ASSERT_FALSE(fake.socketPath().isEmpty());
    fake.setPpd(ppdWith(row));
    setCupsServer(fake.socketPath());

    const PrinterPage page;
    ASSERT_TRUE(page.hasPrinter());
    EXPECT_EQ(fake.ppdRequests(), 1);
    expectArea(page.printableArea(), row.area);
    const int paperWidth = page.PrinterMetric(kPhysicalWidth);
    const int paperHeight = page.PrinterMetric(kPhysicalHeight);
    EXPECT_NEAR(paperWidth, 4960, 2) << "A4 at 600 dpi";
    EXPECT_NEAR(paperHeight, 7016, 2);
    for (const int code : {kHorzRes, kVertRes, kPhysicalOffsetX, kPhysicalOffsetY}) {
        EXPECT_GE(page.PrinterMetric(code), 0) << "metric " << code;
        EXPECT_LE(page.PrinterMetric(code), std::max(paperWidth, paperHeight)) << "metric " << code;
    }
    EXPECT_LE(page.PrinterMetric(kPhysicalOffsetX) + page.PrinterMetric(kHorzRes), paperWidth);
    EXPECT_LE(page.PrinterMetric(kPhysicalOffsetY) + page.PrinterMetric(kVertRes), paperHeight);
}

const HostileRow kHostile[] = {
    {"sound", "595.28 841.89", "12 12 583.28 829.89", "", kFakeArea},
    {"paper_of_1e308", "1e308 1e308", "12 12 583.28 829.89", "", kWholeA4},
    {"paper_of_inf", "inf inf", "12 12 583.28 829.89", "", kWholeA4},
    {"paper_of_nan", "nan nan", "12 12 583.28 829.89", "", kWholeA4},
    {"paper_of_negative_size", "-595.28 -841.89", "12 12 583.28 829.89", "", kWholeA4},
    {"paper_of_no_size_keeps_the_margins_for_any_size", "0 0", "12 12 583.28 829.89", "72 36 72 36",
     QRect(254, 127, 2100 - 508, 2970 - 254)},
    {"area_of_nan", "595.28 841.89", "nan nan nan nan", "", kWholeA4},
    {"area_of_1e308", "595.28 841.89", "-1e308 -1e308 1e308 1e308", "", kWholeA4},
    {"area_beyond_the_paper", "595.28 841.89", "-50 -50 645 891", "", kWholeA4},
    // The client library stops reading at "nan": an area of no size, which a page cannot
    // have, so the paper counts.
    {"area_cut_short_by_nan", "595.28 841.89", "72 nan 523.28 769.89", "", kWholeA4},
    {"area_with_crossed_edges", "595.28 841.89", "400 700 100 100", "", kWholeA4},
    {"area_of_no_width", "595.28 841.89", "300 12 300 829.89", "", kWholeA4},
    {"margins_for_any_size_of_1e308", "0 0", "12 12 583.28 829.89", "1e308 -5 -5 1e308", kWholeA4},
    // One edge beyond the paper stands on its edge; the others keep their margins.
    {"area_left_of_the_paper", "595.28 841.89", "-50 12 583.28 829.89", "", QRect(0, 42, 2100 - 42, 2970 - 85)},
    {"area_of_1e308_on_one_side", "595.28 841.89", "12 12 1e308 829.89", "", QRect(42, 42, 2100 - 42, 2970 - 85)},
    {"margins_for_any_size_one_negative", "0 0", "12 12 583.28 829.89", "-72 36 72 36",
     QRect(0, 127, 2100 - 254, 2970 - 254)},
};

INSTANTIATE_TEST_SUITE_P(Figures, HostilePpd, ::testing::ValuesIn(kHostile),
                         [](const auto &info) { return std::string(info.param.name); });

// The clamp itself, on a paper of 600 x 800 points: each edge brought onto the paper, and an
// edge that crossed the opposite one onto that edge, the area then empty and its margins on
// the paper, never together wider than it.
TEST(ImageableArea, EveryEdgeIsBroughtOntoThePaperAndPastNoOther)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char *what;
        double left, bottom, right, top; // the area's edges from the lower left corner
        QMarginsF margins;               // left, top, right, bottom
    } cases[] = {
        {"sound", 10, 20, 590, 780, QMarginsF(10, 20, 10, 20)},
        {"right edge left of the left one", 400, 20, 100, 780, QMarginsF(400, 20, 200, 20)},
        {"top edge below the bottom one", 10, 700, 590, 100, QMarginsF(10, 100, 10, 700)},
        {"both crossed", 500, 600, 50, 30, QMarginsF(500, 200, 100, 600)},
        {"right edge left of the paper", 400, 20, -50, 780, QMarginsF(400, 20, 200, 20)},
        {"left edge right of the paper", 700, 20, 590, 780, QMarginsF(600, 20, 0, 20)},
        {"beyond the paper on every side", -50, -50, 650, 850, QMarginsF(0, 0, 0, 0)},
        {"edges that are no numbers", nan, nan, nan, nan, QMarginsF(0, 0, 0, 0)},
        {"an infinite right edge", 10, 20, std::numeric_limits<double>::infinity(), 780, QMarginsF(10, 20, 0, 20)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QMarginsF margins = marginsWithin(600, 800, c.left, c.bottom, c.right, c.top);
        EXPECT_DOUBLE_EQ(margins.left(), c.margins.left());
        EXPECT_DOUBLE_EQ(margins.top(), c.margins.top());
        EXPECT_DOUBLE_EQ(margins.right(), c.margins.right());
        EXPECT_DOUBLE_EQ(margins.bottom(), c.margins.bottom());
        EXPECT_LE(margins.left() + margins.right(), 600);
        EXPECT_LE(margins.top() + margins.bottom(), 800);
    }
}

// ---- The part of a PPD the program reads -----------------------------------------------

// In one pass: A4 under any name or size with its area and translations, the margins for any
// size, quoted values over several lines kept whole; every other paper, option and comment
// left out.
TEST(PpdPart, KeepsA4AndWhatDescribesItOnly)
{
    const QByteArray ppd = "*PPD-Adobe: \"4.3\"\n"
                           "*% a comment\n"
                           "*LanguageEncoding: ISOLatin1\n"
                           "*cupsLanguages: \"ja\"\n"
                           "*OpenUI *Duplex/Two sided: PickOne\n*Duplex None/Off: \"\"\n*CloseUI: *Duplex\n"
                           "*OpenUI *PageSize/Media Size: PickOne\n"
                           "*DefaultPageSize: Letter\n"
                           "*PageSize Letter/US Letter: \"<</PageSize[612 792]>>setpagedevice\"\n"
                           "*PageSize ISOA4/ISO A4: \"<</PageSize[595 842]\n/ImagingBBox null>>setpagedevice\"\n"
                           "*End\n"
                           "*PageSize A4Rotated/A4 turned: \"\"\n"
                           "*CloseUI: *PageSize\n"
                           "*ja.PageSize ISOA4/ISO A4 用紙: \"\"\n"
                           "*ja.PageSize Letter/レター: \"\"\n"
                           "*ImageableArea Letter/US Letter: \"18 18 594 774\"\n"
                           "*ImageableArea ISOA4/ISO A4: \"9.5 9.5 585.5 832.5\"\n"
                           "*PaperDimension Letter/US Letter: \"612 792\"\n"
                           "*PaperDimension isoa4/ISO A4: \"595 842\"\n"
                           "*HWMargins: 14 28 15 29\r\n"
                           "*UIConstraints: *Duplex None *PageSize Letter\n";
    const QByteArray expected = "*PPD-Adobe: \"4.3\"\n"
                                "*LanguageEncoding: ISOLatin1\n"
                                "*cupsLanguages: \"ja\"\n"
                                "*OpenUI *PageSize/Media Size: PickOne\n"
                                "*PageSize ISOA4/ISO A4: \"<</PageSize[595 842]\n/ImagingBBox null>>setpagedevice\"\n"
                                "*End\n"
                                "*PageSize A4Rotated/A4 turned: \"\"\n"
                                "*CloseUI: *PageSize\n"
                                "*ja.PageSize ISOA4/ISO A4 用紙: \"\"\n"
                                "*ImageableArea ISOA4/ISO A4: \"9.5 9.5 585.5 832.5\"\n"
                                "*PaperDimension isoa4/ISO A4: \"595 842\"\n"
                                "*HWMargins: 14 28 15 29\r\n";
    EXPECT_EQ(a4PartOfPpd(ppd).toStdString(), expected.toStdString());
    EXPECT_EQ(a4PartOfPpd("no PPD at all"), QByteArray("no PPD at all"));
}

} // namespace
} // namespace zanomi
