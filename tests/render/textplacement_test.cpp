// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where the eight anchors put a text, as pure arithmetic on a given extent.
#include <gtest/gtest.h>

#include "render/textplacement.h"

namespace zanomi {
namespace {

struct PlacementCase
{
    const char *name;
    TextAnchor anchor;
    TextExtent extent;
    QPoint expected; // top-left of the first cell for the anchor point (1000, 2000)
};

void PrintTo(const PlacementCase &row, std::ostream *out) { *out << row.name; }

class PlaceText : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlaceText, PutsTheFirstCellWhereTheAnchorSays)
{
    const PlacementCase &row = GetParam();
    EXPECT_EQ(placeText(QPoint(1000, 2000), row.anchor, row.extent), row.expected);
}

// W 40, H 30, the first character's ink 3 left of its cell, the last one's 5 past its advance.
constexpr TextExtent kEven{40, 30, 3, 5};
// Odd W and H: every half is rounded up.
constexpr TextExtent kOdd{41, 31, 0, 0};
// An empty text still has the cell height of the font; nothing else.
constexpr TextExtent kEmpty{0, 30, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    EveryAnchor, PlaceText,
    ::testing::Values(
        PlacementCase{"TopLeftShiftsByLeadingOverhang", TextAnchor::TopLeft, kEven, {1003, 2000}},
        PlacementCase{"MiddleLeft", TextAnchor::MiddleLeft, kEven, {1003, 1985}},
        PlacementCase{"BottomLeft", TextAnchor::BottomLeft, kEven, {1003, 1970}},
        PlacementCase{"TopCenterIgnoresOverhangs", TextAnchor::TopCenter, kEven, {980, 2000}},
        PlacementCase{"CenterIgnoresOverhangs", TextAnchor::Center, kEven, {980, 1985}},
        PlacementCase{"TopRightShiftsByTrailingOverhang", TextAnchor::TopRight, kEven, {955, 2000}},
        PlacementCase{"MiddleRight", TextAnchor::MiddleRight, kEven, {955, 1985}},
        PlacementCase{"BottomRight", TextAnchor::BottomRight, kEven, {955, 1970}},
        PlacementCase{"OddTopCenterRoundsHalfWidthUp", TextAnchor::TopCenter, kOdd, {979, 2000}},
        PlacementCase{"OddCenterRoundsBothHalvesUp", TextAnchor::Center, kOdd, {979, 1984}},
        PlacementCase{"OddMiddleLeftRoundsHalfHeightUp", TextAnchor::MiddleLeft, kOdd, {1000, 1984}},
        PlacementCase{"OddMiddleRightTakesWholeWidth", TextAnchor::MiddleRight, kOdd, {959, 1984}},
        PlacementCase{"EmptyTopLeftAtPoint", TextAnchor::TopLeft, kEmpty, {1000, 2000}},
        PlacementCase{"EmptyCenterAtPointLessHalfHeight", TextAnchor::Center, kEmpty, {1000, 1985}},
        PlacementCase{"EmptyBottomRightAtPointLessHeight", TextAnchor::BottomRight, kEmpty, {1000, 1970}}),
    [](const ::testing::TestParamInfo<PlacementCase> &info) { return std::string(info.param.name); });

TEST(PlaceTextHalves, AreCeilingsForEverySign)
{
    const struct { int value; int half; } rows[] = {
        {0, 0}, {1, 1}, {2, 1}, {59, 30}, {60, 30}, {81, 41}, {-1, 0}, {-3, -1}, {-4, -2},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(halfRoundedUp(row.value), row.half);
    }
}

TEST(PlaceTextOverhang, IsTheMagnitudeOfANegativeBearingOnly)
{
    EXPECT_EQ(overhangOf(-3), 3);
    EXPECT_EQ(overhangOf(0), 0);
    EXPECT_EQ(overhangOf(5), 0);
}

} // namespace
} // namespace zanomi
