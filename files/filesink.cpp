// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "files/filesink.h"

#include "files/writeall.h"

namespace zanomi {

FileSink::FileSink(int fd) : m_fd(fd)
{
    open(QIODevice::WriteOnly);
}

// Does not write out the buffer: flushBuffer() has to be called first, or the last bytes are lost.
FileSink::~FileSink()
{
    QIODevice::close();
}

bool FileSink::flushBuffer()
{
    // The first error stays: after it nothing more is written, and what was buffered is dropped.
    if (m_error == 0 && !m_buffer.isEmpty())
        m_error = writeAll(m_fd, m_buffer).error;
    m_buffer.clear();
    return m_error == 0;
}

qint64 FileSink::writeData(const char *data, qint64 length)
{
    if (m_error != 0)
        return -1;
    m_buffer.append(data, length);
    if (m_buffer.size() >= kBufferSize && !flushBuffer())
        return -1;
    return length;
}

} // namespace zanomi
