// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The PDF command's command line: any list of arguments is either taken, or refused with a
// message for the teacher (a wrong command line, or settings the window would refuse too);
// nothing crashes or hangs, and what is taken is sound: the range holds, the count is within
// its limit, the last worksheet number fits, and the generator accepts the settings.
//
// Input: the arguments, one per line (after the program's name). They are read and settled
// by the command's own code, up to the point where it would write the file; no file is
// written.
#include <cstdint>
#include <exception>
#include <limits>
#include <new>
#include <string_view>

#include <QCommandLineParser>

#include "fuzzinput.h"
#include "generator/generator.h"
#include "pdf/pdfoptions.h"
#include "pdf/worksheetbatch.h"
#include "rules/linetext.h"
#include "rules/numberconversion.h"
#include "rules/shiftjis.h"

namespace {

using namespace zanomi;
using zanomi::fuzz::fail;

bool isClearMessage(const QString &message)
{
    if (message.trimmed().isEmpty())
        return false;
    for (const QChar c : message) {
        if (c.unicode() > 0x7f)
            return true; // in the teacher's language
    }
    return false;
}

QStringList argumentsOf(const std::uint8_t *data, std::size_t size)
{
    QStringList arguments{QStringLiteral("zanomi-pdf")};
    std::string_view rest(reinterpret_cast<const char *>(data), size);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view argument = rest.substr(0, end);
        arguments << QString::fromUtf8(argument.data(), qsizetype(argument.size()));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return arguments;
}

void checkBatch(const BatchRequest &request, const WorksheetBatch &batch)
{
    if (batch.count < 1 || batch.count > kMaxBatchCount)
        fail("a count outside its limit was taken", QString::number(batch.count));
    if (std::int64_t(batch.firstNumber) + batch.count - 1 > std::numeric_limits<std::int32_t>::max())
        fail("the last worksheet number does not fit", QString::number(batch.firstNumber));
    const auto min = tryToInt32(batch.plan.range.minText);
    const auto max = tryToInt32(batch.plan.range.maxText);
    const int corners = int(batch.plan.choices.polygonKind) + 3;
    if (!min || !max || *min >= *max || std::int64_t(*max) < std::int64_t(*min) + corners + 4)
        fail("a range the window would repair or refuse was taken",
             batch.plan.range.minText + u'|' + batch.plan.range.maxText);
    if (batch.plan.choices.numberKind != NumberKind::Consecutive && batch.plan.choices.placement != Placement::Shuffled)
        fail("a placement the window would reset was taken");
    // A typed question line is held to the window's field; a composed one is the window's.
    // Neither holds a control character.
    for (const auto &[typed, taken] : {std::pair(request.line1, batch.plan.line1), std::pair(request.line2, batch.plan.line2)}) {
        if (typed && (taken != lineText(*typed) || shiftJisByteCount(taken) > kQuestionLineBytes))
            fail("a question line the window's field would not hold was taken", taken);
        for (const QChar c : taken) {
            if (c.category() == QChar::Other_Control)
                fail("a control character would be printed", taken);
        }
    }
    const QString problem = generationProblem(batch.generatorInput);
    if (!problem.isEmpty())
        fail("settings the generator refuses were taken", problem);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QStringList arguments = argumentsOf(data, size);

    // The toolkit's parser refuses a command line in its own words (Japanese only in the
    // command, which loads the toolkit's translation); they must say something.
    QCommandLineParser parser;
    addOptions(parser);
    if (!parser.parse(arguments)) {
        if (parser.errorText().trimmed().isEmpty())
            fail("a refused command line without a message", arguments.join(u' '));
        return 0;
    }

    // As the command does it: the options first, then the file name, then the settings.
    try {
        const CommandLine line = readCommandLine({arguments, arguments});
        if (line.asked == CommandLine::Asked::Help) {
            if (helpText(80).isEmpty())
                fail("no help text");
            return 0;
        }
        if (line.asked == CommandLine::Asked::Worksheets) {
            if (line.fileName.isEmpty())
                fail("an empty file name was taken", arguments.join(u' '));
            checkBatch(line.request, settleBatch(line.request));
        }
    } catch (const UsageError &error) {
        if (!isClearMessage(error.message()))
            fail("an unclear usage message", error.message());
    } catch (const std::bad_alloc &) {
        fail("out of memory on a command line");
    } catch (const std::exception &error) {
        // ConversionError, UserError or GenerationError: the window's own words.
        if (!isClearMessage(QString::fromUtf8(error.what())))
            fail("an unclear refusal", QString::fromUtf8(error.what()));
    }
    return 0;
}
