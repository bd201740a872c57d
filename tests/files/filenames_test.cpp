// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// File names as bytes: any bytes from the command line come back exactly at the file system,
// valid UTF-8 reads as its characters, and a byte that is no character is shown as "\xE9".
#include <gtest/gtest.h>

#include "files/filenames.h"

namespace zanomi {
namespace {

using namespace Qt::StringLiterals;

struct NameCase
{
    const char *name;
    QByteArray bytes;
    QString shown;
    bool undecoded;
};

void PrintTo(const NameCase &c, std::ostream *out) { *out << c.name; }

class FileNameTest : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(FileNameTest, KeepsEveryByteAndShowsTheOnesThatAreNoCharacter)
{
    const NameCase &c = GetParam();
    const QString decoded = decodeFileName(c.bytes);
    EXPECT_EQ(encodeFileName(decoded), c.bytes);
    EXPECT_EQ(displayFileName(decoded), c.shown);
    EXPECT_EQ(holdsUndecodedBytes(decoded), c.undecoded);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileNameTest,
    ::testing::Values(
        NameCase{"empty", "", u""_s, false}, NameCase{"ascii", "sheet.pdf", u"sheet.pdf"_s, false},
        NameCase{"japanese", "問題/二学期.pdf", u"問題/二学期.pdf"_s, false},
        NameCase{"fourByteCharacter", "\xF0\xA0\xAE\x9F.pdf", u"\U00020B9F.pdf"_s, false},
        NameCase{"latin1Byte", "caf\xE9.pdf", u"caf\\xE9.pdf"_s, true},
        NameCase{"loneContinuation", "\x80", u"\\x80"_s, true},
        NameCase{"highestByte", "a\xFF", u"a\\xFF"_s, true},
        NameCase{"overlongSlash", "\xC0\xAF", u"\\xC0\\xAF"_s, true},
        NameCase{"encodedSurrogate", "\xED\xA0\x80", u"\\xED\\xA0\\x80"_s, true},
        NameCase{"pastUnicode", "\xF4\x90\x80\x80", u"\\xF4\\x90\\x80\\x80"_s, true},
        NameCase{"cutShort", "\xE5\x95", u"\\xE5\\x95"_s, true},
        NameCase{"cutShortBeforeACharacter", "\xE5\x95問", u"\\xE5\\x95問"_s, true},
        NameCase{"eucJp", "\xCC\xE4\xC2\xEA.pdf", u"\\xCC\\xE4\\xC2\\xEA.pdf"_s, true}),
    [](const ::testing::TestParamInfo<NameCase> &info) { return std::string(info.param.name); });

// Every name of one or two bytes: the same bytes again, and where they are valid UTF-8 the
// characters UTF-8 makes of them.
TEST(FileNames, EveryShortNameComesBackAsItsBytes)
{
    for (int first = 1; first < 256; ++first) {
        for (int second = -1; second < 256; ++second) {
            QByteArray bytes(1, char(first));
            if (second > 0)
                bytes += char(second);
            const QString decoded = decodeFileName(bytes);
            ASSERT_EQ(encodeFileName(decoded), bytes) << first << ' ' << second;
            if (!holdsUndecodedBytes(decoded))
                ASSERT_EQ(decoded, QString::fromUtf8(bytes)) << first << ' ' << second;
        }
    }
}

TEST(FileNames, TextThatCameFromNoBytesIsWrittenAsUtf8)
{
    EXPECT_EQ(encodeFileName(u"二学期.pdf"_s), QByteArray("二学期.pdf"));
    EXPECT_FALSE(holdsUndecodedBytes(u"二学期.pdf"_s));
}

TEST(FileNames, TheFolderOfAName)
{
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"sheet.pdf", "."},          {"/sheet.pdf", "/"},       {"/tmp/sheet.pdf", "/tmp"},
        {"a/b/sheet.pdf", "a/b"},    {"./sheet.pdf", "."},      {"caf\xE9/x.pdf", "caf\xE9"},
    };
    for (const auto &[path, folder] : cases)
        EXPECT_EQ(folderOf(path), folder) << path.constData();
}

} // namespace
} // namespace zanomi
