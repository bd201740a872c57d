// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Prints as the window prints, for the tests of termination signals: it installs the
// window's handlers, says "ready" on standard output, and then either sends one job to the
// printer system that CUPS_SERVER names ("job") or waits, printing nothing, until standard
// input closes ("idle").
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include <QByteArray>
#include <QString>

#include "printersystem/jobsignals.h"
#include "printersystem/printersystemerror.h"
#include "printersystem/printjob.h"

int main(int argc, char **argv)
{
    zanomi::withdrawJobsOnTermination();
    std::puts("ready");
    std::fflush(stdout);
    if (argc > 1 && std::strcmp(argv[1], "idle") == 0) {
        char byte = 0;
        while (::read(STDIN_FILENO, &byte, 1) > 0) {
        }
        return 0;
    }
    // A document of a few pieces, so that the job is under way for a while.
    const QByteArray pdf = QByteArray("%PDF-1.4\n") + QByteArray(512 * 1024, ' ') + QByteArray("\n%%EOF\n");
    try {
        zanomi::submitPdf({QStringLiteral("FinePrint"), QStringLiteral("signal"), {}}, pdf);
    } catch (const zanomi::PrinterSystemError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
