// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Whole-number conversion against a reference parse written from the rule itself: blanks
// (space, tab, ideographic space) first, then an optional sign and at least one digit, each
// half-width or full-width (the minus also as ー, −, ‐, ‑ or ﹣), nothing after, and the value
// within the signed 32-bit range. Both entry points must agree with it, the
// throwing one must say "'<text>' は整数ではありません", and every value must survive being
// written in decimal and read back.
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "fuzzinput.h"
#include "rules/numberconversion.h"

namespace {

using zanomi::fuzz::fail;

std::optional<std::int32_t> referenceParse(const QString &typed)
{
    // The full-width forms, written as their half-width twins.
    QString text = typed;
    for (QChar &c : text) {
        if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)
            c = QChar(c.unicode() - 0xFF10 + u'0');
        else if (c == QChar(0xFF0B))
            c = u'+';
        else if (c == QChar(0xFF0D) || c == QChar(0x30FC) || c == QChar(0x2212) || c == QChar(0x2010)
                 || c == QChar(0x2011) || c == QChar(0xFE63))
            c = u'-';
        else if (c == QChar(0x3000))
            c = u' ';
    }
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    std::string digits; // without leading zeros
    qsizetype digitCount = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        ++digitCount;
        if (!digits.empty() || c != u'0')
            digits.push_back(char(c));
    }
    if (digitCount == 0)
        return std::nullopt;
    if (digits.size() > 10)
        return std::nullopt;
    std::int64_t magnitude = 0;
    if (!digits.empty())
        std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<std::int32_t>::min()
        || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return std::int32_t(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<std::int32_t> expected = referenceParse(text);
    const std::optional<std::int32_t> actual = zanomi::tryToInt32(text);
    if (expected != actual) {
        fail("tryToInt32 disagrees with the reference parse",
             QStringLiteral("text '%1': expected %2, got %3")
                 .arg(text, expected ? QString::number(*expected) : QStringLiteral("refusal"),
                      actual ? QString::number(*actual) : QStringLiteral("refusal")));
    }

    try {
        const std::int32_t value = zanomi::toInt32(text);
        if (!actual || value != *actual)
            fail("toInt32 accepted what tryToInt32 refused, or read another value", text);
    } catch (const zanomi::ConversionError &error) {
        if (actual)
            fail("toInt32 refused a whole number", text);
        // Whole, even when a NUL would end the C string: that one is shown as U+FFFD.
        QString shown = text;
        shown.replace(QChar(u'\0'), QChar::ReplacementCharacter);
        const QString expectedMessage = QStringLiteral("'%1' は整数ではありません").arg(shown);
        if (QString::fromUtf8(error.what()) != expectedMessage || error.text() != text)
            fail("the conversion error does not name the text", QString::fromUtf8(error.what()));
    }

    if (actual && zanomi::tryToInt32(QString::number(*actual)) != actual)
        fail("a value does not survive being written in decimal", text);
    return 0;
}
