// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/filenames.h"

#include <algorithm>

namespace zanomi {

namespace {

// Byte 0x80 + n is kept as 0xDC80 + n, so 0xE9 travels as U+DCE9 and 0xFF as U+DCFF.
constexpr char16_t kFirstKeptByte = 0xDC80;
constexpr char16_t kLastKeptByte = 0xDCFF;

bool isKeptByte(QChar c)
{
    return c.unicode() >= kFirstKeptByte && c.unicode() <= kLastKeptByte;
}

// Length of the valid UTF-8 sequence at the start of `bytes`, 0 when there is none.
qsizetype validSequence(QByteArrayView bytes)
{
    const auto b = [&bytes](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = b(0);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    // The least code point that needs this length: C0 AF would give 0x2F, below 0x80, and is
    // refused.
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        smallest = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() < length)
        return 0;
    // Keeps the lead byte's payload bits, 5, 4 or 3 of them for lengths 2, 3 and 4: E3 81 82
    // builds up as 0x3, 0xC1, 0x3042.
    char32_t code = lead & (0x7F >> length);
    for (qsizetype i = 1; i < length; ++i) {
        if ((b(i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (b(i) & 0x3F);
    }
    // Overlong forms, surrogates and code points past Unicode are no characters.
    if (code < smallest || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return length;
}

} // namespace

QString decodeFileName(const QByteArray &bytes)
{
    QString name;
    name.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype length = validSequence(QByteArrayView(bytes).sliced(i));
        if (length == 0) {
            // ASCII counts as a sequence of one, so only bytes from 0x80 up get here and the
            // subtraction cannot go below zero.
            name += QChar(char16_t(kFirstKeptByte + (static_cast<unsigned char>(bytes[i]) - 0x80)));
            // One byte on, not the whole failed sequence: in E3 81 41 the first two are kept and
            // 41 is still read as "A".
            ++i;
        } else {
            name += QString::fromUtf8(bytes.constData() + i, length);
            i += length;
        }
    }
    return name;
}

QByteArray encodeFileName(const QString &name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype start = 0;
    // Runs one step past the end, so that the text after the last kept unit is written as well.
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !isKeptByte(name[i]))
            continue;
        bytes += QStringView(name).sliced(start, i - start).toUtf8();
        if (i < name.size())
            bytes += char(0x80 + (name[i].unicode() - kFirstKeptByte));
        start = i + 1;
    }
    return bytes;
}

QString displayFileName(const QString &name)
{
    QString shown;
    shown.reserve(name.size());
    for (const QChar c : name) {
        // The value lies between 0x80 and 0xFF, so it has two digits; toUpper() applies to them
        // alone and leaves the "x" small.
        if (isKeptByte(c))
            shown += QStringLiteral("\\x") + QString::number(0x80 + (c.unicode() - kFirstKeptByte), 16).toUpper();
        else
            shown += c;
    }
    return shown;
}

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    // Without this case "/a.pdf" would give left(0), an empty folder.
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

bool holdsUndecodedBytes(const QString &text)
{
    return std::any_of(text.begin(), text.end(), isKeptByte);
}

} // namespace zanomi
