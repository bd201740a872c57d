// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Zanomi: polygon-puzzle worksheets for arithmetic lessons.
#include <optional>

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/fmain.h"
#include "app/startup.h"
#include "printersystem/jobsignals.h"
#include "render/fontsetup.h"
#include "widgets/enterkey.h"
#include "widgets/reportingapplication.h"

int main(int argc, char **argv)
{
    // A hang-up, Ctrl+C or a termination while a print job goes out withdraws the job first.
    zanomi::withdrawJobsOnTermination();
    zanomi::FontConfigurationPreload fonts;
    std::optional<zanomi::DisplayConnection> connecting(std::in_place);
    zanomi::ReportingApplication app(argc, argv);
    connecting.reset();
    QApplication::setApplicationName(QStringLiteral("Zanomi"));
    // No display name: the window system would append it to every other window's caption.
    // The message boxes take the application's name as their caption all the same.
    QApplication::setDesktopFileName(zanomi::applicationId());
    zanomi::installFontSubstitutions();
    zanomi::pressFocusedButtonsWithEnter(app);

    // The program speaks Japanese throughout, so the toolkit's own dialogs (the print
    // dialog, the standard buttons) do too, whatever the desktop's language.
    QTranslator toolkitTexts;
    if (toolkitTexts.load(QStringLiteral("qtbase_ja"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&toolkitTexts);

    fonts.wait();
    // Without a face for Japanese the window, the preview and the sheet would show boxes.
    if (const QString problem = zanomi::missingFontProblem(); !problem.isEmpty()) {
        zanomi::refuseToStart(problem);
        return 1;
    }
    zanomi::TForm1 form;
    form.show();
    zanomi::finishAfterFirstFrame(form);
    return app.exec();
}
