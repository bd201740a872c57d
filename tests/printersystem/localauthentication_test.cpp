// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The suite's real scheduler asking who prints, as schools set it up: where lp prints as the
// user at the keyboard without a prompt (the local socket's peer credentials, or the local
// certificate of a scheduler that lets only its system group print), the program's job
// prints too, asking nobody; where only a password would do, the teacher is told that one is
// needed and nothing is sent.
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "commandrun.h"
#include "cupssandbox.h"
#include "printersystem/printersystemerror.h"
#include "printersystem/printjob.h"
#include "testhelpers.h"

namespace zanomi {
namespace {

const QString kQueue = QStringLiteral("FinePrint");

struct AuthenticationRow
{
    const char *name;
    const char *policy;       // cups-sandbox.sh policy
    bool certificateFolder;   // the client finds the scheduler's certificates (CUPS_STATEDIR)
    const char *refusal;      // the message holds it; empty: the job prints, as with lp
};

void PrintTo(const AuthenticationRow &row, std::ostream *os) { *os << row.name; }

class AuthenticatingScheduler : public ::testing::TestWithParam<AuthenticationRow>
{
protected:
    void SetUp() override
    {
        const QString problem = cupsSandboxProblem();
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        if (GetParam().certificateFolder)
            qputenv("CUPS_STATEDIR", QFileInfo(qEnvironmentVariable("CUPS_SERVER")).absolutePath().toUtf8() + "/state");
        ASSERT_TRUE(runCupsSandbox({QStringLiteral("policy"), QString::fromUtf8(GetParam().policy)}));
    }
    void TearDown() override
    {
        qunsetenv("CUPS_STATEDIR");
        // Later tests share the scheduler.
        ASSERT_TRUE(runCupsSandbox({QStringLiteral("policy"), QStringLiteral("open")}));
    }
};

// A PDF of one empty page, which the sandbox's queue stores as it comes.
const QByteArray kPdf = QByteArrayLiteral(
    "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
    "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
    "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]>>endobj\n"
    "trailer<</Root 1 0 R>>\n%%EOF\n");

TEST_P(AuthenticatingScheduler, TheJobGoesAsLpSendsItAndNoPasswordIsAskedFor)
{
    const AuthenticationRow &row = GetParam();
    const bool prints = !*row.refusal;

    // The row's claim about lp, with nothing to type a password into.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString document = folder.filePath(QStringLiteral("page.pdf"));
    {
        QFile file(document);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kPdf);
    }
    int before = lastPrintedJobId();
    const CommandRun lp = runProgram(QStringLiteral("lp"), {QStringLiteral("-d"), kQueue, document});
    EXPECT_EQ(lp.exitCode == 0, prints) << "the row's claim about lp: " << lp;
    if (prints) {
        const std::optional<PrintedJob> job = waitForPrintedJob(before);
        ASSERT_TRUE(job) << "lp's job never reached the queue";
        before = job->id;
    }

    // The job goes out on a thread of its own, as the window sends it: the client library
    // reads where the certificates are once for each thread.
    std::optional<QString> refused;
    std::thread printing([&] {
        try {
            submitPdf({kQueue, QStringLiteral("local"), {}}, kPdf);
        } catch (const PrinterSystemError &error) {
            refused = QString::fromUtf8(error.what());
        }
    });
    printing.join();

    if (prints) {
        EXPECT_FALSE(refused) << refused->toStdString();
        const std::optional<PrintedJob> job = waitForPrintedJob(before);
        ASSERT_TRUE(job) << "the job never reached the queue";
        EXPECT_EQ(job->title, QStringLiteral("local"));
        return;
    }
    ASSERT_TRUE(refused) << "printed where only a password would do";
    EXPECT_TRUE(refused->startsWith(QString::fromUtf8(row.refusal))) << refused->toStdString();
    ASSERT_TRUE(runCupsSandbox({QStringLiteral("policy"), QStringLiteral("open")}));
    EXPECT_EQ(schedulerJobsAfter(before), kNoJobs);
}

const AuthenticationRow kRows[] = {
    // AuthType Basic on the job operations, as a scheduler is installed: the peer
    // credentials of the local socket.
    {"basic_on_job_operations", "jobs", false, ""},
    // The job operations for the system group only: the local certificate, which the user
    // may read.
    {"system_group_only_with_the_certificate_readable", "system", true, ""},
    // Without the certificate the user is not known to be of the system group.
    {"system_group_only_without_the_certificate", "system", false,
     "印刷システム（CUPS）が、プリンタ「FinePrint」に印刷するにはユーザー名とパスワードが必要だと答えた"},
    // Basic on every operation, the peer credentials not taken: only a password would do.
    {"a_password_for_everything", "basic", false,
     "印刷システム（CUPS）が、プリンタ「FinePrint」に印刷するにはユーザー名とパスワードが必要だと答えた"},
};

INSTANTIATE_TEST_SUITE_P(Policies, AuthenticatingScheduler, ::testing::ValuesIn(kRows),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace zanomi
