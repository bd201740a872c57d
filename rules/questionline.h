// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The one rule for a question line the teacher gives, typed into the window's question field
// or given to zanomi-pdf: its control characters as every printed line has them
// (rules/linetext.h), and no longer than kQuestionLineBytes of Shift-JIS (rules/shiftjis.h).
//
// The field keeps to the limit as text comes in: of a text put in (typed, pasted, dropped,
// committed by the input method) that would go past it, what fits is kept, from its start, in
// whole characters. A line that is over the limit already (a text the program set) may shrink
// or stay as it is, but not grow or have a part exchanged for something as long. The command
// takes a line whole or refuses it.

#include <QString>
#include <QStringView>

namespace zanomi {

enum class QuestionLineFit {
    Whole,   // everything put in was kept
    Clipped, // only the start of what was put in fits
    Refused, // nothing of it fits: the line stays as it was
};

struct QuestionLineEntry
{
    QString line;          // the line as it now reads (the line before when refused)
    qsizetype cursor = 0;  // where the cursor stands in it
    QuestionLineFit fit = QuestionLineFit::Whole;
};

// The line after `before` was changed into `after` with the cursor at `cursor` in it, kept
// within `byteLimit` bytes of Shift-JIS.
[[nodiscard]] QuestionLineEntry enterQuestionLine(QStringView before, QStringView after, qsizetype cursor,
                                                  qsizetype byteLimit);

// A question line given whole (line 1 or 2): the line it prints as, or a UserError naming the
// line and the limit when it does not fit.
[[nodiscard]] QString checkedQuestionLine(QStringView typed, int lineNumber);

} // namespace zanomi
