// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Whole numbers as the teacher types them: every minus an input method or a pasted document
// gives, read as the sign where digits follow and refused anywhere else; the texts kept as typed
// by the range repair that reads them.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "rules/numberconversion.h"
#include "rules/settingsrules.h"

namespace zanomi {
namespace {

using namespace Qt::Literals::StringLiterals;

struct MinusSign
{
    const char *name;
    char16_t sign;
};

void PrintTo(const MinusSign &m, std::ostream *out)
{
    *out << m.name;
}

// What the minus key gives: plain, with the input method in kana mode (the long-vowel mark),
// full-width, and what a pasted text brings (the minus sign, the hyphens, the small form).
const MinusSign kMinusSigns[] = {
    {"hyphenMinus", u'-'},          {"longVowelMark", u'\u30FC'}, {"minusSign", u'\u2212'},
    {"hyphen", u'\u2010'},          {"nonBreakingHyphen", u'\u2011'},
    {"smallHyphenMinus", u'\uFE63'}, {"fullWidthHyphenMinus", u'\uFF0D'},
};

class MinusSignTest : public ::testing::TestWithParam<MinusSign>
{
protected:
    QString withSign(const QString &before, const QString &after) const
    {
        return before + QChar(GetParam().sign) + after;
    }
};

TEST_P(MinusSignTest, IsTheSignWhereDigitsFollow)
{
    EXPECT_EQ(tryToInt32(withSign({}, u"5"_s)), -5);
    EXPECT_EQ(tryToInt32(withSign({}, u"５"_s)), -5);
    EXPECT_EQ(tryToInt32(withSign(u" "_s, u"12"_s)), -12);
    EXPECT_EQ(tryToInt32(withSign(u"　"_s, u"0"_s)), 0);
    EXPECT_EQ(tryToInt32(withSign({}, u"2147483648"_s)), INT32_MIN);
    EXPECT_EQ(toInt32(withSign({}, u"007"_s)), -7);
}

TEST_P(MinusSignTest, IsNoNumberAloneNorAnywhereElse)
{
    const QString refused[] = {
        withSign({}, {}),            // alone
        withSign(u" "_s, {}),        // after a blank, nothing to follow
        withSign({}, u" 5"_s),       // a blank between sign and digits
        withSign(u"5"_s, {}),        // after the digits
        withSign(u"1"_s, u"2"_s),    // between digits
        withSign({}, withSign({}, u"5"_s)), // twice
        withSign(u"+"_s, u"5"_s),    // after another sign
        withSign({}, u"2147483649"_s), // below the 32-bit range
        withSign({}, u"x"_s),
    };
    for (const QString &text : refused) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(tryToInt32(text), std::nullopt);
        try {
            (void)toInt32(text);
            ADD_FAILURE() << "accepted";
        } catch (const ConversionError &error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), u"'%1' は整数ではありません"_s.arg(text));
        }
    }
}

// The range fields keep what was typed; the repair writes back only what it must.
TEST_P(MinusSignTest, RangeTextsStayAsTyped)
{
    const QString minimum = withSign({}, u"5"_s);
    EXPECT_EQ(repairRange({minimum, u"3"_s}, 3), (RangeTexts{minimum, u"3"_s}));
    // Exchanged as typed, the sign staying with its number.
    EXPECT_EQ(repairRange({u"3"_s, minimum}, 3), (RangeTexts{minimum, u"3"_s}));
    // Raised in plain digits where the range is too narrow.
    EXPECT_EQ(repairRange({minimum, withSign({}, u"4"_s)}, 3), (RangeTexts{minimum, u"2"_s}));
}

INSTANTIATE_TEST_SUITE_P(EveryMinus, MinusSignTest, ::testing::ValuesIn(kMinusSigns),
                         [](const ::testing::TestParamInfo<MinusSign> &info) {
                             return std::string(info.param.name);
                         });

// Dashes and marks that look like a minus but are none stay refused.
TEST(MinusSignTest, LookAlikesAreNoSign)
{
    for (const char16_t c : {u'\u2013', u'\u2014', u'\u2015', u'\u30FB', u'\uFF70', u'~', u'\u301C'}) {
        SCOPED_TRACE(int(c));
        EXPECT_EQ(tryToInt32(QChar(c) + u"5"_s), std::nullopt);
    }
}

} // namespace
} // namespace zanomi
