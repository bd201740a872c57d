// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The system's reasons in the program's words: in Japanese with the system's own text in
// brackets, for whoever looks after the machine; the printer system's connection included.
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
        ErrorCase{"inputOutput", EIO, u"入出力エラーが発生しました [Input/output error]"_s},
        ErrorCase{"fileTooLarge", EFBIG, u"ファイルの大きさが上限を超えました [File too large]"_s},
        ErrorCase{"missing", ENOENT, u"ファイルまたはフォルダがありません [No such file or directory]"_s},
        ErrorCase{"notAFolder", ENOTDIR, u"パスの途中にフォルダでないものがあります [Not a directory]"_s},
        ErrorCase{"tooManyLinks", ELOOP, u"シンボリックリンクが多すぎるか、循環しています [Too many levels of symbolic links]"_s},
        ErrorCase{"notSupported", EOPNOTSUPP, u"この操作はサポートされていません [Operation not supported]"_s},
        // The connection to the printer system, and a reader of standard output that left.
        ErrorCase{"connectionRefused", ECONNREFUSED, u"接続を拒否されました [Connection refused]"_s},
        ErrorCase{"brokenPipe", EPIPE, u"相手側が接続を閉じました [Broken pipe]"_s},
        ErrorCase{"hostDown", EHOSTDOWN, u"接続先のコンピュータが停止しています [Host is down]"_s},
        ErrorCase{"invalidArgument", EINVAL, u"無効な引数です [Invalid argument]"_s},
        ErrorCase{"connectionReset", ECONNRESET, u"接続が相手側からリセットされました [Connection reset by peer]"_s},
        ErrorCase{"timedOut", ETIMEDOUT, u"接続がタイムアウトしました [Connection timed out]"_s},
        ErrorCase{"hostUnreachable", EHOSTUNREACH, u"接続先のコンピュータに到達できません [No route to host]"_s},
        ErrorCase{"networkUnreachable", ENETUNREACH, u"ネットワークに到達できません [Network is unreachable]"_s},
        // Any other reason still starts in Japanese.
        ErrorCase{"unknown", 100000, u"システムのエラーです（番号 100000） [Unknown error 100000]"_s}),
    [](const ::testing::TestParamInfo<ErrorCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace zanomi
