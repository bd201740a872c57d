// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <cstdint>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include "rules/shiftjis.h"
#include "widgets/shiftjisvalidator.h"

namespace zanomi {
namespace {

using namespace Qt::Literals::StringLiterals;

constexpr int kQuestionLineLimit = 62;

// ---------------------------------------------------------------------------------------------
// Length validator on a real line edit

class ShiftJisLengthValidatorTest : public ::testing::Test
{
protected:
    ShiftJisLengthValidatorTest()
    {
        new ShiftJisLengthValidator(kQuestionLineLimit, &m_edit);
        m_edit.show();
        m_edit.setFocus();
    }

    // Full-width text arrives through the input method, as it does when a teacher types Japanese.
    void commit(const QString &text)
    {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(&m_edit, &event);
    }

    void type(const QString &asciiText) { QTest::keyClicks(&m_edit, asciiText); }

    // Ctrl+V with the field holding `before` and the cursor at `cursor`.
    void pasteInto(const QString &before, int cursor, const QString &pasted)
    {
        m_edit.clear();
        commit(before);
        m_edit.setCursorPosition(cursor);
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(&m_edit, Qt::Key_V, Qt::ControlModifier);
    }
    void backspace() { QTest::keyClick(&m_edit, Qt::Key_Backspace); }
    qsizetype bytes() const { return shiftJisByteCount(m_edit.text()); }

    QLineEdit m_edit;
};

TEST_F(ShiftJisLengthValidatorTest, RefusesTypingPastTheLimit)
{
    type(QString(61, u'a'));
    type(u"b"_s);
    EXPECT_EQ(bytes(), 62);
    type(u"c"_s);
    EXPECT_EQ(m_edit.text(), QString(61, u'a') + u"b"_s);
}

TEST_F(ShiftJisLengthValidatorTest, CountsFullWidthAndHalfWidthTogether)
{
    type(u"ab"_s);
    for (int i = 0; i < 29; ++i)
        commit(u"あ"_s);
    EXPECT_EQ(bytes(), 60);
    commit(u"ｱ"_s); // half-width katakana: one byte
    EXPECT_EQ(bytes(), 61);
    commit(u"い"_s); // would make 63
    EXPECT_EQ(bytes(), 61);
    type(u"c"_s);
    EXPECT_EQ(bytes(), 62);
    type(u"d"_s);
    commit(u"う"_s);
    EXPECT_EQ(bytes(), 62);
    EXPECT_TRUE(m_edit.text().endsWith(u"あｱc"_s));

    backspace(); // "c"
    backspace(); // "ｱ"
    commit(u"え"_s);
    EXPECT_EQ(bytes(), 62);
    EXPECT_TRUE(m_edit.text().endsWith(u"あえ"_s));
}

// A paste (or an input-method commit, or a drop) longer than the room left keeps what fits,
// from its start, in whole characters, wherever the cursor stands; nothing is lost silently
// from the text that was there.
TEST_F(ShiftJisLengthValidatorTest, KeepsWhatFitsOfAPasteOrCommit)
{
    type(QString(58, u'a'));
    commit(u"かきく"_s); // 6 bytes into the 4 left
    EXPECT_EQ(m_edit.text(), QString(58, u'a') + u"かき"_s);
    EXPECT_EQ(m_edit.cursorPosition(), 60);

    struct Case
    {
        QString before;
        int cursor;
        QString pasted;
        QString after;
    };
    const QString longLine = u"　連続した３つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の指定された数"_s;
    const std::vector<Case> cases{
        {QString(), 0, longLine, longLine.left(31)},
        {u"(数は)"_s, 3, longLine, u"(数は"_s + longLine.left(28) + u")"_s},
        // One byte left: a full-width character does not fit, a half-width one does.
        {QString(61, u'x'), 0, u"あa"_s, QString(61, u'x')},
        {QString(61, u'x'), 61, u"aあ"_s, QString(61, u'x') + u"a"_s},
        // A character outside the code page counts two bytes and is never cut in half.
        {QString(59, u'x'), 59, u"😀😀"_s, QString(59, u'x') + u"😀"_s},
        {QString(60, u'x'), 60, u"ｱｲｳ"_s, QString(60, u'x') + u"ｱｲ"_s},
    };
    for (const Case &c : cases) {
        pasteInto(c.before, c.cursor, c.pasted);
        EXPECT_EQ(m_edit.text(), c.after) << c.before.size() << " + " << c.pasted.size();
        EXPECT_LE(bytes(), 62);
    }

    // A field filled by a paste takes no more.
    m_edit.clear();
    type(u"ab"_s);
    QGuiApplication::clipboard()->setText(longLine);
    QTest::keyClick(&m_edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(bytes(), 62);
    EXPECT_TRUE(m_edit.hasAcceptableInput());
    type(u"z"_s);
    EXPECT_EQ(bytes(), 62);
}

// A paste from a terminal or a spreadsheet brings control characters: the field shows the line
// as it will be printed, tabs and line breaks as blanks and nothing of the rest, and the
// cursor stands after what was pasted. What is left of a paste is then held to the limit.
TEST_F(ShiftJisLengthValidatorTest, ControlCharactersOfAPasteAreLeftOut)
{
    struct Case
    {
        QString before;
        int cursor;
        QString pasted;
        QString after;
        int cursorAfter;
    };
    const std::vector<Case> cases{
        {QString(), 0, u"AB\tCD\x1b[31m…\x01"_s, u"AB CD[31m…"_s, 10},
        {u"次の数を"_s, 2, u"\r\n一行目\r\n"_s, u"次の 一行目 数を"_s, 7},
        {QString(60, u'x'), 30, u"\x01\x02" "ab\tc"_s, QString(30, u'x') + u"ab"_s + QString(30, u'x'), 32},
    };
    for (const Case &c : cases) {
        pasteInto(c.before, c.cursor, c.pasted);
        EXPECT_EQ(m_edit.text(), c.after) << c.pasted.toStdString();
        EXPECT_EQ(m_edit.cursorPosition(), c.cursorAfter) << c.pasted.toStdString();
    }
}

// The program's own texts may be longer than the teacher may type (line 1 has 64 or 72 bytes):
// they are shown whole, the teacher may shorten them, but typing cannot make them longer.
TEST_F(ShiftJisLengthValidatorTest, ProgramTextOverTheLimitIsShownWholeAndOnlyShrinks)
{
    const QString line1 = u"　連続した３つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の"_s;
    ASSERT_EQ(shiftJisByteCount(line1), 64);
    m_edit.setText(line1);
    EXPECT_EQ(m_edit.text(), line1);
    EXPECT_EQ(m_edit.displayText(), line1);
    EXPECT_TRUE(m_edit.hasAcceptableInput());

    type(u"x"_s);
    commit(u"あ"_s);
    EXPECT_EQ(m_edit.text(), line1);

    backspace();
    EXPECT_EQ(m_edit.text(), line1.chopped(1));
    EXPECT_EQ(bytes(), 62);
    type(u"x"_s); // 63 bytes
    EXPECT_EQ(m_edit.text(), line1.chopped(1));
    backspace();
    type(u"x"_s);
    EXPECT_EQ(m_edit.text(), line1.chopped(2) + u"x"_s);
}

TEST_F(ShiftJisLengthValidatorTest, PartOfALongTextCanBeReplacedOnlyByWhatMakesItShorter)
{
    const QString line1 =
        u"　任意の４つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の指定された"_s;
    m_edit.setText(line1); // 72 bytes
    m_edit.setSelection(1, 2);  // "任意", 4 bytes

    commit(u"ＡＢ"_s); // as long as what it replaces
    EXPECT_EQ(m_edit.text(), line1);

    m_edit.setSelection(1, 2);
    type(u"x"_s); // 69 bytes: shorter, though still over the limit
    EXPECT_EQ(m_edit.text(), u"　xの４つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の指定された"_s);
    EXPECT_TRUE(m_edit.hasAcceptableInput());
}

TEST_F(ShiftJisLengthValidatorTest, UndoBackToTheProgramTextIsAllowed)
{
    const QString line1 = u"　任意の３つの数を使って、頂点の和がそれぞれの辺の間の指定された"_s;
    m_edit.setText(line1);
    backspace();
    m_edit.undo();
    EXPECT_EQ(m_edit.text(), line1);
    type(u"x"_s);
    EXPECT_EQ(m_edit.text(), line1);
}

// The window rewrites the line whenever a setting changes, also after the teacher has typed.
TEST_F(ShiftJisLengthValidatorTest, ProgramTextReplacesATypedOne)
{
    type(u"abc"_s);
    const QString line1 =
        u"　任意の６つの数を１回ずつ使って、頂点の積がそれぞれの辺の間の指定された"_s;
    m_edit.setText(line1);
    EXPECT_EQ(m_edit.text(), line1);
    commit(u"あ"_s);
    EXPECT_EQ(m_edit.text(), line1);

    m_edit.setText(u"短い"_s);
    type(u"abc"_s);
    EXPECT_EQ(m_edit.text(), u"短いabc"_s);
}

} // namespace
} // namespace zanomi
