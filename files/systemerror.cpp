// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/systemerror.h"

#include <cerrno>
#include <cstring>

namespace zanomi {

QString systemErrorText(int error)
{
    QString said;
    switch (error) {
    case EACCES:
    case EPERM:
        said = QStringLiteral("アクセスが許可されていません");
        break;
    case EROFS:
        said = QStringLiteral("読み取り専用のファイルシステムです");
        break;
    case ENOSPC:
        said = QStringLiteral("ディスクの空きが足りません");
        break;
    case EDQUOT:
        said = QStringLiteral("ディスクの使用量が上限（クォータ）に達しています");
        break;
    case ENAMETOOLONG:
        said = QStringLiteral("ファイル名が長すぎます");
        break;
    case EIO:
        said = QStringLiteral("入出力エラーが起きました");
        break;
    case EFBIG:
        said = QStringLiteral("ファイルの大きさが上限を超えました");
        break;
    case ENOENT:
        said = QStringLiteral("ファイルまたはフォルダがありません");
        break;
    default:
        break;
    }
    const QString system = QString::fromLocal8Bit(std::strerror(error));
    return said.isEmpty() ? system : QStringLiteral("%1 [%2]").arg(said, system);
}

} // namespace zanomi
