// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Start-up: what must hold before the settings window can open, and the work that need not
// stand between the start and the window's first frame.

#include <QString>
#include <QtGlobal>

class QWidget;

namespace zanomi {

// Held while the application object connects to the display. Should no display answer
// (none set, as over ssh or from cron, or one that has gone), the toolkit would abort with a
// page of English about reinstalling; instead the program says in Japanese that no display
// was found and ends with status 1. The toolkit's own notes of the connection are kept back
// until it is known whether they were about that, and are let through otherwise.
class DisplayConnection
{
public:
    DisplayConnection();
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection &) = delete;
    DisplayConnection &operator=(const DisplayConnection &) = delete;

    // What the program says when no display answers.
    static QString noDisplayMessage();

private:
    QtMessageHandler m_previous;
};

// The program's name to the desktop, which its menu entry and icon carry.
QString applicationId();

// A refusal to start, said on standard error and in a message box: the box may show no
// readable text when the fonts are what is missing, standard error always does.
void refuseToStart(const QString &message);

// Once `window` has drawn its first frame: the program's icon (the window manager takes it at
// any time), and the worksheet's face, which the first click on プレビュー would otherwise
// have to load.
void finishAfterFirstFrame(QWidget &window);

} // namespace zanomi
