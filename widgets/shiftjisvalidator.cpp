// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/shiftjisvalidator.h"

#include <QLineEdit>

#include "rules/linetext.h"
#include "rules/shiftjis.h"

namespace zanomi {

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

QValidator::State ShiftJisLengthValidator::validate(QString &input, int &pos) const
{
    // Control characters never come in: the field shows the line as it will be printed.
    if (const QString line = lineText(input); line != input) {
        pos = int(lineText(QStringView(input).first(qBound(0, pos, int(input.size())))).size());
        input = line;
    }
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

    // Something was typed, pasted or dropped in: the part of the new text that differs from
    // the old one. What fits of it is kept, from its start, whole characters only.
    const QStringView before(m_currentText);
    const QStringView after(input);
    qsizetype head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head])
        ++head;
    qsizetype tail = 0;
    while (tail < before.size() - head && tail < after.size() - head
           && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    // A surrogate pair is never split between the kept text and the inserted part.
    if (head > 0 && after[head - 1].isHighSurrogate())
        --head;
    if (tail > 0 && after[after.size() - tail].isLowSurrogate())
        --tail;
    const QStringView inserted = after.mid(head, after.size() - head - tail);
    qsizetype room = m_byteLimit - shiftJisByteCount(after.first(head))
        - shiftJisByteCount(after.last(tail));
    qsizetype kept = 0;
    while (kept < inserted.size()) {
        const qsizetype length = inserted[kept].isHighSurrogate() && kept + 1 < inserted.size()
                && inserted[kept + 1].isLowSurrogate() ? 2 : 1;
        const qsizetype bytes = shiftJisByteCount(inserted.mid(kept, length));
        if (bytes > room)
            break;
        room -= bytes;
        kept += length;
    }
    if (kept == 0)
        return Invalid;
    input = after.first(head).toString() + inserted.first(kept).toString() + after.last(tail).toString();
    pos = int(head + kept);
    return Acceptable;
}

} // namespace zanomi

// The meta-object code of the class, compiled with this file rather than on its own.
#include "moc_shiftjisvalidator.cpp"
