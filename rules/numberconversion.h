// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Whole numbers typed by the teacher.
//
// Fields hold signed 32-bit whole numbers in plain decimal: blanks (spaces or tabs) may
// stand before the number, then an optional sign and at least one digit, and nothing may
// follow. Hexadecimal forms ("$1F", "0x1F") are refused on purpose: the texts also appear
// verbatim in the printed question, where only ordinary decimal makes sense to a pupil.
//
// With the input method on, a Japanese teacher types the full-width forms: "１２", "－５",
// "＋３" and a leading ideographic space read as the same numbers as "12", "-5", "+3" and a
// leading space, also mixed within one text. The minus key in kana mode gives "ー" (U+30FC),
// and texts pasted from documents bring "−" (U+2212), "‐" (U+2010), "‑" (U+2011) or "﹣"
// (U+FE63): each of them, like "－" (U+FF0D), is the minus sign where digits follow. The text
// itself is never rewritten.

#include <cstdint>
#include <optional>
#include <stdexcept>

#include <QString>
#include <QStringView>

namespace zanomi {

// Carries its message as UTF-8 in what(), like every error of the program.
class ConversionError : public std::runtime_error
{
public:
    explicit ConversionError(const QString &text);
    QString text() const { return m_text; }

private:
    QString m_text;
};

// The message for a text that is not a whole number: "'abc' は整数ではありません".
QString notAWholeNumberMessage(const QString &text);

// The value of a decimal digit, half-width or full-width; nothing for any other character.
std::optional<int> decimalDigitValue(QChar c);

// Returns nothing when the text is not a whole number in the 32-bit range.
std::optional<std::int32_t> tryToInt32(QStringView text);

// Throws ConversionError when the text is not a whole number in the 32-bit range.
std::int32_t toInt32(const QString &text);

} // namespace zanomi
