// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The teacher's choices, each as its own type. The value of a choice is its item index in
// the settings window's radio group, and its captions are the window's: this is the one place
// that names them, for the window, the command line's help and the messages that mention a
// choice. The window turns an item index into a choice once, checked (rules/worksheetsettings.h);
// past that, choices travel as these types.

#include <array>
#include <string_view>

#include <QString>
#include <QStringList>

namespace zanomi {

enum class PolygonKind { Triangle = 0, Square = 1, Pentagon = 2, Hexagon = 3 };

// What an edge shows of its two vertices: their sum or their product.
enum class Operation { Addition = 0, Multiplication = 1 };

enum class NumberKind { Consecutive = 0, Arbitrary = 1, TotalZero = 2 };

// Whether a run of consecutive numbers is laid round the polygon in order ("あり") or
// shuffled ("なし").
enum class Placement { Shuffled = 0, InOrder = 1 };

// Whether each question figure shows one vertex number.
enum class Hint { None = 0, OneVertex = 1 };

// Whether the header has a line for the date and time.
enum class DateLine { None = 0, Shown = 1 };

// The caption of a choice's radio group and of its items, in item order.
template <typename Choice>
struct ChoiceCaptions;

namespace detail {
inline constexpr std::array<std::u16string_view, 2> kNoYes{u"なし", u"あり"};
} // namespace detail

template <>
struct ChoiceCaptions<PolygonKind>
{
    static constexpr std::u16string_view title = u"多角形の種類";
    static constexpr std::array<std::u16string_view, 4> items{u"正三角形", u"正方形", u"正五角形", u"正六角形"};
};

template <>
struct ChoiceCaptions<Operation>
{
    static constexpr std::u16string_view title = u"演算の種類";
    static constexpr std::array<std::u16string_view, 2> items{u"足し算", u"掛け算"};
};

template <>
struct ChoiceCaptions<NumberKind>
{
    static constexpr std::u16string_view title = u"数の種類";
    static constexpr std::array<std::u16string_view, 3> items{u"連続した数", u"任意の数", u"合計が０になる数"};
};

template <>
struct ChoiceCaptions<Placement>
{
    static constexpr std::u16string_view title = u"数の配置の連続性";
    static constexpr std::array<std::u16string_view, 2> items = detail::kNoYes;
};

template <>
struct ChoiceCaptions<Hint>
{
    static constexpr std::u16string_view title = u"ヒントの有無";
    static constexpr std::array<std::u16string_view, 2> items = detail::kNoYes;
};

template <>
struct ChoiceCaptions<DateLine>
{
    static constexpr std::u16string_view title = u"月日の有無";
    static constexpr std::array<std::u16string_view, 2> items = detail::kNoYes;
};

// How many items a choice offers.
template <typename Choice>
inline constexpr int kChoiceCount = int(ChoiceCaptions<Choice>::items.size());

inline constexpr int kPolygonKindCount = kChoiceCount<PolygonKind>;

// Whether a value is one of the choice's items (a value cast from a bad index is not).
template <typename Choice>
constexpr bool isChoice(Choice choice)
{
    return int(choice) >= 0 && int(choice) < kChoiceCount<Choice>;
}

// The caption of one item; empty for a value that is no item.
template <typename Choice>
constexpr std::u16string_view captionOf(Choice choice)
{
    return isChoice(choice) ? ChoiceCaptions<Choice>::items[std::size_t(choice)] : std::u16string_view();
}

// The captions as the window, the help and the messages show them.
inline QString toQString(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

template <typename Choice>
QString settingTitle()
{
    return toQString(ChoiceCaptions<Choice>::title);
}

template <typename Choice>
QString captionText(Choice choice)
{
    return toQString(captionOf(choice));
}

// The captions of a choice's items, in item order: the radio group's items.
template <typename Choice>
QStringList choiceCaptions()
{
    QStringList captions;
    for (const std::u16string_view item : ChoiceCaptions<Choice>::items)
        captions << toQString(item);
    return captions;
}

} // namespace zanomi
