// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "rules/displaywidth.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace zanomi {

namespace {

// Characters of East Asian width "wide" or "full-width", which a terminal gives two columns:
// Hangul jamo, the CJK blocks with their punctuation, kana and symbols, Yi, Hangul
// syllables, the compatibility and vertical forms, the full-width forms, the emoji and the
// supplementary ideographs.
constexpr std::array<std::pair<char32_t, char32_t>, 17> kWideRanges{{
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},
    {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF},
    {0x20000, 0x3FFFD},
}};

bool isWide(char32_t c)
{
    return std::any_of(kWideRanges.begin(), kWideRanges.end(),
                       [c](const auto &range) { return range.first <= c && c <= range.second; });
}

int columnsOf(char32_t c)
{
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return 0;
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
        return 0;
    default:
        return isWide(c) ? 2 : 1;
    }
}

// A line of Japanese may not begin with these: closing brackets, stops, the long vowel mark,
// small kana and the iteration marks.
bool mayNotStartALine(char32_t c)
{
    static constexpr std::u32string_view kNoStart =
        U"、。，．・：；？！ー～」』）］｝〕〉》】〙〗゛゜ヽヾゝゞ々"
        U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ";
    return kNoStart.find(c) != std::u32string_view::npos;
}

// Nor end with an opening bracket.
bool mayNotEndALine(char32_t c)
{
    static constexpr std::u32string_view kNoEnd = U"（「『［｛〔〈《【〘〖";
    return kNoEnd.find(c) != std::u32string_view::npos;
}

bool isBlank(char32_t c)
{
    return c == u' ' || c == u'\t';
}

struct Character
{
    char32_t code;
    QStringView text;
};

std::vector<Character> charactersOf(QStringView text)
{
    std::vector<Character> characters;
    characters.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size();) {
        qsizetype length = 1;
        char32_t code = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            length = 2;
        }
        characters.push_back({code, text.mid(i, length)});
        i += length;
    }
    return characters;
}

// A piece of a line that is never broken, with the blanks that stand before it.
struct Piece
{
    QString blanks;
    QString text;
    int width = 0;
};

std::vector<Piece> piecesOf(QStringView paragraph)
{
    std::vector<Piece> pieces;
    Piece piece;
    char32_t previous = 0;
    const auto finish = [&] {
        if (!piece.text.isEmpty())
            pieces.push_back(std::move(piece));
        piece = Piece{};
    };
    for (const Character &c : charactersOf(paragraph)) {
        if (isBlank(c.code)) {
            if (!piece.text.isEmpty())
                finish();
            piece.blanks += u' ';
            previous = 0;
            continue;
        }
        const bool breakable = previous != 0 && isWide(previous) && isWide(c.code)
                               && !mayNotEndALine(previous) && !mayNotStartALine(c.code);
        if (breakable)
            finish();
        piece.text += c.text;
        piece.width += columnsOf(c.code);
        previous = c.code;
    }
    finish();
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
        if (!quoted && isBlank(c.unicode())) {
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
    int columns = 0;
    for (const Character &c : charactersOf(text))
        columns += columnsOf(c.code);
    return columns;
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
