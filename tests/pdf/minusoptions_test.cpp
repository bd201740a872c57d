// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Every minus a teacher can type or paste, given to the real zanomi-pdf: "ー" (the minus key in
// kana mode), "−", "‐", "‑", "﹣" and "－" before digits are the sign in --min and --number, so
// the sheet is the one "-5" gives with the same seed, the range shown as typed; without digits
// after it the sign is refused in the window's words and no file is written.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "commandrun.h"
#include "pdfcommandfixture.h"
#include "cupssandbox.h"
#include "pdfreadback.h"

namespace zanomi {
namespace {


struct MinusCase
{
    const char *name;
    char16_t sign;
};

void PrintTo(const MinusCase &c, std::ostream *os)
{
    *os << c.name;
}

class MinusOption : public PdfCommandTest, public ::testing::WithParamInterface<MinusCase>
{
protected:
    QString signed_(const QString &digits) const { return QChar(GetParam().sign) + digits; }

    // A worksheet written with the options; the test fails where it is not.
    QString written(const QString &name, const QStringList &options)
    {
        const QString pdf = path(name);
        const CommandRun run = runPdf(options + QStringList{pdf});
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run;
        EXPECT_EQ(run.err, QString());
        return pdf;
    }
};

// The whole numbers on a page, each with where it stands: the worksheet number and every
// number in and beside the figures.
QStringList numbersOn(const QString &pdf, int page)
{
    static const QRegularExpression kNumber(QStringLiteral("^(問題No\\.)?-?\\d+$"));
    QStringList numbers;
    const std::vector<std::vector<PdfText>> pages = readPdfTexts(pdf);
    if (page >= int(pages.size()))
        return numbers;
    for (const PdfText &word : pages[size_t(page)]) {
        if (kNumber.match(word.text).hasMatch())
            numbers << QStringLiteral("%1 at %2,%3")
                           .arg(word.text)
                           .arg(qRound(word.box.center().x()))
                           .arg(qRound(word.box.center().y()));
    }
    return numbers;
}

// The same seed and the same values give the same figures, whichever minus spelled them; line
// 2 shows the range as it was typed.
TEST_P(MinusOption, IsTheSignOfTheMinimumAndTheNumber)
{
    const QStringList common{QStringLiteral("--seed"), QStringLiteral("27"), QStringLiteral("--max"),
                             QStringLiteral("2")};
    const QString plain = written(QStringLiteral("plain.pdf"),
                                  common + QStringList{QStringLiteral("--min"), QStringLiteral("-5"),
                                                       QStringLiteral("--number"), QStringLiteral("-3")});
    const QString typed = written(QStringLiteral("typed.pdf"),
                                  common + QStringList{QStringLiteral("--min"), signed_(QStringLiteral("5")),
                                                       QStringLiteral("--number"), signed_(QStringLiteral("3"))});
    ASSERT_EQ(pdfPageCount(typed), 2);
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        const QStringList numbers = numbersOn(typed, page);
        EXPECT_EQ(numbers, numbersOn(plain, page));
        EXPECT_TRUE(numbers.filter(QRegularExpression(QStringLiteral("^問題No\\.-3 "))).size() == 1)
            << numbers.join(u'|').toStdString();
        // On the answer sheet the lowest of the six runs in -5 to 2 is -5.
        if (page == 1)
            EXPECT_FALSE(numbers.filter(QRegularExpression(QStringLiteral("^-5 "))).isEmpty())
                << numbers.join(u'|').toStdString();
        // No font the suite installs has a glyph for the small hyphen-minus: the sheet shows
        // the missing glyph's box there, which reads back as nothing.
        if (GetParam().sign == u'\uFE63')
            continue;
        QString text = pdfPageText(typed, page);
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        EXPECT_TRUE(text.contains(signed_(QStringLiteral("5")) + QChar(0x301C) + u'2')
                    || text.contains(signed_(QStringLiteral("5")) + QChar(0xFF5E) + u'2'))
            << text.toStdString();
    }
}

// Alone, or after the digits, the sign is no number, and nothing is written.
TEST_P(MinusOption, WithoutDigitsAfterItIsRefused)
{
    for (const QString &value : {signed_({}), QStringLiteral("5") + QChar(GetParam().sign)}) {
        SCOPED_TRACE(value.toStdString());
        const CommandRun run = runProgram(kCommand, {QStringLiteral("--min"), value, folder.filePath(QStringLiteral("out.pdf"))});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, QStringLiteral("'%1' は整数ではありません。\n").arg(value));
        EXPECT_TRUE(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryMinus, MinusOption,
                         ::testing::Values(MinusCase{"longVowelMark", u'\u30FC'}, MinusCase{"minusSign", u'\u2212'},
                                           MinusCase{"hyphen", u'\u2010'}, MinusCase{"nonBreakingHyphen", u'\u2011'},
                                           MinusCase{"smallHyphenMinus", u'\uFE63'},
                                           MinusCase{"fullWidthHyphenMinus", u'\uFF0D'}),
                         [](const ::testing::TestParamInfo<MinusCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace zanomi
