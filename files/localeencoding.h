// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The text encoding of the user's locale, for what crosses the terminal: the command line
// read as text and messages written to standard error. Qt itself reads the command line and
// writes to the terminal as UTF-8, which does not suit a terminal set to EUC-JP.

#include <QByteArray>
#include <QString>

namespace zanomi {

// The text encoding of the user's locale (LANG, LC_ALL, LC_CTYPE), taken once, at the first
// call, which comes before the toolkit starts.
class LocaleEncoding
{
public:
    static const LocaleEncoding &current();

    // "UTF-8", "EUC-JP", … as the system names it.
    QString name() const { return QString::fromLatin1(m_codeset); }

    // Bytes of the command line as text. A byte that is no character in this encoding stays
    // one code unit of its own, as decodeFileName() keeps it (files/filenames.h), so nothing is
    // read as a character it is not.
    [[nodiscard]] QString decode(const QByteArray &bytes) const;

    // Text for the terminal in this encoding; a character it has no form for becomes "?".
    [[nodiscard]] QByteArray encode(const QString &text) const;

private:
    LocaleEncoding();

    QByteArray m_codeset;
    bool m_utf8 = true;
};

} // namespace zanomi
