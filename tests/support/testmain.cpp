// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Every test program of the pages and the windows runs inside a real application object
// (offscreen platform), with the program's font substitutions in place, so fonts, pages and
// printing are the real ones. The windows' tests (ZANOMI_TEST_WINDOWS) get the application
// the window has: its error reports, and Enter on the focused button.
#include <gtest/gtest.h>

#include "render/fontsetup.h"

#ifdef ZANOMI_TEST_WINDOWS
#include <QApplication>

#include "widgets/enterkey.h"
#include "widgets/reportingapplication.h"
#else
#include <QGuiApplication>
#endif

// The leaks of system libraries the tests cannot avoid, as in lsan-suppressions.txt (which the
// program started by a test gets through LSAN_OPTIONS); read by the leak checker of a
// sanitizer build, ignored otherwise.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:_ppdCacheCreateWithPPD\n";
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (as the build does to register them) needs no application.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    // Headless unless a test run asks for a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef ZANOMI_TEST_WINDOWS
    zanomi::ReportingApplication app(argc, argv);
    // The keyboard as the program has it.
    zanomi::pressFocusedButtonsWithEnter(app);
#else
    QGuiApplication app(argc, argv);
#endif
    QGuiApplication::setApplicationName(QStringLiteral("Zanomi"));
    zanomi::installFontSubstitutions();
    return RUN_ALL_TESTS();
}
