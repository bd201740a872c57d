// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What zanomi-pdf takes from the process it is started in, before the toolkit is, and what it
// gives back: the standard streams, the text encoding of the user's locale, the memory the
// session allows, and a toolkit that draws offscreen whatever the desktop asks of Qt.
//
// Qt itself reads text from the command line and writes it to the terminal as UTF-8, takes
// its own options out of the arguments and follows QT_QPA_PLATFORM to a display, none of which
// suits a command that may run from a terminal set to EUC-JP, from cron or over ssh.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zanomi {

// Opens /dev/null on each of the standard streams that was closed when the program started,
// before anything else opens a file: a file opened later (a font, the document being made,
// the toolkit's own) would otherwise take the number of standard output and receive what is
// meant for it. Returns whether standard output was closed, which `zanomi-pdf -` refuses.
[[nodiscard]] bool reserveStandardStreams();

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

// The command line twice over: as text for the options, and with every argument exactly as
// its bytes for the name of the file to make (a file name is bytes, files/filenames.h).
struct CommandArguments
{
    QStringList text;
    QStringList exact;
};

[[nodiscard]] CommandArguments commandArguments(int argc, char **argv);

// Whether the text holds bytes that were no character in the locale's encoding.
[[nodiscard]] bool holdsUndecodedBytes(const QString &text);

// The least address space (ulimit -v) a run needs, with room to spare: below it the font
// configuration, which cannot cope with memory running out while it loads, would bring the
// program down instead of letting it say that memory is short.
inline constexpr long long kLeastAddressSpaceKiB = 256 * 1024;

// The message refusing a session whose address-space limit is below the least a run needs,
// or an empty string when the limit (or its absence) leaves enough.
[[nodiscard]] QString addressSpaceProblem();

// Makes the toolkit draw offscreen, with none of a desktop's platform pieces, whatever the
// environment names; and, where the session has no runtime folder (XDG_RUNTIME_DIR unset, as
// under su or cron), gives the toolkit a private one for the run instead of letting it leave
// a "runtime-<user>" folder behind in the temporary folder. The private folder goes when the
// object does.
class OffscreenToolkit
{
public:
    OffscreenToolkit();
    ~OffscreenToolkit();
    OffscreenToolkit(const OffscreenToolkit &) = delete;
    OffscreenToolkit &operator=(const OffscreenToolkit &) = delete;

private:
    QByteArray m_runtimeFolder;
};

} // namespace zanomi
