// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The settings a worksheet is made from, as they stand when the program starts: the settings
// window's initial values and the defaults of zanomi-pdf, in one place. Also the one checked
// way from a radio group's item index to its choice (generator/choices.h).

#include <string_view>

#include <QString>

#include "generator/choices.h"
#include "rules/usererror.h"

namespace zanomi {

// The six choices of a worksheet, one per radio group of the window.
struct WorksheetChoices
{
    PolygonKind polygonKind = PolygonKind::Triangle;
    Operation operation = Operation::Addition;
    NumberKind numberKind = NumberKind::Consecutive;
    Placement placement = Placement::InOrder;
    Hint hint = Hint::None;
    DateLine dateLine = DateLine::None;
};

struct WorksheetSettings
{
    WorksheetChoices choices;
    std::u16string_view firstNumberText = u"1";
    std::u16string_view minText = u"1";
    std::u16string_view maxText = u"12";
    // The question lines the rules compose for the settings above (checked where they are
    // composed, rules/settingsrules.cpp).
    std::u16string_view line1 = u"　連続した３つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の";
    std::u16string_view line2 = u"指定された数になるように入れなさい。(数は1～12のどれか)";
};

// Every start begins from these; nothing is kept between runs.
inline constexpr WorksheetSettings kInitialSettings{};

// The choice at a radio group's item index. A radio group always has one of its items
// selected, so an index outside them means the caller is wrong: it is refused with a
// UserError naming the setting, never cast into a choice that does not exist.
template <typename Choice>
Choice choiceAt(int index)
{
    if (index < 0 || index >= kChoiceCount<Choice>)
        throw UserError(QStringLiteral("「%1」の項目番号 %2 は範囲外です").arg(settingTitle<Choice>()).arg(index));
    return Choice(index);
}

// The other way: the item index the radio group selects for a choice.
template <typename Choice>
constexpr int itemIndexOf(Choice choice)
{
    return int(choice);
}

} // namespace zanomi
