// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A randomized exercise of the real windows: the settings window, the preview and the print
// dialog (and the message boxes and menus they open) get random clicks, double-clicks, drags,
// wheel turns, keys, typed and pasted text, wherever the teacher could put them, with the
// suite's FinePrint queue as the printer. It runs under the sanitizers in ./test.sh.
//
// A run is fixed by its seed and bounded by a number of events and a time. A crash, a
// sanitizer finding, a failed test or a window that stops answering prints the seed and the
// last events, so the run can be repeated:
//   ZANOMI_EXERCISE_SEED=<seed> ZANOMI_EXERCISE_EVENTS=<n> ZANOMI_EXERCISE_SECONDS=<s> ctest -R GuiExercise
// (ZANOMI_EXERCISE_TRACE=1 prints every event as it goes).
// Whatever such a run finds is kept as an ordinary test where the fault lives.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>

#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "cupssandbox.h"
#include "app/fmain.h"
#include "preview/previewwindow.h"
#include "printdialogdriving.h"

#if defined(ZANOMI_SANITIZED_BUILD)
#include <sanitizer/common_interface_defs.h>
#endif

namespace zanomi {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kDefaultSeed = 34;
constexpr int kDefaultEvents = 15000;
constexpr int kDefaultSeconds = 60;
// A window that has not taken an event for this long has stopped answering.
constexpr auto kHangLimit = std::chrono::seconds(25);

std::uint64_t settingFromEnvironment(const char *name, std::uint64_t fallback)
{
    bool ok = false;
    const std::uint64_t value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? value : fallback;
}

// ---- The last events, kept where a crash can still print them ----------------------------

constexpr int kKeptEvents = 40;
constexpr int kEventText = 200;
std::array<std::array<char, kEventText>, kKeptEvents> g_lastEvents{};
std::atomic<int> g_eventCount{0};
std::uint64_t g_seed = kDefaultSeed;

void writeRaw(const char *text)
{
    const size_t length = std::strlen(text);
    if (write(STDERR_FILENO, text, length) < 0)
        return;
}

// Only async-signal-safe calls: it also runs from a crash.
void printLastEvents()
{
    char line[128];
    std::snprintf(line, sizeof line, "\nGUI exercise: seed %llu, %d events run; the last ones:\n",
                  static_cast<unsigned long long>(g_seed), g_eventCount.load());
    writeRaw(line);
    const int count = g_eventCount.load();
    for (int i = std::max(0, count - kKeptEvents); i < count; ++i) {
        writeRaw("  ");
        writeRaw(g_lastEvents[size_t(i % kKeptEvents)].data());
        writeRaw("\n");
    }
    std::snprintf(line, sizeof line, "Repeat with ZANOMI_EXERCISE_SEED=%llu\n",
                  static_cast<unsigned long long>(g_seed));
    writeRaw(line);
}

extern "C" void crashed(int signal)
{
    printLastEvents();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void printLastEventsOnCrash()
{
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(signal, crashed);
#if defined(ZANOMI_SANITIZED_BUILD)
    // The sanitizers report and end the process on their own; they call this first.
    __sanitizer_set_death_callback(printLastEvents);
#endif
}

// ---- The exercise --------------------------------------------------------------------------

class Exercise
{
public:
    Exercise(TForm1 &form, std::uint64_t seed, int events, int seconds)
        : m_form(form), m_random(seed), m_eventLimit(events), m_timeLimitMs(qint64(seconds) * 1000)
    {
    }

    // Runs until the event or time bound, then closes whatever is open; returns the events run.
    int run()
    {
        m_clock.start();
        beat();
        std::mutex mutex;
        std::condition_variable ended;
        bool finished = false;
        std::thread watchdog([&] {
            std::unique_lock lock(mutex);
            // Wakes when the run ends, or when the last beat would be kHangLimit old.
            while (!ended.wait_until(lock, lastBeat() + kHangLimit, [&] { return finished; })) {
                if (Clock::now() - lastBeat() > kHangLimit) {
                    writeRaw("\nGUI exercise: the program stopped answering\n");
                    printLastEvents();
                    std::abort();
                }
            }
        });
        scheduleStep();
        m_loop.exec();
        {
            const std::lock_guard lock(mutex);
            finished = true;
        }
        ended.notify_one();
        watchdog.join();
        return g_eventCount.load();
    }

    int previewsOpened = 0;
    int printDialogsOpened = 0;
    int messageBoxesShown = 0;
    int menusShown = 0;
    int timesReopened = 0;
    qint64 elapsedMs() const { return m_clock.elapsed(); }

private:
    void beat() { m_lastBeat = Clock::now().time_since_epoch().count(); }
    Clock::time_point lastBeat() const { return Clock::time_point(Clock::duration(m_lastBeat.load())); }

    int below(int bound) { return int(m_random() % std::uint64_t(std::max(bound, 1))); }
    bool chance(int percent) { return below(100) < percent; }

    void record(const QString &text)
    {
        const int index = g_eventCount.load();
        const QByteArray bytes = QStringLiteral("#%1 %2").arg(index).arg(text).toUtf8();
        auto &slot = g_lastEvents[size_t(index % kKeptEvents)];
        std::snprintf(slot.data(), slot.size(), "%s", bytes.constData());
        g_eventCount = index + 1;
        if (m_trace)
            std::fprintf(stderr, "%s\n", bytes.constData());
    }

    static QString nameOf(const QWidget *widget)
    {
        if (!widget)
            return QStringLiteral("(none)");
        const QString name = widget->objectName();
        return QString::fromLatin1(widget->metaObject()->className())
            + (name.isEmpty() ? QString() : QStringLiteral(" ") + name);
    }

    // The window the teacher could act on now: an open menu, else the modal window on top,
    // else the settings window.
    QWidget *target()
    {
        if (QWidget *popup = QApplication::activePopupWidget())
            return popup;
        if (QWidget *modal = QApplication::activeModalWidget())
            return modal;
        return &m_form;
    }

    void noteWindow(QWidget *window)
    {
        if (window == m_lastWindow)
            return;
        m_lastWindow = window;
        if (qobject_cast<PreviewWindow *>(window))
            ++previewsOpened;
        else if (qobject_cast<PrintDialog *>(window))
            ++printDialogsOpened;
        else if (auto *box = qobject_cast<QMessageBox *>(window)) {
            ++messageBoxesShown;
            record(QStringLiteral("message box \"%1\"").arg(box->text()));
        }
        else if (qobject_cast<QMenu *>(window))
            ++menusShown;
    }

    // Closes the window on top; false when only the settings window is left.
    bool closeTop()
    {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            popup->close();
            return true;
        }
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            dialog->reject();
            return true;
        }
        return false;
    }

    // One step is pending at a time. It is a fresh timer each time: a timer whose handler is
    // still running (inside the modal loop of a window it opened) would not fire again.
    void scheduleStep()
    {
        QTimer::singleShot(0, &m_context, [this] { step(); });
    }

    void step()
    {
        beat();
        if (m_stopping)
            return;
        scheduleStep();
        if (g_eventCount.load() >= m_eventLimit || m_clock.elapsed() >= m_timeLimitMs) {
            // Unwinds every modal loop one by one; the outermost loop ends the run.
            if (!closeTop()) {
                m_stopping = true;
                m_loop.quit();
            }
            return;
        }
        if (!m_form.isVisible()) {
            record(QStringLiteral("the settings window was closed: shown again"));
            ++timesReopened;
            m_form.show();
            QApplication::setActiveWindow(&m_form);
            return;
        }
        QWidget *window = target();
        // A file dialog (from "print to file") browses the machine's folders: out of bounds.
        if (qobject_cast<QFileDialog *>(window)) {
            record(QStringLiteral("file dialog: closed"));
            static_cast<QDialog *>(window)->reject();
            return;
        }
        noteWindow(window);
        if (!window->isActiveWindow() && !window->windowFlags().testFlag(Qt::Popup))
            QApplication::setActiveWindow(window);
        act(window);
    }

    QPoint anywhereIn(const QWidget *window)
    {
        return QPoint(below(window->width()), below(window->height()));
    }

    // A point on a child that takes clicks: mostly on buttons, fields and the like, so that
    // the exercise gets somewhere, sometimes anywhere.
    QPoint somewhereUseful(QWidget *window)
    {
        if (chance(30))
            return anywhereIn(window);
        QList<QWidget *> candidates;
        for (QWidget *child : window->findChildren<QWidget *>()) {
            if (child->isVisible() && child->isEnabled() && child->window() == window
                && (child->focusPolicy() != Qt::NoFocus || qobject_cast<QAbstractButton *>(child)))
                candidates.append(child);
        }
        if (candidates.isEmpty())
            return anywhereIn(window);
        QWidget *child = candidates.at(below(int(candidates.size())));
        const QPoint inside(below(child->width()), below(child->height()));
        return child->mapTo(window, inside);
    }

    static QWidget *receiverAt(QWidget *window, QPoint &point)
    {
        QWidget *child = window->childAt(point);
        if (!child)
            return window;
        point = child->mapFrom(window, point);
        return child;
    }

    Qt::KeyboardModifiers someModifiers()
    {
        Qt::KeyboardModifiers modifiers;
        if (chance(10))
            modifiers |= Qt::ShiftModifier;
        if (chance(10))
            modifiers |= Qt::ControlModifier;
        if (chance(4))
            modifiers |= Qt::AltModifier;
        return modifiers;
    }

    void act(QWidget *window)
    {
        const QString where = nameOf(window);
        const int kind = below(100);
        if (kind < 30) {
            QPoint point = somewhereUseful(window);
            const Qt::MouseButton button = chance(85) ? Qt::LeftButton : chance(50) ? Qt::RightButton : Qt::MiddleButton;
            const Qt::KeyboardModifiers modifiers = chance(90) ? Qt::NoModifier : someModifiers();
            const QPoint global = window->mapToGlobal(point);
            QWidget *receiver = receiverAt(window, point);
            record(QStringLiteral("%1: click %2 at %3,%4 on %5")
                       .arg(where).arg(int(button)).arg(global.x()).arg(global.y()).arg(nameOf(receiver)));
            QPointer<QWidget> guard(receiver);
            QTest::mousePress(receiver, button, modifiers, point);
            if (guard)
                QTest::mouseRelease(receiver, button, modifiers, point);
        } else if (kind < 40) {
            QPoint point = somewhereUseful(window);
            QWidget *receiver = receiverAt(window, point);
            record(QStringLiteral("%1: double-click at %2,%3 on %4")
                       .arg(where).arg(point.x()).arg(point.y()).arg(nameOf(receiver)));
            QTest::mouseDClick(receiver, Qt::LeftButton, Qt::NoModifier, point);
        } else if (kind < 48) {
            QPoint from = anywhereIn(window);
            QWidget *receiver = receiverAt(window, from);
            const QPoint to = from + QPoint(below(401) - 200, below(401) - 200);
            record(QStringLiteral("%1: drag from %2,%3 by %4,%5 on %6")
                       .arg(where).arg(from.x()).arg(from.y()).arg(to.x() - from.x()).arg(to.y() - from.y())
                       .arg(nameOf(receiver)));
            QPointer<QWidget> guard(receiver);
            QTest::mousePress(receiver, Qt::LeftButton, Qt::NoModifier, from);
            for (int i = 1; i <= 4 && guard; ++i)
                QTest::mouseMove(receiver, from + (to - from) * i / 4);
            if (guard)
                QTest::mouseRelease(receiver, Qt::LeftButton, Qt::NoModifier, to);
        } else if (kind < 56) {
            QPoint point = anywhereIn(window);
            QWidget *receiver = receiverAt(window, point);
            const int delta = (below(7) - 3) * (chance(80) ? 120 : 40);
            const Qt::KeyboardModifiers modifiers = chance(30) ? Qt::ControlModifier : Qt::NoModifier;
            record(QStringLiteral("%1: wheel %2%3 at %4,%5 on %6")
                       .arg(where).arg(delta).arg(modifiers ? QStringLiteral(" with Ctrl") : QString())
                       .arg(point.x()).arg(point.y()).arg(nameOf(receiver)));
            QWheelEvent wheel(QPointF(point), QPointF(receiver->mapToGlobal(point)), QPoint(), QPoint(0, delta),
                              Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
            QApplication::sendEvent(receiver, &wheel);
        } else if (kind < 60) {
            // The context menu, as a right click or the menu key brings it up.
            QPoint point = somewhereUseful(window);
            QWidget *receiver = receiverAt(window, point);
            record(QStringLiteral("%1: context menu at %2,%3 on %4")
                       .arg(where).arg(point.x()).arg(point.y()).arg(nameOf(receiver)));
            QContextMenuEvent menu(QContextMenuEvent::Mouse, point, receiver->mapToGlobal(point));
            QApplication::sendEvent(receiver, &menu);
        } else if (kind < 82) {
            pressKey(window, where);
        } else if (kind < 92) {
            enterNumber(window, where);
        } else {
            enterText(window, where);
        }
    }

    // A teacher corrects a field: a click into one of the number fields (or the field with the
    // focus, in another window), everything selected and a whole number typed over it.
    void enterNumber(QWidget *window, const QString &where)
    {
        QWidget *receiver = QApplication::focusWidget();
        const bool inNumberField = receiver == m_form.edtPrintNum || receiver == m_form.edtMin
            || receiver == m_form.edtMax;
        if (window == &m_form && !inNumberField) {
            QLineEdit *const fields[] = {m_form.edtPrintNum, m_form.edtMin, m_form.edtMax};
            QLineEdit *field = fields[below(3)];
            record(QStringLiteral("%1: click into %2").arg(where, nameOf(field)));
            QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, field->rect().center());
            if (QApplication::activeModalWidget() || QApplication::focusWidget() != field)
                return; // leaving the other field was refused, or something else came up
            receiver = field;
        }
        if (!receiver || receiver->window() != window)
            receiver = window;
        const QString number = QString::number(below(46) - 10);
        record(QStringLiteral("%1: select all and type %2 into %3").arg(where, number, nameOf(receiver)));
        QPointer<QWidget> guard(receiver);
        QTest::keyClick(receiver, Qt::Key_A, Qt::ControlModifier);
        if (guard)
            QTest::keyClicks(receiver, number);
    }

    void pressKey(QWidget *window, const QString &where)
    {
        struct Key
        {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        };
        static const Key keys[] = {
            {Qt::Key_Tab, {}}, {Qt::Key_Tab, {}}, {Qt::Key_Backtab, Qt::ShiftModifier},
            {Qt::Key_Return, {}}, {Qt::Key_Enter, {}}, {Qt::Key_Escape, {}}, {Qt::Key_Space, {}},
            {Qt::Key_Left, {}}, {Qt::Key_Right, {}}, {Qt::Key_Up, {}}, {Qt::Key_Down, {}},
            {Qt::Key_PageUp, {}}, {Qt::Key_PageDown, {}}, {Qt::Key_Home, {}}, {Qt::Key_End, {}},
            {Qt::Key_Plus, {}}, {Qt::Key_Minus, {}}, {Qt::Key_Equal, {}},
            {Qt::Key_Backspace, {}}, {Qt::Key_Delete, {}},
            {Qt::Key_A, Qt::ControlModifier}, {Qt::Key_V, Qt::ControlModifier},
            {Qt::Key_C, Qt::ControlModifier}, {Qt::Key_X, Qt::ControlModifier},
            {Qt::Key_Z, Qt::ControlModifier}, {Qt::Key_P, Qt::ControlModifier},
            {Qt::Key_C, Qt::AltModifier}, {Qt::Key_P, Qt::AltModifier}, {Qt::Key_X, Qt::AltModifier},
            {Qt::Key_F4, Qt::AltModifier}, {Qt::Key_Menu, {}},
        };
        QWidget *receiver = QApplication::focusWidget();
        if (!receiver || receiver->window() != window)
            receiver = window;
        if (chance(25)) {
            // A digit, a sign or a letter, as typed into the fields.
            static const char typed[] = "0123456789-+abcxyz ";
            const char c = typed[below(int(sizeof typed) - 1)];
            record(QStringLiteral("%1: type '%2' into %3").arg(where).arg(QLatin1Char(c)).arg(nameOf(receiver)));
            QTest::keyClick(receiver, c);
            return;
        }
        const Key &key = keys[below(int(std::size(keys)))];
        record(QStringLiteral("%1: key %2 into %3")
                   .arg(where, QKeySequence(key.key | key.modifiers).toString(), nameOf(receiver)));
        QTest::keyClick(receiver, key.key, key.modifiers);
    }

    // Japanese text through the input method, or a paste of a long line, into the field with
    // the focus.
    void enterText(QWidget *window, const QString &where)
    {
        static const QString texts[] = {
            QStringLiteral("あ"), QStringLiteral("問題"), QStringLiteral("１２"), QStringLiteral("ｱｲｳ"),
            QStringLiteral("😀"), QStringLiteral("-2147483648"), QStringLiteral("99999999999"),
            QStringLiteral("　連続した３つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の指定された数"),
        };
        QWidget *receiver = QApplication::focusWidget();
        if (!receiver || receiver->window() != window)
            receiver = window;
        const QString &text = texts[below(int(std::size(texts)))];
        if (chance(50)) {
            record(QStringLiteral("%1: input method commits \"%2\" into %3").arg(where, text, nameOf(receiver)));
            QInputMethodEvent event;
            event.setCommitString(text);
            QApplication::sendEvent(receiver, &event);
        } else {
            record(QStringLiteral("%1: paste \"%2\" into %3").arg(where, text, nameOf(receiver)));
            QGuiApplication::clipboard()->setText(text);
            QTest::keyClick(receiver, Qt::Key_V, Qt::ControlModifier);
        }
    }

    TForm1 &m_form;
    std::mt19937_64 m_random;
    int m_eventLimit;
    qint64 m_timeLimitMs;
    QElapsedTimer m_clock;
    QEventLoop m_loop;
    QObject m_context;
    bool m_stopping = false;
    // ZANOMI_EXERCISE_TRACE=1 prints every event as it goes.
    bool m_trace = qEnvironmentVariableIntValue("ZANOMI_EXERCISE_TRACE") != 0;
    QWidget *m_lastWindow = nullptr;
    std::atomic<Clock::rep> m_lastBeat{0};
};

TEST(GuiExercise, RandomEventsOnTheRealWindowsEndCleanly)
{
    const QString problem = cupsSandboxProblem();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    g_seed = settingFromEnvironment("ZANOMI_EXERCISE_SEED", kDefaultSeed);
    const int events = int(settingFromEnvironment("ZANOMI_EXERCISE_EVENTS", kDefaultEvents));
    const int seconds = int(settingFromEnvironment("ZANOMI_EXERCISE_SECONDS", kDefaultSeconds));
    std::printf("GUI exercise: seed %llu, at most %d events and %d s\n",
                static_cast<unsigned long long>(g_seed), events, seconds);
    std::fflush(stdout);
    printLastEventsOnCrash();

    // "Print to file" writes where the dialog suggests: a folder of the test's own.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString previousFolder = QDir::currentPath();
    QDir::setCurrent(folder.path());
    const int jobsBefore = lastPrintedJobId();

    // The settings window closed is shown again, not the end of the run.
    const bool quitOnClose = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    {
        TForm1 form;
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        Exercise exercise(form, g_seed, events, seconds);
        const int run = exercise.run();
        std::printf("GUI exercise: %d events in %lld ms; %d previews, %d print dialogs, %d message "
                    "boxes, %d menus, settings window closed %d times, %d jobs printed\n",
                    run, static_cast<long long>(exercise.elapsedMs()), exercise.previewsOpened,
                    exercise.printDialogsOpened, exercise.messageBoxesShown, exercise.menusShown,
                    exercise.timesReopened, lastPrintedJobId() - jobsBefore);
        EXPECT_GT(run, 0);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    QApplication::setQuitOnLastWindowClosed(quitOnClose);
    QDir::setCurrent(previousFolder);
    if (::testing::Test::HasFailure())
        printLastEvents();
}

} // namespace
} // namespace zanomi
