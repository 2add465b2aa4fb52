#include "backup/backup_errors.h"

namespace rudo {

BackupLockedBoxException::BackupLockedBoxException(QStringList boxes)
    : AppError(QStringLiteral("Kişisel veriler açılamadı (") + QString::number(boxes.size())
               + QStringLiteral(" kutu), bu yüzden yedek alınmadı: boş yedek sağlam yedeklerinizin yerine geçerdi. "
                                "Anahtar zincirine erişimi düzeltip yeniden deneyin.")),
      m_boxes(std::move(boxes))
{
}

BackupPasswordRequiredException::BackupPasswordRequiredException()
    : AppError(QStringLiteral("Kişisel kayıtlar (mali/personel/hasta/şifre kasası) yedeğe giriyor; önce bir yedek "
                              "parolası belirleyin (Ayarlar > Yedekleme > Yedek parolası). Parolasız yedekte bu "
                              "kayıtlar korunmasız kalır."))
{
}

BackupPasswordUnavailable::BackupPasswordUnavailable()
    : AppError(QStringLiteral("Yedek parolası anahtar zincirinden okunamadı. Ayarlar'dan parolayı yeniden belirleyin."))
{
}

} // namespace rudo
