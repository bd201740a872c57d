// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the printer system refused or failed to do, in the program's own words: a job it did
// not take, a printer it did not answer for. Like every error of the program it carries its
// message as UTF-8 in what(), so the window's error report and zanomi-pdf show it as they show
// any other (with reportText()'s full stop).

#include <stdexcept>

#include <QString>

namespace zanomi {

class PrinterSystemError : public std::runtime_error
{
public:
    explicit PrinterSystemError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

} // namespace zanomi
