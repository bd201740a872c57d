// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "preview/pdfdocument.h"

#include <cerrno>
#include <cstdlib>

#include <QBuffer>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include "files/filenames.h"
#include "files/sidefile.h"
#include "files/systemerror.h"
#include "files/writeall.h"
#include "render/pagecanvas.h"
#include "render/pdfpagewriter.h"
#include "rules/creationtime.h"
#include "rules/usererror.h"

namespace zanomi {

std::optional<std::int64_t> printCreationTime()
{
    return creationTimeFrom(qgetenv("SOURCE_DATE_EPOCH"));
}

QByteArray renderPdf(const std::vector<const RecordedPage *> &pages, const QString &title)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    bool made = false;
    {
        PdfPageWriter writer(buffer, title, printCreationTime());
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

// A folder that takes no new file is the folder's fault, not the file's.
bool isFolderRefusal(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

QString cannotWriteFolder(const QByteArray &folder, int error)
{
    return QStringLiteral("フォルダ「%1」にファイルを作れない（書き込みが許されていない）ため、印刷できませんでした。"
                          "別のフォルダを選んでください\n（%2）")
        .arg(displayFileName(QFile::decodeName(folder)), systemErrorText(error));
}

struct PdfTarget
{
    QByteArray path;   // the file written: a link's target in place of the link
    mode_t access = 0; // what the file keeps, or a new one gets
};

// Where a PDF of that name goes, looked at without opening anything: a file, a link to one,
// or a new name in a folder that takes new files. Anything else is refused in the program's
// words and left as it is.
PdfTarget pdfTarget(const QString &fileName)
{
    const QString shown = displayFileName(fileName);
    PdfTarget target{encodeFileName(fileName), 0};
    if (target.path.isEmpty())
        throw UserError(QStringLiteral("保存先のファイルが選ばれていないため、印刷できませんでした"));

    struct stat link = {};
    if (::lstat(target.path.constData(), &link) != 0) {
        if (errno != ENOENT)
            throw UserError(cannotSave(shown, errno));
        // A new file: its folder must take one.
        const QByteArray folder = folderOf(target.path);
        if (::access(folder.constData(), W_OK | X_OK) != 0)
            throw UserError(isFolderRefusal(errno) ? cannotWriteFolder(folder, errno) : cannotSave(shown, errno));
        target.access = newFileAccess();
        return target;
    }
    struct stat status = {};
    if (::stat(target.path.constData(), &status) != 0) {
        if (errno == ENOENT || errno == ELOOP)
            throw UserError(QStringLiteral("「%1」は行き先のないリンクのため、印刷できませんでした。保存するファイルの名前を指定してください")
                                .arg(shown));
        throw UserError(cannotSave(shown, errno));
    }
    if (S_ISDIR(status.st_mode))
        throw UserError(QStringLiteral("「%1」はフォルダのため、印刷できませんでした。保存するファイルの名前を指定してください")
                            .arg(shown));
    if (!S_ISREG(status.st_mode))
        throw UserError(QStringLiteral("「%1」は装置や名前付きパイプなどで、ファイルではないため、印刷できませんでした。"
                                       "保存するファイルの名前を指定してください")
                            .arg(shown));
    target.access = status.st_mode & 07777;
    // A link to a file writes the file it points to.
    if (char *resolved = ::realpath(target.path.constData(), nullptr)) {
        target.path = resolved;
        std::free(resolved);
    }
    return target;
}

} // namespace

void checkPdfTarget(const QString &fileName)
{
    (void)pdfTarget(fileName);
}

void savePdf(const QString &fileName, const QByteArray &pdf)
{
    const QString shown = displayFileName(fileName);
    const PdfTarget target = pdfTarget(fileName);

    // Written beside its place without a name, on the disk before it takes the file's name: a
    // full disk, a failure on the way or the program killed leaves the file as it was and
    // nothing beside it.
    SideFile side;
    const QByteArray folder = folderOf(target.path);
    if (!side.create(folder, QByteArrayLiteral(".zanomi-print-"), target.access, SideFile::Naming::Unnamed))
        throw UserError(isFolderRefusal(errno) ? cannotWriteFolder(folder, errno) : cannotSave(shown, errno));
    if (const WriteResult written = writeAll(side.fd(), pdf); !written)
        throw UserError(cannotSave(shown, written.error));
    if (!side.sync() || !side.replace(target.path))
        throw UserError(cannotSave(shown, errno));
}

} // namespace zanomi
