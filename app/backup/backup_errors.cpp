#include "backup/backup_errors.h"

namespace rudo {

BackupLockedBoxException::BackupLockedBoxException(QStringList boxes)
    : AppError(QStringLiteral("Kişisel veriler açılamadı (") + QString::number(boxes.size())
               + QStringLiteral(" kutu), bu yüzden yedek alınmadı: boş yedek sağlam yedeklerinizin yerine geçerdi. "
                                "Anahtar zincirine erişimi düzeltip yeniden deneyin.")),
      m_boxes(std::move(boxes))
{}

BackupPasswordRequiredException::BackupPasswordRequiredException()
    : AppError(QStringLiteral(
        "Kişisel kayıtlar (mali/personel/hasta/şifre kasası) yedeğe giriyor; önce bir yedek "
        "parolası belirleyin (Ayarlar ve Yetkilendirme > Yedekleme > Yedek parolası). Parolasız yedekte bu "
        "kayıtlar korunmasız kalır."))
{}

BackupKeyringRequiredException::BackupKeyringRequiredException()
    : AppError(QStringLiteral(
        "Otomatik yedek alınmadı: kişisel kayıtlar yedeğe girdiği (ya da bir yedek parolası "
        "belirlendiği) için parola gerekiyor; otomatik yedek parolayı soramaz, saklamak için de "
        "sistem anahtarlığı gerekir ve bu oturumda anahtarlık yok. Yedeği Ayarlar ve Yetkilendirme > Yedekleme'de "
        "\"Veritabanını Yedekle\" ya da \"Şimdi Al\" ile parolayı girerek alın."))
{}

BackupPasswordUnavailable::BackupPasswordUnavailable()
    : AppError(QStringLiteral("Yedek parolası anahtar zincirinden okunamadı. Ayarlar'dan parolayı yeniden belirleyin."))
{}

} // namespace rudo
