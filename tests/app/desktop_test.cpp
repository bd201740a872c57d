// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program as a teacher meets it on a desktop: the real executable on a private X server
// (Xvfb), driven through the server's own input (xdotool: pointer and keyboard as a person
// uses them) and read the way the window system reads it (the captions its windows carry,
// xprop). How the program ends is part of what a teacher sees: a crash on closing leaves a
// crash report on every desktop, so every way of closing must end with status 0.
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
