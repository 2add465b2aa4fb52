#include "datapacks/data_health.h"

#include "core/calc_number.h"
#include "core/size_text.h"
#include "core/tr_date.h"

#include <algorithm>

namespace rudo {

namespace {
QString num(qint64 n) { return QString::number(n); }

// count / total × 100 with one decimal and a point.
QString percent(int count, int total) { return fixedDecimals(100.0 * count / total, 1); }
} // namespace

QString liste(const QStringList& names)
{
    if (names.size() < 4)
        return names.join(QStringLiteral(", "));
    return names.mid(0, 3).join(QStringLiteral(", ")) + QStringLiteral(" ve ") + num(names.size() - 3)
           + QStringLiteral(" tane daha");
}

HealthCheck storageCheck(int contentCount, int menuCount, qint64 bytes)
{
    return {QStringLiteral("Veritabanı boyutu"), HealthLevel::ok, fileSizeText(bytes),
            num(contentCount) + QStringLiteral(" içerik, ") + num(menuCount)
                + QStringLiteral(" menü. Kayıtları güncellemek ve silmek dosyada atık bırakır; uygulama atık oranı "
                                 "%10'u geçince kutuyu kendiliğinden sıkıştırır. Aşağıdaki düğmeyle elle de "
                                 "sıkıştırabilirsiniz.")};
}

HealthCheck corruptRecordCheck(const QHash<QString, int>& counts)
{
    const QString title = QStringLiteral("Kayıt bütünlüğü");
    qint64 total = 0;
    for (int n : counts)
        total += n;
    if (total == 0)
        return {title, HealthLevel::ok, QStringLiteral("sorun yok"), QStringLiteral("Bütün kayıtlar okunabiliyor.")};
    // The table keeps no order of its own: list the boxes by name.
    QStringList boxes = counts.keys();
    std::sort(boxes.begin(), boxes.end());
    QStringList parts;
    for (const QString& box : boxes)
        parts << box + QStringLiteral(": ") + num(counts.value(box));
    return {title, HealthLevel::bad, num(total) + QStringLiteral(" kayıt okunamadı"),
            QStringLiteral("Bozuk kayıtlar atlandı, liste yine de açılıyor (") + parts.join(QStringLiteral(", "))
                + QStringLiteral("). Bu kayıtlardaki veri görünmüyor; son sağlam yedeğinizden geri yükleme yapmayı "
                                 "değerlendirin.")};
}

HealthCheck provenanceCheck(int shortCount, int longCount, int missingCount)
{
    const QString title = QStringLiteral("Kaynak künyesi");
    const QString tail = shortCount == 0
                             ? QString()
                             : QStringLiteral(" ") + num(shortCount)
                                   + QStringLiteral(" kısa/liste kaydı künye gerektirmediği için sayılmadı.");
    if (longCount == 0)
        return {title, HealthLevel::unknown, QStringLiteral("içerik yok"),
                QStringLiteral("Künye denetlenecek uzun not bulunmuyor.") + tail};
    if (missingCount == 0)
        return {title, HealthLevel::ok, QStringLiteral("tamam"),
                num(longCount) + QStringLiteral(" uzun notun tamamında kaynak bilgisi var.") + tail};
    return {title, HealthLevel::warn, num(missingCount) + QStringLiteral(" eksik"),
            num(longCount) + QStringLiteral(" uzun notun %") + percent(missingCount, longCount)
                + QStringLiteral(" kadarında kaynak bilgisi yok. Meslektaşa dağıtılan bir referansta bilginin nereden "
                                 "geldiği görünmelidir.")
                + tail};
}

HealthCheck emptyBranchCheck(int emptyCount, const QStringList& names, int menuCount)
{
    const QString title = QStringLiteral("İçerik ağacı");
    if (menuCount == 0)
        return {title, HealthLevel::unknown, QStringLiteral("menü yok"), QStringLiteral("Henüz menü kurulmamış.")};
    const QString summary = QStringLiteral("doluluk %") + percent(menuCount - emptyCount, menuCount);
    if (emptyCount > 0) {
        QString detail = num(emptyCount) + QStringLiteral(" boş menü var");
        if (!names.isEmpty())
            detail += QStringLiteral(": ") + liste(names);
        return {title, HealthLevel::warn, summary, detail + QStringLiteral(". Ya içerik ekleyin ya da dalı kaldırın.")};
    }
    return {title, HealthLevel::ok, summary, num(menuCount) + QStringLiteral(" menünün tamamında içerik var.")};
}

HealthCheck encryptionCheck(const QStringList& encrypted, const QStringList& locked, const QStringList& plain)
{
    const QString title = QStringLiteral("Şifreleme");
    if (!locked.isEmpty())
        return {title, HealthLevel::bad, num(locked.size()) + QStringLiteral(" kutu açılamadı"),
                QStringLiteral("Şifreli kutular açılamadı; anahtar bulunamıyor. Verileriniz SİLİNMEDİ, bu oturumda boş "
                               "görünür. Anahtar zincirine erişimi kontrol edin.")};
    if (!plain.isEmpty())
        return {title, HealthLevel::warn, num(plain.size()) + QStringLiteral(" kutu şifresiz"),
                QStringLiteral("Anahtar zincirine erişilemediği için bu açılışta şifresiz çalışılıyor. Sonraki "
                               "açılışta yeniden denenecek.")};
    if (encrypted.isEmpty())
        return {title, HealthLevel::unknown, QStringLiteral("kullanılmıyor"),
                QStringLiteral("Bu ortamda kişisel kutu şifrelemesi devrede değil.")};
    return {title, HealthLevel::ok, num(encrypted.size()) + QStringLiteral(" kutu şifreli"),
            QStringLiteral("Kişisel veriler diskte AES ile şifreli; anahtar işletim sisteminin anahtar zincirinde.")};
}

HealthCheck backupContentCheck(const QStringList& warnings, const QStringList& locked, bool anyBackup)
{
    const QString title = QStringLiteral("Yedek içeriği");
    if (!locked.isEmpty())
        return {title, HealthLevel::bad, QStringLiteral("yedek alınamıyor"),
                QStringLiteral("Kişisel veriler açılamadığı için yedekleme durduruldu (") + num(locked.size())
                    + QStringLiteral(" kutu: ") + liste(locked)
                    + QStringLiteral("). Boş yedek, sağlam yedeklerinizin yerine geçmesin diye bu bilinçli bir "
                                     "durdurmadır. Anahtar zincirine erişimi düzeltin.")};
    if (!anyBackup)
        return {title, HealthLevel::unknown, QStringLiteral("yedek yok"),
                QStringLiteral("Henüz yedek alınmadı; içeriği denetlenecek bir yedek yok.")};
    if (warnings.isEmpty())
        return {title, HealthLevel::ok, QStringLiteral("eksiksiz"),
                QStringLiteral("Son yedekte atlanan kutu yok; kişisel veriler yedeğe tam olarak giriyor.")};
    return {title, HealthLevel::warn, num(warnings.size()) + QStringLiteral(" uyarı"),
            warnings.join(QLatin1Char('\n'))};
}

HealthCheck backupScheduleBase(const BackupScheduleInputs& in)
{
    const QString title = QStringLiteral("Yedekleme");
    if (in.destinations == 0)
        return {title, HealthLevel::warn, QStringLiteral("konum yok"),
                QStringLiteral("Hiç yedekleme konumu tanımlı değil. Ayarlar ve Yetkilendirme > Yedekleme ekranında "
                               "\"Konum Ekle\" ile bir klasör ekleyin.")};
    // What stops the automatic backup matters only while it writes somewhere.
    const bool automatic = in.autoDestinations > 0;
    const std::optional<QString> blocked = automatic ? in.autoBlocked : std::nullopt;
    const QString manualOnly = QStringLiteral("Hiçbir konumda \"Otomatik\" yazma açık değil; yedekler yalnız elle "
                                              "alınıyor.");
    if (!in.anyBackup()) {
        HealthCheck never{title, HealthLevel::bad, QStringLiteral("hiç alınmadı"),
                          QStringLiteral("Bu cihazda henüz hiç yedek alınmamış. Ayarlar ve Yetkilendirme > "
                                         "Yedekleme ekranında \"Veritabanını Yedekle\" ile ilk yedeğinizi alın.")};
        if (blocked)
            never.detail += QStringLiteral("\n\n") + *blocked;
        return never;
    }
    const qint64 days = daysBetween(*in.lastBackupAt, TrClock::now());
    if (days > in.frequencyDays) {
        // A known obstacle takes the place of the guess about the destination.
        const QString why = blocked     ? *blocked
                            : automatic ? QStringLiteral("Yedekleme konumuna erişilemiyor olabilir.")
                                        : manualOnly;
        return {title, HealthLevel::warn, num(days) + QStringLiteral(" gün önce"),
                QStringLiteral("Son yedek beklenenden eski (her ") + num(in.frequencyDays)
                    + QStringLiteral(" günde bir alınmalı). ") + why};
    }
    const QString when = days == 0 ? QStringLiteral("bugün") : num(days) + QStringLiteral(" gün önce");
    if (blocked)
        return {title, HealthLevel::warn, QStringLiteral("otomatik yedek alınamıyor"), *blocked};
    if (automatic && in.autoChecking)
        return {title, HealthLevel::unknown, QStringLiteral("denetleniyor"),
                QStringLiteral("Otomatik yedeğin bu oturumda alınıp alınamayacağı denetleniyor (parolası için sistem "
                               "anahtarlığı gerekiyor).")};
    if (!automatic)
        return {title, HealthLevel::ok, when, manualOnly};
    return {title, HealthLevel::ok, when,
            QStringLiteral("Otomatik yedek her ") + num(in.frequencyDays) + QStringLiteral(" günde bir alınıyor, ")
                + num(in.autoDestinations) + QStringLiteral(" konuma yazılıyor.")};
}

HealthCheck backupScheduleCheck(const BackupScheduleInputs& in)
{
    HealthCheck base = backupScheduleBase(in);
    if (!in.lastAutoError || in.lastAutoError->trimmed().isEmpty())
        return base;
    QString detail = base.detail + QStringLiteral("\n\nSon otomatik yedek denemesi başarısız");
    if (in.lastAutoErrorAt && in.lastAutoErrorAt->isValid())
        detail += QStringLiteral(" (") + num(daysBetween(*in.lastAutoErrorAt, TrClock::now()))
                  + QStringLiteral(" gün önce)");
    detail += QStringLiteral(": ") + *in.lastAutoError;
    return {base.title, base.level == HealthLevel::bad ? HealthLevel::bad : HealthLevel::warn, base.summary, detail};
}

HealthLevel overallLevel(const std::vector<HealthCheck>& checks)
{
    const auto any = [&](HealthLevel level) {
        return std::any_of(checks.begin(), checks.end(), [level](const HealthCheck& c) { return c.level == level; });
    };
    if (any(HealthLevel::bad))
        return HealthLevel::bad;
    if (any(HealthLevel::warn))
        return HealthLevel::warn;
    if (any(HealthLevel::ok))
        return HealthLevel::ok;
    return HealthLevel::unknown;
}

} // namespace rudo
