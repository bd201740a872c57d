// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "rules/questionline.h"

#include <utility>

#include <QtGlobal>

#include "rules/linetext.h"
#include "rules/settingsrules.h"
#include "rules/shiftjis.h"
#include "rules/usererror.h"

namespace zanomi {

QuestionLineEntry enterQuestionLine(QStringView before, QStringView after, qsizetype cursor, qsizetype byteLimit)
{
    QuestionLineEntry entry;
    // Control characters never come in: the line shows as it will be printed.
    entry.line = lineText(after);
    entry.cursor = entry.line == after ? cursor
                                       : lineText(after.first(qBound(qsizetype(0), cursor, after.size()))).size();
    const qsizetype bytes = shiftJisByteCount(entry.line);
    if (bytes <= byteLimit)
        return entry;
    // Over the limit already: the line may shrink, or be looked at as it is.
    if (entry.line == before || bytes < shiftJisByteCount(before))
        return entry;

    // The part of the new line that differs from the old one is what was put in; what fits of
    // it is kept, from its start, whole characters only.
    const QStringView line(entry.line);
    qsizetype head = 0;
    while (head < before.size() && head < line.size() && before[head] == line[head])
        ++head;
    qsizetype tail = 0;
    while (tail < before.size() - head && tail < line.size() - head
           && before[before.size() - 1 - tail] == line[line.size() - 1 - tail])
        ++tail;
    // A surrogate pair is never split between the kept text and the part put in.
    if (head > 0 && line[head - 1].isHighSurrogate())
        --head;
    if (tail > 0 && line[line.size() - tail].isLowSurrogate())
        --tail;
    const QStringView inserted = line.mid(head, line.size() - head - tail);
    qsizetype room = byteLimit - shiftJisByteCount(line.first(head)) - shiftJisByteCount(line.last(tail));
    qsizetype kept = 0;
    while (kept < inserted.size()) {
        const qsizetype length = inserted[kept].isHighSurrogate() && kept + 1 < inserted.size()
                && inserted[kept + 1].isLowSurrogate() ? 2 : 1;
        const qsizetype characterBytes = shiftJisByteCount(inserted.mid(kept, length));
        if (characterBytes > room)
            break;
        room -= characterBytes;
        kept += length;
    }
    if (kept == 0)
        return QuestionLineEntry{before.toString(), cursor, QuestionLineFit::Refused};
    return QuestionLineEntry{line.first(head).toString() + inserted.first(kept).toString() + line.last(tail).toString(),
                             head + kept, QuestionLineFit::Clipped};
}

QString checkedQuestionLine(QStringView typed, int lineNumber)
{
    QuestionLineEntry entry = enterQuestionLine({}, typed, typed.size(), kQuestionLineBytes);
    if (entry.fit != QuestionLineFit::Whole)
        throw UserError(QStringLiteral("問題文の%1行目が長すぎます（全角%2文字、半角%3文字まで）")
                            .arg(lineNumber)
                            .arg(kQuestionLineBytes / 2)
                            .arg(kQuestionLineBytes));
    return std::move(entry.line);
}

} // namespace zanomi
