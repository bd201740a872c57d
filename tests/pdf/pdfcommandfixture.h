// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the tests of zanomi-pdf share: the command run as a teacher or a scheduled job runs it
// (the real executable, with real arguments, or spawned with raw bytes and a changed
// environment), the fixture that gives each test a folder of its own on the suite's CUPS
// sandbox, and worksheets read back from the PDF files it writes, the way a teacher checks
// them (numbers, question text, every answer fitting its question).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "commandrun.h"
#include "cupssandbox.h"
#include "pdf/worksheetbatch.h"
#include "pdfreadback.h"
#include "printersystem/pagegeometry.h"
#include "printersystem/printerpage.h"
#include "render/polygonfigure.h"
#include "worksheet/worksheetdocument.h"
#include "silentprintersystem.h"
#include "testhelpers.h"

namespace zanomi {


const QString kCommand = QStringLiteral(ZANOMI_PDF_EXECUTABLE);

const QString kUsageHint = QStringLiteral("使い方は zanomi-pdf --help で確認できます。\n");

// ---- Running the command -----------------------------------------------------------------

inline CommandRun runPdf(const QStringList &arguments, const RunOptions &options = {})
{
    return runProgram(kCommand, arguments, options);
}

// Everything in a folder, hidden leftovers included.
inline QStringList folderContent(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class PdfCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString problem = cupsSandboxProblem();
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        ASSERT_TRUE(QFileInfo(kCommand).isExecutable()) << kCommand.toStdString();
        ASSERT_TRUE(folder.isValid());
    }

    QString path(const QString &name) const { return folder.filePath(name); }

    QTemporaryDir folder;
};

// ---- Reading worksheets back from the PDF ------------------------------------------------

inline double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// One figure as it stands on paper: the numbers in its circles by vertex and the values
// beside its edges by label (label j on the edge from vertex j-1 to vertex j).
struct FigureOnPaper
{
    std::map<int, std::int64_t> vertices;
    std::map<int, std::int64_t> labels;
    QStringList strays;
};

struct SheetOnPaper
{
    QStringList numbers;          // words "問題No.…"
    QString text;                 // the page's text without blanks, as a search finds it
    std::array<FigureOnPaper, 6> figures;
};

// What a search of the paper's text finds for a text: blanks do not survive, and the glyph
// that the full-width tilde shares with the wave dash is named by the wave dash.
inline QString searchable(QString text)
{
    text.replace(QChar(0xFF5E), QChar(0x301C));
    text.remove(QRegularExpression(QStringLiteral("[\\s\\x{3000}]")));
    return text;
}

// Below the header every whole number belongs to the figure in whose slot it stands, as the
// number in a circle when it is centred on a vertex, else as the value of the nearest edge.
inline SheetOnPaper readSheet(const QString &pdf, int page, int polygonKind)
{
    static const QRegularExpression kWhole(QStringLiteral("^-?\\d+$"));
    SheetOnPaper sheet;
    sheet.text = searchable(pdfPageText(pdf, page));
    const std::vector<std::vector<PdfText>> pages = readPdfTexts(pdf);
    if (page >= int(pages.size()))
        return sheet;
    std::array<FigureGeometry, 6> figures;
    for (size_t slot = 0; slot < figures.size(); ++slot)
        figures[slot] = figureGeometry(PolygonKind(polygonKind), kFigureSlots[slot], kFigureRadius);

    for (const PdfText &word : inPageUnits(pages[size_t(page)])) {
        if (word.text.startsWith(QStringLiteral("問題No.")))
            sheet.numbers << word.text;
        const QPointF centre = word.box.center();
        if (!kWhole.match(word.text).hasMatch() || centre.y() < 440)
            continue;
        const auto slotIt = std::min_element(kFigureSlots.begin(), kFigureSlots.end(), [&](QPoint a, QPoint b) {
            return distance(centre, a) < distance(centre, b);
        });
        const size_t slot = size_t(slotIt - kFigureSlots.begin());
        FigureOnPaper &figure = sheet.figures[slot];
        const FigureGeometry &geometry = figures[slot];
        const auto nearest = [&](const std::vector<QPoint> &points) {
            int best = 0;
            for (int i = 1; i < int(points.size()); ++i) {
                if (distance(centre, points[size_t(i)]) < distance(centre, points[size_t(best)]))
                    best = i;
            }
            return std::pair{best, distance(centre, points[size_t(best)])};
        };
        const auto [vertex, offVertex] = nearest(geometry.vertices);
        const auto [label, offLabel] = nearest(geometry.labels);
        const std::int64_t value = word.text.toLongLong();
        if (offVertex < 40 && !figure.vertices.count(vertex))
            figure.vertices[vertex] = value;
        else if (offLabel < 150 && offLabel < offVertex && !figure.labels.count(label))
            figure.labels[label] = value;
        else
            figure.strays << word.text;
    }
    return sheet;
}

inline std::int64_t edgeValue(int operation, std::int64_t first, std::int64_t second)
{
    return operation == 0 ? first + second : first * second;
}

// An answer sheet: every circle filled, every edge value the sum or product of the numbers
// at its two ends.
inline void expectAnswerSheet(const SheetOnPaper &sheet, int vertexCount, int operation)
{
    for (int slot = 0; slot < 6; ++slot) {
        SCOPED_TRACE("figure " + std::to_string(slot));
        const FigureOnPaper &figure = sheet.figures[size_t(slot)];
        EXPECT_TRUE(figure.strays.isEmpty()) << figure.strays.join(u' ').toStdString();
        ASSERT_EQ(int(figure.vertices.size()), vertexCount);
        ASSERT_EQ(int(figure.labels.size()), vertexCount);
        for (int j = 0; j < vertexCount; ++j) {
            const int previous = (j + vertexCount - 1) % vertexCount;
            EXPECT_EQ(figure.labels.at(j), edgeValue(operation, figure.vertices.at(previous), figure.vertices.at(j)))
                << "edge " << j;
        }
    }
}

// A question sheet belongs to its answer sheet: the same edge values in every figure, and
// the hint (if any) the number the answer has in that circle.
inline void expectQuestionOf(const SheetOnPaper &question, const SheetOnPaper &answer, bool hint)
{
    for (int slot = 0; slot < 6; ++slot) {
        SCOPED_TRACE("figure " + std::to_string(slot));
        const FigureOnPaper &asked = question.figures[size_t(slot)];
        const FigureOnPaper &solved = answer.figures[size_t(slot)];
        EXPECT_TRUE(asked.strays.isEmpty()) << asked.strays.join(u' ').toStdString();
        EXPECT_EQ(asked.labels, solved.labels);
        ASSERT_EQ(asked.vertices.size(), hint ? 1u : 0u);
        for (const auto &[vertex, value] : asked.vertices)
            EXPECT_EQ(value, solved.vertices.at(vertex)) << "hint at vertex " << vertex;
    }
}

// The numbers of every figure are of the chosen kind, from the settled range.
inline void expectNumberKind(const SheetOnPaper &answer, int numberKind, std::int64_t min, std::int64_t max)
{
    for (int slot = 0; slot < 6; ++slot) {
        SCOPED_TRACE("figure " + std::to_string(slot));
        std::vector<std::int64_t> values;
        for (const auto &[vertex, value] : answer.figures[size_t(slot)].vertices)
            values.push_back(value);
        std::sort(values.begin(), values.end());
        ASSERT_FALSE(values.empty());
        if (numberKind != 0) {
            EXPECT_EQ(std::count(values.begin(), values.end(), 0), 0) << "0 is never drawn";
        }
        if (numberKind == 2) {
            // The derived negative numbers may be equal; the drawn positive ones may not.
            EXPECT_EQ(std::accumulate(values.begin(), values.end(), std::int64_t(0)), 0);
            std::vector<std::int64_t> positive;
            std::copy_if(values.begin(), values.end(), std::back_inserter(positive), [](std::int64_t v) { return v > 0; });
            EXPECT_EQ(std::adjacent_find(positive.begin(), positive.end()), positive.end()) << "a number drawn twice";
            for (std::int64_t value : positive) {
                EXPECT_GE(value, min);
                EXPECT_LE(value, max);
            }
            continue;
        }
        EXPECT_EQ(std::adjacent_find(values.begin(), values.end()), values.end()) << "a number used twice";
        EXPECT_GE(values.front(), min);
        EXPECT_LE(values.back(), max);
        if (numberKind == 0) {
            EXPECT_EQ(values.back() - values.front(), std::int64_t(values.size()) - 1) << "not a run";
        }
    }
}

// The file without the moments it names: creation and modification date and the file
// identifier are blanked.
inline QByteArray withoutDates(QByteArray pdf)
{
    QString text = QString::fromLatin1(pdf);
    for (const char *pattern : {"/CreationDate\\s*\\([^)]*\\)", "/ModDate\\s*\\([^)]*\\)", "/ID\\s*\\[[^\\]]*\\]"}) {
        text.replace(QRegularExpression(QString::fromLatin1(pattern)), QStringLiteral("<blanked>"));
    }
    return text.toLatin1();
}

// zanomi-pdf started with its arguments as raw bytes (QProcess would pass them as UTF-8), the
// environment changed ("NAME=value" sets, "-NAME" removes) and standard output on a
// descriptor of the test's (or inherited).
class SpawnedPdf
{
public:
    explicit SpawnedPdf(const std::vector<QByteArray> &arguments, const QStringList &environment = {},
                        int outputFd = -1)
    {
        std::vector<QByteArray> variables;
        for (char **variable = environ; *variable; ++variable)
            variables.emplace_back(*variable);
        for (const QString &change : environment) {
            const QByteArray name = (change.startsWith(u'-') ? change.mid(1) : change.section(u'=', 0, 0)).toUtf8();
            std::erase_if(variables, [&](const QByteArray &v) { return v.startsWith(name + '='); });
            if (!change.startsWith(u'-'))
                variables.push_back(change.toUtf8());
        }
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0)
            return;
        m_err = pipe[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe[1], STDERR_FILENO);
        if (outputFd >= 0)
            posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
        QByteArray program = QFile::encodeName(kCommand);
        std::vector<QByteArray> argumentBytes = arguments;
        std::vector<char *> argv{program.data()};
        for (QByteArray &argument : argumentBytes)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<char *> envp;
        for (QByteArray &variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        if (posix_spawn(&m_pid, program.constData(), &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[1]);
    }

    ~SpawnedPdf()
    {
        if (m_pid > 0 && !m_ended) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_err >= 0)
            ::close(m_err);
    }

    pid_t pid() const { return m_pid; }

    // Waits at most timeoutMs for the end: the exit status (128 + signal when killed, -1 when
    // it has not ended), and all of standard error once it has.
    std::pair<int, QByteArray> finish(int timeoutMs = kProgramTimeoutMs)
    {
        int status = 0;
        if (m_pid > 0 && !m_ended) {
            waitUntil(
                [&] {
                    const pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
                    m_ended = ended == m_pid;
                    return ended != 0; // ended, or no such child to wait for
                },
                std::chrono::milliseconds(timeoutMs));
        }
        if (!m_ended)
            return {-1, QByteArray()};
        QByteArray err;
        char buffer[4096];
        for (ssize_t n; (n = ::read(m_err, buffer, sizeof buffer)) > 0;)
            err.append(buffer, n);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), err};
    }

private:
    pid_t m_pid = 0;
    int m_err = -1;
    bool m_ended = false;
};

} // namespace zanomi
