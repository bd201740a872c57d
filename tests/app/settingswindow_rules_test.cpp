// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The settings rules as the teacher meets them in the real settings window: radio buttons
// clicked and moved with the arrow keys, the focus leaving the range fields by Tab, Shift+Tab
// and clicks, and the question lines that follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <ostream>
#include <string>
#include <variant>
#include <memory>
#include <vector>

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

#include "widgets/errorreport.h"
#include "app/fmain.h"
#include "render/pagecanvas.h"
#include "preview/previewwindow.h"
#include "preview/printpreview.h"
#include "widgets/radiogroup.h"
#include "settingswindow.h"
#include "windowhelpers.h"

namespace zanomi {
namespace {

// Line 2 of the question text continues line 1 from where the number kind breaks it.
const QString kConsecutivePrefix = QStringLiteral("指定された数になるように入れなさい。(数は");
const QString kArbitraryPrefix = QStringLiteral("定された数になるように入れなさい。(数は");
const QString kTotalZeroPrefix = QStringLiteral("数になるように入れなさい。(正の数は");

const QString kAddTriangleConsecutive =
    QStringLiteral("　連続した３つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の");

QString line2(const QString &prefix, const QString &range)
{
    return prefix + range + QStringLiteral("のどれか)");
}

// The text is quoted exactly as it stands in the field, so a trailing blank shows up inside the
// quotes: "1 " gives '1 ' は整数ではありません.
QString notAWholeNumber(const QString &text)
{
    return QStringLiteral("'%1' は整数ではありません.").arg(text);
}

// Where a teacher clicks a radio button: the middle of its indicator and caption.
QPoint clickPointOf(QRadioButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    // initFrom() fills in what all widgets share, such as the rectangle, font and state, but not
    // the caption. Without the text the style would measure the click area as if the button had
    // none.
    option.text = button->text();
    return button->style()->subElementRect(QStyle::SE_RadioButtonClickRect, &option, button).center();
}

// The position is passed explicitly because QTest::mouseClick otherwise aims at the middle of the
// widget. On a button much wider than its caption that point can lie outside the area that reacts
// to clicks.
void clickButton(QRadioButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, clickPointOf(button));
}

// Keys go where the keyboard sends them: to the widget that has the focus.
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *focused = QApplication::focusWidget();
    // A failed ASSERT leaves this helper alone, before a key is sent to a null widget. The caller
    // carries on unless it looks at HasFatalFailure(), as run() does.
    ASSERT_NE(focused, nullptr) << "no widget has the keyboard focus";
    QTest::keyClick(focused, key, modifiers);
}

// Clicks into the field, selects everything and types the new text over it.
void retype(QLineEdit *field, const QString &text)
{
    // A real click gives the field the focus, so whatever the test does next leaves it in the way
    // a teacher would. If another field keeps the focus because its text is bad, the next line
    // stops here.
    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), field);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    // The selection is deleted by a key of its own so that an empty new text works too: typing
    // nothing over a selection would leave the old text in place.
    QTest::keyClick(field, Qt::Key_Backspace);
    typeText(field, text);
    ASSERT_EQ(field->text(), text);
}

// A click wherever the pointer is, delivered to the widget under it as the window system
// does; returns that widget.
QWidget *clickAtDesignPoint(QWidget *window, QPoint designPoint)
{
    // Design points are pixels at 96 dpi. At 120 dpi the scale is 1.25, so the point (260, 208)
    // becomes (325, 260).
    const double scale = window->logicalDpiY() / 96.0;
    const QPoint point(qRound(designPoint.x() * scale), qRound(designPoint.y() * scale));
    // childAt() gives null where no visible child lies under the point. The window itself takes
    // the click then, so the result is not null and callers may use it without a check.
    QWidget *target = window->childAt(point);
    if (!target)
        target = window;
    // mouseClick() expects the position in the target's own coordinates, so the window's point is
    // mapped into the target first.
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(window, point));
    return target;
}

// Collects the texts in the order they were drawn and passes over the other kinds of draw command.
// A text must match a whole TextCommand to be found with contains().
QStringList textsOn(const RecordedPage &page)
{
    QStringList texts;
    for (const DrawCommand &command : page.commands())
        if (const auto *text = std::get_if<TextCommand>(&command))
            texts.append(text->text);
    return texts;
}

// One step of what the teacher does.
using Action = std::function<void(TForm1 &)>;
using Group = RadioGroup *TForm1::*;
using Field = QLineEdit *TForm1::*;

Action click(Group group, int item)
{
    // The action holds a pointer to member, not the group itself. It can therefore be built in a
    // table before the window of its case exists, and it runs on whichever form it is given.
    return [group, item](TForm1 &form) { clickButton((form.*group)->button(item)); };
}

// Puts the focus on the group's choice with a click (which changes nothing) and presses an
// arrow key there.
Action arrow(Group group, Qt::Key key)
{
    return [group, key](TForm1 &form) {
        RadioGroup *g = form.*group;
        clickButton(g->button(g->itemIndex()));
        // pressKey() sends the key to the focused widget, so without this check an arrow could end
        // up in a text field and the test would look at the wrong thing.
        ASSERT_EQ(QApplication::focusWidget(), g->button(g->itemIndex()));
        pressKey(key);
    };
}

// Clicks into the field and leaves it with Tab (or Shift+Tab).
Action tabOutOf(Field field, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The click comes first so that the field really has the focus to lose. For Shift+Tab the key
    // stays Key_Tab with the Shift modifier, which Qt takes as a step backwards.
    return [field, modifiers](TForm1 &form) {
        QTest::mouseClick(form.*field, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), form.*field);
        pressKey(Qt::Key_Tab, modifiers);
    };
}

// What the rules read and write, in one comparable piece.
struct Snapshot
{
    // The texts are kept as they stand in the fields, so "7" and "007" count as different and a
    // respelled number is noticed.
    QString min, max, line1, line2;
    // Item indexes of the radio groups, counted from 0. Polygon index 0 is the triangle, so the
    // number of vertices is the index plus 3.
    int polygonKind, operation, questType, serialType;
    // The defaulted comparison covers each member, so a field added to the struct takes part
    // without further work. snapshot() and PrintTo() have to be extended by hand.
    bool operator==(const Snapshot &) const = default;
};

// GoogleTest finds this function by the argument's namespace, so it must stay beside Snapshot.
// Without it a failed comparison would print the raw bytes of the struct.
void PrintTo(const Snapshot &s, std::ostream *os)
{
    *os << "{min \"" << s.min.toStdString() << "\", max \"" << s.max.toStdString()
        << "\", line1 \"" << s.line1.toStdString() << "\", line2 \"" << s.line2.toStdString()
        << "\", polygon " << s.polygonKind << ", operation " << s.operation << ", number kind "
        << s.questType << ", placement " << s.serialType << "}";
}

// Each test gets a real settings window, a list of the errors reported and a preview that closes
// itself. Table tests call openWindow() again for each case, so one case's selections and texts do
// not reach the next.
class SettingsWindowRulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The driver captures this fixture, so it may stay installed only as long as the fixture
        // lives. The driver it replaces is kept for TearDown().
        m_previousDriver = PrintPreview::setPreviewDriver([this](PreviewWindow &window) {
            ++previewsOpened;
            // The count is all that is needed from the preview window. Tests that look at the
            // worksheet read its pages from plPrev1 after the click has returned.
            window.close();
        });
        openWindow();
    }

    void TearDown() override
    {
        // The window goes first, while the driver that counts for this fixture is still in place.
        // After that the earlier driver is put back, and nothing refers to the fixture any more.
        form.reset();
        PrintPreview::setPreviewDriver(m_previousDriver);
    }

    // A fresh settings window, as at start; table cases each begin with one.
    void openWindow()
    {
        // The old window is destroyed before the messages and the counter are cleared, so anything
        // reported while it goes away is not charged to the next case.
        form.reset();
        errors.messages.clear();
        previewsOpened = 0;
        ASSERT_TRUE(openSettingsWindow(form));
    }

    // The range as the teacher left it, put in place without leaving either field.
    void setRange(const QString &minText, const QString &maxText)
    {
        // setText() moves no focus, so the rule for leaving a field does not run. A reversed,
        // narrow or unreadable range stays as it is until an action of the test sets off the
        // rules.
        form->edtMin->setText(minText);
        form->edtMax->setText(maxText);
    }

    void run(const std::vector<Action> &actions)
    {
        for (std::size_t i = 0; i < actions.size(); ++i) {
            SCOPED_TRACE("action " + std::to_string(i));
            actions[i](*form);
            // An ASSERT inside an action returns from that action alone. This check keeps the
            // following actions from running on a window in an unexpected state.
            if (HasFatalFailure())
                return;
        }
    }

    // Reads the fields without parsing them, so it can also be taken while the range is unusable,
    // such as "abc" or an empty maximum.
    Snapshot snapshot() const
    {
        return {form->edtMin->text(), form->edtMax->text(), form->edtQuestMes1->text(),
                form->edtQuestMes2->text(), form->rgPolygonKind->itemIndex(),
                form->rgOpe->itemIndex(), form->rgQuestType->itemIndex(),
                form->rgSerialType->itemIndex()};
    }

    // Appended to failed expectations, so that the output shows which messages came and not merely
    // that there were some.
    std::string reported() const { return errors.messages.join(" / ").toStdString(); }

    ReportedErrors errors;
    std::unique_ptr<TForm1> form;
    // Previews opened since the last openWindow(), which sets the count back to 0.
    int previewsOpened = 0;

private:
    PrintPreview::PreviewDriver m_previousDriver;
};

// ---- The rules, triggered by selections and by leaving a range field ----------------------

struct RuleCase
{
    const char *name;
    QString minText;
    QString maxText;
    // Run in order on one window, so a later action meets the range as the earlier ones left it.
    std::vector<Action> actions;
    // Compared as text. Where the rules exchange the two values the typed spelling moves along,
    // and where they raise the maximum a plain number is expected.
    QString expectedMin;
    QString expectedMax;
    QString expectedLine1;
    QString expectedLine2;
    int expectedVertexCount;
};

// Too narrow a range is expected to grow at its upper end. A triangle needs a distance of 7 ("007"
// and "8" give 14), a square 8 (3 and 3 give 11) and a hexagon 10 (5 and 8 give 15). The minimum
// keeps its text unless the two are exchanged.
TEST_F(SettingsWindowRulesTest, RangeRepairAndQuestionTextFollowTheTeachersChoices)
{
    // Two cases have two steps of range work. From hexagon back to triangle, 5 and 8 first become
    // 5 and 15, and the triangle leaves the 15. With 0 and 9 the hexagon already raises the
    // maximum to 10, and the pentagon keeps it.
    const std::vector<RuleCase> cases{
        {"reversed triangle range is exchanged as typed", "20", "5",
         {tabOutOf(&TForm1::edtMin)}, "5", "20", kAddTriangleConsecutive,
         line2(kConsecutivePrefix, "5～20"), 3},
        {"hexagon widens a narrow range", "5", "8", {click(&TForm1::rgPolygonKind, 3)}, "5", "15",
         "　連続した６つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の",
         line2(kConsecutivePrefix, "5～15"), 6},
        {"equal values on a square", "3", "3", {click(&TForm1::rgPolygonKind, 1)}, "3", "11",
         "　連続した４つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の",
         line2(kConsecutivePrefix, "3～11"), 4},
        {"negative minimum, range wide enough", "-5", "3", {tabOutOf(&TForm1::edtMax)}, "-5", "3",
         kAddTriangleConsecutive, line2(kConsecutivePrefix, "-5～3"), 3},
        {"leading zeros stay, a raised maximum is plain", "007", "8",
         {tabOutOf(&TForm1::edtMin)}, "007", "14", kAddTriangleConsecutive,
         line2(kConsecutivePrefix, "007～14"), 3},
        {"blanks and a sign stay as typed", " +3", "5", {tabOutOf(&TForm1::edtMax)}, " +3", "10",
         kAddTriangleConsecutive, line2(kConsecutivePrefix, " +3～10"), 3},
        // Pasted, a tab stands before the number like a blank, and goes into line 2 as one.
        {"a tab before the maximum is a blank in line 2", " +5", "\t20", {tabOutOf(&TForm1::edtMax)}, " +5",
         "\t20", kAddTriangleConsecutive, line2(kConsecutivePrefix, " +5～ 20"), 3},
        {"full-width digits typed with the input method stay as typed", "２０", "－５",
         {tabOutOf(&TForm1::edtMin)}, "－５", "２０", kAddTriangleConsecutive,
         line2(kConsecutivePrefix, "－５～２０"), 3},
        {"a full-width range too narrow is raised in plain digits", "５", "８",
         {click(&TForm1::rgPolygonKind, 3)}, "５", "15",
         "　連続した６つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の",
         line2(kConsecutivePrefix, "５～15"), 6},
        {"back from hexagon to triangle never lowers the maximum", "5", "8",
         {click(&TForm1::rgPolygonKind, 3), click(&TForm1::rgPolygonKind, 0)}, "5", "15",
         kAddTriangleConsecutive, line2(kConsecutivePrefix, "5～15"), 3},
        {"hexagon range reaching the 32-bit limit exactly", "2147483637", "2147483640",
         {click(&TForm1::rgPolygonKind, 3)}, "2147483637", "2147483647",
         "　連続した６つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の",
         line2(kConsecutivePrefix, "2147483637～2147483647"), 6},
        {"addition, triangle, total zero drops 'once each'", "1", "12",
         {click(&TForm1::rgQuestType, 2)}, "1", "12",
         "　任意の３つの数を使って、頂点の和がそれぞれの辺の間の指定された",
         line2(kTotalZeroPrefix, "1～12"), 3},
        {"multiplication, triangle, total zero keeps 'once each'", "1", "12",
         {click(&TForm1::rgOpe, 1), click(&TForm1::rgQuestType, 2)}, "1", "12",
         "　任意の３つの数を１回ずつ使って、頂点の積がそれぞれの辺の間の指定された",
         line2(kTotalZeroPrefix, "1～12"), 3},
        {"arbitrary numbers, pentagon chosen with the arrow keys", "1", "12",
         {click(&TForm1::rgQuestType, 1), arrow(&TForm1::rgPolygonKind, Qt::Key_Down),
          arrow(&TForm1::rgPolygonKind, Qt::Key_Down)},
         "1", "12", "　任意の５つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の指",
         line2(kArbitraryPrefix, "1～12"), 5},
        {"multiplication chosen with the arrow key", "1", "12",
         {arrow(&TForm1::rgOpe, Qt::Key_Right)}, "1", "12",
         "　連続した３つの数を１回ずつ使って、頂点の積がそれぞれの辺の間の",
         line2(kConsecutivePrefix, "1～12"), 3},
        {"arrow up from hexagon to pentagon widens again", "0", "9",
         {click(&TForm1::rgPolygonKind, 3), arrow(&TForm1::rgPolygonKind, Qt::Key_Up)}, "0", "10",
         "　連続した５つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の",
         line2(kConsecutivePrefix, "0～10"), 5},
    };

    for (const RuleCase &c : cases) {
        SCOPED_TRACE(c.name);
        openWindow();
        // The range has to be in place before the actions, because it is the actions that set off
        // the repair. The new window before it brings back the triangle, addition and consecutive
        // numbers.
        setRange(c.minText, c.maxText);
        run(c.actions);
        EXPECT_EQ(form->edtMin->text(), c.expectedMin);
        EXPECT_EQ(form->edtMax->text(), c.expectedMax);
        EXPECT_EQ(form->edtQuestMes1->text(), c.expectedLine1);
        EXPECT_EQ(form->edtQuestMes2->text(), c.expectedLine2);
        // The form's own vertex count and the selected button are checked separately, since the
        // rules could work with one polygon while the group shows another.
        EXPECT_EQ(form->vertexCount(), c.expectedVertexCount);
        EXPECT_EQ(form->rgPolygonKind->itemIndex() + 3, c.expectedVertexCount);
        EXPECT_TRUE(errors.messages.isEmpty()) << reported();
    }
}

TEST_F(SettingsWindowRulesTest, LeavingTheMinimumReplacesAHandEditedQuestionEvenWithoutAChange)
{
    retype(form->edtQuestMes1, QStringLiteral("自分で書いた問題文"));
    retype(form->edtQuestMes2, QStringLiteral("続きの文"));
    // The range is still 1 to 12 and needs no repair, so a question line replaced after the Tab
    // can come from leaving the field alone.
    QTest::mouseClick(form->edtMin, Qt::LeftButton);
    EXPECT_EQ(form->edtQuestMes2->text(), QStringLiteral("続きの文")) << "clicking into a field is not leaving it";

    pressKey(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->edtMax);
    EXPECT_EQ(form->edtQuestMes1->text(), kAddTriangleConsecutive);
    EXPECT_EQ(form->edtQuestMes2->text(), line2(kConsecutivePrefix, "1～12"));
    EXPECT_TRUE(errors.messages.isEmpty());
}

// ---- Consecutive placement ----------------------------------------------------------------

TEST_F(SettingsWindowRulesTest, ConsecutivePlacementIsOnlyForConsecutiveNumbers)
{
    RadioGroup *placement = form->rgSerialType;
    // Item 1 is あり and must be the starting state. If the group began at 0, the reset checked
    // below would prove nothing.
    ASSERT_EQ(placement->itemIndex(), 1);

    clickButton(form->rgQuestType->button(1));
    EXPECT_EQ(placement->itemIndex(), 0);
    EXPECT_EQ(form->edtQuestMes1->text(),
              QStringLiteral("　任意の３つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の指"));
    EXPECT_EQ(form->edtQuestMes2->text(), line2(kArbitraryPrefix, "1～12"));

    // The question text is the teacher's now; the placement group must leave it alone, and
    // must not look at the range either (a bad range would be reported).
    retype(form->edtQuestMes1, QStringLiteral("手で直した一行目"));
    // Put in with setText(), so the field is not left and nothing is reported yet. From here on a
    // placement click that read the range would show up as an error message.
    form->edtMin->setText(QStringLiteral("abc"));
    const Snapshot handEdited = snapshot();

    const auto expectSnappedBack = [&](const char *how) {
        SCOPED_TRACE(how);
        // The group's index and the state of both buttons are checked, because an index set back
        // to 0 with あり still marked would mislead the teacher.
        EXPECT_EQ(placement->itemIndex(), 0);
        EXPECT_TRUE(placement->button(0)->isChecked());
        EXPECT_FALSE(placement->button(1)->isChecked());
        EXPECT_EQ(snapshot(), handEdited);
        EXPECT_TRUE(errors.messages.isEmpty()) << reported();
    };
    clickButton(placement->button(1));
    expectSnappedBack("click on あり with arbitrary numbers");
    // arrow() first clicks the selected なし, which changes nothing, and then Right moves on to あり.
    // The action is built and run in the same statement.
    arrow(&TForm1::rgSerialType, Qt::Key_Right)(*form);
    expectSnappedBack("arrow key to あり with arbitrary numbers");

    // The next click changes the number kind, which does read the range, so "abc" has to make way
    // for a usable minimum first.
    form->edtMin->setText(QStringLiteral("1"));
    clickButton(form->rgQuestType->button(2));
    EXPECT_EQ(form->edtQuestMes2->text(), line2(kTotalZeroPrefix, "1～12"));
    retype(form->edtQuestMes2, QStringLiteral("手で直した二行目"));
    const Snapshot totalZero = snapshot();
    clickButton(placement->button(1));
    EXPECT_EQ(placement->itemIndex(), 0);
    EXPECT_EQ(snapshot(), totalZero);

    // Back to consecutive numbers: the placement stays "なし" until the teacher picks "あり".
    clickButton(form->rgQuestType->button(0));
    EXPECT_EQ(placement->itemIndex(), 0);
    EXPECT_EQ(form->edtQuestMes1->text(), kAddTriangleConsecutive);
    retype(form->edtQuestMes1, QStringLiteral("もう一度手で直した"));
    const Snapshot consecutive = snapshot();
    // With consecutive numbers あり is allowed and stays selected. The hand-written line must
    // survive here too, since the placement is not part of the question text.
    clickButton(placement->button(1));
    EXPECT_EQ(placement->itemIndex(), 1);
    EXPECT_EQ(form->edtQuestMes1->text(), consecutive.line1);
    EXPECT_EQ(form->edtQuestMes2->text(), consecutive.line2);
    EXPECT_TRUE(errors.messages.isEmpty()) << reported();
}

TEST_F(SettingsWindowRulesTest, SelectingTheSelectedItemRunsNoRule)
{
    // With a reversed range and hand-made question lines, any rule that ran would show.
    clickButton(form->rgOpe->button(1));
    retype(form->edtQuestMes1, QStringLiteral("一行目は手書き"));
    retype(form->edtQuestMes2, QStringLiteral("二行目も手書き"));
    // The reversed range goes in last. The click on the operation above sets off the rules, which
    // would have exchanged 20 and 5 before the snapshot was taken.
    setRange("20", "5");
    const Snapshot before = snapshot();

    // The selected items are polygon 0, operation 1 from the click above, number kind 0 and
    // placement 1. The two arrow cases press against the end of a group, where the selection must
    // not wrap round.
    const std::vector<std::pair<const char *, Action>> actions{
        {"click on the selected polygon", click(&TForm1::rgPolygonKind, 0)},
        {"click on the selected operation", click(&TForm1::rgOpe, 1)},
        {"click on the selected number kind", click(&TForm1::rgQuestType, 0)},
        {"click on the selected placement", click(&TForm1::rgSerialType, 1)},
        {"arrow up at the first polygon", arrow(&TForm1::rgPolygonKind, Qt::Key_Up)},
        {"arrow right at the last operation", arrow(&TForm1::rgOpe, Qt::Key_Right)},
    };
    // One window serves all the actions, because none of them may change anything. Each is
    // compared with the same snapshot.
    for (const auto &[name, action] : actions) {
        SCOPED_TRACE(name);
        action(*form);
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(errors.messages.isEmpty()) << reported();
    }
}

// ---- A range the rules cannot use -------------------------------------------------------

struct FailureCase
{
    const char *name;
    QString minText;
    QString maxText;
    // One change of selection. It is made in the window although the range fails, so the message
    // and the new selection are both expected.
    Action trigger;
    QString expectedMessage;
    int expectedVertexCount;
    // Defaults to addition, so the one case that picks multiplication is the one that has to name
    // it.
    int expectedOperation = 0;
};

// The rules behind the selections meet a bad range only if it is already there when the
// teacher changes a selection (the fields themselves cannot be left with one), so it is put in
// place directly with the focus elsewhere.
TEST_F(SettingsWindowRulesTest, ABadRangeIsReportedOnceAndChangesNothingButTheSelection)
{
    // A hexagon needs a distance of 10, and 2147483640 + 10 would pass the 32-bit maximum
    // 2147483647. The highest usable minimum is therefore 2147483647 - 10 = 2147483637, the number
    // in the last message.
    const std::vector<FailureCase> cases{
        {"letters in the minimum, hexagon chosen", "abc", "12", click(&TForm1::rgPolygonKind, 3),
         notAWholeNumber("abc"), 6},
        {"empty maximum, multiplication chosen", "1", "", click(&TForm1::rgOpe, 1),
         notAWholeNumber(""), 3, 1},
        {"trailing blank in the minimum, square by arrow key", "1 ", "12",
         arrow(&TForm1::rgPolygonKind, Qt::Key_Down), notAWholeNumber("1 "), 4},
        {"maximum beyond 32 bits", "1", "2147483648", click(&TForm1::rgPolygonKind, 2),
         notAWholeNumber("2147483648"), 5},
        {"hexadecimal is not a whole number here", "0x10", "40", click(&TForm1::rgPolygonKind, 1),
         notAWholeNumber("0x10"), 4},
        {"no room for a hexagon below the 32-bit limit", "2147483640", "2147483646",
         click(&TForm1::rgPolygonKind, 3),
         QStringLiteral("最小値が大きすぎます。最小値は 2147483637 以下にしてください."), 6},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        openWindow();
        setRange(c.minText, c.maxText);
        // Taken before the trigger and then altered in the polygon and the operation alone, so any
        // other change to the texts or groups makes the comparison fail.
        Snapshot expected = snapshot();
        c.trigger(*form);
        // Comparing with a list of one entry checks the wording and the count together: a second
        // report of the same range would fail.
        ASSERT_EQ(errors.messages, QStringList{c.expectedMessage});
        EXPECT_EQ(form->vertexCount(), c.expectedVertexCount);
        // The selection itself stays made; the texts stay as they were.
        expected.polygonKind = c.expectedVertexCount - 3;
        // The polygon index set above is the vertex count less 3, so 6 vertices stand for item 3,
        // the hexagon.
        expected.operation = c.expectedOperation;
        EXPECT_EQ(snapshot(), expected);
    }
}

// A new number kind does two things: it resets the placement and it composes the question from the
// range. A range that cannot be read must stop the second without undoing the first.
TEST_F(SettingsWindowRulesTest, ABadRangeKeepsThePlacementResetOfANewNumberKind)
{
    setRange("abc", "12");
    ASSERT_EQ(form->rgSerialType->itemIndex(), 1);
    const Snapshot before = snapshot();

    clickButton(form->rgQuestType->button(1));
    EXPECT_EQ(errors.messages, QStringList{notAWholeNumber("abc")});
    EXPECT_EQ(form->rgQuestType->itemIndex(), 1);
    EXPECT_EQ(form->rgSerialType->itemIndex(), 0);
    EXPECT_EQ(form->edtQuestMes1->text(), before.line1);
    EXPECT_EQ(form->edtQuestMes2->text(), before.line2);
    EXPECT_EQ(form->edtMin->text(), "abc");
    EXPECT_EQ(form->edtMax->text(), "12");
}

// ---- Leaving a range field --------------------------------------------------------------

struct TabCase
{
    const char *name;
    Field field;
    Qt::KeyboardModifiers modifiers;
    // A function instead of a widget pointer, because the table is built before openWindow() makes
    // the form whose widgets are meant.
    std::function<QWidget *(TForm1 &)> nextFocus;
};

TEST_F(SettingsWindowRulesTest, TabAndShiftTabOutOfARangeFieldRepairTheRange)
{
    // Tab enters a radio group at its selected button, which is why leaving the maximum leads to
    // button 1 of the placement, its item at the start.
    const std::vector<TabCase> cases{
        {"Tab out of the minimum", &TForm1::edtMin, Qt::NoModifier,
         [](TForm1 &f) -> QWidget * { return f.edtMax; }},
        {"Shift+Tab out of the minimum", &TForm1::edtMin, Qt::ShiftModifier,
         [](TForm1 &f) -> QWidget * { return f.BitBtn1; }},
        {"Tab out of the maximum", &TForm1::edtMax, Qt::NoModifier,
         [](TForm1 &f) -> QWidget * { return f.rgSerialType->button(1); }},
        {"Shift+Tab out of the maximum", &TForm1::edtMax, Qt::ShiftModifier,
         [](TForm1 &f) -> QWidget * { return f.edtMin; }},
    };
    for (const TabCase &c : cases) {
        SCOPED_TRACE(c.name);
        openWindow();
        setRange("20", "5");
        tabOutOf(c.field, c.modifiers)(*form);
        EXPECT_EQ(QApplication::focusWidget(), c.nextFocus(*form));
        EXPECT_EQ(form->edtMin->text(), "5");
        EXPECT_EQ(form->edtMax->text(), "20");
        EXPECT_EQ(form->edtQuestMes2->text(), line2(kConsecutivePrefix, "5～20"));
        EXPECT_TRUE(errors.messages.isEmpty()) << reported();
    }
}

TEST_F(SettingsWindowRulesTest, NoRuleRunsWhileTheFocusStaysInTheField)
{
    // The maximum is still 12, so 20 makes a reversed range. An early repair would exchange the
    // two fields and be seen at once.
    retype(form->edtMin, QStringLiteral("20"));
    EXPECT_EQ(form->edtMax->text(), "12") << "typing is not leaving";

    // Keys that do not move the focus on are not leaving either.
    for (const auto &[key, modifiers] : std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
             {Qt::Key_Tab, Qt::ControlModifier},
             {Qt::Key_Return, Qt::NoModifier},
             {Qt::Key_Left, Qt::NoModifier}}) {
        SCOPED_TRACE(QKeySequence(key | modifiers).toString().toStdString());
        pressKey(key, modifiers);
        EXPECT_EQ(QApplication::focusWidget(), form->edtMin);
        EXPECT_EQ(form->edtMin->text(), "20");
        EXPECT_EQ(form->edtMax->text(), "12");
    }

    // ... and the real way out afterwards still repairs.
    pressKey(Qt::Key_Tab);
    // The focus has moved on and the exchange gives 12 and 20. Their distance of 8 is enough for a
    // triangle, so neither number changes.
    EXPECT_EQ(QApplication::focusWidget(), form->edtMax);
    EXPECT_EQ(form->edtMin->text(), "12");
    EXPECT_EQ(form->edtMax->text(), "20");
    EXPECT_TRUE(errors.messages.isEmpty()) << reported();
}

struct PassiveClickCase
{
    const char *name;
    // In pixels at 96 dpi from the window's corner; clickAtDesignPoint() scales it to the screen.
    QPoint designPoint;
    // Object name of the widget that must receive the click. If the layout moves, the case fails
    // on this name instead of passing with a click on something else.
    const char *expectedTarget;
};

TEST_F(SettingsWindowRulesTest, ClicksOnThingsThatTakeNoFocusDoNotLeaveTheField)
{
    const std::vector<PassiveClickCase> cases{
        {"label 最小値", {260, 208}, "Label4"},
        {"label 問題文", {20, 100}, "Label2"},
        {"title line of the window", {200, 10}, "Label1"},
        {"inside the settings frame", {200, 280}, "Bevel2"},
        {"window background below the frame", {60, 300}, "Form1"},
        {"caption of a radio group", {30, 168}, "rgPolygonKind"},
    };
    for (const PassiveClickCase &c : cases) {
        SCOPED_TRACE(c.name);
        openWindow();
        retype(form->edtMin, QStringLiteral("20"));
        // With 20 above 5, a click that wrongly counted as leaving the field would exchange the
        // two texts and change the snapshot.
        form->edtMax->setText(QStringLiteral("5"));
        const Snapshot before = snapshot();
        const QWidget *target = clickAtDesignPoint(form.get(), c.designPoint);
        EXPECT_EQ(target->objectName(), c.expectedTarget) << "the click missed what it aims at";
        EXPECT_EQ(QApplication::focusWidget(), form->edtMin);
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(errors.messages.isEmpty()) << reported();
    }
}

TEST_F(SettingsWindowRulesTest, LosingTheWindowIsNotLeavingTheField)
{
    retype(form->edtMin, QStringLiteral("abc"));
    const Snapshot before = snapshot();

    // ActiveWindowFocusReason is what Qt gives when the whole window loses the activation. The
    // event is sent by hand first, and then the same is done with a real second window.
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(form->edtMin, &away);
    EXPECT_TRUE(errors.messages.isEmpty()) << reported();

    QWidget other;
    other.show();
    // The other window has to be on the screen before it can take the activation. Otherwise the
    // settings window might stay active and the checks below would show nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    QApplication::setActiveWindow(&other);
    ASSERT_FALSE(form->isActiveWindow());
    EXPECT_TRUE(errors.messages.isEmpty()) << reported();
    EXPECT_EQ(snapshot(), before);

    QApplication::setActiveWindow(form.get());
    // On activation Qt gives the focus back to the widget that had it in that window. That return
    // must not run the rules on "abc" either.
    EXPECT_EQ(QApplication::focusWidget(), form->edtMin);
    EXPECT_TRUE(errors.messages.isEmpty()) << reported();

    // Back in the window, leaving the field is what reports the text.
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(errors.messages, QStringList{notAWholeNumber("abc")});
    EXPECT_EQ(QApplication::focusWidget(), form->edtMin);
}

TEST_F(SettingsWindowRulesTest, ClosingTheWindowWithABadTextAsksNothing)
{
    retype(form->edtMax, QStringLiteral("abc"));
    // close() returns false when the window refuses to close, so this line also shows that the bad
    // text does not hold the teacher back.
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(errors.messages.isEmpty()) << reported();
}

// ---- Leaving a field with a text the rules cannot use -----------------------------------

struct BadTextCase
{
    const char *name;
    Field field;
    QString text;
    Action setUp;   // before typing, e.g. a polygon that leaves no room
    // Run twice in each case, so it must work again from the same state, with the focus still in
    // the field.
    Action leave;
    QString expectedMessage;
    // Typed over the bad text. It has to be usable with the other field as it stands, so that the
    // following Tab is let through.
    QString correction;
    QString expectedRangeAfterCorrection;
};

// Takes no notice of the form it is handed: the key goes to the widget with the focus, which
// retype() has made the field under test.
Action leaveByKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return [key, modifiers](TForm1 &) { pressKey(key, modifiers); };
}

Action leaveByClickOn(QPushButton *TForm1::*button)
{
    return [button](TForm1 &form) { QTest::mouseClick(form.*button, Qt::LeftButton); };
}

TEST_F(SettingsWindowRulesTest, ABadTextIsReportedOnceAndTheFocusStaysUntilItIsCorrected)
{
    // A real function that does nothing, since calling an empty std::function would throw.
    const Action nothing = [](TForm1 &) {};
    const std::vector<BadTextCase> cases{
        {"letters, Tab", &TForm1::edtMin, "abc", nothing, leaveByKey(Qt::Key_Tab),
         notAWholeNumber("abc"), "3", "3～12"},
        {"empty, Shift+Tab", &TForm1::edtMin, "", nothing,
         leaveByKey(Qt::Key_Tab, Qt::ShiftModifier), notAWholeNumber(""), "3", "3～12"},
        {"trailing blank, click on the preview button", &TForm1::edtMin, "3 ", nothing,
         leaveByClickOn(&TForm1::btnPreview), notAWholeNumber("3 "), "3", "3～12"},
        {"too large, Tab", &TForm1::edtMax, "2147483648", nothing, leaveByKey(Qt::Key_Tab),
         notAWholeNumber("2147483648"), "20", "1～20"},
        {"hexadecimal, click on the preview button", &TForm1::edtMax, "0x10", nothing,
         leaveByClickOn(&TForm1::btnPreview), notAWholeNumber("0x10"), "20", "1～20"},
        {"letters, click on another polygon", &TForm1::edtMax, "x", nothing,
         click(&TForm1::rgPolygonKind, 3), notAWholeNumber("x"), "20", "1～20"},
        {"no room for a hexagon, Tab",
         &TForm1::edtMin, "2147483640",
         [](TForm1 &form) {
             // The hexagon is chosen while the range is still 1 to 12, which is wide enough for
             // its 10. The large maximum follows by setText(), so the one bad value is the minimum
             // typed afterwards.
             clickButton(form.rgPolygonKind->button(3));
             form.edtMax->setText(QStringLiteral("2147483646"));
         },
         leaveByKey(Qt::Key_Tab),
         QStringLiteral("最小値が大きすぎます。最小値は 2147483637 以下にしてください."), "3",
         "3～2147483646"},
    };
    for (const BadTextCase &c : cases) {
        SCOPED_TRACE(c.name);
        openWindow();
        c.setUp(*form);
        QLineEdit *field = form.get()->*c.field;
        retype(field, c.text);
        // Taken after the bad text is typed, so an equal snapshot means that the text is still
        // there. In the case of the click on another polygon it also means that the triangle is
        // still selected.
        const Snapshot before = snapshot();

        c.leave(*form);
        ASSERT_EQ(errors.messages, QStringList{c.expectedMessage});
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_EQ(snapshot(), before);
        // The click on the preview button moves the focus before it counts as a click. With the
        // field refusing to be left, no preview may open and no page may be recorded.
        EXPECT_EQ(previewsOpened, 0);
        EXPECT_EQ(form->plPrev1->pageCount(), 0) << "no worksheet may be built";

        // The same action again gives the same one message, no more.
        c.leave(*form);
        // The list was not cleared in between, so 2 means exactly one message for each attempt.
        EXPECT_EQ(errors.messages.size(), 2);
        EXPECT_EQ(QApplication::focusWidget(), field);

        // Corrected, the field lets the teacher go on.
        errors.messages.clear();
        // No Backspace is needed here, because the correction is not empty and its first character
        // replaces the selection.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        typeText(field, c.correction);
        pressKey(Qt::Key_Tab);
        EXPECT_TRUE(errors.messages.isEmpty()) << reported();
        EXPECT_NE(QApplication::focusWidget(), field);
        EXPECT_TRUE(form->edtQuestMes2->text().endsWith(c.expectedRangeAfterCorrection + "のどれか)"))
            << form->edtQuestMes2->text().toStdString();
    }
}

// The real message box takes the focus while it is open and gives it back; that must not
// count as leaving the field a second time.
TEST_F(SettingsWindowRulesTest, WithTheRealMessageBoxABadTextStillGivesOneMessagePerAction)
{
    // What the box showed is copied while it is open, since it can no longer be asked once the key
    // press or click has returned.
    struct Shown
    {
        QString caption;
        QString text;
        QMessageBox::Icon icon;
    };
    std::vector<Shown> shown;
    // The message box runs its own event loop, so pressKey() does not return while it is open. The
    // timer fires within that loop and presses OK; without it the test would wait there for good.
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&shown] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            // A box that has been closed but not yet deleted may still be among the top-level
            // widgets. The visibility check keeps it from being counted again.
            if (box && box->isVisible()) {
                shown.push_back({box->windowTitle(), box->text(), box->icon()});
                box->button(QMessageBox::Ok)->click();
            }
        }
    });
    closer.start();
    // Setting an empty reporter lets the real message box appear instead of the collecting one.
    // The destructor puts the old reporter back even when an ASSERT leaves the test early.
    struct RealBox
    {
        RealBox() : saved(setErrorReporter({})) {}
        ~RealBox() { setErrorReporter(saved); }
        ErrorReporter saved;
    } realBox;

    retype(form->edtMin, QStringLiteral("abc"));
    pressKey(Qt::Key_Tab);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Zanomi");
    EXPECT_EQ(shown[0].text, notAWholeNumber("abc"));
    EXPECT_EQ(shown[0].icon, QMessageBox::Critical);
    // The window's own focus widget is asked, not the application's, because the settings window
    // need not be active again right after the box has closed.
    EXPECT_EQ(form->focusWidget(), form->edtMin);

    // The window system gives the activation back to the window once the box is gone.
    QApplication::setActiveWindow(form.get());
    QTest::mouseClick(form->btnPreview, Qt::LeftButton);
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(previewsOpened, 0);
    EXPECT_EQ(form->focusWidget(), form->edtMin);
    EXPECT_EQ(form->edtMin->text(), "abc");
}

// ---- Every minus the teacher can type ---------------------------------------------------

// With the input method on, the minus key gives "ー" in kana mode (and "－" in full-width
// mode); pasted texts bring "−", "‐", "‑" or "﹣". Each is committed into the field by the
// input method, leaving the field is no error, the field and line 2 keep it as typed, and
// the worksheet is made from -5.
TEST_F(SettingsWindowRulesTest, EveryMinusTheInputMethodGivesIsReadAsTheSign)
{
    for (const char16_t sign : {u'-', u'\u30FC', u'\u2212', u'\u2010', u'\u2011', u'\uFE63', u'\uFF0D'}) {
        const QString typed = QChar(sign) + QStringLiteral("5");
        SCOPED_TRACE(typed.toStdString());
        openWindow();
        // From -5 to 2 is a distance of 7, just what a triangle needs, so neither field changes. A
        // sign that was overlooked would make it 5 and 2, and the fields would be exchanged.
        form->edtMax->setText(QStringLiteral("2"));
        QTest::mouseClick(form->edtMin, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), form->edtMin);
        QTest::keyClick(form->edtMin, Qt::Key_A, Qt::ControlModifier);
        // The commit replaces the selected text in one piece, as an input method does. Key clicks
        // would take another way into the field.
        QInputMethodEvent commit;
        commit.setCommitString(typed);
        QApplication::sendEvent(form->edtMin, &commit);
        ASSERT_EQ(form->edtMin->text(), typed);

        pressKey(Qt::Key_Tab);
        EXPECT_TRUE(errors.messages.isEmpty()) << reported();
        EXPECT_EQ(QApplication::focusWidget(), form->edtMax);
        EXPECT_EQ(form->edtMin->text(), typed);
        EXPECT_EQ(form->edtMax->text(), "2");
        EXPECT_EQ(form->edtQuestMes2->text(), line2(kConsecutivePrefix, typed + "～2"));

        QTest::mouseClick(form->btnPreview, Qt::LeftButton);
        EXPECT_TRUE(errors.messages.isEmpty()) << reported();
        ASSERT_EQ(previewsOpened, 1);
        // Six runs of three in -5 to 2: the lowest number is -5, none lies outside.
        std::int32_t lowest = INT32_MAX;
        for (const Puzzle &puzzle : form->problemSet())
            for (int v = 0; v < 3; ++v) {
                // The triangle has three vertices, so places 0 to 2 are read. Each value lowers
                // the minimum found so far, which starts at the largest 32-bit number.
                lowest = std::min(lowest, puzzle.vertices[v].value);
                EXPECT_LE(puzzle.vertices[v].value, 2);
            }
        // Runs of three within -5 to 2 can start at -5 up to 0. Finding -5 shows that the sign was
        // read as a minus, whatever character stood for it.
        EXPECT_EQ(lowest, -5);
        // The question sheet carries the typed sign as well, so the numbers are made from -5 while
        // the printed text keeps the teacher's character.
        EXPECT_TRUE(textsOn(form->plPrev1->pages()[0]).contains(line2(kConsecutivePrefix, typed + "～2")));
    }
}

// ---- The preview button comes after the repair ------------------------------------------

struct PreviewCase
{
    const char *name;
    Field field;
    QString typed;
    QString expectedMin;
    QString expectedMax;
};

// The exchange comes before the widening. A maximum of -3 with the minimum 1 first becomes -3 to
// 1, then 1 is raised to -3 + 7 = 4. A maximum of 5 needs the second step alone: 1 + 7 = 8.
TEST_F(SettingsWindowRulesTest, ClickingPreviewRepairsTheRangeBeforeTheWorksheetIsBuilt)
{
    const std::vector<PreviewCase> cases{
        {"minimum above the maximum", &TForm1::edtMin, "20", "12", "20"},
        {"maximum too close", &TForm1::edtMax, "5", "1", "8"},
        {"maximum below the minimum and too close", &TForm1::edtMax, "-3", "-3", "4"},
    };
    for (const PreviewCase &c : cases) {
        SCOPED_TRACE(c.name);
        openWindow();
        retype(form.get()->*c.field, c.typed);
        // The press moves the focus out of the field and so sets off the repair, and the release
        // is what clicks the button. The worksheet is therefore built from the repaired range.
        QTest::mouseClick(form->btnPreview, Qt::LeftButton);

        EXPECT_TRUE(errors.messages.isEmpty()) << reported();
        ASSERT_EQ(previewsOpened, 1);
        EXPECT_EQ(form->edtMin->text(), c.expectedMin);
        EXPECT_EQ(form->edtMax->text(), c.expectedMax);
        const QString repairedLine2 =
            line2(kConsecutivePrefix, c.expectedMin + "～" + c.expectedMax);
        EXPECT_EQ(form->edtQuestMes2->text(), repairedLine2);
        // Checked with ASSERT because the loop below would pass without looking at anything if no
        // page had been made.
        ASSERT_EQ(form->plPrev1->pageCount(), 2);
        for (const RecordedPage &page : form->plPrev1->pages())
            EXPECT_TRUE(textsOn(page).contains(repairedLine2)) << textsOn(page).join(" | ").toStdString();
    }
}

// A click that brings the window back from another program is still a click on the button:
// the field that had the focus is left then, and its range is repaired first.
TEST_F(SettingsWindowRulesTest, ClickingPreviewInAnInactiveWindowStillRepairsFirst)
{
    retype(form->edtMin, QStringLiteral("20"));
    QWidget other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    QApplication::setActiveWindow(&other);
    // Makes sure that the window really is inactive. Otherwise this would be the same click as in
    // the test before.
    ASSERT_FALSE(form->isActiveWindow());

    QTest::mouseClick(form->btnPreview, Qt::LeftButton);
    EXPECT_TRUE(errors.messages.isEmpty()) << reported();
    ASSERT_EQ(previewsOpened, 1);
    // The typed 20 stands above the maximum 12, so the two are exchanged. The distance of 8 is
    // enough for a triangle, and nothing is raised.
    const QString repairedLine2 = line2(kConsecutivePrefix, "12～20");
    EXPECT_EQ(form->edtQuestMes2->text(), repairedLine2);
    // Must hold before the next line takes the first page by its index.
    ASSERT_EQ(form->plPrev1->pageCount(), 2);
    EXPECT_TRUE(textsOn(form->plPrev1->pages()[0]).contains(repairedLine2));
}

} // namespace
} // namespace zanomi
