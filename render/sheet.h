// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The sheet every page is laid out on, A4 portrait, in page units of a tenth of a
// millimetre, and the face the worksheet is written in. Everything that draws, shows or
// prints a page takes these from here.

#include <QString>

namespace zanomi {

inline constexpr int kSheetWidth = 2100;
inline constexpr int kSheetHeight = 2970;
inline constexpr double kUnitsPerInch = 254.0;

// Nothing to be seen stands nearer the paper's edge than this (3 mm), whatever the printer's
// margins: closer, a printer that claims to reach the edge cuts it off, and a pupil's hand
// covers it.
inline constexpr int kPaperEdgeClearance = 30;

// The face the worksheet asks for; at start-up it is mapped onto an installed Gothic face
// (render/fontsetup.cpp).
inline QString worksheetFace()
{
    return QStringLiteral("ＭＳ ゴシック");
}

} // namespace zanomi
