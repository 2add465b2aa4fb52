/*
 * Recognises a full disk by searching an error text for known wordings, and builds the Turkish
 * advice shown for it. The advice names either the temporary folder or the data folder, depending
 * on what the error text reveals.
 */
#include "core/disk_full.h"

#include "core/app_paths.h"
#include "core/mask_home_dir.h"

#include <QCoreApplication>
#include <QStringList>

#include <cerrno>
#include <cstring>

namespace rudo {

bool isDiskFullText(const QString& text)
{
    // Built once, at the first call, so the system's wordings are those of the locale in force
    // then. The English ones are listed as well, for texts worded in another locale.
    static const QStringList marks{QString::fromLocal8Bit(strerror(ENOSPC)), QString::fromLocal8Bit(strerror(EDQUOT)),
                                   QStringLiteral("No space left on device"), QStringLiteral("Disk quota exceeded")};
    // The toolkit words a full disk in its file errors itself, in the
    // language of the translation installed when it failed.
    if (text.contains(QCoreApplication::translate("QIODevice", "No space left on device"), Qt::CaseInsensitive))
        return true;
    for (const QString& mark : marks) {
        if (text.contains(mark, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString diskFullSaveText() { return QStringLiteral("Diskte boş yer kalmadı. Diskte yer açıp yeniden deneyin."); }

QString diskFullFreeSpaceAdvice(const QString& errorText)
{
    // The ending shared by both advices; it is appended after arg() has filled in the folder.
    const QString what = QStringLiteral(": bu diskteki eski indirmeleri ve kullanmadığınız büyük dosyaları silin, çöp "
                                        "kutusunu boşaltın. RUDO'nun veri klasöründeki dosyaları silmeyin.");
    // A folder found in the error text means the temporary folder failed, and it may lie on
    // another disk than the data.
    if (const std::optional<QString> temp = tempFolderOfFailure(errorText))
        return QStringLiteral("RUDO'nun geçici dosyalarının bulunduğu diskte yer açın (geçici klasör: %1)")
                   .arg(maskHomeDir(*temp))
               + what;
    return QStringLiteral("RUDO'nun verilerinin bulunduğu diskte yer açın (veri klasörü: %1)")
               .arg(maskHomeDir(AppPaths::documentsDir()))
           + what;
}

} // namespace rudo
