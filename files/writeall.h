// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Every byte written out to a file descriptor: the one loop that writes the program's files
// and its standard output. A write that a signal interrupted, or that took only part of what
// it was given, goes on where it stopped; a write that fails keeps the system's reason.

#include <functional>

#include <QByteArrayView>

namespace zanomi {

// How a writeAll() ended.
struct WriteResult
{
    int error = 0;        // the errno of the write that failed; 0 when none failed
    bool stopped = false; // goOn said to stop before everything was written

    explicit operator bool() const { return error == 0 && !stopped; }
};

// Asked before every write, and every tenth of a second while the output keeps the writer
// waiting: false stops the writing there.
using KeepWriting = std::function<bool()>;

// Writes the whole of `data` to `fd`. Without `goOn` it waits as long as the output does. With
// it, an output that may keep the writer waiting (a pipe, a socket, a terminal: anything but a
// file on a disk) is written only as far as it has room, so that a reader that has stopped
// reading cannot hold the writer beyond the next question to `goOn`.
[[nodiscard]] WriteResult writeAll(int fd, QByteArrayView data, const KeepWriting &goOn = {});

} // namespace zanomi
