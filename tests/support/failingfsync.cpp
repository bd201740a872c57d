// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A disk that does not take the data: preloaded into a program (LD_PRELOAD), fsync() and
// fdatasync() fail with EIO, as they do when a disk fails under a write or a network file
// system loses its server, while every write before them succeeded.
#include <cerrno>

extern "C" {

int fsync(int)
{
    errno = EIO;
    return -1;
}

int fdatasync(int)
{
    errno = EIO;
    return -1;
}

} // extern "C"
