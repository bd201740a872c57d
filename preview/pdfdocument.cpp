// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "preview/pdfdocument.h"

#include <cerrno>
#include <cstdlib>

#include <QBuffer>

#include <sys/stat.h>

#include "files/filenames.h"
#include "files/sidefile.h"
#include "files/systemerror.h"
#include "files/writeall.h"
#include "render/pagecanvas.h"
#include "render/pdfpagewriter.h"
#include "rules/usererror.h"

namespace zanomi {

QByteArray renderPdf(const std::vector<const RecordedPage *> &pages, const QString &title)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    bool made = false;
    {
        PdfPageWriter writer(buffer, title, sourceDateEpoch());
        if (writer.begin()) {
            for (const RecordedPage *page : pages)
                writer.addPage(*page);
            made = writer.finish();
        }
    }
    if (!made)
        throw UserError(QStringLiteral("印刷する文書を作れないため、印刷できませんでした"));
    return data;
}

namespace {

QString cannotSave(const QString &shown, int error)
{
    return QStringLiteral("ファイル「%1」に書き込めないため、印刷できませんでした\n（%2）").arg(shown, systemErrorText(error));
}

} // namespace

void savePdf(const QString &fileName, const QByteArray &pdf)
{
    const QString shown = displayFileName(fileName);
    QByteArray path = encodeFileName(fileName);
    if (path.isEmpty())
        throw UserError(QStringLiteral("保存先のファイルが選ばれていないため、印刷できませんでした"));

    // Only a file may be replaced: a folder, a device or a pipe under that name stays as it is.
    // A link to a file writes the file it points to.
    struct stat status = {};
    mode_t mode = 0666;
    if (::stat(path.constData(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            throw UserError(QStringLiteral("「%1」はフォルダのため、印刷できませんでした。保存するファイルの名前を指定してください")
                                .arg(shown));
        if (!S_ISREG(status.st_mode))
            throw UserError(QStringLiteral("「%1」は装置や名前付きパイプなどで、ファイルではないため、印刷できませんでした。"
                                           "保存するファイルの名前を指定してください")
                                .arg(shown));
        mode = status.st_mode & 07777;
        if (char *target = ::realpath(path.constData(), nullptr)) {
            path = target;
            std::free(target);
        }
    } else if (errno != ENOENT) {
        throw UserError(cannotSave(shown, errno));
    } else {
        mode = newFileAccess();
    }

    // Written beside its place under a name of its own, on the disk before it takes the
    // file's name: a full disk or a failure on the way leaves the file as it was.
    SideFile side;
    if (!side.create(folderOf(path), QByteArrayLiteral(".zanomi-print-"), mode, SideFile::Naming::Hidden))
        throw UserError(cannotSave(shown, errno));
    if (const WriteResult written = writeAll(side.fd(), pdf); !written)
        throw UserError(cannotSave(shown, written.error));
    if (!side.sync() || !side.replace(path))
        throw UserError(cannotSave(shown, errno));
}

} // namespace zanomi
