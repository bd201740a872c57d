// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Where an anchored text goes.
//
// A text is placed by the top-left corner of its first character cell. For the eight
// anchors the corner follows from the text's advance width W, the cell height H of "Hg",
// and the overhangs: how far the ink of the first character reaches left of its cell and
// the ink of the last character right of its advance. Left anchors shift the text right by
// the leading overhang and right anchors shift it left by the trailing one, so the ink
// starts or ends exactly on the anchor; centred anchors take W and H as they are.
// Halves are rounded up. Pure arithmetic, testable without a font.

#include <QPoint>

namespace zanomi {

enum class TextAnchor {
    TopLeft,
    MiddleLeft,
    BottomLeft,
    TopCenter,
    Center,
    TopRight,
    MiddleRight,
    BottomRight,
};

struct TextExtent
{
    int width = 0;
    int cellHeight = 0;
    int leadingOverhang = 0;
    int trailingOverhang = 0;
};

// ⌈value ÷ 2⌉ for any sign.
constexpr int halfRoundedUp(int value)
{
    return value >= 0 ? (value + 1) / 2 : value / 2;
}

// The overhang for a bearing: the magnitude of a negative bearing, else 0.
constexpr int overhangOf(int bearing)
{
    return bearing < 0 ? -bearing : 0;
}

// Top-left corner of the first character cell.
QPoint placeText(QPoint anchor, TextAnchor where, const TextExtent &extent);

} // namespace zanomi
