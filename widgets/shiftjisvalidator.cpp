// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/shiftjisvalidator.h"

#include <limits>

#include <QLineEdit>

#include "rules/questionline.h"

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
    // setText() clears the modified flag before the text is validated, and an undo back to
    // such a text clears it again: the program's own texts are shown whole.
    const qsizetype limit = m_edit->isModified() ? m_byteLimit : std::numeric_limits<qsizetype>::max();
    const QuestionLineEntry entry = enterQuestionLine(m_currentText, input, pos, limit);
    if (entry.fit == QuestionLineFit::Refused)
        return Invalid;
    input = entry.line;
    pos = int(entry.cursor);
    return Acceptable;
}

} // namespace zanomi

// The meta-object code of the class, compiled with this file rather than on its own.
#include "moc_shiftjisvalidator.cpp"
