// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The document the window prints and prints to a file takes SOURCE_DATE_EPOCH as its creation
// date, as zanomi-pdf's does, and refuses a value that is no time with the same message. The
// file it prints to is on the disk before it takes its name: a disk that does not take the
// data leaves the file as it was.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <optional>

#include <sys/syscall.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "files/systemerror.h"
#include "pdfreadback.h"
#include "preview/pdfdocument.h"
#include "render/fontsetup.h"
#include "render/pagedocument.h"
#include "rules/usererror.h"
#include "testhelpers.h"

namespace zanomi {
namespace {

// A disk that takes every write but not the data, while a test says so: this program's
// fsync() then fails with EIO, as tests/support/failingfsync.cpp makes it fail in a program a
// test starts (a library preloaded into a program cannot come into one already running).
std::atomic<bool> fsyncFails{false};

} // namespace
} // namespace zanomi

extern "C" int fsync(int fd)
{
    if (zanomi::fsyncFails) {
        errno = EIO;
        return -1;
    }
    return int(::syscall(SYS_fsync, fd));
}

namespace zanomi {
namespace {

class SourceDateEpoch
{
public:
    explicit SourceDateEpoch(const QByteArray &value) { qputenv("SOURCE_DATE_EPOCH", value); }
    ~SourceDateEpoch() { qunsetenv("SOURCE_DATE_EPOCH"); }
};

QByteArray printedDocument()
{
    PageDocument document;
    document.BeginDoc();
    document.canvas().font = CanvasFont{worksheetFace(), 60};
    document.canvas().textOut(300, 300, QStringLiteral("問題No.1"));
    document.EndDoc();
    return renderPdf({&document.pages().front()}, QStringLiteral("Zanomi 問題No.1"));
}

TEST(PrintedDocument, TakesSourceDateEpochAsItsCreationDate)
{
    {
        const SourceDateEpoch epoch("1700000000");
        const QByteArray pdf = printedDocument();
        EXPECT_EQ(pdfCreationDate(pdf), QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
        EXPECT_EQ(pdfCrossReferenceProblem(pdf), QString());
        EXPECT_TRUE(printedDocument() == pdf);
    }
    {
        const SourceDateEpoch epoch("yesterday");
        try {
            (void)printedDocument();
            ADD_FAILURE() << "printed";
        } catch (const UserError &error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(
                QStringLiteral("環境変数 SOURCE_DATE_EPOCH の値「yesterday」は日時として使えません。")))
                << error.what();
        }
    }
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    EXPECT_GE(pdfCreationDate(printedDocument()), before);
}

// The file's bytes; none where there is no file.
std::optional<QByteArray> contentOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Printing to a file that exists and to a new one, on a disk that does not take the data: the
// teacher is told why, with the system's reason, and the file is left as it was, with nothing
// beside it. On a sound disk the same call writes the document.
TEST(PrintToFile, ADiskThatDoesNotTakeTheDataLeavesTheFileAsItWas)
{
    const QByteArray pdf = printedDocument();
    for (const bool exists : {true, false}) {
        SCOPED_TRACE(exists ? "an existing file" : "a new file");
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("問題.pdf"));
        if (exists) {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("last week's worksheet");
        }
        const std::optional<QByteArray> before = contentOf(path);
        {
            fsyncFails = true;
            const Restore sound([] { fsyncFails = false; });
            try {
                savePdf(path, pdf);
                ADD_FAILURE() << "saved on a disk that did not take the data";
            } catch (const UserError &error) {
                const QString message = QString::fromUtf8(error.what());
                EXPECT_TRUE(message.startsWith(QStringLiteral("ファイル「"))) << error.what();
                EXPECT_TRUE(message.contains(systemErrorText(EIO))) << error.what();
            }
        }
        EXPECT_TRUE(contentOf(path) == before) << "the file was changed";
        const QStringList left = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_EQ(left, exists ? QStringList{QStringLiteral("問題.pdf")} : QStringList()) << left.join(u' ').toStdString();

        savePdf(path, pdf);
        EXPECT_TRUE(contentOf(path) == pdf);
    }
}

} // namespace
} // namespace zanomi
