// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/commandenvironment.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <clocale>
#include <cstdlib>

#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "files/filenames.h"

namespace zanomi {

namespace {

// One iconv conversion for the length of a call.
class Conversion
{
public:
    Conversion(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Conversion()
    {
        if (isOpen())
            iconv_close(m_cd);
    }
    Conversion(const Conversion &) = delete;
    Conversion &operator=(const Conversion &) = delete;

    bool isOpen() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as it can; stops at a byte it cannot convert (errno EILSEQ or EINVAL)
    // and leaves `in` there, after putting out everything before it.
    bool convert(const char *&in, size_t &inLeft, QByteArray &out)
    {
        char buffer[4096];
        while (inLeft > 0) {
            char *next = buffer;
            size_t room = sizeof buffer;
            char *from = const_cast<char *>(in);
            const size_t done = iconv(m_cd, &from, &inLeft, &next, &room);
            const int error = errno;
            in = from;
            out.append(buffer, next - buffer);
            if (done != size_t(-1))
                continue;
            if (error != E2BIG)
                return false;
        }
        // The end of the text may leave a shift state to close.
        char *next = buffer;
        size_t room = sizeof buffer;
        iconv(m_cd, nullptr, nullptr, &next, &room);
        out.append(buffer, next - buffer);
        return true;
    }

    void reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t m_cd;
};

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

bool isUtf8(const QByteArray &codeset)
{
    const QByteArray name = codeset.toUpper();
    return name == "UTF-8" || name == "UTF8";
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

const LocaleEncoding &LocaleEncoding::current()
{
    static const LocaleEncoding encoding;
    return encoding;
}

LocaleEncoding::LocaleEncoding()
{
    std::setlocale(LC_ALL, "");
    m_codeset = nl_langinfo(CODESET);
    // A locale the system does not have leaves "C", whose codeset glibc calls ASCII; a
    // terminal that sends anything else sends UTF-8 nowadays, and so does the toolkit.
    if (m_codeset.isEmpty() || m_codeset == "ANSI_X3.4-1968")
        m_codeset = "UTF-8";
    m_utf8 = isUtf8(m_codeset);
}

QString LocaleEncoding::decode(const QByteArray &bytes) const
{
    if (m_utf8)
        return decodeFileName(bytes);
    Conversion conversion("UTF-8", m_codeset.constData());
    if (!conversion.isOpen())
        return decodeFileName(bytes);
    QString text;
    const char *in = bytes.constData();
    size_t inLeft = size_t(bytes.size());
    while (inLeft > 0) {
        QByteArray utf8;
        const bool whole = conversion.convert(in, inLeft, utf8);
        text += QString::fromUtf8(utf8);
        if (whole)
            break;
        text += decodeFileName(QByteArray(in, 1));
        ++in;
        --inLeft;
        conversion.reset();
    }
    return text;
}

QByteArray LocaleEncoding::encode(const QString &text) const
{
    if (m_utf8)
        return text.toUtf8();
    Conversion conversion((m_codeset + "//TRANSLIT").constData(), "UTF-8");
    if (!conversion.isOpen())
        return text.toUtf8();
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    const char *in = utf8.constData();
    size_t inLeft = size_t(utf8.size());
    while (inLeft > 0 && !conversion.convert(in, inLeft, out)) {
        // Not even transliterated: one character, all its bytes, becomes "?".
        out += '?';
        do {
            ++in;
            --inLeft;
        } while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
        conversion.reset();
    }
    return out;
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

bool holdsUndecodedBytes(const QString &text)
{
    // Where decodeFileName() keeps a byte that is no character (files/filenames.cpp).
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF; });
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

OffscreenToolkit::OffscreenToolkit()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A desktop's theme or input plug-ins have nothing to do with a PDF and may need the
    // display that is not there.
    qunsetenv("QT_QPA_PLATFORMTHEME");
    qunsetenv("QT_QPA_GENERIC_PLUGINS");
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    // mkdtemp() makes it readable by its owner only, as a runtime folder must be.
    QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/zanomi-pdf-runtime-XXXXXX";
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

} // namespace zanomi
