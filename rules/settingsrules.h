// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The rules that keep the settings window consistent, without the window.
//
// The window reads its controls, turns the item indexes into choices (choiceAt() in
// rules/worksheetsettings.h, which refuses an index outside the radio group), hands them and
// the texts to these functions and writes back what they return; nothing here keeps state.
// A choice holding no item of its group is refused all the same, with a UserError naming the
// setting; no text is made up for it.
//
// The two question lines read as one sentence broken in a different place for each number
// kind, so line 1 depends on the number kind and line 2 continues it from the break.

#include <QString>

#include "generator/generator.h"
#include "rules/worksheetsettings.h"

namespace zanomi {

// Bytes of Shift-JIS a typed question line may hold (31 full-width characters): the limit of
// the window's question fields, and of a question line given on the command line.
inline constexpr int kQuestionLineBytes = 62;

[[nodiscard]] QString questionLine1(Operation operation, PolygonKind polygonKind, NumberKind numberKind);
[[nodiscard]] QString questionLine2Prefix(NumberKind numberKind);

// The prefix, then both range texts exactly as typed ("007" stays "007"):
// prefix + minText + "～" + maxText + "のどれか)"; a control character in a range text (a tab
// standing before the number as a blank) is printed by the rule of rules/linetext.h.
[[nodiscard]] QString questionLine2(NumberKind numberKind, const QString &minText,
                                    const QString &maxText);

struct RangeTexts
{
    QString minText;
    QString maxText;
    bool operator==(const RangeTexts &) const = default;
};

// Puts the range in order and widens it until a run of vertexCount consecutive numbers can
// start at six different places: afterwards min < max and max >= min + smallestRangeWidth()
// (generator/generator.h), that is min + vertexCount + 4.
// Reversed or equal values exchange the two texts as typed; a maximum that is too small is
// raised and written in plain decimal. The minimum is never changed except by the exchange
// and the maximum is never lowered.
//
// Everything that can fail is checked before anything is decided, so the caller either gets
// the whole repair or an exception and keeps its texts:
//   - ConversionError for the first text (minimum first) that is not a 32-bit whole number;
//   - UserError when the minimum leaves no room below the 32-bit limit for the widened
//     maximum; the message gives the largest minimum this polygon allows.
[[nodiscard]] RangeTexts repairRange(const RangeTexts &texts, int vertexCount);

// Consecutive placement only means something for consecutive numbers; every other number
// kind forces "なし" (shuffled).
[[nodiscard]] Placement allowedPlacement(NumberKind numberKind, Placement placement);

// What the settings rules make of the typed range for the chosen polygon: the repaired
// range texts and the two question lines composed from them.
struct SettledQuestion
{
    RangeTexts range;
    QString line1;
    QString line2;
};

// Range repair, then the question text, as every settings event of the window does them.
// Throws, before deciding anything, the errors of repairRange() and questionLine1().
[[nodiscard]] SettledQuestion settleQuestion(Operation operation, PolygonKind polygonKind,
                                             NumberKind numberKind, const RangeTexts &typed);

// The generator's input as a build reads it: the range texts converted (ConversionError for
// the first that is not a whole number, minimum first) and the placement as the caller read it.
[[nodiscard]] GeneratorInput generatorInputFor(PolygonKind polygonKind, const QString &minText,
                                               const QString &maxText, NumberKind numberKind,
                                               Placement placement);

} // namespace zanomi
