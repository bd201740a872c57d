// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "printersystem/ppdpapers.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include <QHash>
#include <QSet>
#include <QSize>

namespace zanomi {

namespace {

// One entry of a PPD: a line "*Keyword Option/Text: Value", with the lines a quoted value
// runs on over and the "*End" that may close it.
struct Entry
{
    qsizetype begin = 0;
    qsizetype end = 0; // after its last line's newline
    QByteArray keyword; // without its language ("ja.PageSize" is PageSize)
    QByteArray option;  // "A4", "*PageSize"; empty without one
    QByteArray value;   // its first line's part after the colon, trimmed
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The entries of a PPD, in order, in one pass; comments ("*%") and lines outside an entry are
// left out.
std::vector<Entry> entriesOf(const QByteArray &text)
{
    std::vector<Entry> entries;
    const qsizetype size = text.size();
    qsizetype at = 0;
    const auto lineEnd = [&](qsizetype from) {
        const qsizetype newline = text.indexOf('\n', from);
        return newline < 0 ? size : newline + 1;
    };
    while (at < size) {
        qsizetype end = lineEnd(at);
        if (text.at(at) != '*' || (at + 1 < size && text.at(at + 1) == '%')) {
            at = end;
            continue;
        }
        const QByteArray line = text.mid(at, end - at);
        Entry entry;
        entry.begin = at;
        qsizetype i = 1;
        while (i < line.size() && !isBlank(line[i]) && line[i] != ':' && line[i] != '\n' && line[i] != '\r')
            ++i;
        QByteArray keyword = line.mid(1, i - 1);
        // A translation names its language first: "ja.", "zh_TW.".
        const qsizetype dot = keyword.indexOf('.');
        if (dot == 2 || dot == 5)
            keyword.remove(0, dot + 1);
        entry.keyword = keyword;
        const qsizetype colon = line.indexOf(':', i);
        QByteArray option = (colon < 0 ? line.mid(i) : line.mid(i, colon - i)).trimmed();
        if (const qsizetype slash = option.indexOf('/'); slash >= 0)
            option.truncate(slash);
        entry.option = option.trimmed();
        const QByteArray value = colon < 0 ? QByteArray() : line.mid(colon + 1).trimmed();
        entry.value = value;
        // A quoted value not closed on its line goes on to the line that closes it.
        if (value.startsWith('"') && value.count('"') % 2 == 1) {
            while (end < size) {
                const qsizetype next = lineEnd(end);
                const bool closes = std::memchr(text.constData() + end, '"', size_t(next - end)) != nullptr;
                end = next;
                if (closes)
                    break;
            }
            if (text.mid(end, 4) == "*End")
                end = lineEnd(end);
        }
        entry.end = end;
        entries.push_back(entry);
        at = end;
    }
    return entries;
}

// The words of a value, quoted or not: "595.28 841.89" gives 595.28 and 841.89.
QList<QByteArray> wordsOf(const QByteArray &value)
{
    return value.mid(value.startsWith('"') ? 1 : 0).split('"').value(0).simplified().split(' ');
}

// The size of a "PaperDimension" value ("595.28 841.89"), in points; empty where it is no
// size of a paper.
QSize pointsOf(const QByteArray &value)
{
    const QList<QByteArray> numbers = wordsOf(value);
    if (numbers.size() < 2)
        return {};
    bool okWidth = false;
    bool okLength = false;
    const double width = numbers.at(0).toDouble(&okWidth);
    const double length = numbers.at(1).toDouble(&okLength);
    const auto side = [](double points, bool ok) {
        return ok && std::isfinite(points) && points > 0 && points <= 100000 ? qRound(points) : 0;
    };
    return QSize(side(width, okWidth), side(length, okLength));
}

} // namespace

QPageSize::PageSizeId paperIdOfName(const QString &name)
{
    static const QHash<QString, QPageSize::PageSizeId> byKey = [] {
        QHash<QString, QPageSize::PageSizeId> keys;
        for (int i = 0; i <= int(QPageSize::LastPageSize); ++i) {
            const auto id = QPageSize::PageSizeId(i);
            keys.insert(QPageSize::key(id), id);
        }
        return keys;
    }();
    QString key = name;
    if (key.endsWith(QLatin1String("Rotated")))
        key.chop(7);
    else if (key.endsWith(QLatin1String(".Transverse")))
        key.chop(11);
    return byKey.value(key, QPageSize::Custom);
}

QPageSize::PageSizeId paperIdOf(const QString &key, QSize points)
{
    const QPageSize::PageSizeId id = paperIdOfName(key);
    if (id != QPageSize::Custom || points.isEmpty())
        return id;
    return QPageSize::id(points, QPageSize::FuzzyMatch);
}

QByteArray a4PartOfPpd(const QByteArray &ppd)
{
    if (!ppd.startsWith("*PPD-Adobe"))
        return ppd;
    const std::vector<Entry> entries = entriesOf(ppd);

    // The size of each paper, the last one a PPD gives for a name counting (names compared as
    // the reader compares them, ignoring case).
    QHash<QByteArray, QSize> sizes;
    for (const Entry &entry : entries) {
        if (entry.keyword == "PaperDimension")
            sizes.insert(entry.option.toLower(), pointsOf(entry.value));
    }
    QSet<QByteArray> a4Papers;
    for (const Entry &entry : entries) {
        if (entry.keyword == "PageSize"
            && paperIdOf(QString::fromUtf8(entry.option), sizes.value(entry.option.toLower())) == QPageSize::A4)
            a4Papers.insert(entry.option.toLower());
    }

    // A printer without A4 keeps on an A4 sheet what it keeps on any paper it has: on each side
    // the widest margin of its papers and of its sheets of any size, given as the latter. Its
    // own paper, the one it is set to, is kept too: a job goes out on that.
    const bool withoutA4 = a4Papers.isEmpty();
    QByteArray ownPaper;
    if (withoutA4) {
        for (const Entry &entry : entries) {
            if (entry.keyword == "DefaultPageSize")
                ownPaper = wordsOf(entry.value).value(0).toLower();
        }
    }
    std::array<double, 4> widest{}; // left, bottom, right, top, as *HWMargins gives them
    const auto widen = [&widest](const std::array<double, 4> &margins) {
        for (std::size_t side = 0; side < widest.size(); ++side) {
            if (std::isfinite(margins[side]) && margins[side] > widest[side] && margins[side] < 100000)
                widest[side] = margins[side];
        }
    };
    if (withoutA4) {
        for (const Entry &entry : entries) {
            if (entry.keyword != "HWMargins" && entry.keyword != "ImageableArea")
                continue;
            const QList<QByteArray> numbers = wordsOf(entry.value);
            if (numbers.size() < 4)
                continue;
            std::array<double, 4> values{};
            for (std::size_t i = 0; i < values.size(); ++i)
                values[i] = numbers.at(qsizetype(i)).toDouble();
            if (entry.keyword == "HWMargins") {
                widen(values);
            } else if (entry.keyword == "ImageableArea") {
                const QSize paper = sizes.value(entry.option.toLower());
                if (!paper.isEmpty())
                    widen({values[0], values[1], paper.width() - values[2], paper.height() - values[3]});
            }
        }
    }
    static const QSet<QByteArray> kept{"PPD-Adobe", "FormatVersion", "LanguageEncoding", "LanguageVersion",
                                       "cupsLanguages"};
    static const QSet<QByteArray> ofPaper{"PageSize", "ImageableArea", "PaperDimension"};
    QByteArray part;
    for (const Entry &entry : entries) {
        const bool keep = kept.contains(entry.keyword)
            || (ofPaper.contains(entry.keyword) && a4Papers.contains(entry.option.toLower()))
            || (ofPaper.contains(entry.keyword) && !ownPaper.isEmpty() && entry.option.toLower() == ownPaper)
            || (entry.keyword == "DefaultPageSize" && withoutA4)
            || (entry.keyword == "OpenUI" && entry.option == "*PageSize")
            || (entry.keyword == "CloseUI" && entry.value == "*PageSize")
            || (entry.keyword == "HWMargins" && !withoutA4);
        if (keep)
            part.append(ppd.constData() + entry.begin, entry.end - entry.begin);
    }
    if (withoutA4) {
        part += "*HWMargins: " + QByteArray::number(widest[0]) + ' ' + QByteArray::number(widest[1]) + ' '
            + QByteArray::number(widest[2]) + ' ' + QByteArray::number(widest[3]) + '\n';
    }
    return part;
}

} // namespace zanomi
