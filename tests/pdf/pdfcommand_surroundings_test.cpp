// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What a run meets in its process: the toolkit's platform and options, no font for Japanese,
// too little address space, no runtime folder, standard output closed, no temporary folder,
// a file name too long: each runs, or ends with a message in the command's own words.
#include "pdfcommandfixture.h"

namespace zanomi {
namespace {

// ---- The surroundings of a run ---------------------------------------------------------------

// Whether the program under test is the sanitizer build's (tests/CMakeLists.txt).
#if defined(ZANOMI_SANITIZED_BUILD)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

const QString kNoJapaneseFace = QStringLiteral(
    "日本語を表示できるフォントが見つかりません。このままでは画面にも問題用紙にも文字が出ません。"
    "IPA ゴシック（Debian のパッケージ fonts-ipafont-gothic）を入れてから、もう一度始めてください。\n");

struct SurroundingsCase
{
    const char *name;
    QStringList arguments;   // "OUT" stands for the file's name
    QString fileName;        // in the test's folder, where the command runs
    QStringList environment; // NAME=value set, -NAME removed; FONTS and FOLDER name the test's folders
    std::function<void()> inChild;
    int exitCode;
    QString message;         // all of standard error
    QString printed;         // a text the written sheet shows
};

void PrintTo(const SurroundingsCase &c, std::ostream *os) { *os << c.name; }

class PdfCommandSurroundings : public PdfCommandTest, public ::testing::WithParamInterface<SurroundingsCase>
{
};

// What the command meets in the process it is started in, from a desktop's Qt settings to a
// closed standard output: it runs as it would anywhere, or says why it cannot in its own
// words, before drawing a page; either way it leaves nothing behind but the file it makes.
TEST_P(PdfCommandSurroundings, RunsOrSaysWhyInItsOwnWords)
{
    const SurroundingsCase &c = GetParam();
    if (kSanitized && c.name == std::string("address_space_below_the_floor"))
        GTEST_SKIP() << "the sanitizers' shadow memory needs more address space than any floor";
    QTemporaryDir fonts;
    ASSERT_TRUE(fonts.isValid());
    const auto writeConfig = [&](const char *name, const QByteArray &content) {
        QFile config(fonts.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("<?xml version=\"1.0\"?>\n<fontconfig>" + content + "</fontconfig>\n");
    };
    writeConfig("empty.conf", {});
    writeConfig("latin-only.conf", "<dir>/usr/share/fonts/truetype/dejavu</dir>");

    QStringList arguments = c.arguments;
    arguments.replaceInStrings(QStringLiteral("OUT"), c.fileName);
    RunOptions options;
    options.workingDirectory = folder.path();
    options.inChild = c.inChild;
    options.environment = c.environment;
    options.environment.replaceInStrings(QStringLiteral("FONTS"), fonts.path());
    options.environment.replaceInStrings(QStringLiteral("FOLDER"), folder.path());
    const CommandRun run = runPdf(arguments, options);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit) << run;
    EXPECT_EQ(run.exitCode, c.exitCode) << run;
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(folderContent(folder.path()), c.exitCode == 0 ? QStringList{c.fileName} : QStringList());
    if (c.exitCode == 0) {
        EXPECT_EQ(pdfPageCount(path(c.fileName)), 2);
        if (!c.printed.isEmpty())
            EXPECT_TRUE(pdfPageText(path(c.fileName), 0).contains(c.printed)) << pdfPageText(path(c.fileName), 0).toStdString();
    }
}

// A file name one byte longer than the folder takes.
QString nameTooLong()
{
    const long longest = ::pathconf(QFile::encodeName(QDir::tempPath()).constData(), _PC_NAME_MAX);
    return QString(int(longest > 0 ? longest : 255) - 3, QChar(u'x')) + QStringLiteral(".pdf");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PdfCommandSurroundings,
    ::testing::Values(
        // Qt's platform and options are no business of the command's.
        SurroundingsCase{"qt_platform_that_needs_a_display", {"OUT"}, "a.pdf",
                         {"QT_QPA_PLATFORM=xcb", "-DISPLAY", "-WAYLAND_DISPLAY"}, {}, 0, {}, {}},
        SurroundingsCase{"qt_option_platform_as_a_question_line", {"--line1", "-platform", "OUT"}, "b.pdf", {}, {},
                         0, {}, "-platform"},
        SurroundingsCase{"qt_option_style_as_a_question_line", {"--line1", "-style", "OUT"}, "c.pdf", {}, {}, 0, {},
                         "-style"},
        SurroundingsCase{"qt_option_reverse_as_the_file_name", {"--", "OUT"}, "-reverse", {}, {}, 0, {}, {}},
        // Without a face for Japanese every text would be a box, and the run a success.
        SurroundingsCase{"no_font_configured", {"OUT"}, "d.pdf", {"FONTCONFIG_FILE=FONTS/empty.conf"}, {}, 1,
                         kNoJapaneseFace, {}},
        SurroundingsCase{"no_face_for_japanese", {"OUT"}, "e.pdf", {"FONTCONFIG_FILE=FONTS/latin-only.conf"}, {}, 1,
                         kNoJapaneseFace, {}},
        // ulimit -v 100000: the font configuration would run out of memory and crash.
        SurroundingsCase{"address_space_below_the_floor", {"OUT"}, "f.pdf", {},
                         [] {
                             const rlimit limit{100000 * 1024, 100000 * 1024};
                             ::setrlimit(RLIMIT_AS, &limit);
                         },
                         1,
                         "このセッションで使えるメモリの上限（ulimit -v 100000）では足りません。zanomi-pdf には "
                         "262144 KiB（256 MiB）以上が必要です。ulimit -v 262144 のように上限を上げてください。\n",
                         {}},
        // su, cron: the toolkit's runtime folder is not left in the temporary folder.
        SurroundingsCase{"no_runtime_folder", {"OUT"}, "g.pdf", {"-XDG_RUNTIME_DIR", "TMPDIR=FOLDER"}, {}, 0, {}, {}},
        // `zanomi-pdf - >&-`: the first file opened would have become standard output.
        SurroundingsCase{"standard_output_closed", {"OUT"}, "-", {}, [] { ::close(STDOUT_FILENO); }, 1,
                         "標準出力が閉じられているため、PDF を書き出せません。ファイル名を指定するか、"
                         "出力先を開いてから実行してください（zanomi-pdf - > 問題.pdf）。\n",
                         {}},
        // `zanomi-pdf -` makes its document in the temporary folder first; the system's reason
        // in its words.
        SurroundingsCase{"temporary_folder_missing", {"OUT"}, "-", {"TMPDIR=/nonexistent/zanomi-pdf"}, {}, 1,
                         "一時フォルダ「/nonexistent/zanomi-pdf」にファイルを作れません（ファイルまたはフォルダがありません "
                         "[No such file or directory]）。環境変数 TMPDIR で書き込めるフォルダを指定してください。\n",
                         {}},
        // Said before 10000 worksheets are drawn, not after.
        SurroundingsCase{"file_name_too_long", {"--count", "10000", "OUT"}, nameTooLong(), {}, {}, 1,
                         QStringLiteral("PDF ファイルの名前「%1」が長すぎます（このフォルダではファイル名は %2 バイトまで）。"
                                        "短い名前を指定してください。\n")
                             .arg(nameTooLong())
                             .arg(nameTooLong().size() - 1),
                         {}}),
    [](const ::testing::TestParamInfo<SurroundingsCase> &info) { return std::string(info.param.name); });

// A run killed outright cannot remove the private runtime folder it made for the toolkit: the
// next run removes it, and leaves those of runs still going.
TEST_F(PdfCommandTest, KilledRunsRuntimeFolderGoesWithTheNextRun)
{
    const QString temporary = path(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkdir(temporary));
    const auto runtimeFolders = [&] {
        return QDir(temporary).entryList({QStringLiteral("zanomi-pdf-runtime-*")}, QDir::Dirs | QDir::Hidden);
    };
    // A folder of a run still going: this test's own process number.
    const QString going = QStringLiteral("zanomi-pdf-runtime-%1-abcdef").arg(::getpid());
    ASSERT_TRUE(QDir(temporary).mkdir(going));
    RunOptions options;
    options.environment << QStringLiteral("-XDG_RUNTIME_DIR") << QStringLiteral("TMPDIR=") + temporary;
    bool killed = false;
    options.whileRunning = [&](QProcess &process) {
        ASSERT_TRUE(waitUntil([&] { return runtimeFolders().size() == 2; }, std::chrono::seconds(60))) << "no runtime folder";
        killed = ::kill(pid_t(process.processId()), SIGKILL) == 0;
    };
    const CommandRun run = runPdf({QStringLiteral("--count"), QStringLiteral("1000"), path(QStringLiteral("a.pdf"))}, options);
    ASSERT_TRUE(killed) << run;
    EXPECT_EQ(run.exitStatus, QProcess::CrashExit) << run;
    EXPECT_EQ(runtimeFolders().size(), 2) << "the killed run's folder stays until the next run";

    options.whileRunning = {};
    const CommandRun next = runPdf({path(QStringLiteral("b.pdf"))}, options);
    ASSERT_EQ(next.exitCode, 0) << next;
    EXPECT_EQ(runtimeFolders(), QStringList{going});
}

} // namespace
} // namespace zanomi
