// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// An error in the program's own words: settings that cannot make a worksheet, printing that
// cannot go on. Like every error of the program it carries its message as UTF-8 in what();
// the error report shows it to the teacher, and zanomi-pdf writes it on standard error, both
// as reportText() puts it.

#include <stdexcept>

#include <QString>

namespace zanomi {

class UserError : public std::runtime_error
{
public:
    explicit UserError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// The text an error is reported with: the message with a full stop appended, unless it
// already ends with one.
inline QString reportText(const QString &message)
{
    if (message.endsWith(u'.'))
        return message;
    return message + u'.';
}

} // namespace zanomi
