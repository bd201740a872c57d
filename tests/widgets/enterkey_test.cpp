// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Enter on a focused button, typed into a real window as the window system delivers keys:
// which keys press which controls, and which leave everything alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "widgets/enterkey.h"

namespace zanomi {
namespace {

// Runs each row of a key table against a fresh window holding a line edit, two push buttons, a
// tool button and a check box. The fixture builds and activates the window and tallies every
// clicked signal per button; the test body then focuses one control, sends the press, an optional
// repeat and the release, and compares the tallies. The order matters: focus needs an active
// window, and the tallies are complete only after the release.
enum class Control { PushButton, ToolButton, DisabledButton, CheckBox, Field };

struct KeyCase
{
    const char *name;
    Control focused;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool held;   // a second press repeated by the held key
    int presses; // clicks the focused control gets
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of KeyCase;
// without it a failure would dump the struct's raw bytes.
void PrintTo(const KeyCase &c, std::ostream *out) { *out << c.name; }

class EnterKeyTest : public ::testing::TestWithParam<KeyCase>
{
protected:
    void SetUp() override
    {
        // The program installs it once at start; once more changes nothing.
        pressFocusedButtonsWithEnter(*qApp);
        auto *layout = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        push = new QPushButton(QStringLiteral("プレビュー"), &window);
        tool = new QToolButton(&window);
        tool->setText(QStringLiteral("次頁"));
        tool->setFocusPolicy(Qt::StrongFocus);
        disabled = new QPushButton(QStringLiteral("印刷"), &window);
        check = new QCheckBox(QStringLiteral("あり"), &window);
        for (QWidget *w : std::initializer_list<QWidget *>{field, push, tool, disabled, check})
            layout->addWidget(w);
        // The lambda copies the pointer b, because the loop variable changes with each pass. A
        // check box emits clicked too, so an unwanted toggle by key is tallied as well.
        for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{push, tool, disabled, check})
            QObject::connect(b, &QAbstractButton::clicked, [this, b] { ++clicks[b]; });
        window.show();
        QApplication::setActiveWindow(&window);
        // QApplication::focusWidget() stays null until the window is active; a failed wait here is
        // fatal and skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QWidget *control(Control c) const
    {
        switch (c) {
        case Control::PushButton:
            return push;
        case Control::ToolButton:
            return tool;
        case Control::DisabledButton:
            return disabled;
        case Control::CheckBox:
            return check;
        case Control::Field:
            return field;
        }
        // Every enumerator returns inside the switch; with no default there, compilers can warn
        // when a new one is left out.
        return nullptr;
    }

    // Owns the layout and the controls as their parent, so the raw pointers below are never
    // deleted by hand.
    QWidget window;
    QLineEdit *field = nullptr;
    QPushButton *push = nullptr;
    QToolButton *tool = nullptr;
    QPushButton *disabled = nullptr;
    QCheckBox *check = nullptr;
    std::map<QAbstractButton *, int> clicks;
};

TEST_P(EnterKeyTest, PressesOnlyTheFocusedButton)
{
    const KeyCase &c = GetParam();
    QWidget *focused = control(c.focused);
    focused->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), focused);
    // A disabled widget cannot take focus, so disabling waits until the focus assertion has
    // passed.
    if (c.focused == Control::DisabledButton)
        disabled->setEnabled(false);

    // Through the window, as the window system hands a key to the focused control.
    QWindow *handle = window.windowHandle();
    QTest::keyPress(handle, c.key, c.modifiers);
    if (c.held) {
        // The last argument marks the event as auto-repeat, with no release in between, as a held
        // key produces.
        QKeyEvent repeated(QEvent::KeyPress, c.key, c.modifiers, QString(), true);
        QApplication::sendEvent(focused, &repeated);
    }
    // Qt clicks a button for Space on release, so spaceStillPresses would count 0 without this.
    QTest::keyRelease(handle, c.key, c.modifiers);

    // With aHeldEnterPressesOnce, push must show 1 and the other three 0. With Field focused no
    // button matches, so all four must show 0; operator[] supplies that 0 for a button never
    // clicked.
    for (QAbstractButton *button : std::initializer_list<QAbstractButton *>{push, tool, disabled, check})
        EXPECT_EQ(clicks[button], button == focused ? c.presses : 0) << button->text().toStdString();
    EXPECT_EQ(check->isChecked(), c.focused == Control::CheckBox && c.key == Qt::Key_Space);
}

// The case names become part of the test names, so each must be unique and purely alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Keys, EnterKeyTest,
    ::testing::Values(KeyCase{"enterOnAPushButton", Control::PushButton, Qt::Key_Return, Qt::NoModifier, false, 1},
                      KeyCase{"keypadEnterOnAPushButton", Control::PushButton, Qt::Key_Enter, Qt::KeypadModifier,
                              false, 1},
                      KeyCase{"spaceStillPresses", Control::PushButton, Qt::Key_Space, Qt::NoModifier, false, 1},
                      KeyCase{"enterOnAToolButton", Control::ToolButton, Qt::Key_Return, Qt::NoModifier, false, 1},
                      KeyCase{"aHeldEnterPressesOnce", Control::PushButton, Qt::Key_Return, Qt::NoModifier, true, 1},
                      KeyCase{"ctrlEnterIsAnotherKey", Control::PushButton, Qt::Key_Return, Qt::ControlModifier,
                              false, 0},
                      KeyCase{"aDisabledButtonIsNotPressed", Control::DisabledButton, Qt::Key_Return,
                              Qt::NoModifier, false, 0},
                      KeyCase{"enterLeavesACheckBoxAlone", Control::CheckBox, Qt::Key_Return, Qt::NoModifier, false,
                              0},
                      KeyCase{"enterInAFieldPressesNothing", Control::Field, Qt::Key_Return, Qt::NoModifier, false,
                              0}),
    [](const ::testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace zanomi
