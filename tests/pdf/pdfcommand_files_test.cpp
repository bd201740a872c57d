// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The file system failing under zanomi-pdf (a file already there, a folder that cannot be
// written, a full disk, a size limit, a disk that does not take the data), and file names and
// arguments as bytes in the locale's encoding: each ends in a message, a non-zero status and
// no partial file.
#include "pdfcommandfixture.h"

namespace zanomi {
namespace {

// ---- The file system failing ---------------------------------------------------------------

const QString kNotOverwritten = QStringLiteral(
    "ファイル「%1」はすでにあります。上書きはしません。別の名前を指定するか、"
    "今のファイルを移動または削除してから、もう一度実行してください。\n");
// The reason is the system's, said in Japanese with its own words in brackets.
const QString kCannotFinish = QStringLiteral(
    "PDF ファイル「%1」を最後まで書き込めませんでした（%2）。ファイルは作成していません。\n");
const QString kDiskFull = QStringLiteral("ディスクの空きが足りません [No space left on device]");
const QString kTooLarge = QStringLiteral("ファイルの大きさが上限を超えました [File too large]");
const QString kInputOutput = QStringLiteral("入出力エラーが発生しました [Input/output error]");

// Whatever stands under the name is kept exactly as it was.
TEST_F(PdfCommandTest, AnExistingFileIsNeverReplaced)
{
    const QString existing = path(QStringLiteral("last-week.pdf"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("last week's worksheets");
    }
    const QString link = path(QStringLiteral("link.pdf"));
    ASSERT_TRUE(QFile::link(QStringLiteral("nowhere.pdf"), link));
    for (const QString &name : {existing, link}) {
        SCOPED_TRACE(name.toStdString());
        const CommandRun run = runPdf({QStringLiteral("--count"), QStringLiteral("2"), name});
        EXPECT_EQ(run.exitCode, 1) << run;
        EXPECT_EQ(run.err, kNotOverwritten.arg(name));
    }
    EXPECT_EQ(fileBytes(existing), QByteArray("last week's worksheets"));
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), path(QStringLiteral("nowhere.pdf")));
    EXPECT_EQ(folderContent(folder.path()), (QStringList{QStringLiteral("last-week.pdf"), QStringLiteral("link.pdf")}));
}

TEST_F(PdfCommandTest, AFolderOrAMissingFolderIsNoFileName)
{
    const CommandRun onFolder = runPdf({folder.path()});
    EXPECT_EQ(onFolder.exitCode, 1) << onFolder;
    EXPECT_EQ(onFolder.err, QStringLiteral("「%1」はフォルダです。作る PDF ファイルの名前を指定してください。\n").arg(folder.path()));

    const QString missing = path(QStringLiteral("no-such-folder"));
    const CommandRun inMissing = runPdf({missing + QStringLiteral("/out.pdf")});
    EXPECT_EQ(inMissing.exitCode, 1) << inMissing;
    EXPECT_EQ(inMissing.err,
              QStringLiteral("フォルダ「%1」がありません。PDF ファイルを置くフォルダを確かめてください。\n").arg(missing));
    EXPECT_EQ(folderContent(folder.path()), QStringList());
}

// Runs zanomi-pdf with one argument given as raw bytes: its exit status and standard error.
std::pair<int, QString> runPdfWithBytes(const QByteArray &argument)
{
    SpawnedPdf run({argument});
    const auto [status, err] = run.finish();
    return {status, QString::fromUtf8(err)};
}

// A file name is bytes: one that is not UTF-8 (made on a system in another encoding) names
// exactly the file it was typed as, and two such names are two files.
TEST_F(PdfCommandTest, AFileNameIsKeptByteForByte)
{
    const QByteArray folderBytes = QFile::encodeName(folder.path());
    const std::vector<QByteArray> names{"caf\xe9.pdf", "caf\xe8.pdf", "\x83\x65\x83\x58\x83\x67.pdf",
                                        "\xff\xfe.pdf", "\xe3\x81.pdf", "\xed\xa0\x80.pdf",
                                        "\xe5\x95\x8f\xe9\xa1\x8c.pdf"};
    for (const QByteArray &name : names) {
        SCOPED_TRACE(name.toHex().toStdString());
        const QByteArray target = folderBytes + '/' + name;
        const auto [status, err] = runPdfWithBytes(target);
        EXPECT_EQ(status, 0) << err.toStdString();
        struct stat file = {};
        EXPECT_EQ(::stat(target.constData(), &file), 0) << "no file under the very bytes";
    }
    // Nothing else was made: exactly one file per name (counted as bytes, as Qt would merge
    // the names it cannot decode).
    int entries = 0;
    if (DIR *dir = ::opendir(folderBytes.constData())) {
        while (const dirent *entry = ::readdir(dir))
            entries += std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0;
        ::closedir(dir);
    }
    EXPECT_EQ(entries, int(names.size()));

    // The same bytes again are refused as existing, the name shown with the byte spelled out.
    const auto [status, err] = runPdfWithBytes(folderBytes + "/caf\xe9.pdf");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, kNotOverwritten.arg(folder.path() + QStringLiteral("/caf\\xE9.pdf")));
}

// Text in another encoding, as a terminal set to it sends and shows it.
QByteArray encodedAs(const char *encoding, const QString &text)
{
    const iconv_t conversion = iconv_open(encoding, "UTF-8");
    if (conversion == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray utf8 = text.toUtf8();
    QByteArray out(utf8.size() * 4 + 16, '\0');
    char *in = utf8.data();
    size_t inLeft = size_t(utf8.size());
    char *next = out.data();
    size_t room = size_t(out.size());
    const bool whole = iconv(conversion, &in, &inLeft, &next, &room) != size_t(-1);
    iconv_close(conversion);
    return whole ? out.left(next - out.data()) : QByteArray();
}

// On a terminal set to EUC-JP (ja_JP.eucJP, made for the test with localedef) the command reads
// its arguments and writes its messages in EUC-JP; bytes that are no character there are
// refused rather than printed as a stand-in. In a UTF-8 locale the same holds for bytes that
// are no UTF-8.
TEST_F(PdfCommandTest, ArgumentsAndMessagesAreInTheLocalesEncoding)
{
    if (QStandardPaths::findExecutable(QStringLiteral("localedef")).isEmpty()
        || !QFileInfo::exists(QStringLiteral("/usr/share/i18n/locales/ja_JP")))
        GTEST_SKIP() << "the locale sources (Debian package locales) are needed";
    QTemporaryDir locales;
    ASSERT_TRUE(locales.isValid());
    const CommandRun made = runProgram(QStringLiteral("localedef"),
                                       {"-i", "ja_JP", "-f", "EUC-JP", locales.filePath(QStringLiteral("ja_JP.eucJP"))});
    ASSERT_EQ(made.exitCode, 0) << made;
    // glibc keeps LOCPATH's folders to the end, which a sanitizer build's leak check lets pass
    // (tests/support/lsan-suppressions.txt) but would list on standard error.
    const QString quietLeakCheck =
        QStringLiteral("LSAN_OPTIONS=%1:print_suppressions=0").arg(qEnvironmentVariable("LSAN_OPTIONS"));
    const QStringList eucJp{QStringLiteral("LOCPATH=") + locales.path(), QStringLiteral("LC_ALL=ja_JP.eucJP"),
                            quietLeakCheck};
    const QStringList utf8{QStringLiteral("LC_ALL=C.UTF-8")};
    const auto euc = [](const QString &text) { return encodedAs("EUC-JP", text); };
    const QByteArray out = QFile::encodeName(path(QStringLiteral("out.pdf")));
    const QByteArray eucName = QFile::encodeName(folder.path()) + '/' + euc(QStringLiteral("問題.pdf"));
    ASSERT_FALSE(euc(QStringLiteral("問題")).isEmpty());

    const struct
    {
        const char *what;
        QStringList environment;
        std::vector<QByteArray> arguments;
        int exitCode;
        QByteArray message; // all of standard error, in the locale's encoding
        QString printed;    // a text the sheet shows
        QByteArray file;    // the file written, by its bytes
    } cases[] = {
        {"a question line in EUC-JP", eucJp, {"--line1", euc(QStringLiteral("　次の数を入れなさい。")), out}, 0, {},
         QStringLiteral("次の数を入れなさい。"), out},
        {"a file name in EUC-JP", eucJp, {eucName}, 0, {}, QStringLiteral("問題No.1"), eucName},
        {"a refusal said in EUC-JP", eucJp, {"--min", euc(QStringLiteral("ａｂｃ")), out}, 1,
         euc(QStringLiteral("'ａｂｃ' は整数ではありません。\n")), {}, {}},
        {"bytes that are no EUC-JP", eucJp, {"--line1", "\xff\xfe", out}, 1,
         euc(QStringLiteral("--line1 の値「\\xFF\\xFE」には文字として読めないバイトがあります。"
                            "端末の文字コード（EUC-JP）で指定してください。\n")),
         {}, {}},
        {"bytes that are no UTF-8", utf8, {"--line2", euc(QStringLiteral("問題")), out}, 1,
         QStringLiteral("--line2 の値「\\xCC\\xE4\\xC2\\xEA」には文字として読めないバイトがあります。"
                        "端末の文字コード（UTF-8）で指定してください。\n")
             .toUtf8(),
         {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SpawnedPdf run(c.arguments, c.environment);
        const auto [status, err] = run.finish();
        EXPECT_EQ(status, c.exitCode) << err.toStdString();
        EXPECT_EQ(err, c.message);
        struct stat written = {};
        if (c.file.isEmpty()) {
            EXPECT_EQ(folderContent(folder.path()), QStringList());
            continue;
        }
        ASSERT_EQ(::stat(c.file.constData(), &written), 0) << "no file under the very bytes";
        // Read back under a name the reader takes.
        const QString readable = path(QStringLiteral("read-back.pdf"));
        ASSERT_EQ(::rename(c.file.constData(), QFile::encodeName(readable).constData()), 0);
        EXPECT_TRUE(pdfPageText(readable, 0).contains(c.printed)) << pdfPageText(readable, 0).toStdString();
        QFile::remove(readable);
    }
}

// Runs zanomi-pdf with `mountPoint` covered, for this run only, by a fresh tmpfs mounted
// with `mountOptions`, in a mount namespace of its own that nobody else sees; standard output
// lists what the tmpfs holds once the command has ended. nullopt where mounting is not
// allowed (not root, or a container without the right).
std::optional<CommandRun> runOnOwnMount(const QString &mountOptions, const QString &mountPoint,
                                        const QStringList &arguments)
{
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
        return std::nullopt;
    const QString script = QStringLiteral(
        "options=$1; dir=$2; shift 2\n"
        "mount -t tmpfs -o \"$options\" zanomi-test \"$dir\" || exit 99\n"
        "\"$@\"\n"
        "status=$?\n"
        "ls -A \"$dir\"\n"
        "exit $status\n");
    const CommandRun run = runProgram(QStringLiteral("unshare"),
                                      QStringList{"--mount", "--propagation", "private", "sh", "-c", script, "sh",
                                                  mountOptions, mountPoint, kCommand} + arguments);
    if (run.exitCode == 99 || run.err.startsWith(QStringLiteral("unshare:")))
        return std::nullopt;
    return run;
}

// A folder the user may not write to: by its permissions, or for root a read-only file system.
TEST_F(PdfCommandTest, AFolderThatCannotBeWrittenIsReported)
{
    const QString locked = path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    const QStringList arguments{"--count", "2", locked + QStringLiteral("/out.pdf")};
    std::optional<CommandRun> run;
    if (::geteuid() == 0) {
        run = runOnOwnMount(QStringLiteral("ro,size=64k"), locked, arguments);
        if (!run)
            GTEST_SKIP() << "root here cannot mount a read-only file system";
        EXPECT_EQ(run->out, QString()) << "left behind: " << run->out.toStdString();
    } else {
        ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
        run = runPdf(arguments);
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(folderContent(locked), QStringList());
    }
    EXPECT_EQ(run->exitCode, 1) << *run;
    const QString reason = ::geteuid() == 0 ? QStringLiteral("読み取り専用のファイルシステムです [Read-only file system]")
                                            : QStringLiteral("アクセスが許可されていません [Permission denied]");
    EXPECT_EQ(run->err, QStringLiteral("フォルダ「%1」にファイルを作れません（%2）。書き込みが許されたフォルダを指定してください。\n")
                            .arg(locked, reason));
}

// A disk that fills up in the middle of a batch: a 64 KiB file system takes a few pages.
TEST_F(PdfCommandTest, AFullDiskLeavesNoPartialFile)
{
    const QString small = path(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkdir(small));
    const QString pdf = small + QStringLiteral("/batch.pdf");
    const std::optional<CommandRun> run =
        runOnOwnMount(QStringLiteral("size=64k"), small, {"--count", "50", pdf});
    if (!run)
        GTEST_SKIP() << "no small file system can be mounted here (needs root)";
    EXPECT_EQ(run->exitCode, 1) << *run;
    EXPECT_EQ(run->err, kCannotFinish.arg(pdf, kDiskFull));
    EXPECT_EQ(run->out, QString()) << "left behind: " << run->out.toStdString();
}

// The same through the file size limit of the session (ulimit -f), which any user can set:
// the write fails part-way like on a full disk, and the command must say so, not be killed.
TEST_F(PdfCommandTest, AFileSizeLimitLeavesNoPartialFile)
{
    const QString pdf = path(QStringLiteral("limited.pdf"));
    RunOptions options;
    options.inChild = [] {
        const rlimit limit{40 * 1024, 40 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
    const CommandRun run = runPdf({QStringLiteral("--count"), QStringLiteral("30"), pdf}, options);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit) << "killed by the size limit";
    EXPECT_EQ(run.exitCode, 1) << run;
    EXPECT_EQ(run.err, kCannotFinish.arg(pdf, kTooLarge));
    EXPECT_EQ(folderContent(folder.path()), QStringList());
}


// A disk that takes every write but not the data (fsync fails with EIO: a failing disk, a
// network file system that lost its server): the document never reached the disk, so the
// command must say so and leave nothing behind, not name a file that would be lost.
TEST_F(PdfCommandTest, ADiskThatDoesNotTakeTheDataLeavesNoFile)
{
    const QString pdf = path(QStringLiteral("unsynced.pdf"));
    RunOptions options;
    options.environment = {QStringLiteral("LD_PRELOAD=" ZANOMI_FAILING_FSYNC)};
    const CommandRun run = runPdf({QStringLiteral("--count"), QStringLiteral("2"), pdf}, options);
    EXPECT_EQ(run.exitCode, 1) << run;
    EXPECT_EQ(run.err, kCannotFinish.arg(pdf, kInputOutput));
    EXPECT_EQ(folderContent(folder.path()), QStringList());
}

} // namespace
} // namespace zanomi
