// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "rules/shiftjis.h"

namespace zanomi {

namespace {

bool isSingleByte(char16_t c)
{
    constexpr char16_t kFirstHalfWidthKatakana = 0xFF61; // "｡"
    constexpr char16_t kLastHalfWidthKatakana = 0xFF9F;  // "ﾟ"
    return c < 0x80 || (c >= kFirstHalfWidthKatakana && c <= kLastHalfWidthKatakana);
}

} // namespace

qsizetype shiftJisByteCount(QStringView text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i; // one character outside the code page, counted once
        bytes += isSingleByte(c.unicode()) ? 1 : 2;
    }
    return bytes;
}

} // namespace zanomi
