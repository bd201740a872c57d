// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/systemerror.h"

#include <cerrno>
#include <cstring>

namespace zanomi {

namespace {

// The reason in Japanese: every reason that writing a file, a pipe or a connection to the
// printer system can meet, and a plain word for any other.
QString japaneseReason(int error)
{
    // Each case returns at once, so codes share a text only where their labels are stacked. Two
    // labels with the same value would not compile, which matters when adding names that are
    // aliases on some platforms, such as EWOULDBLOCK beside EAGAIN on Linux.
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("アクセスが許可されていません");
    case EROFS:
        return QStringLiteral("読み取り専用のファイルシステムです");
    case ENOSPC:
        return QStringLiteral("ディスクの空きが足りません");
    case EDQUOT:
        return QStringLiteral("ディスクの使用量が上限（クォータ）に達しています");
    case ENAMETOOLONG:
        return QStringLiteral("ファイル名が長すぎます");
    // writeAll() also reports EIO when write() returns 0, since no errno describes that case.
    case EIO:
        return QStringLiteral("入出力エラーが発生しました");
    case EFBIG:
        return QStringLiteral("ファイルの大きさが上限を超えました");
    case ENOENT:
        return QStringLiteral("ファイルまたはフォルダがありません");
    case ENOTDIR:
        return QStringLiteral("パスの途中にフォルダでないものがあります");
    case EISDIR:
        return QStringLiteral("フォルダです");
    case ELOOP:
        return QStringLiteral("シンボリックリンクが多すぎるか、循環しています");
    case EEXIST:
        return QStringLiteral("同じ名前のファイルがすでにあります");
    case EMLINK:
        return QStringLiteral("リンクが多すぎます");
    case EXDEV:
        return QStringLiteral("別のファイルシステムへはリンクできません");
    case ETXTBSY:
        return QStringLiteral("実行中のファイルです");
    case EBUSY:
        return QStringLiteral("使用中です");
    case ESTALE:
        return QStringLiteral("ネットワーク上のファイルが使えなくなりました");
    case ENXIO:
        return QStringLiteral("装置またはアドレスがありません");
    case ENODEV:
        return QStringLiteral("装置がありません");
    case ESPIPE:
        return QStringLiteral("位置を移動できないファイルです");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("開いているファイルが多すぎます");
    case ENOMEM:
    case ENOBUFS:
        return QStringLiteral("メモリが不足しています");
    case EINVAL:
        return QStringLiteral("無効な引数です");
    case EOPNOTSUPP:
        return QStringLiteral("この操作はサポートされていません");
    case EBADF:
        return QStringLiteral("ファイル記述子が不正です");
    // writeAll() retries after EINTR and EAGAIN itself, so its results do not carry these two
    // codes.
    case EINTR:
        return QStringLiteral("割り込みで中断しました");
    case EAGAIN:
        return QStringLiteral("一時的に利用できません。しばらくしてからやり直してください");
    // A write sees EPIPE only while SIGPIPE is ignored, blocked or handled; by default the signal
    // ends the process first.
    case EPIPE:
        return QStringLiteral("相手側が接続を閉じました");
    case ECONNREFUSED:
        return QStringLiteral("接続を拒否されました");
    case ECONNRESET:
        return QStringLiteral("接続が相手側からリセットされました");
    case ECONNABORTED:
        return QStringLiteral("接続が中断されました");
    case ETIMEDOUT:
        return QStringLiteral("接続がタイムアウトしました");
    case EHOSTDOWN:
        return QStringLiteral("接続先のコンピュータが停止しています");
    case EHOSTUNREACH:
        return QStringLiteral("接続先のコンピュータに到達できません");
    case ENETUNREACH:
        return QStringLiteral("ネットワークに到達できません");
    case ENETDOWN:
        return QStringLiteral("ネットワークが停止しています");
    case ENOTCONN:
        return QStringLiteral("接続されていません");
    case EADDRNOTAVAIL:
        return QStringLiteral("指定されたアドレスを使えません");
    case EAFNOSUPPORT:
        return QStringLiteral("この種類のアドレスは使えません");
    case EPROTO:
        return QStringLiteral("通信プロトコルのエラーです");
    case ENOTSOCK:
        return QStringLiteral("ソケットではありません");
    case EINPROGRESS:
        return QStringLiteral("接続の途中です");
    // The number stays in the text so that an unlisted code can still be looked up: 9999 gives
    // "（番号 9999）". An error of 0, as in a WriteResult that was merely stopped, lands here too.
    default:
        return QStringLiteral("システムのエラーです（番号 %1）").arg(error);
    }
}

} // namespace

QString systemErrorText(int error)
{
    // Both texts go into one arg() call, so a "%1" inside either would not be taken for a
    // placeholder. strerror() answers in the locale's encoding and may reuse its buffer on a later
    // call; fromLocal8Bit() decodes and copies it immediately.
    return QStringLiteral("%1 [%2]").arg(japaneseReason(error), QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace zanomi
