// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "printersystem/jobsignals.h"

#include <atomic>
#include <csignal>

namespace zanomi {

namespace {

// The jobs going out in the low bits, the signal noted meanwhile above them: one word, so
// that the handler and the end of a job never miss each other.
std::atomic<unsigned> g_jobs{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "a signal handler may only touch lock-free atomics");
constexpr unsigned kSignalShift = 16;
constexpr unsigned kJobCount = (1u << kSignalShift) - 1;

// Ends the program by the signal, as its default action does.
[[noreturn]] void endBy(int signal)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    // The default action of these signals ends the process; nothing runs past it.
    for (;;)
        ::pause();
}

extern "C" void noteTermination(int signal)
{
    unsigned jobs = g_jobs.load();
    for (;;) {
        if ((jobs & kJobCount) == 0)
            endBy(signal);
        if ((jobs >> kSignalShift) != 0 || g_jobs.compare_exchange_weak(jobs, jobs | (unsigned(signal) << kSignalShift)))
            return;
    }
}

} // namespace

void withdrawJobsOnTermination()
{
    struct sigaction action = {};
    action.sa_handler = &noteTermination;
    sigemptyset(&action.sa_mask);
    // The program's own system calls go on undisturbed.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGHUP, SIGINT, SIGTERM})
        sigaddset(&action.sa_mask, signal);
    for (const int signal : {SIGHUP, SIGINT, SIGTERM})
        ::sigaction(signal, &action, nullptr);
}

JobUnderWay::JobUnderWay()
{
    g_jobs.fetch_add(1);
}

JobUnderWay::~JobUnderWay()
{
    unsigned jobs = g_jobs.load();
    while (!g_jobs.compare_exchange_weak(jobs, jobs - 1)) {
    }
    // The last job going out ends the program by the signal noted.
    if (const unsigned signal = jobs >> kSignalShift; signal != 0 && ((jobs - 1) & kJobCount) == 0)
        endBy(int(signal));
}

bool JobUnderWay::stopRequested()
{
    return (g_jobs.load() >> kSignalShift) != 0;
}

} // namespace zanomi
