// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "silentprintersystem.h"

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>

namespace zanomi {

SilentPrinterSystem::SilentPrinterSystem()
{
    if (!m_folder.isValid())
        return;
    const QString path = m_folder.filePath(QStringLiteral("cups.sock"));
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(encoded.size()) >= sizeof(address.sun_path))
        return;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        return;
    // Connections wait in the backlog, accepted by the kernel and never by anyone here.
    if (::bind(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_socket, 128) != 0) {
        ::close(m_socket);
        m_socket = -1;
        return;
    }
    m_path = path;
}

SilentPrinterSystem::~SilentPrinterSystem()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

} // namespace zanomi
