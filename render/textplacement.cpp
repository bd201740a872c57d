// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "render/textplacement.h"

namespace zanomi {

// Works out three candidate columns and three candidate rows for the text's corner, and the anchor
// then picks one of each.
QPoint placeText(QPoint anchor, TextAnchor where, const TextExtent &extent)
{
    const int x = anchor.x();
    const int y = anchor.y();
    const int left = x + extent.leadingOverhang;
    const int centre = x - halfRoundedUp(extent.width);
    // With x 100, width 40 and a trailing overhang of 3 the cell starts at 57, so the ink ends at
    // 57 + 40 + 3 = 100.
    const int right = x - extent.trailingOverhang - extent.width;
    const int top = y;
    const int middle = y - halfRoundedUp(extent.cellHeight);
    const int bottom = y - extent.cellHeight;

    switch (where) {
    case TextAnchor::TopLeft: return {left, top};
    case TextAnchor::MiddleLeft: return {left, middle};
    case TextAnchor::BottomLeft: return {left, bottom};
    case TextAnchor::TopCenter: return {centre, top};
    case TextAnchor::Center: return {centre, middle};
    case TextAnchor::TopRight: return {right, top};
    case TextAnchor::MiddleRight: return {right, middle};
    case TextAnchor::BottomRight: return {right, bottom};
    }
    // Reached by a value that is none of the enumerators: the anchor itself becomes the corner.
    return anchor;
}

} // namespace zanomi
