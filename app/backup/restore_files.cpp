#include "backup/restore_files.h"

#include "core/forked_job.h"
#include "core/storage_error.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace rudo {

namespace {

// Copies a file into a new file made with the mode 0600; false (and no
// target left) on failure.
bool copyPrivately(const QByteArray& from, const QByteArray& to)
{
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    std::vector<char> buffer(size_t(1) << 20);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || !writeAll(out, buffer.data(), static_cast<size_t>(n))) {
            ok = n == 0;
            break;
        }
    }
    ::close(in);
    ok = ::close(out) == 0 && ok;
    if (!ok)
        ::unlink(to.constData());
    return ok;
}

} // namespace

bool makePrivatePath(const QString& path)
{
    if (QFileInfo(path).isDir())
        return true;
    const QString parent = QFileInfo(path).path();
    if (parent == path || !makePrivatePath(parent))
        return false;
    return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0 || QFileInfo(path).isDir();
}

void moveOrCopy(const QString& from, const QString& to)
{
    if (!makePrivatePath(QFileInfo(to).path()))
        throw StorageError(QStringLiteral("Klasör oluşturulamadı: ") + QFileInfo(to).path());
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    ::unlink(target.constData());
    if (::rename(source.constData(), target.constData()) == 0) {
        if (::chmod(target.constData(), 0600) != 0)
            throw StorageError(QStringLiteral("Dosya geri yüklenemedi: ") + to);
        return;
    }
    if (!copyPrivately(source, target))
        throw StorageError(QStringLiteral("Dosya geri yüklenemedi: ") + to);
    ::unlink(source.constData());
}

} // namespace rudo
