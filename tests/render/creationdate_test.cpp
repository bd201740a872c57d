// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The PDF's creation date given from outside (SOURCE_DATE_EPOCH, read by each program and
// checked in tests/rules/creationtime_test.cpp): the writer puts it in the document
// information in UTC, in every local time zone, without moving the objects the
// cross-reference table points at, so that the same pages give the same bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include <QBuffer>
#include <QByteArray>
#include <QDateTime>

#include "pdfreadback.h"
#include "render/fontsetup.h"
#include "render/pagedocument.h"
#include "render/pdfpagewriter.h"

namespace zanomi {
namespace {

// The latest date a PDF date can hold: 9999-12-31 23:59:59 UTC.
constexpr std::int64_t kLatestCreationTime = 253402300799;

// Two pages with text, as a worksheet has them.
QByteArray writtenPdf(std::optional<std::int64_t> creationTime, const QString &title = QStringLiteral("Zanomi 問題No.1"))
{
    PageDocument document;
    document.BeginDoc();
    for (int page = 0; page < 2; ++page) {
        if (page > 0)
            document.NewPage();
        PageCanvas &canvas = document.canvas();
        canvas.font = CanvasFont{worksheetFace(), 60};
        canvas.textOut(300, 300, QStringLiteral("問題No.1"));
        canvas.moveTo(100, 100);
        canvas.lineTo(2000, 2870);
    }
    document.EndDoc();
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    PdfPageWriter writer(buffer, title, creationTime);
    EXPECT_TRUE(writer.begin());
    for (const RecordedPage &page : document.pages())
        writer.addPage(page);
    EXPECT_TRUE(writer.finish());
    return pdf;
}

// The process's local time zone for the length of a test.
class LocalZone
{
public:
    explicit LocalZone(const char *zone) : m_saved(qgetenv("TZ")), m_wasSet(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        ::tzset();
    }
    ~LocalZone()
    {
        if (m_wasSet)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        ::tzset();
    }

private:
    QByteArray m_saved;
    bool m_wasSet;
};

// Qt writes local time as "Z" where the zone is UTC and as "+09'00'" or "-03'30'" elsewhere:
// the given time replaces it in UTC, whatever length Qt's form had, and the table still holds.
TEST(PdfCreationDate, IsTheGivenTimeInEveryZoneAndTheTableHolds)
{
    constexpr std::int64_t kEpoch = 1700000000; // 2023-11-14 22:13:20 UTC
    for (const char *zone : {"UTC0", "JST-9", "<-0330>3:30", "<+1345>-13:45"}) {
        SCOPED_TRACE(zone);
        const LocalZone local(zone);
        const QByteArray pdf = writtenPdf(kEpoch);
        EXPECT_EQ(pdfCreationDate(pdf).toUTC(), QDateTime::fromSecsSinceEpoch(kEpoch, Qt::UTC));
        EXPECT_TRUE(pdf.contains("/CreationDate (D:20231114221320Z)"));
        EXPECT_EQ(pdfCrossReferenceProblem(pdf), QString());
        EXPECT_EQ(writtenPdf(kEpoch), pdf) << "the same pages, the same bytes";
    }
    // The ends of the range, and a long title that makes the head longer.
    const LocalZone local("JST-9");
    for (const std::int64_t seconds : {std::int64_t(0), kLatestCreationTime}) {
        const QByteArray pdf = writtenPdf(seconds, QString(400, QChar(0x554F)));
        EXPECT_EQ(pdfCreationDate(pdf).toUTC(), QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC)) << seconds;
        EXPECT_EQ(pdfCrossReferenceProblem(pdf), QString());
    }
}

// Without a given time the document says when it was written.
TEST(PdfCreationDate, IsTheTimeOfWritingWhenNoneIsGiven)
{
    const LocalZone local("JST-9");
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const QByteArray pdf = writtenPdf(std::nullopt);
    const QDateTime written = pdfCreationDate(pdf).toUTC();
    EXPECT_GE(written, before);
    EXPECT_LE(written, QDateTime::currentDateTimeUtc().addSecs(1));
    EXPECT_EQ(pdfCrossReferenceProblem(pdf), QString());
}

} // namespace
} // namespace zanomi
