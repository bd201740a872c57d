// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "files/sidefile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRandomGenerator>

namespace zanomi {

mode_t newFileAccess()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

SideFile::~SideFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_hiddenPath.isEmpty())
        ::unlink(m_hiddenPath.constData());
}

bool SideFile::create(const QByteArray &folder, const QByteArray &hiddenPrefix, mode_t access, Naming naming)
{
    m_hiddenPrefix = hiddenPrefix;
    if (naming == Naming::Unnamed) {
        m_fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, access);
        if (m_fd >= 0) {
            (void)::fchmod(m_fd, access);
            return true;
        }
        // A file system without unnamed files says so in one of these ways; anything else
        // is the folder's answer.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return false;
    }
    QByteArray pattern = folder + '/' + hiddenPrefix + "XXXXXX";
    m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (m_fd < 0)
        return false;
    m_hiddenPath = pattern;
    // A temporary file is private to its owner; the file gets the access asked for. A folder
    // that refuses it keeps the side file's own.
    (void)::fchmod(m_fd, access);
    return true;
}

bool SideFile::sync()
{
    return ::fsync(m_fd) == 0;
}

bool SideFile::nameHidden(const QByteArray &path)
{
    // The file gets a hidden name beside `path` only now, for the one step of the rename: a
    // program killed while it wrote left nothing behind.
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : path.left(std::max<qsizetype>(slash, 1));
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray hidden =
            folder + '/' + m_hiddenPrefix + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, hidden.constData(), AT_SYMLINK_FOLLOW) == 0) {
            m_hiddenPath = hidden;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

bool SideFile::closeFile()
{
    // Some file systems (NFS) say only on closing that the data did not reach the disk.
    return ::close(std::exchange(m_fd, -1)) == 0;
}

bool SideFile::takeNewName(const QByteArray &path)
{
    if (m_hiddenPath.isEmpty()) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
        return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) == 0;
    }
    if (::link(m_hiddenPath.constData(), path.constData()) != 0)
        return false;
    ::unlink(std::exchange(m_hiddenPath, {}).constData());
    return true;
}

bool SideFile::replace(const QByteArray &path)
{
    if (m_hiddenPath.isEmpty() && !nameHidden(path))
        return false;
    if (!closeFile())
        return false;
    if (::rename(m_hiddenPath.constData(), path.constData()) != 0)
        return false;
    m_hiddenPath.clear();
    return true;
}

} // namespace zanomi
