// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The document the window prints and prints to a file takes SOURCE_DATE_EPOCH as its creation
// date, as zanomi-pdf's does, and refuses a value that is no time with the same message.
#include <gtest/gtest.h>

#include <QDateTime>

#include "pdfreadback.h"
#include "preview/pdfdocument.h"
#include "render/fontsetup.h"
#include "render/pagedocument.h"
#include "rules/usererror.h"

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
                QStringLiteral("環境変数 SOURCE_DATE_EPOCH の値 'yesterday' は日時として使えません。")))
                << error.what();
        }
    }
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    EXPECT_GE(pdfCreationDate(printedDocument()), before);
}

} // namespace
} // namespace zanomi
