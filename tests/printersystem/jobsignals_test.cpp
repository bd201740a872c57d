// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A hang-up, Ctrl+C or a termination while a job goes out: a program with the window's
// handlers (jobsignal_helper) withdraws the job the printer system created, within the job's
// time, and then ends by the signal as it would have without them. Outside a job the signal
// ends it at once. The scheduler is the suite's fake one, which creates the job and then never
// answers about its document, and counts the jobs withdrawn.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>

#include "fakeprintersystem.h"
#include "printersystem/printersystemconnection.h"
#include "testhelpers.h"

extern char **environ;

namespace zanomi {
namespace {

using namespace std::chrono_literals;

struct SignalRow
{
    const char *name;
    int signal;
    bool duringJob; // sent while the job goes out; else while nothing is printed
};

void PrintTo(const SignalRow &row, std::ostream *os) { *os << row.name; }

// The helper, started on the fake scheduler; its standard input and output are pipes.
class Helper
{
public:
    Helper(const QString &server, const char *mode)
    {
        int in[2];
        int out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        std::vector<std::string> environment;
        for (char **variable = environ; *variable; ++variable) {
            if (std::strncmp(*variable, "CUPS_SERVER=", 12) != 0)
                environment.emplace_back(*variable);
        }
        environment.push_back("CUPS_SERVER=" + server.toStdString());
        std::vector<char *> envp;
        for (std::string &variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        const std::string program = ZANOMI_JOBSIGNAL_HELPER;
        char *argv[] = {const_cast<char *>(program.c_str()), const_cast<char *>(mode), nullptr};
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_input = in[1];
        m_output = out[0];
    }
    ~Helper()
    {
        if (m_pid > 0 && !m_status) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        for (const int fd : {m_input, m_output}) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    pid_t pid() const { return m_pid; }

    // Whether it said it has its handlers.
    bool ready()
    {
        char said[6] = {};
        return ::read(m_output, said, 5) == 5 && std::string(said) == "ready";
    }

    // How it ended, once it has; waits at most the bound.
    std::optional<int> endedWithin(std::chrono::milliseconds bound)
    {
        waitUntil([&] {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
                m_status = status;
            return m_status.has_value();
        }, bound);
        return m_status;
    }

private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    std::optional<int> m_status;
};

class TerminationSignal : public ::testing::TestWithParam<SignalRow>
{
};

TEST_P(TerminationSignal, WithdrawsTheJobUnderWayThenEndsAsTheSignalWould)
{
    const SignalRow &row = GetParam();
    FakePrinterSystem fake(FakePrinterSystem::Behaviour::StallsOnJob);
    ASSERT_FALSE(fake.socketPath().isEmpty());
    Helper helper(fake.socketPath(), row.duringJob ? "job" : "idle");
    ASSERT_GT(helper.pid(), 0);
    ASSERT_TRUE(helper.ready()) << "the helper did not start";
    if (row.duringJob) {
        ASSERT_TRUE(waitUntil([&] { return fake.jobsCreated() == 1; }, 30s)) << "the job was never created";
    }
    ASSERT_EQ(::kill(helper.pid(), row.signal), 0);

    // The job's own time, and the second its withdrawal has, are the most it may take.
    const std::optional<int> status = helper.endedWithin(kPrinterJobAnswerTime + 1s + 3s);
    ASSERT_TRUE(status) << "still runs after the job's time";
    EXPECT_TRUE(WIFSIGNALED(*status)) << "ended by itself, status " << *status;
    if (WIFSIGNALED(*status)) {
        EXPECT_EQ(WTERMSIG(*status), row.signal);
    }
    EXPECT_EQ(fake.jobsCancelled(), row.duringJob ? 1 : 0);
    EXPECT_EQ(fake.documentsReceived(), 0);
}

const SignalRow kSignals[] = {
    {"termination_during_a_job", SIGTERM, true},
    {"ctrl_c_during_a_job", SIGINT, true},
    {"hang_up_during_a_job", SIGHUP, true},
    {"termination_with_no_job", SIGTERM, false},
};

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignal, ::testing::ValuesIn(kSignals),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace zanomi
