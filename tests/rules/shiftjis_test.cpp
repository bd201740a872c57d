// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <cstdint>

#include <QStringEncoder>

#include "rules/shiftjis.h"

namespace zanomi {
namespace {

using namespace Qt::Literals::StringLiterals;
// ---------------------------------------------------------------------------------------------
// Byte count

TEST(ShiftJisByteCountTest, CountsOneOrTwoBytesPerCharacter)
{
    const struct
    {
        const char *name;
        QString text;
        qsizetype bytes;
    } cases[] = {
        {"empty", u""_s, 0},
        {"ascii", u"abc 1-2"_s, 7},
        {"backslash and tilde are single bytes", u"\\~"_s, 2},
        {"half-width katakana", u"ｱｲｳﾞ｡"_s, 5},
        {"hiragana and kanji", u"あ漢"_s, 4},
        {"full-width blank, digits and tilde", u"　１２～"_s, 8},
        {"full-width minus", u"－"_s, 2},
        {"circled digit and roman numeral", u"①Ⅰ"_s, 4},
        {"mixed question line", u"指定された数になるように入れなさい。(数は1～12のどれか)"_s, 55},
        {"yen sign is outside the code page", u"¥"_s, 2},
        {"emoji is one character of two bytes", u"😀"_s, 2},
        {"lone surrogate", QString(QChar(0xD800)) + u"a"_s, 3},
        {"low surrogate without its pair", QString(QChar(0xDC00)), 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shiftJisByteCount(c.text), c.bytes);
    }
}

// Every character code page 932 can hold must count exactly as many bytes as the real
// converter writes for it. Characters it cannot hold are left out: the converter substitutes,
// skips or drops them, and the count's own rule (two bytes) applies.
TEST(ShiftJisByteCountTest, AgreesWithTheCodePage932Converter)
{
    QStringEncoder encoder("windows-31j");
    if (!encoder.isValid())
        GTEST_SKIP() << "this Qt has no code page 932 converter";

    int checked = 0;
    for (char32_t codePoint = 0; codePoint <= 0x10FFFF; ++codePoint) {
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF)
            continue;
        const QString text = QString::fromUcs4(&codePoint, 1);
        QStringEncoder characterEncoder("windows-31j");
        const QByteArray encoded = characterEncoder.encode(text);
        if (characterEncoder.hasError() || encoded.isEmpty())
            continue;
        ++checked;
        ASSERT_EQ(shiftJisByteCount(text), encoded.size()) << "U+" << std::hex << std::uint32_t(codePoint);
    }
    // ASCII, 63 half-width katakana and several thousand double-byte characters.
    EXPECT_GT(checked, 7000);
}

} // namespace
} // namespace zanomi
