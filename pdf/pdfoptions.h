// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// zanomi-pdf's command line: its options, the help and version texts, and the reading of a
// command line into the settings of a batch and the name of the file to make.
//
// Every setting of the window has an option with the window's initial value as its default;
// a choice is given by name (--polygon square), a number or a question line as typed in the
// window.

#include <exception>
#include <utility>

#include <QCommandLineParser>
#include <QString>

#include "pdf/commandenvironment.h"
#include "pdf/worksheetbatch.h"

namespace zanomi {

// The file name that means standard output.
inline const QString kStandardOutput = QStringLiteral("-");

// The command line itself is wrong: an unknown option or choice, no file name or more than
// one. Not a refused setting: the command ends with its own status and a pointer to --help.
class UsageError : public std::exception
{
public:
    explicit UsageError(QString message) : m_message(std::move(message)) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return "usage"; }

private:
    QString m_message;
};

// What a command line asks for.
struct CommandLine
{
    enum class Asked
    {
        Worksheets,
        Help,
        Version,
    };
    Asked asked = Asked::Worksheets;
    QString fileName; // as its bytes were given (files/filenames.h); kStandardOutput for "-"
    BatchRequest request;
};

// The command's options on the toolkit's parser.
void addOptions(QCommandLineParser &parser);

// Reads the command line: the options from its text, the file name from its exact bytes.
// Throws UsageError for a command line that is wrong in itself (the parser's own complaint
// among them), and UserError for an option value with bytes that are no character in the
// locale's encoding. The settings are only read here, not checked: settleBatch() does that.
[[nodiscard]] CommandLine readCommandLine(const CommandArguments &arguments);

// The help wrapped to lines of at most `width` terminal columns, a Japanese character
// counting two.
[[nodiscard]] QString helpText(int width);

// The version and the licence.
[[nodiscard]] QString versionText();

} // namespace zanomi
