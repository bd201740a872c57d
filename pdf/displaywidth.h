// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Texts laid out for a terminal, by the columns they take there.
//
// A terminal gives a Japanese (wide or full-width) character two columns and every other
// printing character one; combining marks and zero-width characters take none. The columns are
// the C library's for UTF-8, whatever the user's locale. Text is wrapped where Unicode's line
// breaking (Qt's QTextBoundaryFinder) allows it, and between words only: at a blank, after a
// Japanese mark (「、」「。」「）」), before an opening one, and where the kana that end a
// Japanese phrase meet the kanji or katakana of the next ("最大値を｜上げて"). So a line never
// breaks inside a run of Latin letters, digits and signs (a word, an option, a file name),
// never before a closing mark or a small kana ("。", "）", "ー", "っ") and never after an
// opening one ("（", "「"). Only a phrase wider than the whole line is broken between its
// characters; a word wider than the line stands alone on a line of its own.
//
// A text keeps a word or a term whole with word joiners (U+2060) and no-break spaces
// (keptTogether()); they steer the wrapping and are shown as nothing and as a blank.
//
// Command lines are wrapped at the blanks between their words only (a quoted word stays
// whole, an option stays with its value), each broken line ending in " \" so that the lines
// still read as one command.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace zanomi {

// The text as one unbreakable piece: "multiply 掛け算" never comes apart at a line's end.
[[nodiscard]] QString keptTogether(QStringView text);

// Columns a terminal gives the text.
[[nodiscard]] int displayWidth(QStringView text);

// The text as lines of at most `width` columns (a single word may be wider). Each line starts
// with `indent` blanks, every line after the first with `hangingIndent` blanks. Line breaks
// in the text are kept; the blanks at a break are dropped.
[[nodiscard]] QStringList wrapToWidth(QStringView text, int width, int indent = 0, int hangingIndent = 0);

// A shell command as lines of at most `width` columns, broken only between words, each line
// but the last ending in " \"; the lines after the first start with `hangingIndent` blanks,
// or fewer where the widest word would not fit beside them.
[[nodiscard]] QStringList wrapCommand(QStringView command, int width, int indent, int hangingIndent);

// A term and what it means, as in a list of options.
struct TermAndText
{
    QString term;
    QString text;
};

// Terms in a column of their own and their texts beside them, wrapped within the column that
// is left. A term too wide for the column, or a column too narrow to read, puts the text on
// the lines under its term instead.
[[nodiscard]] QStringList layOutTerms(const QList<TermAndText> &rows, int width, int indent);

} // namespace zanomi
