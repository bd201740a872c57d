// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The application object of the window and of the tests of the windows.

#include <QApplication>

namespace zanomi {

// An exception escaping any event handler is reported (widgets/errorreport.h) instead of
// ending the program; the event is abandoned there and the program goes on.
class ReportingApplication : public QApplication
{
public:
    ReportingApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace zanomi
