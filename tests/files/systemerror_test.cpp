// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The system's reasons in the program's words: the common ones in Japanese with the system's
// own text in brackets, for whoever looks after the machine; any other in the system's words.
// The test runs in the C locale, where the system speaks English.
#include <gtest/gtest.h>

#include <cerrno>

#include "files/systemerror.h"

namespace zanomi {
namespace {

using namespace Qt::StringLiterals;

struct ErrorCase
{
    const char *name;
    int error;
    QString text;
};

void PrintTo(const ErrorCase &c, std::ostream *out) { *out << c.name; }

class SystemErrorTest : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(SystemErrorTest, SaysTheReasonInJapaneseWithTheSystemsWords)
{
    EXPECT_EQ(systemErrorText(GetParam().error), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, SystemErrorTest,
    ::testing::Values(
        ErrorCase{"notAllowed", EACCES, u"アクセスが許可されていません [Permission denied]"_s},
        ErrorCase{"notPermitted", EPERM, u"アクセスが許可されていません [Operation not permitted]"_s},
        ErrorCase{"readOnly", EROFS, u"読み取り専用のファイルシステムです [Read-only file system]"_s},
        ErrorCase{"diskFull", ENOSPC, u"ディスクの空きが足りません [No space left on device]"_s},
        ErrorCase{"quota", EDQUOT, u"ディスクの使用量が上限（クォータ）に達しています [Disk quota exceeded]"_s},
        ErrorCase{"nameTooLong", ENAMETOOLONG, u"ファイル名が長すぎます [File name too long]"_s},
        ErrorCase{"inputOutput", EIO, u"入出力エラーが起きました [Input/output error]"_s},
        ErrorCase{"fileTooLarge", EFBIG, u"ファイルの大きさが上限を超えました [File too large]"_s},
        ErrorCase{"missing", ENOENT, u"ファイルまたはフォルダがありません [No such file or directory]"_s},
        // Rarer reasons, said in the system's words alone.
        ErrorCase{"connectionRefused", ECONNREFUSED, u"Connection refused"_s},
        ErrorCase{"brokenPipe", EPIPE, u"Broken pipe"_s},
        ErrorCase{"unknown", 100000, u"Unknown error 100000"_s}),
    [](const ::testing::TestParamInfo<ErrorCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace zanomi
