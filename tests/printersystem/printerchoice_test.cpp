// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's printer chosen on the suite's real scheduler, with real lpoptions files and
// environments, against what lpstat -d answers in the same setting: the conventions of lp
// (LPDEST, PRINTER, "Default" and "Dest" lines with instances, words parted by tabs) and the
// rule that takes the first queue whose name the preset name holds, ignoring case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "commandrun.h"
#include "cupssandbox.h"
#include "printersystem/printerchoice.h"
#include "printersystem/printersystemconnection.h"
#include "testhelpers.h"

namespace zanomi {
namespace {

// Queues beside the sandbox's FinePrint, its default.
const QString kAlpha = QStringLiteral("ZanomiAlpha");
const QString kBeta = QStringLiteral("ZanomiBeta");

struct ChoiceRow
{
    const char *name;
    const char *lpoptions;   // the user's file; empty: none
    const char *lpdest;      // nullptr: unset
    const char *printer;     // nullptr: unset
    const char *preset;      // the printer the program looks for first
    const char *defaultId;   // the default destination, as lpstat -d names it; empty: none
    const char *chosen;      // the program's printer; empty: none
    const char *option;      // a saved option the chosen printer carries ("sides=..."); empty: none
};

void PrintTo(const ChoiceRow &row, std::ostream *os) { *os << row.name; }

class PrinterChoiceOnScheduler : public ::testing::TestWithParam<ChoiceRow>
{
protected:
    static void SetUpTestSuite()
    {
        for (const QString &queue : {kAlpha, kBeta})
            ASSERT_TRUE(runCupsSandbox({QStringLiteral("add"), queue}));
    }
    static void TearDownTestSuite()
    {
        for (const QString &queue : {kAlpha, kBeta})
            runCupsSandbox({QStringLiteral("remove"), queue});
    }

    void SetUp() override
    {
        ASSERT_EQ(cupsSandboxProblem(), QString());
        ASSERT_TRUE(m_home.isValid());
        m_saved = {{"HOME", qgetenv("HOME")}};
        qputenv("HOME", QFile::encodeName(m_home.path()));
    }
    void TearDown() override
    {
        qputenv("HOME", m_saved.front().second);
        qunsetenv("LPDEST");
        qunsetenv("PRINTER");
    }

    // Sets the scene of a row: the lpoptions file and the environment.
    void setScene(const ChoiceRow &row)
    {
        if (*row.lpoptions) {
            ASSERT_TRUE(QDir(m_home.path()).mkpath(QStringLiteral(".cups")));
            QFile file(m_home.filePath(QStringLiteral(".cups/lpoptions")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(row.lpoptions);
        }
        for (const auto &[name, value] : {std::pair{"LPDEST", row.lpdest}, std::pair{"PRINTER", row.printer}}) {
            if (value)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
    }

    QTemporaryDir m_home;
    std::vector<std::pair<const char *, QByteArray>> m_saved;
};

// What lpstat -d says the default destination is; empty when it says there is none.
QString lpstatDefault()
{
    const CommandRun run = runProgram(QStringLiteral("lpstat"), {QStringLiteral("-d")});
    const QString prefix = QStringLiteral("system default destination: ");
    const QString out = run.out.trimmed();
    return out.startsWith(prefix) ? out.mid(prefix.size()) : QString();
}

TEST_P(PrinterChoiceOnScheduler, FollowsLpAndThePresetRule)
{
    const ChoiceRow &row = GetParam();
    setScene(row);
    const QString lpstat = lpstatDefault();
    EXPECT_EQ(lpstat, QString::fromUtf8(row.defaultId)) << "the row's claim about lpstat";

    PrinterSystemConnection listing;
    const PrinterDestinations destinations = printerDestinations(listing);
    ASSERT_FALSE(destinations.silent);
    EXPECT_EQ(destinations.defaultId, lpstat) << "the default as lpstat -d names it";

    PrinterSystemConnection choosing;
    const PrinterChoice choice = chooseProgramPrinter(choosing, QString::fromUtf8(row.preset));
    EXPECT_EQ(choice.id, QString::fromUtf8(row.chosen));
    if (*row.option) {
        const QList<QByteArray> option = QByteArray(row.option).split('=');
        const bool carried = std::ranges::any_of(choice.savedOptions, [&](const auto &saved) {
            return saved.first == option.at(0) && saved.second == option.at(1);
        });
        EXPECT_TRUE(carried) << row.option;
    }
}

constexpr const char *kNone = "";

const ChoiceRow kChoices[] = {
    {"the_schedulers_default", kNone, nullptr, nullptr, "NoSuchPrinter", "FinePrint", "FinePrint", kNone},
    {"the_preset_by_name", kNone, nullptr, nullptr, "FinePrint", "FinePrint", "FinePrint", kNone},
    // The preset's rule ignores case: the queue is found in "zanomibeta-laser" too.
    {"the_preset_in_other_letters", kNone, nullptr, nullptr, "zanomibeta-laser", "FinePrint", "ZanomiBeta", kNone},
    {"the_preset_in_capitals", kNone, nullptr, nullptr, "ZANOMIALPHA", "FinePrint", "ZanomiAlpha", kNone},
    {"default_after_a_tab", "Default\tZanomiBeta\n", nullptr, nullptr, "NoSuchPrinter", "ZanomiBeta", "ZanomiBeta",
     kNone},
    {"options_after_tabs", "Dest\tZanomiAlpha\tsides=two-sided-long-edge\nDefault ZanomiAlpha\n", nullptr, nullptr,
     "NoSuchPrinter", "ZanomiAlpha", "ZanomiAlpha", "sides=two-sided-long-edge"},
    // An instance is a destination of its own with its own options.
    {"an_instance_saved_as_default", "Dest ZanomiBeta/draft sides=two-sided-long-edge\nDefault ZanomiBeta/draft\n",
     nullptr, nullptr, "NoSuchPrinter", "ZanomiBeta/draft", "ZanomiBeta/draft", "sides=two-sided-long-edge"},
    {"an_instance_named_only_as_default", "Dest ZanomiBeta copies=2\nDefault ZanomiBeta/draft\n", nullptr, nullptr,
     "NoSuchPrinter", "ZanomiBeta/draft", "ZanomiBeta/draft", "copies=2"},
    // A saved default that names no queue leaves none: lp refuses, it does not fall back.
    {"a_saved_default_naming_no_queue", "Default NoSuchQueue\n", nullptr, nullptr, "NoSuchPrinter", kNone, kNone,
     kNone},
    {"the_preset_before_a_saved_default", "Default ZanomiAlpha\n", nullptr, nullptr, "FinePrint", "ZanomiAlpha",
     "FinePrint", kNone},
    {"LPDEST_before_the_file", "Default ZanomiAlpha\n", "ZanomiBeta", nullptr, "NoSuchPrinter", "ZanomiBeta",
     "ZanomiBeta", kNone},
    {"LPDEST_naming_an_instance_no_file_saves", kNone, "ZanomiBeta/inst", nullptr, "NoSuchPrinter",
     "ZanomiBeta/inst", "ZanomiBeta/inst", kNone},
    {"LPDEST_naming_an_instance_with_the_queues_options", "Dest ZanomiBeta sides=two-sided-long-edge\n",
     "ZanomiBeta/inst", nullptr, "NoSuchPrinter", "ZanomiBeta/inst", "ZanomiBeta/inst", "sides=two-sided-long-edge"},
    // Set but empty, LPDEST names no destination, and PRINTER is not looked at (lp refuses).
    {"LPDEST_empty_with_PRINTER", kNone, "", "ZanomiBeta", "NoSuchPrinter", kNone, kNone, kNone},
    {"LPDEST_naming_no_queue", "Default ZanomiAlpha\n", "NoSuchQueue", nullptr, "NoSuchPrinter", kNone, kNone, kNone},
    {"PRINTER", kNone, nullptr, "ZanomiAlpha", "NoSuchPrinter", "ZanomiAlpha", "ZanomiAlpha", kNone},
    {"PRINTER_lp_names_none", kNone, nullptr, "lp", "NoSuchPrinter", "FinePrint", "FinePrint", kNone},
    // Of two saved defaults the first counts, as lp takes it; the options of both lines do.
    {"the_first_of_two_saved_defaults", "Default ZanomiAlpha\nDefault ZanomiBeta sides=two-sided-long-edge\n",
     nullptr, nullptr, "NoSuchPrinter", "ZanomiAlpha", "ZanomiAlpha", kNone},
};

INSTANTIATE_TEST_SUITE_P(Scenes, PrinterChoiceOnScheduler, ::testing::ValuesIn(kChoices),
                         [](const auto &info) { return std::string(info.param.name); });

// lpoptions files no one wrote with lpoptions: hundreds of thousands of lines, a link to a
// device that never ends, a pipe no one writes to. The printers are listed within the
// printer system's time, the memory stays flat, and zanomi-pdf, which lists them as it
// starts, finishes as on any other day. Each case runs in a process of its own, so the peak
// memory it reads is its own.
class HostileLpoptions : public PrinterChoiceOnScheduler
{
protected:
    QString savedFile() const { return m_home.filePath(QStringLiteral(".cups/lpoptions")); }

    void SetUp() override
    {
        PrinterChoiceOnScheduler::SetUp();
        ASSERT_TRUE(QDir(m_home.path()).mkpath(QStringLiteral(".cups")));
        // Once before the file is there: the client library and the connection take their
        // memory the first time.
        PrinterSystemConnection warmUp;
        ASSERT_FALSE(printerDestinations(warmUp).list.empty());
    }

    // The peak memory of this process so far, in KiB.
    static long peakMemory()
    {
        rusage usage = {};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    }

    // The printers as the program lists them, under the printer system's time limit, with
    // the peak memory nearly flat: the file's first mebibyte takes some 20 MiB, 80 in the
    // sanitizer build, which keeps freed memory aside; reading on into a device or the whole
    // file would go far past.
    PrinterDestinations listWithFlatMemory()
    {
        const long before = peakMemory();
        PrinterSystemConnection connection;
        PrinterDestinations destinations = printerDestinations(connection);
        EXPECT_FALSE(destinations.silent) << "the listing ran past the printer system's time";
        EXPECT_FALSE(connection.gaveUp()) << "the listing ran past the printer system's time";
        EXPECT_LT(peakMemory() - before, 128 * 1024) << "KiB more at the peak";
        return destinations;
    }

    // zanomi-pdf with the same home ends by itself, within its time, and does not take the
    // wait for the file as a printer system that does not answer.
    void pdfCommandFinishes()
    {
        RunOptions withHome;
        withHome.environment << QStringLiteral("HOME=") + m_home.path();
        withHome.timeoutMs = 30000;
        const CommandRun run =
            runProgram(QStringLiteral(ZANOMI_PDF_EXECUTABLE), {m_home.filePath(QStringLiteral("sheet.pdf"))}, withHome);
        ASSERT_TRUE(run.finished) << "zanomi-pdf still runs after 30 s";
        EXPECT_EQ(run.exitCode, 0) << run;
        EXPECT_FALSE(run.err.contains(QStringLiteral("応答しない"))) << run;
    }
};

TEST_F(HostileLpoptions, TwoHundredThousandLinesAreReadInLinearTime)
{
    // 200,000 instances of one queue (8 MB), no default among them: the scheduler's counts.
    QByteArray text;
    for (int i = 0; i < 200000; ++i)
        text += "Dest ZanomiAlpha/copy" + QByteArray::number(i) + " sides=two-sided-long-edge\n";
    QFile file(savedFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(text), text.size());
    file.close();

    const PrinterDestinations destinations = listWithFlatMemory();
    EXPECT_EQ(destinations.defaultId, lpstatDefault());
    EXPECT_EQ(destinations.defaultId, QStringLiteral("FinePrint"));
    const auto first = std::ranges::find(destinations.list, QStringLiteral("ZanomiAlpha/copy0"), &PrinterDestination::id);
    ASSERT_NE(first, destinations.list.end()) << "the file's first lines were not read";
    EXPECT_EQ(first->savedOptions, (PrinterOptions{{"sides", "two-sided-long-edge"}}));
    pdfCommandFinishes();
}

TEST_F(HostileLpoptions, ALinkToADeviceIsNotRead)
{
    // lpstat would read /dev/zero for ever: the scheduler's default counts here.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), savedFile()));
    EXPECT_EQ(listWithFlatMemory().defaultId, QStringLiteral("FinePrint"));
    pdfCommandFinishes();
}

TEST_F(HostileLpoptions, APipeNoOneWritesToIsNotWaitedOn)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(savedFile()).constData(), 0600), 0);
    // In a process of its own first: waiting on the pipe would hold this one for ever.
    pdfCommandFinishes();
    if (!HasFailure()) {
        EXPECT_EQ(listWithFlatMemory().defaultId, QStringLiteral("FinePrint"));
    }
}

} // namespace
} // namespace zanomi
