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

// The places Unicode's line breaking allows (Japanese included: never before a closing mark,
// a stop or a small kana, never after an opening mark), taken where they follow a blank or
// stand between two wide characters, so that a run of Latin letters, digits and signs (a
// word, an option, a file name, an address) is never broken.
std::vector<Piece> piecesOf(QStringView paragraph)
{
    const Utf8Widths widths;
    const auto wideAt = [&](qsizetype i) {
        char32_t c = paragraph[i].unicode();
        if (paragraph[i].isHighSurrogate() && i + 1 < paragraph.size() && paragraph[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(paragraph[i], paragraph[i + 1]);
        return widths.columnsOf(c) == 2;
    };
    const auto characterBefore = [&](qsizetype i) {
        return i >= 2 && paragraph[i - 1].isLowSurrogate() && paragraph[i - 2].isHighSurrogate() ? i - 2 : i - 1;
    };
    std::vector<Piece> pieces;
    Piece piece;
    qsizetype start = 0;
    const auto takeUpTo = [&](qsizetype end) {
        for (qsizetype i = start; i < end; ++i) {
            if (isBlank(paragraph[i])) {
                if (!piece.text.isEmpty()) {
                    pieces.push_back(std::move(piece));
                    piece = Piece{};
                }
                piece.blanks += u' ';
            } else {
                piece.text += paragraph[i];
            }
        }
        start = end;
    };
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, paragraph.toString());
    for (qsizetype at = breaks.toNextBoundary(); at > 0 && at < paragraph.size(); at = breaks.toNextBoundary()) {
        const qsizetype before = characterBefore(at);
        if (!isBlank(paragraph[before]) && !(wideAt(before) && wideAt(at)))
            continue;
        takeUpTo(at);
        if (!piece.text.isEmpty()) {
            pieces.push_back(std::move(piece));
            piece = Piece{};
        }
    }
    takeUpTo(paragraph.size());
    if (!piece.text.isEmpty())
        pieces.push_back(std::move(piece));
    for (Piece &p : pieces)
        p.width = columnsOf(p.text);
    return pieces;
}

void wrapParagraph(QStringView paragraph, int width, int indent, int hangingIndent, QStringList &lines)
{
    QString line(indent, u' ');
    int lineWidth = indent;
    bool empty = true;
    for (const Piece &piece : piecesOf(paragraph)) {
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
        line += piece.text;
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
