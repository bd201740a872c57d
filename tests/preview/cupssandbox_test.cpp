// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The private CUPS scheduler the printing tests run against, used the way the program uses a
// printer: found through QPrinterInfo, set up as the program sets its printer (600 dpi, A4,
// portrait, full page, the program's document name), printed on through QPainter, and read
// back from what the queue received.
#include <gtest/gtest.h>

#include <algorithm>

#include <QFile>
#include <QFontInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "cupssandbox.h"
#include "pdfreadback.h"
#include "testhelpers.h"

namespace zanomi {
namespace {

const QString kQueue = QStringLiteral("FinePrint");
constexpr int kDpi = 600;
constexpr double kPointsPerInch = 72.0;

double pixelsToPoints(double pixels)
{
    return pixels * kPointsPerInch / kDpi;
}

// The printer as the program sets it up for the worksheet.
void setUpLikeTheProgram(QPrinter &printer)
{
    printer.setResolution(kDpi);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true);
    printer.setDocName(kPreviewTitle);
}

QFont japaneseFont(int pixelSize)
{
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(pixelSize);
    return font;
}

const PdfText *findWord(const std::vector<PdfText> &words, const QString &text)
{
    const auto found = std::find_if(words.begin(), words.end(),
                                    [&](const PdfText &word) { return word.text == text; });
    return found == words.end() ? nullptr : &*found;
}

QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class CupsPrinterSandbox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString problem = cupsSandboxProblem();
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    }
};

TEST_F(CupsPrinterSandbox, ListsOnlyItsQueueAsTheA4Default)
{
    EXPECT_EQ(QPrinterInfo::availablePrinterNames(), QStringList{kQueue});
    EXPECT_EQ(QPrinterInfo::defaultPrinterName(), kQueue);

    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    ASSERT_FALSE(info.isNull());
    EXPECT_EQ(info.printerName(), kQueue);
    const QList<QPageSize> sizes = info.supportedPageSizes();
    EXPECT_TRUE(std::any_of(sizes.begin(), sizes.end(),
                            [](const QPageSize &size) { return size.id() == QPageSize::A4; }));
}

// The program reads the printable area's offsets from the printer; the queue must report a
// real printer's margins (its PPD says 12 pt on every side), not a borderless sheet.
TEST_F(CupsPrinterSandbox, ReportsA4WithPrintableMarginsAt600Dpi)
{
    QPrinter printer(QPrinterInfo::printerInfo(kQueue), QPrinter::HighResolution);
    setUpLikeTheProgram(printer);
    printer.setFullPage(false);

    EXPECT_EQ(printer.resolution(), kDpi);
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    // A4 is 210 x 297 mm: 4960.6 x 7015.7 dots at 600 dpi (Qt rounds via whole points).
    EXPECT_NEAR(paper.width(), 4960.6, 3.0);
    EXPECT_NEAR(paper.height(), 7015.7, 3.0);

    const QMarginsF minimum = printer.pageLayout().minimumMargins();
    EXPECT_EQ(printer.pageLayout().units(), QPageLayout::Point);
    EXPECT_EQ(minimum, QMarginsF(12, 12, 12, 12))
        << "minimum margins (pt): " << minimum.left() << ' ' << minimum.top() << ' '
        << minimum.right() << ' ' << minimum.bottom();
    const QRectF printable = printer.pageRect(QPrinter::DevicePixel);
    EXPECT_NEAR(printable.left(), 100, 1); // 12 pt at 600 dpi
    EXPECT_NEAR(printable.top(), 100, 1);
    EXPECT_NEAR(paper.right() - printable.right(), 100, 1);
    EXPECT_NEAR(paper.bottom() - printable.bottom(), 100, 1);
}

TEST_F(CupsPrinterSandbox, PrintsJapanesePageAsPdfUnderTheDocumentName)
{
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    setUpLikeTheProgram(printer);
    ASSERT_EQ(printer.outputFormat(), QPrinter::NativeFormat);
    ASSERT_EQ(printer.printerName(), kQueue);

    // 200 dots at 600 dpi is a 24 pt font; both words start 50 mm from the sheet's left edge.
    constexpr int kFontPixels = 200;
    constexpr int kLeft = 1181;
    constexpr int kFirstBaseline = 1181;
    constexpr int kSecondBaseline = 2362;
    const int before = lastPrintedJobId();
    {
        QPainter painter;
        ASSERT_TRUE(painter.begin(&printer));
        painter.setFont(japaneseFont(kFontPixels));
        ASSERT_EQ(QFontInfo(painter.font()).family(), QStringLiteral("IPAGothic"))
            << "the IPA Gothic font (fonts-ipafont-gothic) is missing";
        painter.drawText(kLeft, kFirstBaseline, QStringLiteral("問題No.1"));
        painter.drawText(kLeft, kSecondBaseline, QStringLiteral("連続した３つの数"));
        ASSERT_TRUE(painter.end());
    }

    const std::optional<PrintedJob> job = waitForPrintedJob(before);
    ASSERT_TRUE(job) << "no job reached the queue";
    EXPECT_EQ(job->title, kPreviewTitle);
    ASSERT_TRUE(job->dataPath.endsWith(QStringLiteral(".pdf"))) << job->dataPath.toStdString();
    ASSERT_EQ(pdfPageCount(job->dataPath), 1);
    const QSizeF page = pdfPageSize(job->dataPath, 0);
    EXPECT_NEAR(page.width(), 595.3, 1.0);
    EXPECT_NEAR(page.height(), 841.9, 1.0);

    const std::vector<std::vector<PdfText>> texts = readPdfTexts(job->dataPath);
    ASSERT_EQ(texts.size(), 1u);
    const struct {
        QString text;
        int baseline;
    } expected[] = {{QStringLiteral("問題No.1"), kFirstBaseline},
                    {QStringLiteral("連続した３つの数"), kSecondBaseline}};
    for (const auto &line : expected) {
        SCOPED_TRACE(line.text.toStdString());
        const PdfText *word = findWord(texts[0], line.text);
        ASSERT_NE(word, nullptr) << "read back: " << pdfPageText(job->dataPath, 0).toStdString();
        // Full page: device origin is the sheet's corner, so positions carry over unchanged.
        EXPECT_NEAR(word->box.left(), pixelsToPoints(kLeft), 1.0);
        EXPECT_NEAR(word->box.height(), pixelsToPoints(kFontPixels), 3.0);
        EXPECT_GT(word->box.bottom(), pixelsToPoints(line.baseline));
        EXPECT_LT(word->box.top(), pixelsToPoints(line.baseline));
    }
}

// The queue must pass a document through untouched (no filter may rewrite it), whoever sends it.
TEST_F(CupsPrinterSandbox, StoresDocumentsByteForByte)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString sent = scratch.filePath(QStringLiteral("sent.pdf"));
    {
        QPdfWriter writer(sent);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        painter.setFont(japaneseFont(200));
        painter.drawText(600, 1200, QStringLiteral("解答 ２ページ目"));
    }
    const QByteArray original = fileContents(sent);
    ASSERT_TRUE(original.startsWith("%PDF-"));

    const int before = lastPrintedJobId();
    QProcess lp;
    lp.start(QStringLiteral("lp"), {QStringLiteral("-d"), kQueue, QStringLiteral("-t"), kPreviewTitle, sent});
    ASSERT_TRUE(lp.waitForFinished(30'000));
    ASSERT_EQ(lp.exitCode(), 0) << lp.readAllStandardError().toStdString();

    const std::optional<PrintedJob> job = waitForPrintedJob(before);
    ASSERT_TRUE(job) << "no job reached the queue";
    EXPECT_EQ(job->title, kPreviewTitle);
    EXPECT_TRUE(fileContents(job->dataPath) == original) << "the stored document differs from the sent one";
}

class CupsPrinterSandboxAdmin : public CupsPrinterSandbox
{
protected:
    void TearDown() override
    {
        // Later tests share this scheduler: leave it as the fixture made it, whatever failed.
        runCupsSandbox({QStringLiteral("enable"), kQueue});
        if (QPrinterInfo::availablePrinterNames().contains(QStringLiteral("Spare")))
            runCupsSandbox({QStringLiteral("remove"), QStringLiteral("Spare")});
    }

    static bool printOnePage(const QString &queue)
    {
        QPrinter printer(QPrinterInfo::printerInfo(queue), QPrinter::HighResolution);
        setUpLikeTheProgram(printer);
        QPainter painter;
        if (!painter.begin(&printer))
            return false;
        painter.drawRect(1000, 1000, 2000, 2000);
        return painter.end();
    }
};

TEST_F(CupsPrinterSandboxAdmin, DisabledQueueStoresNothingUntilEnabled)
{
    ASSERT_TRUE(runCupsSandbox({QStringLiteral("disable"), kQueue}));
    const int before = lastPrintedJobId();
    printOnePage(kQueue); // refused by the scheduler; Qt does not report that
    EXPECT_EQ(schedulerJobsAfter(before), kNoJobs);

    ASSERT_TRUE(runCupsSandbox({QStringLiteral("enable"), kQueue}));
    ASSERT_TRUE(printOnePage(kQueue));
    const std::optional<PrintedJob> job = waitForPrintedJob(before);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->title, kPreviewTitle);
}

TEST_F(CupsPrinterSandboxAdmin, AddedQueueIsListedAndStoresJobsUntilRemoved)
{
    ASSERT_TRUE(runCupsSandbox({QStringLiteral("add"), QStringLiteral("Spare")}));
    EXPECT_EQ(QPrinterInfo::availablePrinterNames(), (QStringList{kQueue, QStringLiteral("Spare")}));
    EXPECT_EQ(QPrinterInfo::defaultPrinterName(), kQueue);

    const int before = lastPrintedJobId();
    ASSERT_TRUE(printOnePage(QStringLiteral("Spare")));
    ASSERT_TRUE(waitForPrintedJob(before));

    ASSERT_TRUE(runCupsSandbox({QStringLiteral("remove"), QStringLiteral("Spare")}));
    EXPECT_EQ(QPrinterInfo::availablePrinterNames(), QStringList{kQueue});
}

// A machine without printers: the scheduler runs but has no queue.
class CupsEmptySandbox : public CupsPrinterSandbox
{
};

TEST_F(CupsEmptySandbox, ListsNoPrinterAndCannotStartPrinting)
{
    EXPECT_TRUE(QPrinterInfo::availablePrinters().isEmpty());
    EXPECT_TRUE(QPrinterInfo::defaultPrinter().isNull());
    EXPECT_TRUE(QPrinterInfo::defaultPrinterName().isEmpty());
    EXPECT_TRUE(QPrinterInfo::printerInfo(kQueue).isNull());

    // Without a printer Qt falls back to writing a PDF file, and with no file named it
    // refuses to begin: printing fails at once rather than waiting for anything.
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    setUpLikeTheProgram(printer);
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    QPainter painter;
    EXPECT_FALSE(painter.begin(&printer));
}

} // namespace
} // namespace zanomi
