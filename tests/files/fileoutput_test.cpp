// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Files written safely, on the real file system: a side file that takes its name only when
// told (never replacing, or replacing in one step) and leaves nothing behind otherwise, and
// the one write loop, which goes on after a signal, keeps the system's reason for a failed
// write and stops when told while a reader keeps it waiting.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "files/filesink.h"
#include "files/sidefile.h"
#include "files/writeall.h"

namespace zanomi {
namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void putFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList folderContent(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

mode_t accessOf(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// A run of bytes that shows where a piece went missing or came twice.
QByteArray numberedBytes(int size)
{
    QByteArray bytes;
    bytes.reserve(size);
    for (int i = 0; bytes.size() < size; ++i)
        bytes += QByteArray::number(i) + ' ';
    bytes.truncate(size);
    return bytes;
}

struct NamingCase
{
    const char *name;
    SideFile::Naming naming;
};

void PrintTo(const NamingCase &c, std::ostream *out) { *out << c.name; }

class SideFileTest : public ::testing::TestWithParam<NamingCase>
{
protected:
    QTemporaryDir folder;
    QByteArray folderBytes() const { return QFile::encodeName(folder.path()); }
    QString path(const char *name) const { return folder.filePath(QString::fromUtf8(name)); }

    // A side file in the test's folder holding `bytes`, written out to the disk.
    void make(SideFile &file, const QByteArray &bytes, mode_t access = 0640)
    {
        ASSERT_TRUE(file.create(folderBytes(), ".side-", access, GetParam().naming)) << std::strerror(errno);
        ASSERT_TRUE(writeAll(file.fd(), bytes));
        ASSERT_TRUE(file.sync());
    }
};

TEST_P(SideFileTest, LeavesNothingBehindUntilItTakesItsName)
{
    {
        SideFile file;
        make(file, "half a document");
        for (const QString &entry : folderContent(folder.path()))
            EXPECT_TRUE(entry.startsWith(u'.')) << "a side file anyone would see: " << entry.toStdString();
    }
    EXPECT_EQ(folderContent(folder.path()), QStringList());
}

TEST_P(SideFileTest, TakesAFreeNameWithTheAccessAskedFor)
{
    const QByteArray document = numberedBytes(300 * 1024);
    {
        SideFile file;
        make(file, document, 0604);
        ASSERT_TRUE(file.takeNewName(QFile::encodeName(path("sheet.pdf")))) << std::strerror(errno);
    }
    EXPECT_EQ(folderContent(folder.path()), QStringList{QStringLiteral("sheet.pdf")});
    EXPECT_TRUE(fileBytes(path("sheet.pdf")) == document);
    EXPECT_EQ(accessOf(path("sheet.pdf")), mode_t(0604));
}

// Whatever has the name by the time the file is complete keeps it: a file, a link to nowhere.
TEST_P(SideFileTest, NeverTakesANameThatIsTaken)
{
    putFile(path("last-week.pdf"), "last week's worksheets");
    ASSERT_TRUE(QFile::link(QStringLiteral("nowhere.pdf"), path("link.pdf")));
    for (const char *name : {"last-week.pdf", "link.pdf"}) {
        SideFile file;
        make(file, "this week's worksheets");
        errno = 0;
        EXPECT_FALSE(file.takeNewName(QFile::encodeName(path(name))));
        EXPECT_EQ(errno, EEXIST) << name;
    }
    EXPECT_EQ(fileBytes(path("last-week.pdf")), QByteArray("last week's worksheets"));
    EXPECT_EQ(folderContent(folder.path()), (QStringList{QStringLiteral("last-week.pdf"), QStringLiteral("link.pdf")}));
}

// An unnamed file takes a hidden name only for the rename itself, so that nothing is left
// beside the file should the program be killed while it writes.
TEST_P(SideFileTest, ReplacesAFileInOneStep)
{
    putFile(path("print.pdf"), "the old print");
    SideFile file;
    make(file, "the new print", 0600);
    const bool replaced = file.replace(QFile::encodeName(path("print.pdf")));
    ASSERT_TRUE(replaced) << std::strerror(errno);
    EXPECT_EQ(fileBytes(path("print.pdf")), QByteArray("the new print"));
    EXPECT_EQ(accessOf(path("print.pdf")), mode_t(0600));
    EXPECT_EQ(folderContent(folder.path()), QStringList{QStringLiteral("print.pdf")});
}

TEST_P(SideFileTest, SaysWhyAFolderTakesNoFile)
{
    SideFile file;
    errno = 0;
    EXPECT_FALSE(file.create(QFile::encodeName(path("no-such-folder")), ".side-", 0644, GetParam().naming));
    EXPECT_EQ(errno, ENOENT);
    if (::geteuid() == 0)
        return; // root writes into any folder
    ASSERT_EQ(::chmod(folderBytes().constData(), 0500), 0);
    errno = 0;
    EXPECT_FALSE(file.create(folderBytes(), ".side-", 0644, GetParam().naming));
    EXPECT_EQ(errno, EACCES);
    ::chmod(folderBytes().constData(), 0700);
}

INSTANTIATE_TEST_SUITE_P(Namings, SideFileTest,
                         ::testing::Values(NamingCase{"unnamed", SideFile::Naming::Unnamed},
                                           NamingCase{"hidden", SideFile::Naming::Hidden}),
                         [](const ::testing::TestParamInfo<NamingCase> &info) { return std::string(info.param.name); });

TEST(SideFile, TheAccessOfANewFileFollowsTheUmask)
{
    const mode_t previous = ::umask(027);
    EXPECT_EQ(newFileAccess(), mode_t(0640));
    ::umask(previous);
    EXPECT_EQ(newFileAccess(), mode_t(0666 & ~previous));
}

// ---- The write loop ------------------------------------------------------------------------

class Pipe
{
public:
    Pipe() { EXPECT_EQ(::pipe2(m_ends, O_CLOEXEC), 0); }
    ~Pipe()
    {
        closeReadEnd();
        closeWriteEnd();
    }
    int readEnd() const { return m_ends[0]; }
    int writeEnd() const { return m_ends[1]; }
    void closeReadEnd() { closeEnd(0); }
    void closeWriteEnd() { closeEnd(1); }

    // Everything until the write end is closed.
    QByteArray readAll() const
    {
        QByteArray bytes;
        char buffer[16 * 1024];
        for (;;) {
            const ssize_t got = ::read(readEnd(), buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return bytes;
            bytes.append(buffer, got);
        }
    }

    bool isFull() const
    {
        int held = 0;
        return ::ioctl(readEnd(), FIONREAD, &held) == 0 && held >= ::fcntl(readEnd(), F_GETPIPE_SZ);
    }

private:
    void closeEnd(int end)
    {
        if (m_ends[end] >= 0)
            ::close(m_ends[end]);
        m_ends[end] = -1;
    }
    int m_ends[2] = {-1, -1};
};

std::atomic<int> g_signalsCaught{0};

extern "C" void countSignal(int)
{
    g_signalsCaught.fetch_add(1);
}

// A signal that arrives while the output keeps the writer waiting interrupts the write (no
// SA_RESTART here, as with the command's own handlers for Ctrl+C); the loop writes on, and
// every byte arrives once, in order.
TEST(WriteAll, GoesOnAfterAnInterruptedWrite)
{
    struct sigaction counting = {};
    counting.sa_handler = countSignal;
    sigemptyset(&counting.sa_mask);
    struct sigaction previous = {};
    ASSERT_EQ(::sigaction(SIGUSR1, &counting, &previous), 0);
    g_signalsCaught = 0;

    Pipe pipe;
    // Many times what the pipe holds, so that the writer waits in every round of signals.
    const QByteArray document = numberedBytes(1024 * 1024);
    const pthread_t writerThread = ::pthread_self();
    QByteArray received;
    std::thread reader([&] {
        constexpr int kSignals = 50;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (int sent = 1; sent <= kSignals; ++sent) {
            ::pthread_kill(writerThread, SIGUSR1);
            while (g_signalsCaught.load() < sent && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
        }
        received = pipe.readAll();
    });
    const WriteResult result = writeAll(pipe.writeEnd(), document);
    pipe.closeWriteEnd();
    reader.join();
    ::sigaction(SIGUSR1, &previous, nullptr);

    EXPECT_TRUE(result) << std::strerror(result.error);
    EXPECT_EQ(g_signalsCaught.load(), 50);
    EXPECT_EQ(received.size(), document.size());
    EXPECT_TRUE(received == document);
}

// A reader that has stopped reading holds the writer only until it is asked whether to go
// on: a stop (Ctrl+C) ends the writing at once, with nothing counted as failed.
TEST(WriteAll, StopsWhenToldWhileTheReaderKeepsItWaiting)
{
    Pipe pipe;
    const QByteArray document = numberedBytes(1024 * 1024);
    int askedWhileFull = 0;
    const KeepWriting goOn = [&] {
        if (pipe.isFull())
            ++askedWhileFull;
        return askedWhileFull < 3;
    };
    // Should the loop ever block in a write, the reader comes after a bound and the test
    // fails instead of hanging.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread rescue([&] {
        std::unique_lock lock(mutex);
        if (!finished.wait_for(lock, std::chrono::seconds(30), [&] { return done; }))
            (void)pipe.readAll();
    });
    const WriteResult result = writeAll(pipe.writeEnd(), document, goOn);
    {
        const std::lock_guard lock(mutex);
        done = true;
    }
    finished.notify_one();
    rescue.join();

    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(askedWhileFull, 3);
}

// The system's reason for a write that fails is kept for the message.
TEST(WriteAll, KeepsTheReasonAWriteFailed)
{
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    EXPECT_EQ(writeAll(full, "worksheet").error, ENOSPC);
    EXPECT_EQ(writeAll(full, "worksheet", [] { return true; }).error, ENOSPC);

    FileSink sink(full);
    EXPECT_EQ(sink.write("a page"), 6); // kept in the buffer
    EXPECT_FALSE(sink.flushBuffer());
    EXPECT_TRUE(sink.failed());
    EXPECT_EQ(sink.error(), ENOSPC);
    EXPECT_EQ(sink.write("the next page"), -1);
    ::close(full);

    // A reader gone: the broken pipe, not a signal that ends the program.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    Pipe pipe;
    pipe.closeReadEnd();
    EXPECT_EQ(writeAll(pipe.writeEnd(), "worksheet").error, EPIPE);
    EXPECT_EQ(writeAll(pipe.writeEnd(), "worksheet", [] { return true; }).error, EPIPE);
    std::signal(SIGPIPE, previous);
}

TEST(WriteAll, AFileSinkWritesEverythingThroughItsBuffer)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("out.pdf"));
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const QByteArray document = numberedBytes(700 * 1024);
    {
        FileSink sink(fd);
        for (qsizetype at = 0; at < document.size(); at += 1000)
            ASSERT_EQ(sink.write(document.mid(at, 1000)), qMin<qsizetype>(1000, document.size() - at));
        EXPECT_TRUE(sink.flushBuffer());
        EXPECT_FALSE(sink.failed());
    }
    ::close(fd);
    EXPECT_TRUE(fileBytes(path) == document);
}

} // namespace
} // namespace zanomi
