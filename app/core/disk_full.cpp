#include "core/disk_full.h"

#include <QStringList>

#include <cerrno>
#include <cstring>

namespace rudo {

bool isDiskFullText(const QString& text)
{
    static const QStringList marks{QString::fromLocal8Bit(strerror(ENOSPC)), QString::fromLocal8Bit(strerror(EDQUOT)),
                                   QStringLiteral("No space left on device"), QStringLiteral("Disk quota exceeded")};
    for (const QString& mark : marks) {
        if (text.contains(mark, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString diskFullSaveText() { return QStringLiteral("Diskte boş yer kalmadı. Diskte yer açıp yeniden deneyin."); }

} // namespace rudo
