// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Lengths of texts in their Shift-JIS form (code page 932).
//
// The question lines may be typed up to a number of bytes of code page 932, where ASCII and
// half-width katakana take one byte and every other character two. Counting follows that rule
// directly instead of encoding the text: the counts are the same for every character the code
// page holds, and a character it cannot hold (an emoji, "¥", a lone surrogate) is counted as
// two bytes, like a full-width character, so the count never depends on how a converter would
// substitute or drop it.

#include <QStringView>

namespace zanomi {

[[nodiscard]] qsizetype shiftJisByteCount(QStringView text);

} // namespace zanomi
