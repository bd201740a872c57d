// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The real program on a display of the tests' own, as a teacher meets it: an X server (Xvfb)
// with its tools, a desktop that types and clicks, the program running on it, and a session
// of the test's own with a bus, an input method and the screen readers' bus. For the desktop
// tests (tests/app/desktop_test.cpp), which define ZANOMI_EXECUTABLE and
// ZANOMI_ACCESSIBLE_TREE; read in one file only, so its helpers stay in that file's own
// namespace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include <poll.h>
#include <xcb/xcb.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "cupssandbox.h"
#include "printersystem/printersystemconnection.h"
#include "pdfreadback.h"
#include "silentprintersystem.h"
#include "testhelpers.h"

namespace zanomi {
namespace {

const QString kProgram = QStringLiteral(ZANOMI_EXECUTABLE);
const QString kSettingsCaption = QStringLiteral("Zanomi");
const QString kPrintDialogCaption = QStringLiteral("印刷");

// Generous bounds: the sanitizer build starts slowly, and nothing here waits on purpose.
constexpr int kWindowTimeoutMs = 30000;
constexpr int kExitTimeoutMs = 20000;

// Whether a condition comes to hold within the window timeout; false at once when `alive`
// says the process that should make it hold has gone.
bool eventually(const std::function<bool()> &condition, const std::function<bool()> &alive = [] { return true; })
{
    bool gone = false;
    const bool held = waitUntil(
        [&] {
            if (condition())
                return true;
            gone = !alive();
            return gone;
        },
        std::chrono::milliseconds(kWindowTimeoutMs));
    return held && !gone;
}

// ---- The X server and its tools ----------------------------------------------------------

class XServer
{
public:
    bool start()
    {
        // The server picks a free display itself and names it on standard output.
        m_xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                              QStringLiteral("-screen"), QStringLiteral("0"),
                                              QStringLiteral("1280x900x24"),
                                              QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                              // No auto-repeat: a tool starved of the processor
                                              // between a key's press and its release must not
                                              // turn one Tab or Escape into several.
                                              QStringLiteral("-r"),
                                              // By default the server resets as its last client
                                              // goes, and a program starting in that moment
                                              // cannot connect: it ends at once.
                                              QStringLiteral("-noreset")});
        if (!m_xvfb.waitForStarted(10000))
            return false;
        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        while (!out.contains('\n') && clock.elapsed() < 20000 && m_xvfb.state() == QProcess::Running) {
            m_xvfb.waitForReadyRead(500);
            out += m_xvfb.readAllStandardOutput();
        }
        if (!out.contains('\n'))
            return false;
        m_display = QStringLiteral(":") + QString::fromLatin1(out.trimmed());
        return true;
    }

    ~XServer()
    {
        m_xvfb.terminate();
        if (!m_xvfb.waitForFinished(5000)) {
            m_xvfb.kill();
            m_xvfb.waitForFinished();
        }
    }

    QString display() const { return m_display; }

private:
    QProcess m_xvfb;
    QString m_display;
};

struct XWindow
{
    QString id;
    QString netWmName; // _NET_WM_NAME, what current desktops show
    QString wmName;    // WM_NAME, what older window managers and the task list show
    QPoint position;
    QSize size;
};

std::ostream &operator<<(std::ostream &os, const XWindow &window)
{
    return os << window.id.toStdString() << " \"" << window.netWmName.toStdString() << "\" / \""
              << window.wmName.toStdString() << '"';
}

class Desktop
{
public:
    explicit Desktop(QString display) : m_display(std::move(display)) {}

    QString display() const { return m_display; }

    // Runs one of the X tools on this display; its standard output.
    QString tool(const QString &program, const QStringList &arguments) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
        }
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    void xdotool(const QStringList &arguments) const { tool(QStringLiteral("xdotool"), arguments); }

    void click(QPoint at, int count = 1) const
    {
        // No --sync: it waits for the pointer to move, forever when it already stands there
        // (the server keeps it where the last case left it). The server takes the move and the
        // click in the order they are sent.
        QStringList arguments{QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                              QStringLiteral("click")};
        if (count > 1)
            arguments << QStringLiteral("--repeat") << QString::number(count) << QStringLiteral("--delay")
                      << QStringLiteral("60");
        arguments << QStringLiteral("1");
        xdotool(arguments);
    }

    // Keys for a window, sent once the window has the keyboard: keys sent before then would go
    // to another window or to none, however long the program took to come up. A window that
    // never gets the keyboard fails the test.
    void key(const XWindow &to, const QString &keys) const
    {
        if (waitForKeyboard(to))
            xdotool({QStringLiteral("key"), keys});
    }
    void keys(const XWindow &to, const QStringList &keys) const
    {
        if (waitForKeyboard(to))
            xdotool(QStringList{QStringLiteral("key")} + keys);
    }
    void type(const XWindow &to, const QString &text) const
    {
        if (waitForKeyboard(to))
            xdotool({QStringLiteral("type"), text});
    }

    // Gives the keyboard to a window, as a window manager does when the teacher turns to it.
    void giveKeyboard(const XWindow &to) const { xdotool({QStringLiteral("windowfocus"), to.id}); }

    // Whether the keys typed now go to the window (or a window inside it): it has the input
    // focus, or the focus follows the pointer (or rests on the root window, which hands keys
    // to the window under the pointer) and the pointer is over it.
    bool hasKeyboard(const XWindow &window) const
    {
        bool ok = false;
        const auto wanted = xcb_window_t(window.id.toUInt(&ok, 0));
        if (!ok)
            return false;
        xcb_connection_t *connection = xcb_connect(m_display.toLocal8Bit().constData(), nullptr);
        bool has = false;
        if (!xcb_connection_has_error(connection)) {
            xcb_get_input_focus_reply_t *focus =
                xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
            xcb_window_t owner = focus ? focus->focus : xcb_window_t(XCB_NONE);
            std::free(focus);
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
            if (owner == XCB_INPUT_FOCUS_POINTER_ROOT || owner == root) {
                xcb_query_pointer_reply_t *pointer =
                    xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr);
                owner = pointer ? pointer->child : xcb_window_t(XCB_NONE);
                std::free(pointer);
            }
            // Up from the window that has it, to the top-level window it belongs to.
            while (owner != XCB_NONE && owner != wanted) {
                xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, owner), nullptr);
                owner = tree && tree->parent != tree->root ? tree->parent : xcb_window_t(XCB_NONE);
                std::free(tree);
            }
            has = owner != XCB_NONE;
        }
        xcb_disconnect(connection);
        return has;
    }

    // Waits until the window has the keyboard; a failure of the test when it never gets it.
    bool waitForKeyboard(const XWindow &window) const
    {
        if (eventually([&] { return hasKeyboard(window); }))
            return true;
        ADD_FAILURE() << "the window " << window << " never got the keyboard";
        return false;
    }

    // Whether the keyboard is with no window at all (the root window has it).
    bool keyboardIsElsewhere() const
    {
        xcb_connection_t *connection = xcb_connect(m_display.toLocal8Bit().constData(), nullptr);
        bool elsewhere = false;
        if (!xcb_connection_has_error(connection)) {
            xcb_get_input_focus_reply_t *focus =
                xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
            elsewhere = focus && focus->focus == xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
            std::free(focus);
        }
        xcb_disconnect(connection);
        return elsewhere;
    }

    // Whether the program that owns the window has taken everything the window system gave it
    // until now: it answers the window manager's ping (_NET_WM_PING), which it reads after all
    // that came before, within the time. What a window manager asks to tell a program that has
    // stopped answering.
    bool answersPing(const XWindow &window, int timeoutMs = kWindowTimeoutMs) const
    {
        bool ok = false;
        const auto target = xcb_window_t(window.id.toUInt(&ok, 0));
        xcb_connection_t *connection = xcb_connect(m_display.toLocal8Bit().constData(), nullptr);
        if (!ok || xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return false;
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        // The answer comes as a message to the root window, for those who take its structure's
        // news (the toolkit sends it so).
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        static uint32_t serial = 0;
        const uint32_t token = ++serial;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = target;
        event.type = internAtom(connection, "WM_PROTOCOLS");
        const xcb_atom_t ping = internAtom(connection, "_NET_WM_PING");
        event.data.data32[0] = ping;
        event.data.data32[1] = token;
        event.data.data32[2] = target;
        xcb_send_event(connection, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
        xcb_flush(connection);

        bool answered = false;
        QElapsedTimer clock;
        clock.start();
        while (!answered && clock.elapsed() < timeoutMs && !xcb_connection_has_error(connection)) {
            pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
            ::poll(&descriptor, 1, int(std::max<qint64>(1, timeoutMs - clock.elapsed())));
            while (xcb_generic_event_t *next = xcb_poll_for_event(connection)) {
                if ((next->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(next);
                    answered = answered || (message->data.data32[0] == ping && message->data.data32[1] == token);
                }
                std::free(next);
            }
        }
        xcb_disconnect(connection);
        return answered;
    }

    // How many pixels of a rectangle of the screen are of the highlight's blue, the colour
    // in which a field shows that it has the keyboard; -1 when the screen cannot be read.
    int highlightedPixels(const QRect &area) const
    {
        xcb_connection_t *connection = xcb_connect(m_display.toLocal8Bit().constData(), nullptr);
        int count = -1;
        if (!xcb_connection_has_error(connection)) {
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
            xcb_get_image_reply_t *image = xcb_get_image_reply(
                connection,
                xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(area.x()), int16_t(area.y()),
                              uint16_t(area.width()), uint16_t(area.height()), ~0u),
                nullptr);
            // Four bytes a pixel, blue first, on the 24-bit screen of the test server.
            if (image && xcb_get_image_data_length(image) == area.width() * area.height() * 4) {
                count = 0;
                const uint8_t *pixel = xcb_get_image_data(image);
                for (int i = 0; i < area.width() * area.height(); ++i, pixel += 4) {
                    if (pixel[0] > 120 && pixel[0] > pixel[2] + 50)
                        ++count;
                }
            }
            std::free(image);
        }
        xcb_disconnect(connection);
        return count;
    }

    // The window system gives the keyboard to no window of the program: the teacher has
    // turned to another program.
    void focusElsewhere() const
    {
        xdotool({QStringLiteral("windowfocus"), QString::number(rootWindow())});
    }

    // The keyboard follows the pointer again, as on a server just started: a program that
    // ended, or focusElsewhere(), leaves it with the root window otherwise.
    void keyboardFollowsPointer() const
    {
        xcb_connection_t *connection = xcb_connect(m_display.toLocal8Bit().constData(), nullptr);
        if (!xcb_connection_has_error(connection)) {
            xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT,
                                XCB_CURRENT_TIME);
            // A round trip: the request has been carried out when the answer comes.
            std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        }
        xcb_disconnect(connection);
    }

    // The window manager's close button: WM_DELETE_WINDOW sent to the window. Returns what
    // went wrong, if anything.
    QString closeAsWindowManager(const QString &windowId) const
    {
        xcb_connection_t *connection = xcb_connect(m_display.toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return QStringLiteral("cannot connect to %1").arg(m_display);
        }
        const auto atom = [connection](const char *name) { return internAtom(connection, name); };
        bool ok = false;
        const auto window = xcb_window_t(windowId.toUInt(&ok, 0));
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_generic_error_t *error = xcb_request_check(
            connection, xcb_send_event_checked(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                               reinterpret_cast<const char *>(&event)));
        QString problem;
        if (!ok || error)
            problem = QStringLiteral("cannot send WM_DELETE_WINDOW to %1 (X error %2)")
                          .arg(windowId).arg(error ? error->error_code : 0);
        std::free(error);
        xcb_disconnect(connection);
        return problem;
    }

    // The visible top-level windows of a process, as the window system describes them.
    std::vector<XWindow> windowsOf(qint64 pid) const
    {
        std::vector<XWindow> windows;
        const QStringList ids = tool(QStringLiteral("xdotool"),
                                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                      QStringLiteral("--pid"), QString::number(pid)})
                                    .split(u'\n', Qt::SkipEmptyParts);
        static const QRegularExpression kProperty(QStringLiteral("^(\\w+) = \"(.*)\"$"));
        for (const QString &id : ids) {
            XWindow window;
            window.id = id.trimmed();
            const QString names = tool(QStringLiteral("xprop"), {QStringLiteral("-id"), window.id,
                                                                 QStringLiteral("-notype"),
                                                                 QStringLiteral("_NET_WM_NAME"),
                                                                 QStringLiteral("WM_NAME")});
            for (const QString &line : names.split(u'\n')) {
                const QRegularExpressionMatch match = kProperty.match(line.trimmed());
                if (!match.hasMatch())
                    continue;
                if (match.captured(1) == u"_NET_WM_NAME")
                    window.netWmName = match.captured(2);
                else if (match.captured(1) == u"WM_NAME")
                    window.wmName = match.captured(2);
            }
            const QString geometry = tool(QStringLiteral("xdotool"),
                                          {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window.id});
            const auto value = [&geometry](const char *name) {
                const QRegularExpression pattern(QStringLiteral("^%1=(\\d+)$").arg(QLatin1String(name)),
                                                 QRegularExpression::MultilineOption);
                return pattern.match(geometry).captured(1).toInt();
            };
            window.position = QPoint(value("X"), value("Y"));
            window.size = QSize(value("WIDTH"), value("HEIGHT"));
            windows.push_back(window);
        }
        return windows;
    }

    // The text the owner of the PRIMARY selection (the text last selected) gives for it, as
    // UTF-8; empty when nobody owns it or no answer comes within the time.
    QString primarySelection(int timeoutMs = 5000) const
    {
        xcb_connection_t *connection = xcb_connect(m_display.toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return {};
        }
        const auto atom = [connection](const char *name) { return internAtom(connection, name); };
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const xcb_window_t requestor = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, requestor, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
        const xcb_atom_t utf8 = atom("UTF8_STRING");
        const xcb_atom_t property = atom("ZANOMI_SELECTION");
        xcb_convert_selection(connection, requestor, XCB_ATOM_PRIMARY, utf8, property, XCB_CURRENT_TIME);
        xcb_flush(connection);

        QString text;
        QElapsedTimer clock;
        clock.start();
        bool answered = false;
        while (!answered && clock.elapsed() < timeoutMs) {
            pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
            ::poll(&descriptor, 1, int(std::max<qint64>(1, timeoutMs - clock.elapsed())));
            while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
                if ((event->response_type & 0x7f) == XCB_SELECTION_NOTIFY) {
                    answered = true;
                    const auto *notify = reinterpret_cast<xcb_selection_notify_event_t *>(event);
                    if (notify->property != XCB_NONE) {
                        xcb_get_property_reply_t *reply = xcb_get_property_reply(
                            connection,
                            xcb_get_property(connection, 1, requestor, property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                             1 << 16),
                            nullptr);
                        if (reply)
                            text = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply)),
                                                     xcb_get_property_value_length(reply));
                        std::free(reply);
                    }
                }
                std::free(event);
            }
            if (xcb_connection_has_error(connection))
                break;
        }
        xcb_disconnect(connection);
        return text;
    }

private:
    static xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    xcb_window_t rootWindow() const
    {
        xcb_connection_t *connection = xcb_connect(m_display.toLocal8Bit().constData(), nullptr);
        xcb_window_t root = XCB_NONE;
        if (!xcb_connection_has_error(connection))
            root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_disconnect(connection);
        return root;
    }

    QString m_display;
};

// ---- The program on the display ----------------------------------------------------------

class RunningProgram
{
public:
    RunningProgram(const Desktop &desktop, const QStringList &environment = {})
        : m_desktop(desktop)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), desktop.display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        for (const QString &entry : environment)
            env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        // A sanitizer build of the program checks for leaks as it ends; the system libraries'
        // own are known.
        if (!env.contains(QStringLiteral("LSAN_OPTIONS")))
            env.insert(QStringLiteral("LSAN_OPTIONS"),
                       QStringLiteral("suppressions=") + QStringLiteral(ZANOMI_LSAN_SUPPRESSIONS));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        desktop.keyboardFollowsPointer();
        m_process.start(kProgram, {});
        m_process.waitForStarted(10000);
    }

    ~RunningProgram()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    bool running() const { return m_process.state() == QProcess::Running; }

    // The first visible window with this caption (on either property) that is not one of
    // `others`, within the time given.
    std::optional<XWindow> waitForWindow(const QString &caption, const std::vector<QString> &others = {},
                                         int timeoutMs = kWindowTimeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        do {
            for (const XWindow &window : m_desktop.windowsOf(m_process.processId())) {
                const bool other = std::find(others.begin(), others.end(), window.id) != others.end();
                if (!other && (window.netWmName == caption || window.wmName == caption))
                    return window;
            }
            // Waiting on the process itself notices at once when it has ended (no event loop
            // runs here to tell it otherwise).
            if (m_process.waitForFinished(50) || !running())
                return std::nullopt;
        } while (clock.elapsed() < timeoutMs);
        return std::nullopt;
    }

    // Waits for a window to go away.
    bool waitForWindowGone(const QString &id, int timeoutMs = kWindowTimeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        do {
            const std::vector<XWindow> windows = m_desktop.windowsOf(m_process.processId());
            if (std::none_of(windows.begin(), windows.end(), [&](const XWindow &w) { return w.id == id; }))
                return true;
            m_process.waitForFinished(50);
        } while (clock.elapsed() < timeoutMs);
        return false;
    }

    // How the program ended: "exit 0", "exit 1", "crashed" or "still running".
    QString waitForEnd(int timeoutMs = kExitTimeoutMs)
    {
        if (!m_process.waitForFinished(timeoutMs) && m_process.state() != QProcess::NotRunning)
            return QStringLiteral("still running");
        if (m_process.exitStatus() == QProcess::CrashExit)
            return QStringLiteral("crashed");
        return QStringLiteral("exit %1").arg(m_process.exitCode());
    }

    // What a failure report needs: the program's standard error, the windows it shows and,
    // while it still runs, where each of its threads stands (when gdb is at hand), so that a
    // program that hangs says where.
    QString errorOutput()
    {
        // Brings the process's state and its standard error up to date first.
        if (!m_process.waitForFinished(200))
            m_process.waitForReadyRead(200);
        QString text = QString::fromUtf8(m_process.readAllStandardError());
        if (!running()) {
            text += QStringLiteral("\nthe program has ended: ") + waitForEnd(0);
        } else {
            for (const XWindow &window : m_desktop.windowsOf(m_process.processId()))
                text += QStringLiteral("\nwindow %1 \"%2\"").arg(window.id, window.netWmName);
            text += QStringLiteral("\nall its windows, mapped or not: ")
                + m_desktop.tool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--pid"),
                                                             QString::number(m_process.processId())})
                      .simplified();
            if (const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb")); !gdb.isEmpty()) {
                QProcess trace;
                trace.start(gdb, {QStringLiteral("-p"), QString::number(m_process.processId()), QStringLiteral("-batch"),
                                  QStringLiteral("-ex"), QStringLiteral("thread apply all bt 30")});
                if (trace.waitForFinished(60000))
                    text += QStringLiteral("\nthreads:\n") + QString::fromUtf8(trace.readAllStandardOutput());
            }
        }
        return text;
    }

private:
    const Desktop &m_desktop;
    QProcess m_process;
};

// A point of the settings window given in its design pixels (96 dots per inch).
QPoint at(const XWindow &window, int x, int y)
{
    const double scale = window.size.width() / 372.0;
    return window.position + QPoint(qRound(x * scale), qRound(y * scale));
}

// The screen's rectangle of a control given in design pixels.
QRect area(const XWindow &window, const QRect &design)
{
    return QRect(at(window, design.left(), design.top()), at(window, design.right() + 1, design.bottom() + 1))
        .adjusted(0, 0, -1, -1);
}

// Design positions of the controls the tests use (centres), and of the 最小値 field.
constexpr QPoint kNumberField{84, 79};
constexpr QPoint kFirstQuestionLine{185, 121};
constexpr QPoint kMinField{273, 229};
constexpr QRect kMinFieldArea{258, 219, 30, 21};
constexpr QPoint kPreviewButton{227, 300};
constexpr QPoint kCloseButton{324, 300};

class ProgramOnXDisplay : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = std::make_unique<XServer>();
        if (!server->start())
            server.reset();
    }

    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override
    {
        const QString problem = cupsSandboxProblem();
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        ASSERT_TRUE(server) << "Xvfb did not start";
        desktop = std::make_unique<Desktop>(server->display());
    }

    static std::unique_ptr<XServer> server;
    std::unique_ptr<Desktop> desktop;
};

std::unique_ptr<XServer> ProgramOnXDisplay::server;

// ---- A session of its own: bus, input method, screen-reader bus ----------------------------

// Why a part of a test's session did not start: nothing when it runs; a package the machine
// lacks (the test is skipped then, naming it), or anything else (the test fails).
struct StartProblem
{
    StartProblem() = default;
    StartProblem(QString reason) : why(std::move(reason)) {}
    static StartProblem missingPackage(const QString &package)
    {
        StartProblem problem(package + QStringLiteral(" is not installed (scripts/install-deps.sh --test)"));
        problem.packageMissing = true;
        return problem;
    }
    bool none() const { return why.isEmpty(); }

    QString why;
    bool packageMissing = false;
};

// A desktop session of the test's own: a home folder that holds the configuration of what
// runs in it, and a session bus that starts no service of its own (asking for a service not
// yet up would otherwise start the machine's, with the machine's configuration). Nothing of
// the machine's is used or changed.
class PrivateSession
{
public:
    // Nothing when the bus runs; otherwise why not.
    StartProblem start(const QString &display)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            return StartProblem::missingPackage(QStringLiteral("dbus-daemon"));
        if (!m_home.isValid())
            return QStringLiteral("no temporary home");
        const QString runtime = m_home.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (!write(QStringLiteral("bus.conf"),
                   "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
                   "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n"))
            return QStringLiteral("cannot write the bus configuration");

        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("HOME"), m_home.path());
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral(".config")));
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral(".local/share")));
        m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral(".cache")));
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        m_environment.insert(QStringLiteral("DISPLAY"), display);
        m_environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));

        // The bus names its address on standard output once it listens.
        m_bus.setProcessEnvironment(m_environment);
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--config-file=") + m_home.filePath(QStringLiteral("bus.conf")),
                     QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QByteArray address;
        QElapsedTimer clock;
        clock.start();
        while (!address.contains('\n') && clock.elapsed() < kWindowTimeoutMs && m_bus.state() != QProcess::NotRunning) {
            m_bus.waitForReadyRead(200);
            address += m_bus.readAllStandardOutput();
        }
        if (!address.contains('\n'))
            return QStringLiteral("the session bus did not start: ") + QString::fromUtf8(m_bus.readAllStandardError());
        m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(address.trimmed()));
        return {};
    }

    virtual ~PrivateSession()
    {
        for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it)
            stop(**it);
        stop(m_bus);
    }

    // Writes a file of the home folder; false when it cannot.
    bool write(const QString &path, const char *text) const
    {
        const QString full = m_home.filePath(path);
        QDir().mkpath(QFileInfo(full).path());
        QFile file(full);
        return file.open(QIODevice::WriteOnly) && file.write(text) == qint64(std::strlen(text));
    }

    // Starts a program of the session, which ends with it.
    QProcess &launch(const QString &program, const QStringList &arguments)
    {
        m_processes.push_back(std::make_unique<QProcess>());
        QProcess &process = *m_processes.back();
        process.setProcessEnvironment(m_environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        return process;
    }

    // Runs a command of the session to its end; its standard output, nothing when it failed.
    std::optional<QString> run(const QString &program, const QStringList &arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(m_environment);
        process.start(program, arguments);
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
            return std::nullopt;
        }
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    // What the program needs to live in the session.
    QStringList programEnvironment() const
    {
        QStringList entries;
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR",
                                 "DBUS_SESSION_BUS_ADDRESS"})
            entries << QString::fromLatin1(name) + u'=' + m_environment.value(QString::fromLatin1(name));
        return entries;
    }

private:
    static void stop(QProcess &process)
    {
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished();
        }
    }

    QTemporaryDir m_home;
    QProcessEnvironment m_environment;
    QProcess m_bus;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// fcitx5 with anthy as its input method, switched on in every new field, so that no key has
// to switch it on first.
class InputMethod : public PrivateSession
{
public:
    // Nothing when it runs; otherwise why not.
    StartProblem start(const QString &display)
    {
        for (const char *program : {"fcitx5", "fcitx5-remote"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
                return StartProblem::missingPackage(QString::fromLatin1(program));
        }
        if (StartProblem problem = PrivateSession::start(display); !problem.none())
            return problem;
        if (!write(QStringLiteral(".config/fcitx5/profile"),
                   "[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=anthy\n\n"
                   "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
                   "[Groups/0/Items/1]\nName=anthy\nLayout=\n\n"
                   "[GroupOrder]\n0=Default\n")
            || !write(QStringLiteral(".config/fcitx5/config"),
                      "[Hotkey/TriggerKeys]\n0=Control+space\n\n[Behavior]\nActiveByDefault=True\n"
                      "ShareInputState=No\n"))
            return QStringLiteral("cannot write the input method's configuration");
        m_fcitx = &launch(QStringLiteral("fcitx5"), {QStringLiteral("--disable=all"),
                                                     QStringLiteral("--enable=dbus,dbusfrontend,xcb,keyboard,anthy")});
        // Up once it answers on the bus; anthy is known to be ready when a field has it on.
        if (!waitFor([this] { return remote({}).has_value(); }))
            return QStringLiteral("fcitx5 did not come up on the bus: ") + log();
        return {};
    }

    QStringList programEnvironment() const
    {
        QStringList entries = PrivateSession::programEnvironment() << QStringLiteral("QT_IM_MODULE=fcitx");
        // fcitx5's module for Qt leaves its D-Bus watchers behind when the program ends; in the
        // sanitizer build that alone would fail the run, so this one program (and only it)
        // is not checked for leaks. Every other run of the program still is.
        const QString sanitizer = qEnvironmentVariable("ASAN_OPTIONS");
        if (!sanitizer.isEmpty())
            entries << QStringLiteral("ASAN_OPTIONS=") + sanitizer + QStringLiteral(":detect_leaks=0");
        return entries;
    }

    // fcitx5-remote's answer: "2" while the focused field's input method is on, the input
    // method's name with -n; nothing while fcitx5 does not answer.
    std::optional<QString> remote(const QStringList &arguments) const
    {
        return run(QStringLiteral("fcitx5-remote"), arguments);
    }

    bool waitFor(const std::function<bool()> &condition) const
    {
        return eventually(condition, [this] { return m_fcitx->state() != QProcess::NotRunning; });
    }

    QString log() { return QString::fromUtf8(m_fcitx->readAll()); }

    // Whether anthy came on for the field that has the keyboard, waited for.
    bool cameOnWithAnthy() const
    {
        return waitFor([&] { return remote({}) == u"2" && remote({QStringLiteral("-n")}) == u"anthy"; });
    }

private:
    QProcess *m_fcitx = nullptr;
};

// ---- A screen reader ------------------------------------------------------------------------

// The screen readers' bus (AT-SPI) in a session of its own, and what a screen reader finds in
// the program through it (accessibletree.py, with pyatspi).
class ScreenReaderBus : public PrivateSession
{
public:
    // Nothing when it runs; otherwise why not.
    StartProblem start(const QString &display)
    {
        if (!QFileInfo::exists(kLauncher))
            return StartProblem::missingPackage(QStringLiteral("at-spi2-core"));
        if (!run(kPython, {QStringLiteral("-c"), QStringLiteral("import pyatspi")}))
            return StartProblem::missingPackage(QStringLiteral("python3-pyatspi"));
        if (StartProblem problem = PrivateSession::start(display); !problem.none())
            return problem;
        m_launcher = &launch(kLauncher, {QStringLiteral("--launch-immediately")});
        // Up once it gives the address of the screen readers' bus.
        const bool up = eventually(
            [this] {
                return run(QStringLiteral("dbus-send"),
                           {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--dest=org.a11y.Bus"),
                            QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus.GetAddress")})
                    .has_value();
            },
            [this] { return m_launcher->state() != QProcess::NotRunning; });
        if (up)
            return {};
        return StartProblem(QStringLiteral("the screen readers' bus did not start: ") + QString::fromUtf8(m_launcher->readAll()));
    }

    QStringList programEnvironment() const
    {
        // As with a screen reader running.
        return PrivateSession::programEnvironment() << QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
    }

    // Every object of the program's tree, "role<TAB>name<TAB>labelled by", once it is there.
    QStringList tree() const
    {
        return run(kPython, {QStringLiteral(ZANOMI_ACCESSIBLE_TREE), QStringLiteral("Zanomi")})
            .value_or(QString())
            .split(u'\n', Qt::SkipEmptyParts);
    }

    // The tree once it holds the line, within the window timeout; the last tree read.
    QStringList treeWith(const QString &line) const
    {
        QStringList found;
        eventually([&] {
            found = tree();
            return found.contains(line);
        });
        return found;
    }

private:
    const QString kLauncher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
    const QString kPython = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                   : QStringLiteral("python3");
    QProcess *m_launcher = nullptr;
};

} // namespace
} // namespace zanomi
