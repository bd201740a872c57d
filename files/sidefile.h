// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A file written safely: made beside its final place, without a name or under a hidden one
// of its own, and given its final name only once it is complete and on the disk. Until then
// whatever had the name keeps it; a full disk, a failure on the way or an interruption leave
// it as it was, and the side file goes again with the object (an unnamed one with the
// process, however that ends).

#include <sys/types.h>

#include <QByteArray>

namespace zanomi {

// The access a new file gets: read and write for all, less what the umask takes away.
[[nodiscard]] mode_t newFileAccess();

class SideFile
{
public:
    enum class Naming
    {
        Unnamed, // no name at all where the file system allows it, else a hidden one
        Hidden,  // a hidden name of its own ("<prefix>XXXXXX")
    };

    SideFile() = default;
    ~SideFile();
    SideFile(const SideFile &) = delete;
    SideFile &operator=(const SideFile &) = delete;

    // Opens a new, empty file for writing and reading in `folder` with the access `access`. `hiddenPrefix`
    // starts the hidden name (".zanomi-pdf-"). False, with errno kept, where the folder takes
    // no new file.
    [[nodiscard]] bool create(const QByteArray &folder, const QByteArray &hiddenPrefix, mode_t access,
                              Naming naming = Naming::Unnamed);

    int fd() const { return m_fd; }

    // Puts what was written on the disk. False, with errno kept, when it cannot be.
    [[nodiscard]] bool sync();

    // Gives the file the name `path`, never replacing anything there: false with errno EEXIST
    // when something has that name by now.
    [[nodiscard]] bool takeNewName(const QByteArray &path);

    // Gives the file the name `path`, in place of the file of that name, in one step: a reader
    // finds either the old file or the new one. An unnamed file is given a hidden name beside
    // `path` just before. False, with errno kept, when it cannot be done.
    [[nodiscard]] bool replace(const QByteArray &path);

private:
    bool closeFile();
    bool nameHidden(const QByteArray &path);

    int m_fd = -1;
    QByteArray m_hiddenPath; // empty for an unnamed file, and once the file took its name
    QByteArray m_hiddenPrefix;
};

} // namespace zanomi
