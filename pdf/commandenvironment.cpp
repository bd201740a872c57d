// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pdf/commandenvironment.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "files/filenames.h"
#include "files/localeencoding.h"
#include "render/fontsetup.h"
#include "rules/creationtime.h"

namespace zanomi {

namespace {

// The private runtime folder, for a signal handler to remove.
char g_runtimeFolder[PATH_MAX] = {};

// Until the run installs its own handlers (which let it end in order), a signal ends it at
// once as it would have, only without leaving the private runtime folder behind.
extern "C" void removeRuntimeFolderAndStop(int signal)
{
    ::rmdir(g_runtimeFolder);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

const char kRuntimePrefix[] = "/zanomi-pdf-runtime-";

// Removes the empty runtime folders of this user's runs that have ended (killed, so that they
// could not remove their own) from the temporary folder: those whose process is gone.
void removeFoldersOfEndedRuns(const QByteArray &temporary)
{
    DIR *folder = ::opendir(temporary.constData());
    if (!folder)
        return;
    const QByteArray prefix = QByteArray(kRuntimePrefix).mid(1);
    while (const dirent *entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(prefix))
            continue;
        bool isNumber = false;
        const qint64 pid = name.mid(prefix.size()).split('-').value(0).toLongLong(&isNumber);
        const QByteArray path = temporary + '/' + name;
        struct stat status = {};
        if (!isNumber || pid <= 0 || pid == ::getpid() || ::lstat(path.constData(), &status) != 0
            || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
            continue;
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            ::rmdir(path.constData());
    }
    ::closedir(folder);
}

// Qt's own notes (missing runtime folders and the like) mean nothing to a teacher; only what
// this program says goes to standard error.
void quietQtMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        writeError(message);
}

} // namespace

bool reserveStandardStreams()
{
    bool outputWasClosed = false;
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        outputWasClosed = outputWasClosed || fd == STDOUT_FILENO;
        // Taken as the lowest free number, which is this one.
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
    return outputWasClosed;
}

void writeText(const QString &text, std::FILE *stream)
{
    const QByteArray bytes = LocaleEncoding::current().encode(text);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void writeError(const QString &line)
{
    writeText(line + u'\n', stderr);
}

CommandArguments commandArguments(int argc, char **argv)
{
    const LocaleEncoding &encoding = LocaleEncoding::current();
    CommandArguments arguments;
    for (int i = 0; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        arguments.text << encoding.decode(bytes);
        arguments.exact << decodeFileName(bytes);
    }
    return arguments;
}

QString addressSpaceProblem()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return {};
    const auto limitKiB = static_cast<long long>(limit.rlim_cur / 1024);
    if (limitKiB >= kLeastAddressSpaceKiB)
        return {};
    return QStringLiteral("このセッションで使えるメモリの上限（ulimit -v %1）では足りません。"
                          "zanomi-pdf には %2 KiB（%3 MiB）以上が必要です。ulimit -v %2 のように上限を上げてください")
        .arg(limitKiB)
        .arg(kLeastAddressSpaceKiB)
        .arg(kLeastAddressSpaceKiB / 1024);
}

std::optional<std::int64_t> sourceDateEpoch()
{
    return creationTimeFrom(qgetenv("SOURCE_DATE_EPOCH"));
}

// Qt's PDF writer writes the time of writing in local time, in a form whose length depends
// on the zone ("Z" or "+09'00'"); the given creation time takes its place without moving a
// byte, so the form has to be the same in every zone. Nothing else of a run shows a time.
void keepTimesInUtcWhenDated()
{
    const char *epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (epoch && *epoch) {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
    }
}

// Every page's content is compressed through a fresh zlib stream, and Qt's PDF writer reads
// the page into a 16 MiB buffer and compresses it into another of that size; the recording
// and drawing of a page allocate and free as much again as the stream. glibc would map each
// of those buffers afresh for every page and hand it back after it (a page fault at a time
// for what is touched, a system call and a flush of the page tables for the rest), which cost
// a long batch more than a third of its time. Kept instead in the heap, under the largest
// threshold glibc takes, the memory of one page serves every page; only what a page touches
// is ever resident.
void keepPageMemory()
{
#ifdef __GLIBC__
    constexpr int kLargestKeptBlock = 32 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kLargestKeptBlock);
    mallopt(M_TRIM_THRESHOLD, 2 * kLargestKeptBlock);
#endif
}

// What keepPageMemory() keeps is not all reused alike: small blocks that outlive a page (the
// document's cross-reference table, the texts measured last) settle in the space a page's
// buffers left, the next page's buffers then take memory further on, and what the pages
// touched on the way would stay resident, a few KiB more for every page. Every so many pages
// the free memory is handed back, so the peak stays that of the first pages whatever the
// count.
void handBackPageMemory(int pagesWritten)
{
#ifdef __GLIBC__
    constexpr int kPagesBetween = 256;
    if (pagesWritten % kPagesBetween == 0)
        malloc_trim(0);
#endif
}

OffscreenToolkit::OffscreenToolkit()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A desktop's theme or input plug-ins have nothing to do with a PDF and may need the
    // display that is not there.
    qunsetenv("QT_QPA_PLATFORMTHEME");
    qunsetenv("QT_QPA_GENERIC_PLUGINS");
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QByteArray temporary = QFile::encodeName(QDir::tempPath());
    removeFoldersOfEndedRuns(temporary);
    // mkdtemp() makes it readable by its owner only, as a runtime folder must be. The name
    // holds the run's process number, so that a run killed before it could remove its folder
    // leaves it only until the next run.
    QByteArray pattern = temporary + kRuntimePrefix + QByteArray::number(::getpid()) + "-XXXXXX";
    if (pattern.size() >= qsizetype(sizeof g_runtimeFolder) || ::mkdtemp(pattern.data()) == nullptr)
        return;
    m_runtimeFolder = pattern;
    qputenv("XDG_RUNTIME_DIR", m_runtimeFolder);
    std::copy(pattern.begin(), pattern.end(), g_runtimeFolder);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current = {};
        // A signal the session ignores (nohup) stays ignored.
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
            continue;
        struct sigaction removing = {};
        removing.sa_handler = removeRuntimeFolderAndStop;
        sigemptyset(&removing.sa_mask);
        ::sigaction(signal, &removing, nullptr);
    }
}

OffscreenToolkit::~OffscreenToolkit()
{
    if (!m_runtimeFolder.isEmpty())
        ::rmdir(m_runtimeFolder.constData());
}

// Destroyed in the reverse order: the translator before the application object.
struct CommandApplication::Parts
{
    explicit Parts(const char *programPath)
        : name(programPath ? programPath : "zanomi-pdf"), arguments{name.data(), nullptr}, application(argc, arguments)
    {
    }

    QByteArray name;
    int argc = 1;
    char *arguments[2];
    QGuiApplication application;
    QTranslator toolkitTexts;
};

CommandApplication::CommandApplication(const char *programPath)
{
    qInstallMessageHandler(quietQtMessages);
    m_parts = std::make_unique<Parts>(programPath);
    QCoreApplication::setApplicationName(QStringLiteral("zanomi-pdf"));
    installFontSubstitutions();
    // The parser's own headings and complaints in Japanese, like everything else it says.
    if (m_parts->toolkitTexts.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&m_parts->toolkitTexts);
}

CommandApplication::~CommandApplication() = default;

} // namespace zanomi
