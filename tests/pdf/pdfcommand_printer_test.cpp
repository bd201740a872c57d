// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// zanomi-pdf with a printer: the header in the printable area of the sandbox's FinePrint queue
// and of queues described by the PPDs of other printers, held to the print dialog's printer,
// and the margin frame where no scheduler answers.
#include "pdfcommandfixture.h"
#include "preview/printersettings.h"

namespace zanomi {
namespace {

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
        {"no A4: the widest of the margins for any size and its papers'", QueueKind::OwnPpd, "ZanomiLetter",
         "ZanomiLetter", {{"Letter", "US Letter", "612 792", "18 36 594 756"}}, "*HWMargins: 24 28 15 29\n", 24, false},
        {"Letter only, 1-inch margins: those on A4 too", QueueKind::OwnPpd, "ZanomiLetterOnly", "ZanomiLetterOnly",
         {{"Letter", "US Letter", "612 792", "72 72 540 720"}}, {}, 72, false},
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
// sheet drawn small enough to fit in it, as wide margins do; so do areas far off centre and a
// printer without A4. Every word stands inside the area and 3 mm off the paper's edge, the
// number left of the name bracket, no word over another, and the question line as little
// condensed as on a sound printer.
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
        // A printer without A4 lends the file the margins it keeps on its own paper.
        {"Letter only, 1-inch margins", "Letter:72", QRectF(72, 72, 595.28 - 144, 841.89 - 144)},
        // Far off centre, and reaching the paper's edge: words stay 3 mm (8.5 pt) inside it.
        {"a 40 mm top margin only", "A4:0/0/595.28/728.5", QRectF(8.5, 113.39, 595.28 - 17, 728.5 - 8.5)},
        {"left 30, top 5, right 5, bottom 20 mm", "A4:85/57/581/827.7", QRectF(85, 14.19, 581 - 85, 827.7 - 57)},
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
