// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program as a teacher meets it on a desktop: the real executable on a private X server
// (Xvfb), driven through the server's own input (xdotool: pointer and keyboard as a person
// uses them) and read the way the window system reads it (the captions its windows carry,
// xprop). How the program ends is part of what a teacher sees: a crash on closing leaves a
// crash report on every desktop, so every way of closing must end with status 0.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include <QRegularExpression>
#include <QTemporaryDir>

#include "cupssandbox.h"
#include "desktopsession.h"
#include "pdfreadback.h"
#include "printersystem/printersystemconnection.h"
#include "silentprintersystem.h"

namespace zanomi {
namespace {

// Every way a teacher closes the window ends the program with status 0; with a reversed range
// typed into 最小値 the field's repair is pending as the window goes. Closing while another
// program had the keyboard once ended in a segmentation fault, every time.
TEST_F(ProgramOnXDisplay, EndsWithStatusZeroHoweverTheWindowIsClosed)
{
    enum class Close { Button, AltC, WindowManager };
    struct Case
    {
        const char *what;
        bool focusElsewhere;
        Close how;
    };
    const Case cases[] = {
        {"close button, the focus in the field", false, Close::Button},
        {"close button after turning to another program", true, Close::Button},
        {"Alt+C", false, Close::AltC},
        {"window manager's close, the focus in the field", false, Close::WindowManager},
        {"window manager's close after turning to another program", true, Close::WindowManager},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RunningProgram program(*desktop);
        const std::optional<XWindow> window = program.waitForWindow(kSettingsCaption);
        ASSERT_TRUE(window) << program.errorOutput().toStdString();
        // At a person's pace: the program has taken each step before the next one comes, as
        // the teacher sees it.
        const QRect minField = area(*window, kMinFieldArea);
        ASSERT_TRUE(desktop->waitForKeyboard(*window)) << program.errorOutput().toStdString();
        desktop->click(at(*window, kMinField.x(), kMinField.y()));
        // The field shows that it has the keyboard (its frame in the highlight's blue).
        ASSERT_TRUE(eventually([&] { return desktop->highlightedPixels(minField) > 0; }))
            << "the click never took the 最小値 field\n" << program.errorOutput().toStdString();
        desktop->key(*window, QStringLiteral("ctrl+a"));
        desktop->type(*window, QStringLiteral("20"));
        ASSERT_TRUE(desktop->answersPing(*window)) << program.errorOutput().toStdString();
        if (c.focusElsewhere) {
            desktop->focusElsewhere();
            // The window system has taken the keyboard away, and the field shows it has lost it.
            ASSERT_TRUE(eventually([&] { return desktop->keyboardIsElsewhere(); }));
            ASSERT_TRUE(eventually([&] { return desktop->highlightedPixels(minField) == 0; }))
                << "the field still shows the keyboard\n" << program.errorOutput().toStdString();
        }
        switch (c.how) {
        case Close::Button:
            desktop->click(at(*window, kCloseButton.x(), kCloseButton.y()));
            break;
        case Close::AltC:
            desktop->key(*window, QStringLiteral("alt+c"));
            break;
        case Close::WindowManager:
            EXPECT_EQ(desktop->closeAsWindowManager(window->id), QString());
            break;
        }
        EXPECT_EQ(program.waitForEnd(), QStringLiteral("exit 0")) << program.errorOutput().toStdString();
    }
}

// A quick double-click on プレビュー: the preview opens under the pointer and takes the second
// click; a double-click on its page zooms. Both once ended the program at once.
TEST_F(ProgramOnXDisplay, DoubleClicksOnThePreviewButtonAndThePageKeepItRunning)
{
    RunningProgram program(*desktop);
    const std::optional<XWindow> window = program.waitForWindow(kSettingsCaption);
    ASSERT_TRUE(window) << program.errorOutput().toStdString();
    desktop->click(at(*window, kPreviewButton.x(), kPreviewButton.y()), 2);
    const std::optional<XWindow> preview = program.waitForWindow(kPreviewTitle);
    ASSERT_TRUE(preview) << program.errorOutput().toStdString();
    const QPoint middle = preview->position + QPoint(preview->size.width() / 2, preview->size.height() / 2);
    desktop->click(middle, 2);
    desktop->click(middle + QPoint(30, 40), 2);
    desktop->key(*preview, QStringLiteral("Escape"));
    ASSERT_TRUE(program.waitForWindowGone(preview->id));
    // The double-clicks came before the Escape that closed the preview: a program still running
    // has taken them all.
    ASSERT_TRUE(program.running()) << program.errorOutput().toStdString();
    desktop->click(at(*window, kCloseButton.x(), kCloseButton.y()));
    EXPECT_EQ(program.waitForEnd(), QStringLiteral("exit 0")) << program.errorOutput().toStdString();
}

// The captions as the window system shows them, on both name properties: the program's own,
// with nothing appended, and the print dialog's Japanese caption.
TEST_F(ProgramOnXDisplay, WindowsCarryTheirCaptionsExactly)
{
    RunningProgram program(*desktop);
    const std::optional<XWindow> window = program.waitForWindow(kSettingsCaption);
    ASSERT_TRUE(window) << program.errorOutput().toStdString();
    const auto expectCaption = [](const XWindow &w, const QString &caption) {
        EXPECT_EQ(w.netWmName, caption) << w;
        EXPECT_EQ(w.wmName, caption) << w;
    };
    expectCaption(*window, kSettingsCaption);

    // A message box: a minimum that is no number, and Tab to leave the field.
    desktop->click(at(*window, kMinField.x(), kMinField.y()));
    desktop->key(*window, QStringLiteral("ctrl+a"));
    desktop->type(*window, QStringLiteral("abc"));
    desktop->key(*window, QStringLiteral("Tab"));
    const std::optional<XWindow> box = program.waitForWindow(kSettingsCaption, {window->id});
    ASSERT_TRUE(box) << "no message box";
    expectCaption(*box, kSettingsCaption);
    desktop->key(*box, QStringLiteral("Return"));
    ASSERT_TRUE(program.waitForWindowGone(box->id));
    desktop->key(*window, QStringLiteral("ctrl+a"));
    desktop->type(*window, QStringLiteral("1"));

    desktop->click(at(*window, kPreviewButton.x(), kPreviewButton.y()));
    const std::optional<XWindow> preview = program.waitForWindow(kPreviewTitle);
    ASSERT_TRUE(preview) << program.errorOutput().toStdString();
    expectCaption(*preview, kPreviewTitle);

    desktop->key(*preview, QStringLiteral("ctrl+p"));
    const std::optional<XWindow> dialog = program.waitForWindow(kPrintDialogCaption);
    ASSERT_TRUE(dialog) << "no print dialog";
    expectCaption(*dialog, kPrintDialogCaption);
    desktop->key(*dialog, QStringLiteral("Escape"));
    ASSERT_TRUE(program.waitForWindowGone(dialog->id));
    desktop->key(*preview, QStringLiteral("Escape"));
    ASSERT_TRUE(program.waitForWindowGone(preview->id));
    desktop->click(at(*window, kCloseButton.x(), kCloseButton.y()));
    EXPECT_EQ(program.waitForEnd(), QStringLiteral("exit 0")) << program.errorOutput().toStdString();
}

// A printer system that takes the connection and never answers: the window still comes up,
// the preview still opens, and the print button says why nothing can be printed, each in
// seconds rather than the minutes the printer system would take to give up.
TEST_F(ProgramOnXDisplay, SilentPrinterSystemCostsSecondsNotMinutes)
{
    const SilentPrinterSystem silent;
    ASSERT_FALSE(silent.socketPath().isEmpty());
    QElapsedTimer clock;
    clock.start();
    RunningProgram program(*desktop, {QStringLiteral("CUPS_SERVER=") + silent.socketPath()});
    const std::optional<XWindow> window = program.waitForWindow(kSettingsCaption);
    ASSERT_TRUE(window) << program.errorOutput().toStdString();
    const qint64 windowMs = clock.elapsed();
    // The printer system's time limit, and room for the program's own start on a slow
    // machine or a sanitizer build.
    EXPECT_LT(windowMs, kPrinterSystemAnswerTime.count() + 5000);

    clock.restart();
    desktop->click(at(*window, kPreviewButton.x(), kPreviewButton.y()));
    const std::optional<XWindow> preview = program.waitForWindow(kPreviewTitle);
    ASSERT_TRUE(preview);
    const qint64 previewMs = clock.elapsed();
    EXPECT_LT(previewMs, 10000);

    clock.restart();
    desktop->key(*preview, QStringLiteral("ctrl+p"));
    const std::optional<XWindow> box = program.waitForWindow(kSettingsCaption, {window->id});
    ASSERT_TRUE(box) << "the print button said nothing";
    const qint64 messageMs = clock.elapsed();
    EXPECT_LT(messageMs, 10000);
    std::cout << "silent printer system: window after " << windowMs << " ms, preview after "
              << previewMs << " ms, message after " << messageMs << " ms\n";

    desktop->key(*box, QStringLiteral("Return"));
    ASSERT_TRUE(program.waitForWindowGone(box->id));
    desktop->key(*preview, QStringLiteral("Escape"));
    ASSERT_TRUE(program.waitForWindowGone(preview->id));
    desktop->click(at(*window, kCloseButton.x(), kCloseButton.y()));
    EXPECT_EQ(program.waitForEnd(), QStringLiteral("exit 0")) << program.errorOutput().toStdString();
}

// Where the window cannot open as it should, the program says why in Japanese on standard error
// and ends with status 1, instead of aborting with the toolkit's English or showing boxes for
// every character: started where there is no display (a terminal over ssh, cron), with a
// display that has gone, and without a face for Japanese text, where the message also comes
// in a box that the teacher closes.
TEST_F(ProgramOnXDisplay, RefusesToStartWithAReasonInJapanese)
{
    QTemporaryDir fonts;
    ASSERT_TRUE(fonts.isValid());
    const QString latinOnly = fonts.filePath(QStringLiteral("latin-only.conf"));
    {
        QFile config(latinOnly);
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("<?xml version=\"1.0\"?>\n<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir></fontconfig>\n");
    }
    const QString noFont = QStringLiteral(
        "日本語を表示できるフォントが見つかりません。このままでは画面にも問題用紙にも文字が出ません。"
        "IPA ゴシック（Debian のパッケージ fonts-ipafont-gothic）を入れてから、もう一度始めてください.\n");
    const QString noDisplay = QStringLiteral(
        "画面（ディスプレイ）が見つからないため、Zanomi のウィンドウを開けません。デスクトップの中で起動してください"
        "（画面のないところでは、zanomi-pdf で問題用紙を PDF ファイルにできます）.\n");
    const QString goneDisplay = QStringLiteral(
        "画面（ディスプレイ :4093）に接続できないため、Zanomi のウィンドウを開けません。デスクトップの中で起動してください"
        "（画面のないところでは、zanomi-pdf で問題用紙を PDF ファイルにできます）.\n");

    const auto runWithout = [](const QStringList &unset, const QStringList &set) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &name : unset)
            env.remove(name);
        for (const QString &entry : set)
            env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        process.setProcessEnvironment(env);
        process.start(kProgram, {});
        if (!process.waitForFinished(kExitTimeoutMs)) {
            process.kill();
            process.waitForFinished();
            return std::pair(QStringLiteral("still running"), QString());
        }
        const QString end = process.exitStatus() == QProcess::CrashExit ? QStringLiteral("crashed")
                                                                         : QStringLiteral("exit %1").arg(process.exitCode());
        return std::pair(end, QString::fromUtf8(process.readAllStandardError()));
    };
    const QStringList display{QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                              QStringLiteral("QT_QPA_PLATFORM")};
    {
        SCOPED_TRACE("no display");
        const auto [end, err] = runWithout(display, {});
        EXPECT_EQ(end, QStringLiteral("exit 1"));
        EXPECT_EQ(err, noDisplay);
    }
    {
        SCOPED_TRACE("a display that has gone");
        const auto [end, err] = runWithout(display, {QStringLiteral("DISPLAY=:4093")});
        EXPECT_EQ(end, QStringLiteral("exit 1"));
        EXPECT_EQ(err, goneDisplay);
    }
    {
        SCOPED_TRACE("no face for Japanese");
        RunningProgram program(*desktop, {QStringLiteral("FONTCONFIG_FILE=") + latinOnly});
        const std::optional<XWindow> box = program.waitForWindow(kSettingsCaption);
        ASSERT_TRUE(box) << program.errorOutput().toStdString();
        // The message box, not the settings window: it is as small as a message.
        EXPECT_LT(box->size.height(), 250) << *box;
        EXPECT_EQ(desktop->closeAsWindowManager(box->id), QString());
        EXPECT_EQ(program.waitForEnd(), QStringLiteral("exit 1")) << program.errorOutput().toStdString();
        EXPECT_TRUE(program.errorOutput().contains(noFont)) << program.errorOutput().toStdString();
    }
}

// Enter and the keypad's Enter press the focused button of the real program, with the keys
// the X server delivers: プレビュー opens the preview, 閉じる ends the program.
TEST_F(ProgramOnXDisplay, EnterPressesTheFocusedButton)
{
    RunningProgram program(*desktop);
    const std::optional<XWindow> window = program.waitForWindow(kSettingsCaption);
    ASSERT_TRUE(window) << program.errorOutput().toStdString();
    // From 問題番号 the Tab order reaches プレビュー after six steps.
    desktop->click(at(*window, kNumberField.x(), kNumberField.y()));
    const QStringList toPreview(6, QStringLiteral("Tab"));
    desktop->keys(*window, toPreview + QStringList{QStringLiteral("Return")});
    std::optional<XWindow> preview = program.waitForWindow(kPreviewTitle);
    ASSERT_TRUE(preview) << "Enter on プレビュー opened nothing\n" << program.errorOutput().toStdString();
    desktop->key(*preview, QStringLiteral("Escape"));
    ASSERT_TRUE(program.waitForWindowGone(preview->id));

    // The window system gives the keyboard back to the settings window (no window manager
    // runs here to do it), whose focus is still on プレビュー: the keypad's Enter opens the
    // preview again.
    desktop->giveKeyboard(*window);
    desktop->key(*window, QStringLiteral("KP_Enter"));
    preview = program.waitForWindow(kPreviewTitle);
    ASSERT_TRUE(preview) << "the keypad's Enter on プレビュー opened nothing\n" << program.errorOutput().toStdString();
    desktop->key(*preview, QStringLiteral("Escape"));
    ASSERT_TRUE(program.waitForWindowGone(preview->id));

    // The next in the Tab order is 閉じる.
    desktop->giveKeyboard(*window);
    desktop->keys(*window, {QStringLiteral("Tab"), QStringLiteral("KP_Enter")});
    EXPECT_EQ(program.waitForEnd(), QStringLiteral("exit 0")) << program.errorOutput().toStdString();
}

// The print dialog by keyboard alone: Ctrl+P opens it on all pages; Alt+G picks the page
// range, Tab goes to its fields, and Enter prints: page 2 only, the answer sheet.
TEST_F(ProgramOnXDisplay, ThePrintDialogIsAnsweredByKeyboardAlone)
{
    RunningProgram program(*desktop);
    const std::optional<XWindow> window = program.waitForWindow(kSettingsCaption);
    ASSERT_TRUE(window) << program.errorOutput().toStdString();
    desktop->click(at(*window, kPreviewButton.x(), kPreviewButton.y()));
    const std::optional<XWindow> preview = program.waitForWindow(kPreviewTitle);
    ASSERT_TRUE(preview) << program.errorOutput().toStdString();

    const int before = lastPrintedJobId();
    desktop->key(*preview, QStringLiteral("ctrl+p"));
    const std::optional<XWindow> dialog = program.waitForWindow(kPrintDialogCaption);
    ASSERT_TRUE(dialog) << "no print dialog";
    desktop->key(*dialog, QStringLiteral("alt+g"));
    desktop->key(*dialog, QStringLiteral("Tab"));
    desktop->key(*dialog, QStringLiteral("ctrl+a"));
    desktop->type(*dialog, QStringLiteral("2"));
    desktop->key(*dialog, QStringLiteral("Tab"));
    desktop->key(*dialog, QStringLiteral("ctrl+a"));
    desktop->type(*dialog, QStringLiteral("2"));
    desktop->key(*dialog, QStringLiteral("Return"));
    ASSERT_TRUE(program.waitForWindowGone(dialog->id));
    const std::optional<PrintedJob> job = waitForPrintedJob(before, std::chrono::milliseconds(kWindowTimeoutMs));
    ASSERT_TRUE(job) << "nothing was printed\n" << program.errorOutput().toStdString();
    EXPECT_EQ(pdfPageCount(job->dataPath), 1);
    EXPECT_TRUE(pdfPageText(job->dataPath, 0).contains(QStringLiteral("問題No.1")));

    desktop->key(*preview, QStringLiteral("Escape"));
    ASSERT_TRUE(program.waitForWindowGone(preview->id));
    desktop->click(at(*window, kCloseButton.x(), kCloseButton.y()));
    EXPECT_EQ(program.waitForEnd(), QStringLiteral("exit 0")) << program.errorOutput().toStdString();
}

// Japanese typed as a teacher types it: "keisan" through fcitx5 with anthy, converted with
// Space and committed with Enter, arrives in the question line as 計算 and is printed with
// the question sheet.
TEST_F(ProgramOnXDisplay, JapaneseTypedThroughAnInputMethodReachesThePaper)
{
    InputMethod inputMethod;
    const StartProblem problem = inputMethod.start(server->display());
    if (problem.packageMissing)
        GTEST_SKIP() << problem.why.toStdString();
    ASSERT_TRUE(problem.none()) << problem.why.toStdString();

    RunningProgram program(*desktop, inputMethod.programEnvironment());
    const std::optional<XWindow> window = program.waitForWindow(kSettingsCaption);
    ASSERT_TRUE(window) << program.errorOutput().toStdString();
    desktop->click(at(*window, kFirstQuestionLine.x(), kFirstQuestionLine.y()));
    // The field has the keyboard and anthy is on for it.
    ASSERT_TRUE(inputMethod.cameOnWithAnthy()) << "the input method never came on in the field: " << inputMethod.remote({}).value_or(u"-"_qs).toStdString()
        << " " << inputMethod.remote({QStringLiteral("-n")}).value_or(u"-"_qs).toStdString() << "\n"
        << inputMethod.log().toStdString();

    desktop->keys(*window, {QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
    desktop->type(*window, QStringLiteral("keisan"));
    desktop->keys(*window, {QStringLiteral("space"), QStringLiteral("Return")});
    // The committed text, as the field holds it: selected, it is the X selection.
    QString field;
    ASSERT_TRUE(inputMethod.waitFor([&] {
        desktop->key(*window, QStringLiteral("ctrl+a"));
        field = desktop->primarySelection();
        return field == u"計算";
    })) << "the question line holds \"" << field.toStdString() << "\"\n" << inputMethod.log().toStdString();

    // Printed: the question sheet carries the line as typed.
    const int before = lastPrintedJobId();
    desktop->click(at(*window, kPreviewButton.x(), kPreviewButton.y()));
    const std::optional<XWindow> preview = program.waitForWindow(kPreviewTitle);
    ASSERT_TRUE(preview) << program.errorOutput().toStdString();
    desktop->key(*preview, QStringLiteral("ctrl+p"));
    const std::optional<XWindow> dialog = program.waitForWindow(kPrintDialogCaption);
    ASSERT_TRUE(dialog) << "no print dialog";
    desktop->key(*dialog, QStringLiteral("Return"));
    const std::optional<PrintedJob> job = waitForPrintedJob(before, std::chrono::milliseconds(kWindowTimeoutMs));
    ASSERT_TRUE(job) << "nothing was printed\n" << program.errorOutput().toStdString();
    EXPECT_TRUE(pdfPageText(job->dataPath, 0).contains(QStringLiteral("計算"))) << pdfPageText(job->dataPath, 0).toStdString();

    desktop->key(*preview, QStringLiteral("Escape"));
    ASSERT_TRUE(program.waitForWindowGone(preview->id));
    desktop->click(at(*window, kCloseButton.x(), kCloseButton.y()));
    EXPECT_EQ(program.waitForEnd(), QStringLiteral("exit 0")) << program.errorOutput().toStdString();
}

// The minus key with the input method on: in kana mode anthy gives "ー" for it. Typed into
// 最小値 and committed, "ー5" is -5: leaving the field brings no message (a message box would
// keep the preview from opening), the field keeps what was typed, and the question sheet
// shows the range as typed.
TEST_F(ProgramOnXDisplay, TheMinusKeyInKanaModeIsTheMinusSign)
{
    InputMethod inputMethod;
    const StartProblem problem = inputMethod.start(server->display());
    if (problem.packageMissing)
        GTEST_SKIP() << problem.why.toStdString();
    ASSERT_TRUE(problem.none()) << problem.why.toStdString();

    RunningProgram program(*desktop, inputMethod.programEnvironment());
    const std::optional<XWindow> window = program.waitForWindow(kSettingsCaption);
    ASSERT_TRUE(window) << program.errorOutput().toStdString();
    desktop->click(at(*window, kMinField.x(), kMinField.y()));
    ASSERT_TRUE(inputMethod.cameOnWithAnthy()) << "the input method never came on in the field\n"
                                                << inputMethod.log().toStdString();

    desktop->keys(*window, {QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
    desktop->keys(*window, {QStringLiteral("minus"), QStringLiteral("5"), QStringLiteral("Return")});
    // Committed as kana mode gives it: the long-vowel mark, and the digit half- or full-width.
    static const QRegularExpression kTyped(QStringLiteral("^\u30FC[5\uFF15]$"));
    QString field;
    ASSERT_TRUE(inputMethod.waitFor([&] {
        desktop->key(*window, QStringLiteral("ctrl+a"));
        field = desktop->primarySelection();
        return kTyped.match(field).hasMatch();
    })) << "最小値 holds \"" << field.toStdString() << "\"\n" << inputMethod.log().toStdString();
    desktop->key(*window, QStringLiteral("Tab"));

    const int before = lastPrintedJobId();
    desktop->click(at(*window, kPreviewButton.x(), kPreviewButton.y()));
    const std::optional<XWindow> preview = program.waitForWindow(kPreviewTitle);
    ASSERT_TRUE(preview) << "leaving 最小値 was refused: " << program.errorOutput().toStdString();
    desktop->key(*preview, QStringLiteral("ctrl+p"));
    const std::optional<XWindow> dialog = program.waitForWindow(kPrintDialogCaption);
    ASSERT_TRUE(dialog) << "no print dialog";
    desktop->key(*dialog, QStringLiteral("Return"));
    const std::optional<PrintedJob> job = waitForPrintedJob(before, std::chrono::milliseconds(kWindowTimeoutMs));
    ASSERT_TRUE(job) << "nothing was printed\n" << program.errorOutput().toStdString();
    const QString sheet = pdfPageText(job->dataPath, 0).remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_TRUE(sheet.contains(field + QChar(0x301C) + QStringLiteral("12")) || sheet.contains(field + QChar(0xFF5E) + QStringLiteral("12")))
        << sheet.toStdString();

    desktop->key(*preview, QStringLiteral("Escape"));
    ASSERT_TRUE(program.waitForWindowGone(preview->id));
    desktop->click(at(*window, kCloseButton.x(), kCloseButton.y()));
    EXPECT_EQ(program.waitForEnd(), QStringLiteral("exit 0")) << program.errorOutput().toStdString();
}

// What a screen reader says of the program, read the way it reads it (AT-SPI): every field
// by the label a sighted teacher reads beside it and labelled by it, buttons and radio
// buttons by their captions, and the preview's page area by the sheet on view, also after
// the page has turned.
TEST_F(ProgramOnXDisplay, ScreenReadersReadEveryControlByItsLabel)
{
    ScreenReaderBus bus;
    const StartProblem problem = bus.start(server->display());
    if (problem.packageMissing)
        GTEST_SKIP() << problem.why.toStdString();
    ASSERT_TRUE(problem.none()) << problem.why.toStdString();

    RunningProgram program(*desktop, bus.programEnvironment());
    const std::optional<XWindow> window = program.waitForWindow(kSettingsCaption);
    ASSERT_TRUE(window) << program.errorOutput().toStdString();
    const auto line = [](const char *role, const char *name, const char *labelledBy) {
        return QStringLiteral("%1\t%2\t%3").arg(QString::fromUtf8(role), QString::fromUtf8(name), QString::fromUtf8(labelledBy));
    };
    const QStringList tree = bus.treeWith(line("push button", "プレビュー", ""));
    ASSERT_FALSE(tree.isEmpty()) << "no screen reader finds the program\n" << program.errorOutput().toStdString();
    for (const QString &expected :
         {line("text", "問題番号", "問題番号"), line("text", "問題文 1行目", "問題文"), line("text", "問題文 2行目", "問題文"),
          line("text", "最小値", "最小値"), line("text", "最大値", "最大値"), line("push button", "閉じる(C)", ""),
          line("radio button", "正六角形", "多角形の種類"), line("radio button", "合計が０になる数", "数の種類")})
        EXPECT_TRUE(tree.contains(expected)) << expected.toStdString() << "\n" << tree.join(u'\n').toStdString();
    for (const QString &node : tree) {
        const QStringList parts = node.split(u'\t');
        if (parts[0] == u"text" || parts[0].endsWith(u"button"))
            EXPECT_FALSE(parts.value(1).isEmpty()) << "a control without a name: " << node.toStdString();
    }

    desktop->click(at(*window, kPreviewButton.x(), kPreviewButton.y()));
    const std::optional<XWindow> preview = program.waitForWindow(kPreviewTitle);
    ASSERT_TRUE(preview) << program.errorOutput().toStdString();
    const QString firstPage = QStringLiteral("問題用紙（1 / 2 ページ）");
    const QString lastPage = QStringLiteral("解答用紙（2 / 2 ページ）");
    const auto named = [](const QStringList &nodes, const QString &name) {
        return std::any_of(nodes.begin(), nodes.end(), [&](const QString &node) { return node.section(u'\t', 1, 1) == name; });
    };
    QStringList previewTree;
    EXPECT_TRUE(eventually([&] { return named(previewTree = bus.tree(), firstPage); }))
        << previewTree.join(u'\n').toStdString();
    // The page area has the keyboard; End turns to the last page.
    desktop->giveKeyboard(*preview);
    desktop->key(*preview, QStringLiteral("End"));
    EXPECT_TRUE(eventually([&] { return named(previewTree = bus.tree(), lastPage); }))
        << previewTree.join(u'\n').toStdString();

    // The print dialog: every control by the name a sighted teacher reads beside it.
    desktop->key(*preview, QStringLiteral("ctrl+p"));
    const std::optional<XWindow> dialog = program.waitForWindow(QStringLiteral("印刷"));
    ASSERT_TRUE(dialog) << "no print dialog";
    QStringList dialogTree;
    for (const QString &name : {QStringLiteral("プリンタ"), QStringLiteral("ファイル名"), QStringLiteral("すべてのページ(A)"),
                                QStringLiteral("ページ指定(G):"), QStringLiteral("開始ページ"), QStringLiteral("終了ページ"),
                                QStringLiteral("部数"), QStringLiteral("印刷(P)"), QStringLiteral("キャンセル")})
        EXPECT_TRUE(eventually([&] { return named(dialogTree = bus.tree(), name); }))
            << name.toStdString() << "\n" << dialogTree.join(u'\n').toStdString();
    desktop->key(*dialog, QStringLiteral("Escape"));
    ASSERT_TRUE(program.waitForWindowGone(dialog->id));

    desktop->key(*preview, QStringLiteral("Escape"));
    ASSERT_TRUE(program.waitForWindowGone(preview->id));
    desktop->click(at(*window, kCloseButton.x(), kCloseButton.y()));
    EXPECT_EQ(program.waitForEnd(), QStringLiteral("exit 0")) << program.errorOutput().toStdString();
}

} // namespace
} // namespace zanomi
