// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The settings window as the teacher meets it: real widgets on the offscreen platform.
#include <gtest/gtest.h>

#include <functional>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "widgets/errorreport.h"
#include "app/fmain.h"
#include "preview/previewwindow.h"
#include "preview/printpreview.h"
#include "widgets/radiogroup.h"
#include "rules/shiftjis.h"
#include "settingswindow.h"
#include "windowhelpers.h"

namespace zanomi {
namespace {

double scale()
{
    return QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 96.0;
}

class SettingsWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(openSettingsWindow(form));
    }

    ReportedErrors errors;
    std::unique_ptr<TForm1> form;
};

struct ControlCase
{
    const char *name;
    QRect designRect;
    QString text; // caption, title or initial text
    int itemIndex; // -1 where not a radio group
};

TEST_F(SettingsWindowTest, EveryControlStartsAtItsDesignValue)
{
    const QList<ControlCase> cases{
        {"Label1", {16, 6, 324, 13}, "Zanomi Ver.1.00", -1},
        {"Label3", {17, 69, 48, 13}, "問題番号", -1},
        {"edtPrintNum", {71, 69, 26, 21}, "1", -1},
        {"rgDate", {107, 68, 104, 34}, "月日の有無", 0},
        {"rgOpe", {224, 69, 129, 33}, "演算の種類", 0},
        {"Label2", {17, 96, 36, 13}, "問題文", -1},
        {"edtQuestMes1", {17, 111, 336, 21}, "　連続した３つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の", -1},
        {"edtQuestMes2", {17, 139, 336, 21}, "指定された数になるように入れなさい。(数は1～12のどれか)", -1},
        {"rgPolygonKind", {17, 166, 96, 112}, "多角形の種類", 0},
        {"rgQuestType", {120, 166, 116, 112}, "数の種類", 0},
        {"rgSerialType", {242, 166, 104, 34}, "数の配置の連続性", 1},
        {"Label4", {254, 203, 36, 13}, "最小値", -1},
        {"Label5", {301, 203, 36, 13}, "最大値", -1},
        {"edtMin", {258, 219, 30, 21}, "1", -1},
        {"edtMax", {305, 219, 30, 21}, "12", -1},
        {"rgHint", {242, 244, 104, 34}, "ヒントの有無", 0},
        {"btnPreview", {184, 288, 86, 25}, "プレビュー", -1},
        {"BitBtn1", {287, 288, 75, 25}, "閉じる(&C)", -1},
        {"Bevel1", {8, 27, 354, 25}, "", -1},
        {"Bevel2", {8, 58, 355, 224}, "", -1},
    };
    const double s = scale();
    for (const ControlCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto *w = form->findChild<QWidget *>(QString::fromLatin1(c.name));
        ASSERT_NE(w, nullptr);
        const QRect expected(qRound(c.designRect.x() * s), qRound(c.designRect.y() * s),
                             qRound(c.designRect.width() * s), qRound(c.designRect.height() * s));
        // Where the teacher sees it in the window, whatever holds it.
        EXPECT_EQ(QRect(w->mapTo(form.get(), QPoint(0, 0)), w->size()), expected);
        if (auto *label = qobject_cast<QLabel *>(w))
            EXPECT_EQ(label->text(), c.text);
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            EXPECT_EQ(edit->text(), c.text);
        else if (auto *button = qobject_cast<QPushButton *>(w))
            EXPECT_EQ(button->text(), c.text);
        else if (auto *group = qobject_cast<RadioGroup *>(w)) {
            EXPECT_EQ(group->title(), c.text);
            EXPECT_EQ(group->itemIndex(), c.itemIndex);
        }
    }
    EXPECT_FALSE(form->BitBtn1->icon().isNull());
}

// What a screen reader says of each control, through the accessibility interface it reads:
// the label or caption a sighted teacher reads beside it, and for the text fields the label
// they are labelled by.
struct AccessibleCase
{
    std::function<QWidget *(const TForm1 &)> control;
    QString name;
    QAccessible::Role role;
    QString labelledBy; // the name of the label the interface reports; empty for none
};

QString labelOf(QAccessibleInterface *iface)
{
    QStringList labels;
    for (const auto &[label, relation] : iface->relations(QAccessible::Label))
        labels << label->text(QAccessible::Name);
    return labels.join(u'/');
}

TEST_F(SettingsWindowTest, ScreenReadersReadEveryControlByItsLabel)
{
    const QList<AccessibleCase> cases{
        {[](const TForm1 &f) { return f.edtPrintNum; }, "問題番号", QAccessible::EditableText, "問題番号"},
        {[](const TForm1 &f) { return f.edtQuestMes1; }, "問題文 1行目", QAccessible::EditableText, "問題文"},
        {[](const TForm1 &f) { return f.edtQuestMes2; }, "問題文 2行目", QAccessible::EditableText, "問題文"},
        {[](const TForm1 &f) { return f.edtMin; }, "最小値", QAccessible::EditableText, "最小値"},
        {[](const TForm1 &f) { return f.edtMax; }, "最大値", QAccessible::EditableText, "最大値"},
        {[](const TForm1 &f) { return f.btnPreview; }, "プレビュー", QAccessible::Button, ""},
        {[](const TForm1 &f) { return f.BitBtn1; }, "閉じる(C)", QAccessible::Button, ""},
    };
    for (const AccessibleCase &c : cases) {
        QWidget *control = c.control(*form);
        SCOPED_TRACE(control->objectName().toStdString());
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->text(QAccessible::Name), c.name);
        EXPECT_EQ(iface->role(), c.role);
        EXPECT_EQ(labelOf(iface), c.labelledBy);
        if (auto *edit = qobject_cast<QLineEdit *>(control)) {
            // The text itself is the field's value, not its name.
            ASSERT_NE(iface->textInterface(), nullptr);
            EXPECT_EQ(iface->textInterface()->text(0, iface->textInterface()->characterCount()), edit->text());
        }
    }
    // Radio buttons by their caption, labelled by their group's title.
    for (RadioGroup *group : form->findChildren<RadioGroup *>()) {
        QAccessibleInterface *groupFace = QAccessible::queryAccessibleInterface(group);
        EXPECT_EQ(groupFace->text(QAccessible::Name), group->title());
        for (int i = 0; i < group->count(); ++i) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(group->button(i));
            EXPECT_EQ(iface->text(QAccessible::Name), group->button(i)->text());
            EXPECT_EQ(iface->role(), QAccessible::RadioButton);
            EXPECT_EQ(labelOf(iface), group->title());
        }
    }
    // Nothing the keyboard reaches is left without a name.
    for (QWidget *w : form->findChildren<QWidget *>()) {
        if (w->focusPolicy() & Qt::TabFocus)
            EXPECT_FALSE(QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name).isEmpty())
                << w->objectName().toStdString();
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form.get())->text(QAccessible::Name), "Zanomi");
}

// The preview's page area says which sheet is on view, as the page turns.
TEST_F(SettingsWindowTest, ThePreviewNamesThePageOnView)
{
    QStringList names;
    const auto previous = PrintPreview::setPreviewDriver([&](PreviewWindow &window) {
        auto *area = window.findChild<QWidget *>(QStringLiteral("pageArea"));
        ASSERT_NE(area, nullptr);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(area);
        names << iface->text(QAccessible::Name);
        QTest::keyClick(area, Qt::Key_End);
        names << iface->text(QAccessible::Name);
        window.showFirstPage();
        names << iface->text(QAccessible::Name);
    });
    const Restore restore([&] { PrintPreview::setPreviewDriver(previous); });
    QTest::mouseClick(form->btnPreview, Qt::LeftButton);
    EXPECT_EQ(names, (QStringList{"問題用紙（1 / 2 ページ）", "解答用紙（2 / 2 ページ）", "問題用紙（1 / 2 ページ）"}));
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'/').toStdString();
}

TEST_F(SettingsWindowTest, RadioGroupsOfferTheirItems)
{
    const QList<std::pair<RadioGroup *, QStringList>> groups{
        {form->rgDate, {"なし", "あり"}},
        {form->rgOpe, {"足し算", "掛け算"}},
        {form->rgPolygonKind, {"正三角形", "正方形", "正五角形", "正六角形"}},
        {form->rgQuestType, {"連続した数", "任意の数", "合計が０になる数"}},
        {form->rgSerialType, {"なし", "あり"}},
        {form->rgHint, {"なし", "あり"}},
    };
    for (const auto &[group, items] : groups) {
        SCOPED_TRACE(group->objectName().toStdString());
        ASSERT_EQ(group->count(), items.size());
        for (int i = 0; i < items.size(); ++i)
            EXPECT_EQ(group->button(i)->text(), items[i]);
    }
}

TEST_F(SettingsWindowTest, TheWindowIsAFixedDialogCaptionedZanomi)
{
    EXPECT_EQ(form->windowTitle(), "Zanomi");
    const double s = scale();
    EXPECT_EQ(form->size(), QSize(qRound(372 * s), qRound(319 * s)));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_EQ(form->vertexCount(), 3);
}

TEST_F(SettingsWindowTest, TabVisitsTheControlsInTheirOrder)
{
    const QList<QWidget *> order{
        form->edtPrintNum, form->rgDate, form->rgOpe, form->edtQuestMes1, form->edtQuestMes2,
        form->rgPolygonKind, form->btnPreview, form->BitBtn1, form->edtMin, form->edtMax,
        form->rgSerialType, form->rgQuestType, form->rgHint,
    };
    form->edtPrintNum->setFocus(Qt::TabFocusReason);
    for (int round = 0; round < 2; ++round) {
        for (QWidget *expected : order) {
            QWidget *focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            const bool inside = focused == expected || expected->isAncestorOf(focused);
            EXPECT_TRUE(inside) << "expected " << expected->objectName().toStdString() << ", got "
                                << focused->objectName().toStdString() << " "
                                << focused->metaObject()->className();
            QTest::keyClick(focused, Qt::Key_Tab);
        }
    }
    EXPECT_TRUE(errors.messages.isEmpty());
}

// Enter and the keypad's Enter press the focused button, as Space does; in a field or on a
// radio group they press nothing. Keys go in through the window, as the window system
// delivers them.
TEST_F(SettingsWindowTest, EnterPressesTheFocusedButton)
{
    int previews = 0;
    const auto previous = PrintPreview::setPreviewDriver([&](PreviewWindow &) { ++previews; });
    const Restore restore([&] { PrintPreview::setPreviewDriver(previous); });
    QWindow *window = form->windowHandle();

    for (QWidget *elsewhere : std::initializer_list<QWidget *>{form->edtMin, form->edtPrintNum, form->rgHint}) {
        elsewhere->setFocus(Qt::TabFocusReason);
        QTest::keyClick(window, Qt::Key_Return);
        QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
    }
    EXPECT_EQ(previews, 0);

    // The window becomes active again when the preview has closed.
    const auto focusOn = [&](QWidget *button) {
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        button->setFocus(Qt::TabFocusReason);
    };
    focusOn(form->btnPreview);
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(previews, 1);
    focusOn(form->btnPreview);
    QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(previews, 2);
    EXPECT_TRUE(form->isVisible());

    focusOn(form->BitBtn1);
    QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'/').toStdString();
}

TEST_F(SettingsWindowTest, TypingIntoAQuestionLineStopsAt62Bytes)
{
    QLineEdit *line = form->edtQuestMes2;
    line->setFocus();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Delete);
    // 31 full-width characters fill 62 bytes; the next one is refused, a half-width one too.
    typeText(line, QString(31, QChar(u'あ')));
    EXPECT_EQ(shiftJisByteCount(line->text()), 62);
    typeText(line, QStringLiteral("いa"));
    EXPECT_EQ(line->text(), QString(31, QChar(u'あ')));

    // The program's own longer text stays whole.
    EXPECT_EQ(shiftJisByteCount(form->edtQuestMes1->text()), 64);
}

TEST_F(SettingsWindowTest, ABadMinimumIsReportedOnceAndTheFocusStays)
{
    form->edtMin->setFocus(Qt::MouseFocusReason);
    form->edtMin->setText(QStringLiteral("abc"));
    const QString line2 = form->edtQuestMes2->text();

    QTest::keyClick(form->edtMin, Qt::Key_Tab);
    ASSERT_EQ(errors.messages, QStringList{QStringLiteral("'abc' は整数ではありません.")});
    EXPECT_EQ(QApplication::focusWidget(), form->edtMin);
    EXPECT_EQ(form->edtMin->text(), "abc");
    EXPECT_EQ(form->edtQuestMes2->text(), line2);

    // Clicking the preview button is one action: one message, and no worksheet is built.
    QTest::mouseClick(form->btnPreview, Qt::LeftButton);
    EXPECT_EQ(errors.messages.size(), 2) << errors.messages.join(" / ").toStdString();
    EXPECT_EQ(QApplication::focusWidget(), form->edtMin);
}

TEST_F(SettingsWindowTest, LosingActivationIsNotLeavingTheField)
{
    form->edtMax->setFocus(Qt::MouseFocusReason);
    form->edtMax->setText(QStringLiteral("x"));
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(form->edtMax, &away);
    EXPECT_TRUE(errors.messages.isEmpty());
}

TEST_F(SettingsWindowTest, TheCloseButtonClosesWithoutAsking)
{
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(errors.messages.isEmpty());
}

// The window goes with the focus in a field: as the fields are deleted the focus leaves them,
// which is no teacher leaving a field. No handler may run then; one once wrote into a field
// that was already gone. On a desktop this happens when the window is activated again as it
// closes (a click on 閉じる while another program had the keyboard). "abc" in the field would
// make a running handler report.
TEST(SettingsWindowTeardown, NoHandlerRunsWhileTheWindowIsTornDown)
{
    ReportedErrors errors;
    for (const char *name : {"edtMin", "edtMax"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<TForm1> form;
        ASSERT_TRUE(openSettingsWindow(form));
        auto *field = form->findChild<QLineEdit *>(QString::fromLatin1(name));
        ASSERT_NE(field, nullptr);
        field->setFocus(Qt::MouseFocusReason);
        field->setText(QStringLiteral("abc"));
        form->close();
        QApplication::setActiveWindow(form.get());
        form.reset();
        EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(" / ").toStdString();
        errors.messages.clear();
    }
}

} // namespace
} // namespace zanomi
