// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "preview/pdfdocument.h"

#include <cerrno>
#include <cstdlib>
#include <utility>

#include <QBuffer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "render/pagecanvas.h"
#include "render/pdfpagewriter.h"
#include "rules/filenames.h"
#include "rules/systemerror.h"
#include "rules/usererror.h"

namespace zanomi {

QByteArray renderPdf(const std::vector<const RecordedPage *> &pages, const QString &title)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    bool made = false;
    {
        PdfPageWriter writer(buffer, title);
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

// The document under a name of its own beside the file; gone again unless it took the file's
// name.
class SideFile
{
public:
    SideFile() = default;
    SideFile(const SideFile &) = delete;
    SideFile &operator=(const SideFile &) = delete;
    ~SideFile()
    {
        if (fd >= 0)
            ::close(fd);
        if (!path.isEmpty())
            ::unlink(path.constData());
    }

    int fd = -1;
    QByteArray path;
};

bool writeAll(int fd, const QByteArray &data)
{
    for (qsizetype written = 0; written < data.size();) {
        const ssize_t n = ::write(fd, data.constData() + written, size_t(data.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        written += n;
    }
    return true;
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
            throw UserError(QStringLiteral("「%1」はファイルではない（装置や名前付きパイプなどの）ため、印刷できませんでした。"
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
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    // Written beside its place under a name of its own, on the disk before it takes the
    // file's name: a full disk or a failure on the way leaves the file as it was.
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArrayLiteral(".") : slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
    SideFile side;
    QByteArray pattern = folder + "/.zanomi-print-XXXXXX";
    side.fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (side.fd < 0)
        throw UserError(cannotSave(shown, errno));
    side.path = pattern;
    // The access the file had, or that of any new file; a folder that refuses it keeps the
    // side file's own.
    (void)::fchmod(side.fd, mode);
    if (!writeAll(side.fd, pdf) || ::fsync(side.fd) != 0)
        throw UserError(cannotSave(shown, errno));
    const int fd = std::exchange(side.fd, -1);
    if (::close(fd) != 0)
        throw UserError(cannotSave(shown, errno));
    if (::rename(side.path.constData(), path.constData()) != 0)
        throw UserError(cannotSave(shown, errno));
    side.path.clear();
}

} // namespace zanomi
