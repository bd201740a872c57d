// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What zanomi-pdf takes from the process it is started in, before the toolkit is, and what it
// gives back: the standard streams, the command line in the encoding of the user's locale,
// the memory the session allows and how a run keeps its own, and a toolkit that draws
// offscreen whatever the desktop asks of Qt.
//
// Qt itself reads text from the command line and writes it to the terminal as UTF-8, takes
// its own options out of the arguments and follows QT_QPA_PLATFORM to a display, none of which
// suits a command that may run from a terminal set to EUC-JP, from cron or over ssh.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zanomi {

// Opens /dev/null on each of the standard streams that was closed when the program started,
// before anything else opens a file: a file opened later (a font, the document being made,
// the toolkit's own) would otherwise take the number of standard output and receive what is
// meant for it. Returns whether standard output was closed, which `zanomi-pdf -` refuses.
[[nodiscard]] bool reserveStandardStreams();

// Text for the terminal, in the encoding of the user's locale (files/localeencoding.h).
void writeText(const QString &text, std::FILE *stream);

// A line on standard error.
void writeError(const QString &line);

// The command line twice over: as text for the options, and with every argument exactly as
// its bytes for the name of the file to make (a file name is bytes, files/filenames.h).
struct CommandArguments
{
    QStringList text;
    QStringList exact;
};

[[nodiscard]] CommandArguments commandArguments(int argc, char **argv);

// The least address space (ulimit -v) a run needs, with room to spare: below it the font
// configuration, which cannot cope with memory running out while it loads, would bring the
// program down instead of letting it say that memory is short.
inline constexpr long long kLeastAddressSpaceKiB = 256 * 1024;

// The message refusing a session whose address-space limit is below the least a run needs,
// or an empty string when the limit (or its absence) leaves enough.
[[nodiscard]] QString addressSpaceProblem();

// The PDF's creation date that the run's environment asks for (SOURCE_DATE_EPOCH,
// rules/creationtime.h): nothing where it is unset or empty; throws UserError for a value that
// is no date.
[[nodiscard]] std::optional<std::int64_t> sourceDateEpoch();

// With SOURCE_DATE_EPOCH set, the run keeps its times in UTC whatever the local time zone,
// so that the PDF's creation date (render/pdfpagewriter.h) is written alike in every zone and
// the same settings, seed and SOURCE_DATE_EPOCH give the same bytes. First thing in main(),
// before a second thread starts.
void keepTimesInUtcWhenDated();

// Keeps the large blocks a page is drawn and compressed in within the heap, so that the
// memory of one page serves every page. First thing in main(), before any page.
void keepPageMemory();

// Hands back to the system, every so many pages, what the pages before left free.
void handBackPageMemory(int pagesWritten);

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

// The toolkit's application object for the command, given the program's name only: every
// argument is the command's own, a "-platform" or "-reverse" as much as any other. Qt's own
// notes go unsaid, its parser speaks Japanese, and the worksheet's faces are mapped
// (render/fontsetup.h).
class CommandApplication
{
public:
    explicit CommandApplication(const char *programPath);
    ~CommandApplication();
    CommandApplication(const CommandApplication &) = delete;
    CommandApplication &operator=(const CommandApplication &) = delete;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace zanomi
