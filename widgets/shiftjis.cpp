// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/shiftjis.h"

#include <QLineEdit>

namespace zanomi {

namespace {

bool isSingleByte(char16_t c)
{
    constexpr char16_t kFirstHalfWidthKatakana = 0xFF61; // "｡"
    constexpr char16_t kLastHalfWidthKatakana = 0xFF9F;  // "ﾟ"
    return c < 0x80 || (c >= kFirstHalfWidthKatakana && c <= kLastHalfWidthKatakana);
}

} // namespace

qsizetype shiftJisByteCount(QStringView text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i; // one character outside the code page, counted once
        bytes += isSingleByte(c.unicode()) ? 1 : 2;
    }
    return bytes;
}

ShiftJisLengthValidator::ShiftJisLengthValidator(int byteLimit, QLineEdit *edit)
    : QValidator(edit)
    , m_edit(edit)
    , m_byteLimit(byteLimit)
    , m_currentText(edit->text())
{
    // textChanged arrives after validation, so during validate() this still holds the text
    // the edit showed before the change.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_currentText = text;
    });
    edit->setValidator(this);
}

QValidator::State ShiftJisLengthValidator::validate(QString &input, int &) const
{
    if (shiftJisByteCount(input) <= m_byteLimit)
        return Acceptable;
    // setText() clears the modified flag before the text is validated, and an undo back to
    // such a text clears it again: the program's own texts are shown whole.
    if (!m_edit->isModified())
        return Acceptable;
    // Over the limit already: the text may shrink, or be looked at as it is, but not grow or
    // have a part exchanged for something as long.
    if (input == m_currentText || shiftJisByteCount(input) < shiftJisByteCount(m_currentText))
        return Acceptable;
    return Invalid;
}

} // namespace zanomi
