// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A question line's edit keeps to a length in Shift-JIS bytes and holds no control
// characters, by the question line's rule (rules/questionline.h).

#include <QString>
#include <QValidator>

class QLineEdit;

namespace zanomi {

// Turns the tabs and line breaks of a text put in into blanks and leaves its other control
// characters out, as everything printed on the sheet does (a paste from a spreadsheet or a
// terminal brings them). Keeps typing, pasting or input-method commits within a byte limit:
// of a text put in that would go past it, what fits is kept, from its start, in whole
// characters (a key that does not fit is refused). Texts that the program sets with setText()
// stay whole however long they are.
// The teacher can still delete from such a text; it only may not grow until it fits again.
//
// A plain validator cannot tell a program's setText() from typing, and once it has refused a
// set text QLineEdit stops undoing refused changes. So this validator belongs to one edit: it
// follows the edit's text and its modified flag, which setText() clears and typing sets.
class ShiftJisLengthValidator : public QValidator
{
    Q_OBJECT

public:
    // Installs itself as the edit's validator; the edit owns it.
    ShiftJisLengthValidator(int byteLimit, QLineEdit *edit);

    State validate(QString &input, int &pos) const override;
    int byteLimit() const { return m_byteLimit; }

private:
    QLineEdit *m_edit;
    int m_byteLimit;
    QString m_currentText;
};

} // namespace zanomi
