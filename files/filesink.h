// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A document on its way to the disk: written through a buffer onto an open file descriptor,
// with the system's reason kept when a write fails (a full disk, a size limit), so that the
// teacher can be told it in words (files/systemerror.h).

#include <QByteArray>
#include <QIODevice>

namespace zanomi {

class FileSink : public QIODevice
{
public:
    // Writes onto `fd`, which stays open and the caller's.
    explicit FileSink(int fd);
    ~FileSink() override;

    bool failed() const { return m_error != 0; }
    // The errno of the write that failed, 0 while none has.
    int error() const { return m_error; }

    // Writes out what is buffered; false once any write has failed.
    bool flushBuffer();

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override;

private:
    static constexpr qsizetype kBufferSize = 256 * 1024;
    int m_fd;
    int m_error = 0;
    QByteArray m_buffer;
};

} // namespace zanomi
