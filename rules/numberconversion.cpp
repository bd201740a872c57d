// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "rules/numberconversion.h"

#include <limits>

namespace zanomi {

QString notAWholeNumberMessage(const QString &text)
{
    // The message travels as a C string (what()), which would end at a NUL pasted into the
    // field and leave the teacher with a bare "'"; such a character is shown as U+FFFD.
    QString shown = text;
    shown.replace(QChar(u'\0'), QChar::ReplacementCharacter);
    return QStringLiteral("'%1' は整数ではありません").arg(shown);
}

ConversionError::ConversionError(const QString &text)
    : std::runtime_error(notAWholeNumberMessage(text).toStdString())
    , m_text(text)
{
}

namespace {

bool isLeadingBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\u3000';
}

bool isPlus(QChar c)
{
    return c == u'+' || c == u'\uFF0B';
}

// The hyphen-minus, and what stands for it when the minus key is typed with the input method
// on or a minus is pasted from a document: the long-vowel mark ー (the minus key in kana
// mode), the minus sign −, the hyphen ‐ and non-breaking hyphen ‑, the small ﹣ and the
// full-width －. Each is a sign only where digits follow; "ー" alone is no number.
bool isMinus(QChar c)
{
    switch (c.unicode()) {
    case u'-':
    case u'\u30FC':
    case u'\u2212':
    case u'\u2010':
    case u'\u2011':
    case u'\uFE63':
    case u'\uFF0D':
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<int> decimalDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'\uFF10' && u <= u'\uFF19')
        return u - u'\uFF10';
    return std::nullopt;
}

std::optional<std::int32_t> tryToInt32(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && isLeadingBlank(text[i]))
        ++i;

    bool negative = false;
    if (i < text.size() && (isPlus(text[i]) || isMinus(text[i]))) {
        negative = isMinus(text[i]);
        ++i;
    }
    if (i == text.size())
        return std::nullopt;

    // Accumulate the magnitude in 64 bits and stop as soon as it leaves the 32-bit range,
    // so that a long run of digits can neither overflow nor take time.
    constexpr std::int64_t kLimit = std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const std::optional<int> digit = decimalDigitValue(text[i]);
        if (!digit)
            return std::nullopt;
        magnitude = magnitude * 10 + *digit;
        if (magnitude > kLimit)
            return std::nullopt;
    }
    if (!negative && magnitude == kLimit)
        return std::nullopt;
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::int32_t toInt32(const QString &text)
{
    if (const auto value = tryToInt32(text))
        return *value;
    throw ConversionError(text);
}

} // namespace zanomi
