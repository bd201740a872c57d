// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fuzzinput.h"

#include <cstdio>
#include <cstdlib>

namespace zanomi::fuzz {

void fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "\n*** FUZZ FINDING: %s\n", what);
    // Without a detail, only the first line is printed.
    if (!detail.isEmpty())
        std::fprintf(stderr, "*** %s\n", detail.toUtf8().constData());
    // abort() need not flush stdio buffers, so the message goes out first.
    std::fflush(stderr);
    std::abort();
}

} // namespace zanomi::fuzz
