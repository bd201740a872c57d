// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Reproducible worksheets, the convention of Debian's reproducible builds: with
// SOURCE_DATE_EPOCH set, the real zanomi-pdf writes that time as the PDF's creation date, so
// the same options, seed and SOURCE_DATE_EPOCH give the same bytes, in any local time zone and
// to a file or standard output alike; a value that is no such time is refused and nothing is
// written.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "commandrun.h"
#include "pdfcommandfixture.h"
#include "cupssandbox.h"
#include "pdfreadback.h"

namespace zanomi {
namespace {

const QStringList kSettings{QStringLiteral("--seed"), QStringLiteral("2024"), QStringLiteral("--count"),
                            QStringLiteral("3"), QStringLiteral("--date-line")};

class Reproducible : public PdfCommandTest
{
protected:
    // The command run in the test's folder with the environment changes given.
    CommandRun run(const QStringList &arguments, const QStringList &environment)
    {
        RunOptions options;
        options.workingDirectory = folder.path();
        options.environment = environment;
        return runPdf(arguments, options);
    }

    QByteArray written(const QString &name, const QStringList &environment)
    {
        const CommandRun done = run(kSettings + QStringList{name}, environment);
        EXPECT_TRUE(done.finished);
        EXPECT_EQ(done.exitCode, 0) << done;
        EXPECT_EQ(done.err, QString());
        return fileBytes(path(name));
    }

    QStringList folderContent() const { return zanomi::folderContent(folder.path()); }
};

TEST_F(Reproducible, TheSameSeedAndEpochGiveTheSameBytes)
{
    const QByteArray utc = written(QStringLiteral("utc.pdf"), {QStringLiteral("SOURCE_DATE_EPOCH=1700000000"),
                                                                QStringLiteral("TZ=UTC0")});
    const QByteArray tokyo = written(QStringLiteral("tokyo.pdf"), {QStringLiteral("SOURCE_DATE_EPOCH=1700000000"),
                                                                    QStringLiteral("TZ=JST-9")});
    const QByteArray newfoundland = written(QStringLiteral("st-johns.pdf"),
                                            {QStringLiteral("SOURCE_DATE_EPOCH=1700000000"), QStringLiteral("TZ=<-0330>3:30")});
    ASSERT_EQ(pdfPageCount(folder.filePath(QStringLiteral("utc.pdf"))), 6);
    EXPECT_TRUE(utc == tokyo) << "the files differ between time zones";
    EXPECT_TRUE(utc == newfoundland) << "the files differ between time zones";
    EXPECT_EQ(pdfCreationDate(utc), QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    EXPECT_EQ(pdfCrossReferenceProblem(utc), QString());

    // Standard output gets the same document.
    const CommandRun piped = run(kSettings + QStringList{QStringLiteral("-")},
                                 {QStringLiteral("SOURCE_DATE_EPOCH=1700000000"), QStringLiteral("TZ=JST-9")});
    ASSERT_EQ(piped.exitCode, 0) << piped;
    EXPECT_TRUE(piped.outBytes == utc) << "standard output differs from the file";

    // Another epoch, another date and nothing else.
    const QByteArray later = written(QStringLiteral("later.pdf"), {QStringLiteral("SOURCE_DATE_EPOCH=1700086400")});
    EXPECT_EQ(pdfCreationDate(later), QDateTime::fromSecsSinceEpoch(1700086400, Qt::UTC));
    ASSERT_EQ(later.size(), utc.size());
    qsizetype differing = 0;
    for (qsizetype i = 0; i < utc.size(); ++i)
        differing += utc[i] != later[i];
    EXPECT_EQ(differing, 1) << "only the day of the date: 14 → 15";
}

// Unset or empty, the document says when it was written.
TEST_F(Reproducible, WithoutAnEpochTheDateIsTheTimeOfWriting)
{
    for (const QString &unset : {QStringLiteral("-SOURCE_DATE_EPOCH"), QStringLiteral("SOURCE_DATE_EPOCH=")}) {
        SCOPED_TRACE(unset.toStdString());
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        const QByteArray pdf = written(QStringLiteral("now.pdf"), {unset, QStringLiteral("TZ=JST-9")});
        const QDateTime date = pdfCreationDate(pdf).toUTC();
        EXPECT_GE(date, before);
        EXPECT_LE(date, QDateTime::currentDateTimeUtc().addSecs(1));
        EXPECT_EQ(pdfCrossReferenceProblem(pdf), QString());
        QFile::remove(folder.filePath(QStringLiteral("now.pdf")));
    }
}

// A value that is no whole number of seconds a PDF date holds is refused, as a setting is,
// before anything is written; so is it for standard output.
TEST_F(Reproducible, AnEpochThatIsNoTimeIsRefused)
{
    for (const char *value : {"abc", "-1", "1.5", "1700000000 ", "253402300800", "１７"}) {
        SCOPED_TRACE(value);
        for (const QString &output : {QStringLiteral("out.pdf"), QStringLiteral("-")}) {
            const CommandRun done = run(kSettings + QStringList{output},
                                        {QStringLiteral("SOURCE_DATE_EPOCH=") + QString::fromUtf8(value)});
            ASSERT_TRUE(done.finished);
            EXPECT_EQ(done.exitCode, 1);
            EXPECT_EQ(done.err, QStringLiteral("環境変数 SOURCE_DATE_EPOCH の値「%1」は日時として使えません。"
                                               "1970年1月1日 0時（UTC）からの秒数を、0 から 253402300799 までの整数で指定してください。\n")
                                    .arg(QString::fromUtf8(value)));
            EXPECT_TRUE(done.outBytes.isEmpty());
            EXPECT_EQ(folderContent(), QStringList());
        }
    }
}

} // namespace
} // namespace zanomi
