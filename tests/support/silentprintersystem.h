// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A printer system that hangs: a unix socket that takes connections and never answers, the
// way a scheduler stuck on a dead network printer behaves. Point CUPS_SERVER (or
// cupsSetServer) at socketPath() to put a program in front of it. The fake scheduler, silent
// from the start (fakeprintersystem.h).

#include <QString>

#include "fakeprintersystem.h"

namespace zanomi {

class SilentPrinterSystem
{
public:
    // Empty when the socket could not be set up.
    QString socketPath() const { return m_scheduler.socketPath(); }

private:
    FakePrinterSystem m_scheduler{FakePrinterSystem::Behaviour::Silent};
};

} // namespace zanomi
