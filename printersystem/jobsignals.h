// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A hang-up, Ctrl+C or a termination (SIGHUP, SIGINT, SIGTERM) while a print job goes out.
// Ended at once, the program would leave the job the printer system created waiting in its
// queue without its document. With the handlers installed, such a signal is only noted while
// a job goes out: the job stops, is withdrawn (Cancel-Job) within its own time, and then the
// signal ends the program as it would have, with the status it gives (the shell's 129, 130,
// 143). Outside a job the signal ends the program at once, as without the handlers.

namespace zanomi {

// Installs the handlers, for the rest of the process's life; the window does so as it starts.
void withdrawJobsOnTermination();

// A job going out, from before it is created until it is withdrawn or taken whole (one at a
// time for each thread that prints). Made and ended by submitPdf() (printjob.h).
class JobUnderWay
{
public:
    JobUnderWay();
    // When a signal was noted meanwhile, ends the program by it: the job is withdrawn by then.
    ~JobUnderWay();
    JobUnderWay(const JobUnderWay &) = delete;
    JobUnderWay &operator=(const JobUnderWay &) = delete;

    // Whether a signal was noted that is to end the program once the job is withdrawn.
    static bool stopRequested();
};

} // namespace zanomi
