// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The CUPS client library is reached one way: loaded at run time, the first time a printer
// system may answer, with every function the program calls found in it; neither program links
// it, so a run without a printer system never pays for loading it.
#include <gtest/gtest.h>

#include <cstdlib>

#include <dlfcn.h>

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "printersystem/cupslibrary.h"

namespace zanomi {
namespace {

bool clientLibraryInProcess()
{
    void *library = dlopen("libcups.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (library)
        dlclose(library);
    return library != nullptr;
}

TEST(CupsClientLibrary, IsLoadedWhenFirstAskedWithEveryFunctionTheProgramCalls)
{
    ASSERT_FALSE(clientLibraryInProcess()) << "the test program itself must not link libcups";
    // A scheduler named in the environment may answer, whether or not anything listens there.
    ASSERT_EQ(::setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1), 0);
    const CupsLibrary *cups = cupsLibrary();
    ASSERT_NE(cups, nullptr) << "a function the program calls is missing from the installed libcups";
    EXPECT_TRUE(clientLibraryInProcess());
    EXPECT_EQ(cupsLibrary(), cups) << "loaded once for the life of the process";
    EXPECT_STREQ(cups->server(), "/nonexistent/cups.sock");
}

TEST(CupsClientLibrary, NeitherProgramLinksIt)
{
    for (const char *program : {ZANOMI_EXECUTABLE, ZANOMI_PDF_EXECUTABLE}) {
        QProcess readelf;
        readelf.start(QStringLiteral("readelf"), {QStringLiteral("--dynamic"), QString::fromLocal8Bit(program)});
        ASSERT_TRUE(readelf.waitForFinished(30000)) << program;
        ASSERT_EQ(readelf.exitCode(), 0) << program;
        const QString dynamic = QString::fromLocal8Bit(readelf.readAllStandardOutput());
        QStringList needed;
        const QRegularExpression neededLine(QStringLiteral("\\(NEEDED\\)\\s+Shared library: \\[([^\\]]+)\\]"));
        for (auto match = neededLine.globalMatch(dynamic); match.hasNext();)
            needed.append(match.next().captured(1));
        ASSERT_TRUE(needed.contains(QStringLiteral("libQt6Gui.so.6"))) << program << ": " << needed.join(u' ').toStdString();
        EXPECT_FALSE(needed.join(u' ').contains(QStringLiteral("libcups"))) << program << ": " << needed.join(u' ').toStdString();
    }
}

} // namespace
} // namespace zanomi
