#include "storage/box_damaged_copy.h"

#include "core/durable_file.h"
#include "core/storage_error.h"
#include "storage/box.h"
#include "storage/box_files.h"
#include "storage/box_io.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace rudo {

namespace {

QByteArray encodedCopyPath(const QString& path) { return QFile::encodeName(path); }

[[noreturn]] void failCopy(const QString& what, const QString& name, int err)
{
    throw StorageError(QStringLiteral("%1: %2 (%3)").arg(what, name, QString::fromLocal8Bit(strerror(err))));
}

} // namespace

QString keepDamagedCopy(int fd, const QString& directory, const QString& path, const QString& name)
{
    // Frames after the damage may still be good: the copy keeps them from
    // being lost for good. It is on the disk, name and all, when this returns.
    const QString fileName = QFileInfo(path).fileName();
    DamagedCopy made{QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")), 1, {}};
    for (const DamagedCopy& c : damagedCopies(directory, fileName)) {
        if (c.stamp == made.stamp)
            made.sequence = std::max(made.sequence, c.sequence + 1);
    }
    QString aside = path + QStringLiteral(".corrupt-") + made.stamp;
    if (made.sequence > 1)
        aside += QLatin1Char('-') + QString::number(made.sequence);
    const int out = ::open(encodedCopyPath(aside).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0)
        failCopy(QStringLiteral("Bozuk kutu dosyasının kopyası alınamadı"), name, errno);
    bool ok = true;
    {
        auto chunk = std::make_unique_for_overwrite<char[]>(1 << 20);
        qint64 at = 0;
        for (;;) {
            const ssize_t n = boxio::preadAll(fd, chunk.get(), 1 << 20, at);
            if (n < 0 || (n > 0 && !boxio::pwriteAll(out, chunk.get(), static_cast<size_t>(n), at))) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            at += n;
        }
        ok = ok && durable::syncHandle(out, aside);
    }
    int err = errno;
    ::close(out);
    // The cut waits for the copy's name too: a power cut after the cut must
    // not take the only copy of the frames after the damage.
    if (ok && !durable::syncFolder(directory)) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(encodedCopyPath(aside).constData());
        failCopy(QStringLiteral("Bozuk kutu dosyasının kopyası diske yazılamadı; dosya kesilmedi"), name,
                 err != 0 ? err : EIO);
    }
    return aside;
}

void dropOldDamagedCopies(const QString& directory, const QString& path, const QString& made)
{
    // Only the newest copies stay (the one just made always among them): a box
    // damaged at every start must not fill the disk with copies of itself.
    std::vector<DamagedCopy> copies = damagedCopies(directory, QFileInfo(path).fileName());
    std::erase_if(copies, [&made](const DamagedCopy& c) { return c.path == made; });
    std::sort(copies.begin(), copies.end(), [](const DamagedCopy& a, const DamagedCopy& b) {
        return a.stamp != b.stamp ? a.stamp > b.stamp : a.sequence > b.sequence;
    });
    for (size_t i = BoxStore::kKeptDamagedCopies - 1; i < copies.size(); ++i)
        ::unlink(encodedCopyPath(copies[i].path).constData());
}

} // namespace rudo
