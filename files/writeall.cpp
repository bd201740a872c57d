// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "files/writeall.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zanomi {

namespace {

constexpr int kAskAgainMs = 100;

// Only a file on a disk always takes what is written; a pipe, a socket or a device may keep
// the writer waiting.
bool mayKeepWaiting(int fd)
{
    struct stat status = {};
    return ::fstat(fd, &status) != 0 || !(S_ISREG(status.st_mode) || S_ISBLK(status.st_mode));
}

} // namespace

WriteResult writeAll(int fd, QByteArrayView data, const KeepWriting &goOn)
{
    const bool watched = goOn && mayKeepWaiting(fd);
    for (qsizetype written = 0; written < data.size();) {
        if (goOn && !goOn())
            return {0, true};
        size_t length = size_t(data.size() - written);
        if (watched) {
            pollfd room{fd, POLLOUT, 0};
            if (::poll(&room, 1, kAskAgainMs) <= 0)
                continue; // no room yet, or a signal: ask again
            // Room for at least this much never blocks the write (a pipe's promise).
            length = std::min<size_t>(length, PIPE_BUF);
        }
        const ssize_t n = ::write(fd, data.data() + written, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            // An output set not to block: wait for room instead of spinning.
            pollfd room{fd, POLLOUT, 0};
            (void)::poll(&room, 1, goOn ? kAskAgainMs : -1);
            continue;
        }
        if (n <= 0)
            return {n < 0 ? errno : EIO, false};
        written += n;
    }
    return {};
}

} // namespace zanomi
