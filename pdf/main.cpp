// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// zanomi-pdf: worksheets straight to a PDF file, or with "-" to standard output for a pipe,
// without the settings window (pdf/pdfcommand.h).
#include "pdf/commandenvironment.h"
#include "pdf/pdfcommand.h"
#include "render/fontsetup.h"

int main(int argc, char **argv)
{
    using namespace zanomi;
    CommandStart start;
    // First of all, before anything opens a file.
    start.outputClosed = reserveStandardStreams();
    keepPageMemory();
    keepTimesInUtcWhenDated();
    start.arguments = commandArguments(argc, argv);
    if (const QString problem = addressSpaceProblem(); !problem.isEmpty())
        return refuseToRun(problem);
    // Runs anywhere, a server or a scheduled job included: no display is needed to make PDFs.
    // It changes the environment, so it comes before the second thread below, whose reading of
    // the font configuration reads the environment too (one setenv beside a getenv crashed).
    const OffscreenToolkit offscreen;
    // The font configuration, which the first page needs, is read on a second thread while
    // the application starts.
    FontConfigurationPreload fonts;
    const CommandApplication application(argc > 0 ? argv[0] : nullptr);
    fonts.wait();
    return runPdfCommand(start);
}
