// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A printer system that hangs: a unix socket that takes connections and never answers, the
// way a scheduler stuck on a dead network printer behaves. Point CUPS_SERVER (or
// cupsSetServer) at socketPath() to put a program in front of it.

#include <QString>
#include <QTemporaryDir>

namespace zanomi {

class SilentPrinterSystem
{
public:
    SilentPrinterSystem();
    ~SilentPrinterSystem();
    SilentPrinterSystem(const SilentPrinterSystem &) = delete;
    SilentPrinterSystem &operator=(const SilentPrinterSystem &) = delete;

    // Empty when the socket could not be set up.
    QString socketPath() const { return m_path; }

private:
    QTemporaryDir m_folder;
    QString m_path;
    int m_socket = -1;
};

} // namespace zanomi
