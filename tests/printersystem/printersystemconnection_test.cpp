// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One connection to a scheduler of the tests' own that answers without end, as fast as it is
// read: the answer is read up to the most one may hold and then given up as no answer, long
// before the time is up, and the memory it took stays near that much, however fast the
// scheduler sends. Asked of the connection itself, in this process, where its memory can be
// measured: the peak of the resident memory (VmHWM) is set back to the present just before.
#include <gtest/gtest.h>

#include <optional>

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryFile>

#include "cupssandbox.h"
#include "fakeprintersystem.h"
#include "printersystem/cupslibrary.h"
#include "printersystem/printersystemconnection.h"
#include "testhelpers.h"

namespace zanomi {
namespace {

using namespace std::chrono_literals;
using Behaviour = FakePrinterSystem::Behaviour;

// The most an answer may hold is 64 MiB. Read into a buffer that grows as it comes, an answer
// of that size takes some 130 MiB at its peak, and the sanitizer build keeps up to 256 MiB of
// freed memory a while (about 300 MiB in all, measured); read without a limit for the time
// below, a loopback answer takes gigabytes (over 2 GiB in 20 seconds, measured in that build).
constexpr qint64 kMostGrowthKib = 640 * 1024;

// A figure of this process's /proc/self/status, in KiB.
std::optional<qint64> statusKib(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return std::nullopt;
}

// Sets the peak of the resident memory back to what is resident now.
bool resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1 && clear.flush();
}

struct EndlessRow
{
    const char *name;
    bool file; // the PPD fetched into a file, else an IPP answer read into memory
};

void PrintTo(const EndlessRow &row, std::ostream *os) { *os << row.name; }

class EndlessAnswer : public ::testing::TestWithParam<EndlessRow>
{
};

TEST_P(EndlessAnswer, IsGivenUpAtItsLimitWithMemoryBounded)
{
    FakePrinterSystem fake(Behaviour::EndlessAnswers);
    ASSERT_FALSE(fake.socketPath().isEmpty());
    setCupsServer(fake.socketPath());
    const Restore restore([] { setCupsServer({}); });
    QTemporaryFile ppd;
    ASSERT_TRUE(ppd.open());

    ASSERT_TRUE(resetPeakMemory());
    const std::optional<qint64> before = statusKib("VmRSS");
    ASSERT_TRUE(before);
    // Time enough for the whole of the most an answer may hold on a busy machine, each page
    // of it checked by the sanitizers: the limit, not the clock, must end the answer.
    PrinterSystemConnection connection(20s);
    ASSERT_NE(connection.http(), nullptr);
    if (GetParam().file) {
        EXPECT_EQ(connection.fetch("/printers/FinePrint.ppd", ppd.handle()), HTTP_STATUS_ERROR);
        EXPECT_LE(ppd.size(), 64 * 1024 * 1024);
    } else {
        ipp_t *answer = connection.request(connection.cups()->ippNewRequest(IPP_OP_CUPS_GET_PRINTERS), "/");
        EXPECT_EQ(answer, nullptr);
        if (answer)
            connection.cups()->ippDelete(answer);
    }
    EXPECT_EQ(connection.httpStatus(), HTTP_STATUS_ERROR);
    // Given up for its size, not for the time: the teacher is told that what came was no
    // answer, not that nothing came.
    EXPECT_FALSE(connection.gaveUp()) << "read until the time ran out";
    EXPECT_FALSE(printerSystemRefusalMessage(connection, {}, true).isEmpty());
    const std::optional<qint64> peak = statusKib("VmHWM");
    ASSERT_TRUE(peak);
    EXPECT_LT(*peak - *before, kMostGrowthKib) << "KiB more at the peak";
}

INSTANTIATE_TEST_SUITE_P(Answers, EndlessAnswer,
                         ::testing::Values(EndlessRow{"ipp_answer", false}, EndlessRow{"ppd", true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace zanomi
