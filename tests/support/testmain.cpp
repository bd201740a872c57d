// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Every test binary runs inside a real application object (offscreen platform), with the
// program's font substitutions in place, so widgets, fonts and printing are the real ones.
#include <gtest/gtest.h>

#include "app/fontsetup.h"
#include "widgets/errorreport.h"

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Headless unless a test run asks for a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    zanomi::ReportingApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Zanomi"));
    zanomi::installFontSubstitutions();
    return RUN_ALL_TESTS();
}
