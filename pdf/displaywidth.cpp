// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pdf/displaywidth.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <clocale>
#include <cwchar>
#include <locale.h>
#include <wchar.h>

#include <QTextBoundaryFinder>

namespace zanomi {

namespace {

// The user's locale may be C or EUC-JP, where the C library knows no width of a Japanese
// character; the columns are those of UTF-8, which every terminal that shows Japanese gives.
class Utf8Widths
{
public:
    Utf8Widths() : m_previous(s_utf8 ? ::uselocale(s_utf8) : locale_t(nullptr)) {}
    ~Utf8Widths()
    {
        if (s_utf8)
            ::uselocale(m_previous);
    }
    Utf8Widths(const Utf8Widths &) = delete;
    Utf8Widths &operator=(const Utf8Widths &) = delete;

    // A terminal gives a wide (Japanese) character two columns, every other printing
    // character one, and control characters, combining marks and zero-width characters none.
    int columnsOf(char32_t c) const
    {
        if (!s_utf8)
            return QChar::isPrint(c) ? 1 : 0;
        return std::max(::wcwidth(wchar_t(c)), 0);
    }

private:
    static inline const locale_t s_utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    locale_t m_previous;
};

int columnsOf(QStringView text)
{
    const Utf8Widths widths;
    int columns = 0;
    for (const char32_t c : text.toUcs4())
        columns += widths.columnsOf(c);
    return columns;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// A piece of a line that is never broken, with the blanks that stand before it.
struct Piece
{
    QString blanks;
    QString text;
    int width = 0;
};

// Characters that only steer the line breaking and are not shown: a word joiner keeps the
// characters beside it together, a no-break space is shown as a blank.
constexpr char16_t kWordJoiner = 0x2060;
constexpr char16_t kNoBreakSpace = 0x00A0;

QString shownText(QString text)
{
    text.remove(QChar(kWordJoiner));
    text.replace(QChar(kNoBreakSpace), u' ');
    return text;
}

char32_t characterAt(QStringView text, qsizetype i)
{
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(text[i], text[i + 1]);
    return text[i].unicode();
}

qsizetype characterBefore(QStringView text, qsizetype i)
{
    return i >= 2 && text[i - 1].isLowSurrogate() && text[i - 2].isHighSurrogate() ? i - 2 : i - 1;
}

bool isDigit(QChar c)
{
    return c.category() == QChar::Number_DecimalDigit;
}

// Where Japanese may be broken without a blank, once Unicode's line breaking allows it there.
// After a stop (「、」「。」「・」) always; after a closing mark (「）」「」」) where no particle
// follows (「「あり」なら」 is one phrase). Between two other Japanese characters, where a
// phrase ends: before an opening mark, and where the kana of a phrase's ending (a particle, a
// verb's ending) meet the kanji or katakana that begin the next one: 「最大値を｜上げて｜
// 広げます」. Japanese words are written without blanks, so this is how a line is broken
// between words and never inside one; a word that holds such a meeting itself (掛け算) is
// written with word joiners. With `phrases` unset, every place between Japanese characters is
// taken: for a phrase wider than the line.
bool breaksJapanese(char32_t before, bool wideBefore, char32_t after, bool wideAfter, bool phrases)
{
    if (!wideBefore)
        return false;
    const bool kanaAfter = QChar::script(after) == QChar::Script_Hiragana;
    switch (QChar::category(before)) {
    case QChar::Punctuation_Other:
        return true;
    case QChar::Punctuation_Close:
    case QChar::Punctuation_FinalQuote:
        return !phrases || !kanaAfter;
    default:
        break;
    }
    if (!wideAfter)
        return false;
    if (!phrases)
        return true;
    const QChar::Category next = QChar::category(after);
    if (next == QChar::Punctuation_Open || next == QChar::Punctuation_InitialQuote)
        return true;
    return QChar::script(before) == QChar::Script_Hiragana && !kanaAfter;
}

// The places Unicode's line breaking allows (Japanese included: never before a closing mark,
// a stop or a small kana, never after an opening mark, never beside a word joiner or a no-break
// space), taken at a blank and between Japanese characters as breaksJapanese() says, so that
// a run of Latin letters, digits and signs (a word, an option, a file name, an address) is
// never broken. A number keeps the words on either side of its blanks ("問題番号 1",
// "2 ページ", "--count 10"), and a word keeps the particle after its blank ("PDF に"),
// unless `phrases` is unset.
std::vector<Piece> piecesOf(QStringView paragraph, bool phrases)
{
    const Utf8Widths widths;
    const auto wideAt = [&](qsizetype i) { return widths.columnsOf(characterAt(paragraph, i)) == 2; };
    std::vector<Piece> pieces;
    QString blanks;
    qsizetype start = 0;
    // The text from the last break to this one, its blanks at the end left for the next piece.
    const auto takeUpTo = [&](qsizetype end) {
        qsizetype textEnd = end;
        while (textEnd > start && isBlank(paragraph[textEnd - 1]))
            --textEnd;
        QString text = paragraph.sliced(start, textEnd - start).toString();
        text.replace(u'\t', u' ');
        if (!text.isEmpty()) {
            pieces.push_back({blanks, text, 0});
            blanks.clear();
        }
        blanks += QString(end - textEnd, u' ');
        start = end;
    };
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, paragraph.toString());
    for (qsizetype at = breaks.toNextBoundary(); at > 0 && at < paragraph.size(); at = breaks.toNextBoundary()) {
        const qsizetype before = characterBefore(paragraph, at);
        if (isBlank(paragraph[before])) {
            qsizetype word = before;
            while (word > start && isBlank(paragraph[word - 1]))
                --word;
            const bool particle = QChar::script(characterAt(paragraph, at)) == QChar::Script_Hiragana;
            if (phrases && (particle || isDigit(paragraph[at]) || (word > 0 && isDigit(paragraph[word - 1]))))
                continue;
        } else if (!breaksJapanese(characterAt(paragraph, before), wideAt(before), characterAt(paragraph, at),
                                   wideAt(at), phrases)) {
            continue;
        }
        takeUpTo(at);
    }
    takeUpTo(paragraph.size());
    for (Piece &p : pieces)
        p.width = columnsOf(shownText(p.text));
    return pieces;
}

// The pieces of a paragraph: its phrases, and a phrase too wide for a line of `room` columns
// broken further between its characters, so that a long phrase still keeps to the width.
std::vector<Piece> linePiecesOf(QStringView paragraph, int room)
{
    std::vector<Piece> pieces;
    for (Piece &phrase : piecesOf(paragraph, true)) {
        if (phrase.width <= room) {
            pieces.push_back(std::move(phrase));
            continue;
        }
        // A blank that keeps a term together (keptTogether()) may break it here.
        std::vector<Piece> parts = piecesOf(QString(phrase.text).replace(QChar(kNoBreakSpace), u' '), false);
        parts.front().blanks = phrase.blanks;
        for (Piece &part : parts)
            pieces.push_back(std::move(part));
    }
    return pieces;
}

void wrapParagraph(QStringView paragraph, int width, int indent, int hangingIndent, QStringList &lines)
{
    QString line(indent, u' ');
    int lineWidth = indent;
    bool empty = true;
    for (const Piece &piece : linePiecesOf(paragraph, width - std::max(indent, hangingIndent))) {
        // Blanks before the first word of the paragraph are part of it; at a break they go.
        const int blanks = int(piece.blanks.size());
        if (!empty && lineWidth + blanks + piece.width > width) {
            lines.append(line);
            line = QString(hangingIndent, u' ');
            lineWidth = hangingIndent;
            empty = true;
        } else {
            line += piece.blanks;
            lineWidth += blanks;
        }
        line += shownText(piece.text);
        lineWidth += piece.width;
        empty = false;
    }
    lines.append(line);
}

// Words of a command: split at blanks, a quoted word kept whole.
QStringList commandWords(QStringView command)
{
    QStringList words;
    QString word;
    bool quoted = false;
    for (const QChar c : command) {
        if (c == u'"')
            quoted = !quoted;
        if (!quoted && isBlank(c)) {
            if (!word.isEmpty())
                words.append(std::exchange(word, QString()));
            continue;
        }
        word += c;
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

// An option goes on the line of the value that follows it ("--max 15", "-d 教室"), unless
// the two are too wide for a line together.
QStringList commandPieces(const QStringList &words, int room)
{
    QStringList pieces;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const bool option = words[i].size() > 1 && words[i].startsWith(u'-');
        const bool value = i + 1 < words.size() && !words[i + 1].startsWith(u'-') && words[i + 1] != u"|";
        if (option && value && displayWidth(words[i]) + 1 + displayWidth(words[i + 1]) <= room) {
            pieces.append(words[i] + u' ' + words[i + 1]);
            ++i;
        } else {
            pieces.append(words[i]);
        }
    }
    return pieces;
}

// Terms and texts side by side need this much room for the text to be read.
constexpr int kNarrowestTextColumn = 24;
constexpr int kTermGap = 2;
constexpr int kTextIndentUnderTerm = 4;

} // namespace

QString keptTogether(QStringView text)
{
    QString kept;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isBlank(text[i])) {
            kept += QChar(kNoBreakSpace);
            continue;
        }
        if (i > 0 && !text[i].isLowSurrogate() && !isBlank(text[i - 1]))
            kept += QChar(kWordJoiner);
        kept += text[i];
    }
    return kept;
}

int displayWidth(QStringView text)
{
    return columnsOf(text);
}

QStringList wrapToWidth(QStringView text, int width, int indent, int hangingIndent)
{
    QStringList lines;
    bool first = true;
    for (const QStringView paragraph : text.split(u'\n')) {
        wrapParagraph(paragraph, width, first ? indent : hangingIndent, hangingIndent, lines);
        first = false;
    }
    return lines;
}

QStringList wrapCommand(QStringView command, int width, int indent, int hangingIndent)
{
    static const QString kContinued = QStringLiteral(" \\");
    const QStringList single = commandWords(command);
    // The lines after the first come in less where the widest word would not fit there.
    int widest = 0;
    for (const QString &word : single)
        widest = std::max(widest, displayWidth(word));
    hangingIndent = std::max(0, std::min(hangingIndent, width - widest - int(kContinued.size())));

    const QStringList words =
        commandPieces(single, width - std::max(indent, hangingIndent) - int(kContinued.size()));
    std::vector<int> widths;
    for (const QString &word : words)
        widths.push_back(displayWidth(word));

    QStringList lines;
    QString line(indent, u' ');
    int lineWidth = indent;
    bool empty = true;
    for (qsizetype i = 0; i < words.size(); ++i) {
        int rest = 0; // this word and every word after it, with their blanks
        for (qsizetype j = i; j < words.size(); ++j)
            rest += widths[size_t(j)] + (j > i || !empty ? 1 : 0);
        const int withWord = lineWidth + (empty ? 0 : 1) + widths[size_t(i)];
        // The word stays on this line when the rest of the command fits there too, or when
        // there is room after it for the " \" that continues the command.
        const bool fits = lineWidth + rest <= width || withWord + int(kContinued.size()) <= width;
        if (!empty && !fits) {
            lines.append(line + kContinued);
            line = QString(hangingIndent, u' ');
            lineWidth = hangingIndent;
            empty = true;
        }
        if (!empty) {
            line += u' ';
            ++lineWidth;
        }
        line += words[i];
        lineWidth += widths[size_t(i)];
        empty = false;
    }
    lines.append(line);
    return lines;
}

QStringList layOutTerms(const QList<TermAndText> &rows, int width, int indent)
{
    int widestTerm = 0;
    for (const TermAndText &row : rows)
        widestTerm = std::max(widestTerm, displayWidth(row.term));
    // The texts start after the widest term, or further left where that leaves them too
    // little room; a term that reaches past that column has its text under it.
    const int textColumn = std::min(indent + widestTerm + kTermGap, width - kNarrowestTextColumn);
    const bool sideBySide = textColumn >= indent + kTextIndentUnderTerm + kTermGap;
    const int textIndent = sideBySide ? textColumn : indent + kTextIndentUnderTerm;

    QStringList lines;
    for (const TermAndText &row : rows) {
        const int termWidth = indent + displayWidth(row.term);
        const QString term = QString(indent, u' ') + row.term;
        QStringList text = wrapToWidth(row.text, width, textIndent, textIndent);
        if (sideBySide && termWidth + kTermGap <= textColumn)
            text.first() = term + QString(textColumn - termWidth, u' ') + text.first().mid(textColumn);
        else
            lines.append(term);
        lines.append(text);
    }
    return lines;
}

} // namespace zanomi
