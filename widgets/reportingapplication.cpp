// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/reportingapplication.h"

#include "widgets/errorreport.h"

namespace zanomi {

// Wraps Qt's event delivery in a catch-all that hands the exception to the error report.
ReportingApplication::ReportingApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool ReportingApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportCurrentException();
        // The abandoned event counts as handled for whoever sent it.
        return true;
    }
}

} // namespace zanomi
