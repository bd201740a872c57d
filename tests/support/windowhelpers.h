// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Small helpers the tests of the windows share.

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "testhelpers.h"
#include "widgets/errorreport.h"

namespace zanomi {

// Collects the program's error reports instead of showing a modal box.
class ReportedErrors
{
public:
    ReportedErrors()
        : m_previous(setErrorReporter([this](const QString &text) { messages.append(text); }))
    {
    }
    ~ReportedErrors() { setErrorReporter(std::move(m_previous)); }
    ReportedErrors(const ReportedErrors &) = delete;
    ReportedErrors &operator=(const ReportedErrors &) = delete;

    QStringList messages;

private:
    ErrorReporter m_previous;
};

// Types text as the keyboard (or an input method) delivers it, one character at a time.
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

} // namespace zanomi
