// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "rules/linetext.h"

namespace zanomi {

namespace {

bool breaksTheLine(QChar c)
{
    switch (c.unicode()) {
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x0085: // next line
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        return false;
    }
}

} // namespace

QString lineText(QStringView text)
{
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue;
        if (breaksTheLine(c))
            line += u' ';
        else if (c.category() != QChar::Other_Control)
            line += c;
    }
    return line;
}

namespace {

constexpr char16_t kEscape = 0x1B;
constexpr char16_t kBell = 0x07;
constexpr char16_t kStringTerminator = 0x9C;

bool within(QChar c, char16_t first, char16_t last)
{
    return c.unicode() >= first && c.unicode() <= last;
}

// The C1 control that ESC followed by `c` stands for (ESC [ is CSI), or 0.
char16_t c1Of(QChar c)
{
    return within(c, 0x40, 0x5F) ? char16_t(c.unicode() + 0x40) : 0;
}

bool introducesString(char16_t c1)
{
    return c1 == 0x90 || c1 == 0x98 || c1 == 0x9D || c1 == 0x9E || c1 == 0x9F; // DCS SOS OSC PM APC
}

// Where the control sequence that starts at `start` ends (one past its last character).
qsizetype sequenceEnd(QStringView text, qsizetype start)
{
    qsizetype i = start + 1;
    char16_t c1 = text[start].unicode();
    if (c1 == kEscape) {
        if (i >= text.size())
            return i;
        c1 = c1Of(text[i]);
        if (c1 == 0) {
            // ESC, its intermediates, its final character.
            while (i < text.size() && within(text[i], 0x20, 0x2F))
                ++i;
            return i < text.size() && within(text[i], 0x30, 0x7E) ? i + 1 : i;
        }
        ++i;
    }
    if (c1 == 0x9B) { // CSI: parameters, intermediates, the final character
        while (i < text.size() && within(text[i], 0x30, 0x3F))
            ++i;
        while (i < text.size() && within(text[i], 0x20, 0x2F))
            ++i;
        return i < text.size() && within(text[i], 0x40, 0x7E) ? i + 1 : i;
    }
    if (introducesString(c1)) {
        for (qsizetype j = i; j < text.size(); ++j) {
            if (text[j] == kBell || text[j] == kStringTerminator)
                return j + 1;
            if (text[j] == kEscape && j + 1 < text.size() && text[j + 1] == u'\\')
                return j + 2;
        }
    }
    return i;
}

} // namespace

QString messageLineText(QStringView text)
{
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        // Next line (U+0085) breaks the line, as in lineText().
        if (text[i] == kEscape || (within(text[i], 0x80, 0x9F) && text[i] != QChar(0x85))) {
            i = sequenceEnd(text, i);
            continue;
        }
        kept += text[i++];
    }
    return lineText(kept);
}

} // namespace zanomi
