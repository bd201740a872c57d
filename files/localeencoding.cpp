// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "files/localeencoding.h"

#include <cerrno>
#include <clocale>

#include <iconv.h>
#include <langinfo.h>

#include "files/filenames.h"

namespace zanomi {

namespace {

// One iconv conversion for the length of a call.
class Conversion
{
public:
    Conversion(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Conversion()
    {
        if (isOpen())
            iconv_close(m_cd);
    }
    Conversion(const Conversion &) = delete;
    Conversion &operator=(const Conversion &) = delete;

    bool isOpen() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as it can; stops at a byte it cannot convert (errno EILSEQ or EINVAL)
    // and leaves `in` there, after putting out everything before it.
    bool convert(const char *&in, size_t &inLeft, QByteArray &out)
    {
        char buffer[4096];
        while (inLeft > 0) {
            char *next = buffer;
            size_t room = sizeof buffer;
            char *from = const_cast<char *>(in);
            const size_t done = iconv(m_cd, &from, &inLeft, &next, &room);
            const int error = errno;
            in = from;
            out.append(buffer, next - buffer);
            if (done != size_t(-1))
                continue;
            if (error != E2BIG)
                return false;
        }
        // The end of the text may leave a shift state to close.
        char *next = buffer;
        size_t room = sizeof buffer;
        iconv(m_cd, nullptr, nullptr, &next, &room);
        out.append(buffer, next - buffer);
        return true;
    }

    void reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t m_cd;
};

bool isUtf8(const QByteArray &codeset)
{
    const QByteArray name = codeset.toUpper();
    return name == "UTF-8" || name == "UTF8";
}

} // namespace

const LocaleEncoding &LocaleEncoding::current()
{
    static const LocaleEncoding encoding;
    return encoding;
}

LocaleEncoding::LocaleEncoding()
{
    std::setlocale(LC_ALL, "");
    m_codeset = nl_langinfo(CODESET);
    // A locale the system does not have leaves "C", whose codeset glibc calls ASCII; a
    // terminal that sends anything else sends UTF-8 nowadays, and so does the toolkit.
    if (m_codeset.isEmpty() || m_codeset == "ANSI_X3.4-1968")
        m_codeset = "UTF-8";
    m_utf8 = isUtf8(m_codeset);
}

QString LocaleEncoding::decode(const QByteArray &bytes) const
{
    if (m_utf8)
        return decodeFileName(bytes);
    Conversion conversion("UTF-8", m_codeset.constData());
    if (!conversion.isOpen())
        return decodeFileName(bytes);
    QString text;
    const char *in = bytes.constData();
    size_t inLeft = size_t(bytes.size());
    while (inLeft > 0) {
        QByteArray utf8;
        const bool whole = conversion.convert(in, inLeft, utf8);
        text += QString::fromUtf8(utf8);
        if (whole)
            break;
        text += decodeFileName(QByteArray(in, 1));
        ++in;
        --inLeft;
        conversion.reset();
    }
    return text;
}

QByteArray LocaleEncoding::encode(const QString &text) const
{
    if (m_utf8)
        return text.toUtf8();
    Conversion conversion((m_codeset + "//TRANSLIT").constData(), "UTF-8");
    if (!conversion.isOpen())
        return text.toUtf8();
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    const char *in = utf8.constData();
    size_t inLeft = size_t(utf8.size());
    while (inLeft > 0 && !conversion.convert(in, inLeft, out)) {
        // Not even transliterated: one character, all its bytes, becomes "?".
        out += '?';
        do {
            ++in;
            --inLeft;
        } while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
        conversion.reset();
    }
    return out;
}

} // namespace zanomi
