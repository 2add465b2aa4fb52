/*
 * Turns counts, lists and the box report into verdicts of title, level, summary and detail. Each
 * check tests its cases in order and returns at the first that fits, so the order of the tests
 * decides which problem is shown. Totals of zero are answered before a percentage is worked out,
 * which keeps the divisions valid. The backup schedule is judged in two layers, with the last
 * automatic failure laid over the base verdict, and overallLevel then reduces a list of verdicts
 * to one level.
 */
#include "datapacks/data_health.h"

#include "backup/backup_errors.h"
#include "core/calc_number.h"
#include "core/size_text.h"
#include "core/tr_date.h"
#include "core/turkish_text.h"
#include "system/personal_boxes.h"

#include <algorithm>

namespace rudo {

namespace {
QString num(qint64 n) { return QString::number(n); }

// count / total × 100 with one decimal and a point.
QString percent(int count, int total) { return fixedDecimals(100.0 * count / total, 1); }
} // namespace

// The tail counts only the names left out: four names end in "ve 1 tane daha", while three are
// listed without a tail.
QString liste(const QStringList& names)
{
    if (names.size() < 4)
        return names.join(QStringLiteral(", "));
    return names.mid(0, 3).join(QStringLiteral(", ")) + QStringLiteral(" ve ") + num(names.size() - 3)
           + QStringLiteral(" tane daha");
}

// The counts appear only in the detail text; neither they nor the size affect the level.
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
    // Summed rather than tested for an empty table, because a box may be listed with a count of 0.
    qint64 total = 0;
    for (int n : counts)
        total += n;
    if (total == 0)
        return {title, HealthLevel::ok, QStringLiteral("sorun yok"), QStringLiteral("Bütün kayıtlar okunabiliyor.")};
    // The table keeps no order of its own: list the boxes by name.
    QStringList boxes = counts.keys();
    std::sort(boxes.begin(), boxes.end());
    QStringList parts;
    // Boxes with a count of 0 are listed as well once another box has unreadable records.
    for (const QString& box : boxes)
        parts << box + QStringLiteral(": ") + num(counts.value(box));
    return {title, HealthLevel::bad, num(total) + QStringLiteral(" kayıt okunamadı"),
            QStringLiteral("Bozuk kayıtlar atlandı, liste yine de açılıyor (") + parts.join(QStringLiteral(", "))
                + QStringLiteral("). Bu kayıtlardaki veri görünmüyor; son sağlam yedeğinizden geri yükleme yapmayı "
                                 "değerlendirin.")};
}

// Only long notes are judged. The short ones are mentioned in the tail of whichever verdict is
// given, so that the reader knows why the totals differ.
HealthCheck provenanceCheck(int shortCount, int longCount, int missingCount)
{
    const QString title = QStringLiteral("Kaynak künyesi");
    // Starts with a space because it follows a finished sentence, and is empty when there is
    // nothing to mention.
    const QString tail = shortCount == 0
                             ? QString()
                             : QStringLiteral(" ") + num(shortCount)
                                   + QStringLiteral(" kısa/liste kaydı künye gerektirmediği için sayılmadı.");
    // Must come before the percentage below, which divides by longCount.
    if (longCount == 0)
        return {title, HealthLevel::unknown, QStringLiteral("içerik yok"),
                QStringLiteral("Künye denetlenecek uzun not bulunmuyor.") + tail};
    if (missingCount == 0)
        return {title, HealthLevel::ok, QStringLiteral("tamam"),
                num(longCount) + QStringLiteral(" uzun notun tamamında kaynak bilgisi var.") + tail};
    // With 40 long notes and 3 missing, the summary counts 3 and the detail gives 7.5 percent.
    return {title, HealthLevel::warn, num(missingCount) + QStringLiteral(" eksik"),
            num(longCount) + QStringLiteral(" uzun notun %") + percent(missingCount, longCount)
                + QStringLiteral(" kadarında kaynak bilgisi yok. Meslektaşa dağıtılan bir referansta bilginin nereden "
                                 "geldiği görünmelidir.")
                + tail};
}

HealthCheck emptyBranchCheck(int emptyCount, const QStringList& names, int menuCount)
{
    const QString title = QStringLiteral("İçerik ağacı");
    // Answers an empty tree before menuCount is used as a divisor.
    if (menuCount == 0)
        return {title, HealthLevel::unknown, QStringLiteral("menü yok"), QStringLiteral("Henüz menü kurulmamış.")};
    // The share of filled menus, not of empty ones: 50 menus with 4 empty give 92.0.
    const QString summary = QStringLiteral("doluluk %") + percent(menuCount - emptyCount, menuCount);
    if (emptyCount > 0) {
        QString detail = num(emptyCount) + QStringLiteral(" boş menü var");
        // The count can be above zero with no titles at hand; the sentence then goes without a
        // list.
        if (!names.isEmpty())
            detail += QStringLiteral(": ") + liste(names);
        return {title, HealthLevel::warn, summary, detail + QStringLiteral(". Ya içerik ekleyin ya da dalı kaldırın.")};
    }
    return {title, HealthLevel::ok, summary, num(menuCount) + QStringLiteral(" menünün tamamında içerik var.")};
}

// Builds the detail lines first and picks the level afterwards. Locked boxes of every reason add a
// line, but only those without a key can make the level bad.
HealthCheck encryptionCheck(const PersonalBoxesReport& boxes)
{
    const QString title = QStringLiteral("Şifreleme");
    // Kept apart from the other locked boxes because this count alone decides the bad verdict.
    const QStringList keyless = boxes.lockedFor(BoxLockReason::noKey);
    // The state of the boxes that opened, then those that did not, in the notice's order.
    // Why no key is at hand is told as the window's notice tells it.
    QStringList lines;
    // Plain boxes take precedence over encrypted ones: if both kinds opened, only the plain state
    // is described.
    if (!boxes.plain.isEmpty())
        lines << sentenceStart(missingKeyCause(boxes))
                     + QStringLiteral("; bu açılışta şifresiz çalışılıyor. Sonraki açılışta yeniden denenecek.");
    else if (!boxes.encrypted.isEmpty())
        lines << (boxes.locked.isEmpty() ? QStringLiteral("Kişisel veriler") : QStringLiteral("Açılan kişisel kutular"))
                     + QStringLiteral(" diskte AES ile şifreli; anahtar işletim sisteminin anahtar zincirinde.");
    // Goes through the reasons in their fixed order, so the lines come out in the same order at
    // each call.
    for (const BoxLockReason reason : kBoxLockReasons) {
        const QStringList locked = boxes.lockedFor(reason);
        if (locked.isEmpty())
            continue;
        // Only a box waiting for its key is an encryption matter; a damaged
        // file or one held elsewhere is named by its section.
        if (reason == BoxLockReason::noKey)
            lines << QStringLiteral("Şifreli kutular açılamadı: ") + missingKeyCause(boxes)
                         + QStringLiteral(". Verileriniz SİLİNMEDİ, bu oturumda boş görünür. ")
                         + sentenceStart(missingKeySteps(boxes)) + QLatin1Char('.');
        else
            lines << lockedSectionsLine(locked, reason);
    }
    const QString detail = lines.join(QLatin1Char('\n'));
    // From here the worst state wins. Two keyless boxes beside three plain ones give bad with a
    // count of 2, and the plain ones show only in the detail.
    if (!keyless.isEmpty())
        return {title, HealthLevel::bad, num(keyless.size()) + QStringLiteral(" kutu açılamadı"), detail};
    if (!boxes.plain.isEmpty())
        return {title, HealthLevel::warn, num(boxes.plain.size()) + QStringLiteral(" kutu şifresiz"), detail};
    // Reached with no keyless and no plain box. A damaged box may still be named in the detail,
    // yet the level stays ok.
    if (!boxes.encrypted.isEmpty())
        return {title, HealthLevel::ok, num(boxes.encrypted.size()) + QStringLiteral(" kutu şifreli"), detail};
    // No box was encrypted, left plain or locked, so there is nothing to report on.
    if (boxes.locked.isEmpty())
        return {title, HealthLevel::unknown, QStringLiteral("kullanılmıyor"),
                QStringLiteral("Bu ortamda kişisel kutu şifrelemesi devrede değil.")};
    // No box opened: whether they are stored encrypted is not known.
    return {title, HealthLevel::unknown, QStringLiteral("bilinmiyor"),
            QStringLiteral("Hiçbir kişisel kutu açılamadığı için şifrelemenin durumu bilinmiyor.\n") + detail};
}

// Locked boxes are tested first, since they stop backups altogether; the warnings of an earlier
// backup no longer matter then.
HealthCheck backupContentCheck(const QStringList& warnings, const PersonalBoxesReport& boxes, bool anyBackup)
{
    const QString title = QStringLiteral("Yedek içeriği");
    if (!boxes.locked.isEmpty())
        return {title, HealthLevel::bad, QStringLiteral("yedek alınamıyor"),
                (QStringList{QStringLiteral("Kişisel veriler açılamadığı için yedekleme durduruldu: ")
                             + lockedBoxesMissingFromBackup(boxes.locked)}
                 + lockedBoxesCause(boxes, boxes.locked))
                    .join(QLatin1Char('\n'))};
    // Tested before the warnings, because an empty warning list without a backup would otherwise
    // read as complete.
    if (!anyBackup)
        return {title, HealthLevel::unknown, QStringLiteral("yedek yok"),
                QStringLiteral("Henüz yedek alınmadı; içeriği denetlenecek bir yedek yok.")};
    if (warnings.isEmpty())
        return {title, HealthLevel::ok, QStringLiteral("eksiksiz"),
                QStringLiteral("Son yedekte atlanan kutu yok; kişisel veriler yedeğe tam olarak giriyor.")};
    return {title, HealthLevel::warn, num(warnings.size()) + QStringLiteral(" uyarı"),
            warnings.join(QLatin1Char('\n'))};
}

// Narrows the cases down from no destination, through no backup and a late one, to a backup taken
// in time. Later branches rely on what the earlier ones have ruled out.
HealthCheck backupScheduleBase(const BackupScheduleInputs& in)
{
    const QString title = QStringLiteral("Yedekleme");
    if (in.destinations == 0)
        return {title, HealthLevel::warn, QStringLiteral("konum yok"),
                QStringLiteral("Hiç yedekleme konumu tanımlı değil. Ayarlar ve Yetkilendirme > Yedekleme ekranında "
                               "\"Konum Ekle\" ile bir klasör ekleyin.")};
    // What stops the automatic backup matters only while it writes somewhere.
    const bool automatic = in.autoDestinations > 0;
    // Dropped when no destination is automatic, so the rest of the function can test blocked
    // alone.
    const std::optional<QString> blocked = automatic ? in.autoBlocked : std::nullopt;
    const QString manualOnly = QStringLiteral("Hiçbir konumda \"Otomatik\" yazma açık değil; yedekler yalnız elle "
                                              "alınıyor.");
    // Returning here is what makes reading lastBackupAt below valid.
    if (!in.anyBackup()) {
        // While backups are refused, none can be taken by hand either.
        HealthCheck never{title, HealthLevel::bad, QStringLiteral("hiç alınmadı"),
                          in.refused
                              ? QStringLiteral("Bu cihazda henüz hiç yedek alınmamış. Kişisel veriler "
                                               "açılamadığı için bu giderilene kadar yedek alınmıyor.")
                              : QStringLiteral("Bu cihazda henüz hiç yedek alınmamış. Ayarlar ve Yetkilendirme > "
                                               "Yedekleme ekranında \"Veritabanını Yedekle\" ile ilk yedeğinizi "
                                               "alın.")};
        // Added to the detail instead of replacing it, since the first backup is missing either
        // way.
        if (blocked)
            never.detail += QStringLiteral("\n\n") + *blocked;
        return never;
    }
    const qint64 days = daysBetween(*in.lastBackupAt, TrClock::now());
    // A backup exactly as old as the interval is still in time: with 7 days, day 7 passes and day
    // 8 is late.
    if (days > in.frequencyDays) {
        // A known obstacle takes the place of the guess about the destination.
        const QString why = blocked     ? *blocked
                            : automatic ? QStringLiteral("Yedekleme konumuna erişilemiyor olabilir.")
                                        : manualOnly;
        // Late is a warning whatever the cause; the obstacle, the guess or the manual-only note
        // just completes the sentence.
        return {title, HealthLevel::warn, num(days) + QStringLiteral(" gün önce"),
                QStringLiteral("Son yedek beklenenden eski (her ") + num(in.frequencyDays)
                    + QStringLiteral(" günde bir alınmalı). ") + why};
    }
    const QString when = days == 0 ? QStringLiteral("bugün") : num(days) + QStringLiteral(" gün önce");
    // The backup is recent enough here, but the next automatic one cannot run, so the obstacle
    // replaces the age in the summary.
    if (blocked)
        return {title, HealthLevel::warn, QStringLiteral("otomatik yedek alınamıyor"), *blocked};
    // Comes after the late and blocked cases, so a pending answer cannot hide a problem already
    // known.
    if (automatic && in.autoChecking)
        return {title, HealthLevel::unknown, QStringLiteral("denetleniyor"),
                QStringLiteral("Otomatik yedeğin bu oturumda alınıp alınamayacağı denetleniyor (parolası için sistem "
                               "anahtarlığı gerekiyor).")};
    // Backups by hand within the interval count as ok; the detail only notes that nothing runs by
    // itself.
    if (!automatic)
        return {title, HealthLevel::ok, when, manualOnly};
    return {title, HealthLevel::ok, when,
            QStringLiteral("Otomatik yedek her ") + num(in.frequencyDays) + QStringLiteral(" günde bir alınıyor, ")
                + num(in.autoDestinations) + QStringLiteral(" konuma yazılıyor.")};
}

// Keeps the base title and summary and changes only the level and the detail, so the row still
// shows the age or the obstacle.
HealthCheck backupScheduleCheck(const BackupScheduleInputs& in)
{
    HealthCheck base = backupScheduleBase(in);
    // A text of white space alone counts as no failure.
    if (!in.lastAutoError || in.lastAutoError->trimmed().isEmpty())
        return base;
    QString detail = base.detail + QStringLiteral("\n\nSon otomatik yedek denemesi başarısız");
    // The age is left out when the time is missing or invalid; the failure text is added
    // regardless.
    if (in.lastAutoErrorAt && in.lastAutoErrorAt->isValid())
        detail += QStringLiteral(" (") + num(daysBetween(*in.lastAutoErrorAt, TrClock::now()))
                  + QStringLiteral(" gün önce)");
    detail += QStringLiteral(": ") + *in.lastAutoError;
    // Raises ok and unknown to warn but never lowers bad: a device without any backup stays bad
    // after a failed attempt.
    return {base.title, base.level == HealthLevel::bad ? HealthLevel::bad : HealthLevel::warn, base.summary, detail};
}

// Looks for the levels from worst to best instead of comparing enum values, because unknown stands
// last in the enum without being the worst.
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
    // Reached for an empty list too.
    return HealthLevel::unknown;
}

} // namespace rudo
