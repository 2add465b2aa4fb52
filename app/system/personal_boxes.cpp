#include "system/personal_boxes.h"

#include "core/app_paths.h"
#include "core/background_tasks.h"
#include "core/disk_full.h"
#include "core/durable_file.h"
#include "core/keyring_wait.h"
#include "core/secure_store.h"
#include "core/service_registry.h"
#include "core/storage_error.h"
#include "storage/box.h"
#include "storage/box_cipher.h"
#include "storage/box_files.h"
#include "system/system_boxes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace rudo {
namespace {
using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kDefaultTimeLimit = 3000ms;
std::chrono::milliseconds g_timeLimit = kDefaultTimeLimit;

PersonalBoxesReport& lastReport()
{
    static PersonalBoxesReport report;
    return report;
}

struct Placeholder {
    QString name;
    QString dir;
};

std::vector<Placeholder>& placeholders()
{
    static std::vector<Placeholder> list;
    return list;
}

// Maps compare without regard to their order; lists element by element; other
// values by value (an integer equals the same floating-point number).
bool deepEqual(const Record& a, const Record& b)
{
    if (a.is_object() && b.is_object()) {
        if (a.size() != b.size())
            return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto found = b.find(it.key());
            if (found == b.end() || !deepEqual(it.value(), *found))
                return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!deepEqual(a[i], b[i]))
                return false;
        }
        return true;
    }
    return a == b;
}

// A box file that reads neither as a plain box nor under the key.
class UnreadableBoxFile : public StorageError {
public:
    using StorageError::StorageError;
};

// The copy of a plain box file kept until its encrypted form is verified.
QString premigratePath(const QString& path, const QString& name)
{
    return boxFilePath(path, name) + QStringLiteral(".premigrate");
}

void removeFile(const QString& file)
{
    if (QFile::exists(file) && !QFile::remove(file))
        throw StorageError(QStringLiteral("Dosya silinemedi: %1").arg(file));
}

// Copies the file and forces the copy and its name to disk: what is removed
// after it must not be the only whole version a power cut leaves. A failure
// keeps the system's text, which tells a full disk from other causes.
void copyFile(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.copy(to))
        throw StorageError(QStringLiteral("Dosya kopyalanamadı: %1 (%2)").arg(to, source.errorString()));
    if (!durable::syncFile(to) || !durable::syncParentOf(to))
        throw StorageError(
            QStringLiteral("Dosya kopyalanamadı: %1 (%2)").arg(to, QString::fromLocal8Bit(strerror(errno))));
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Whether a copy left by an earlier migration is the version to start again
// from. The copy is on the disk whole before the box file is removed, so a
// copy that is not a whole plain box (empty, cut or zero-filled by a power
// cut while it was written) means the box file was never removed: the box
// file is the original. So is a plain box file that the copy is the start of.
bool copyIsTheOriginal(const QString& copy, const QString& file)
{
    const QByteArray kept = fileBytes(copy);
    if (kept.isEmpty() || !isWholePlainBoxFile(kept))
        return false;
    const QByteArray current = fileBytes(file);
    return !(current.startsWith(kept) && isWholePlainBoxFile(current));
}

// The personal boxes whose values are read from the file when asked for:
// attachments keep up to 25 MiB each and cost nothing until shown.
bool opensLazily(const QString& name) { return name == QStringLiteral("be_attachments"); }

// Crash recovery off: a damaged encrypted file is never cut short; it stays on
// disk and the opening fails. Only a torn last frame (a write cut short, never
// confirmed) is cut off, after the whole file was copied aside.
std::shared_ptr<Box> openEncrypted(const QString& path, const QString& name, const QByteArray& key)
{
    BoxOptions options;
    options.encryptionKey = key;
    options.crashRecovery = false;
    options.directory = path;
    options.lazy = opensLazily(name);
    return BoxStore::openBox(name, options);
}

// Moves a plain box into its encrypted form; yields whether a non-empty plain
// file was read.
bool migrate(const QString& path, const QString& name, const QByteArray& key)
{
    const QString file = boxFilePath(path, name);
    const QString copy = premigratePath(path, name);
    if (QFile::exists(copy) && copyIsTheOriginal(copy, file)) {
        // An earlier migration did not finish: start again from its copy.
        removeFile(file);
        copyFile(copy, file);
    } else if (QFile::exists(copy)) {
        // A copy that never reached the disk whole: the box file is the original.
        removeFile(copy);
        durable::syncParentOf(copy);
    }
    if (!QFile::exists(copy) && QFileInfo(file).exists() && QFileInfo(file).size() > 0) {
        copyFile(file, copy);
    }

    std::vector<std::pair<BoxKey, Record>> records;
    bool moved = false;
    if (QFileInfo(file).exists() && QFileInfo(file).size() > 0) {
        // A file that does not read as a plain box may be an encrypted box whose
        // marker was lost (a damaged marker box): opening it plain with crash
        // recovery would cut it to nothing. Such a box is taken as it is.
        BoxOptions strictPlain;
        strictPlain.directory = path;
        strictPlain.crashRecovery = false;
        bool damaged = false;
        try {
            BoxStore::openBox(name, strictPlain);
        } catch (const StorageError&) {
            try {
                openEncrypted(path, name, key);
                return false;
            } catch (const StorageError&) {
                // Neither: a plain box with a damaged tail, read as far as it goes.
                damaged = true;
            }
        }
        BoxOptions plainOptions;
        plainOptions.directory = path;
        auto plain = BoxStore::openBox(name, plainOptions);
        for (const BoxKey& k : plain->keys()) {
            if (auto value = plain->get(k))
                records.emplace_back(k, std::move(*value));
        }
        BoxStore::closeBox(name);
        if (damaged && records.empty()) {
            // Not one frame could be read: an encrypted box under another key
            // or a ruined file. Its bytes go back in place and it is not touched.
            removeFile(file);
            copyFile(copy, file);
            throw UnreadableBoxFile(name + QStringLiteral(": kutu dosyası okunamadı"));
        }
        BoxStore::deleteBoxFromDisk(name, path);
        moved = true;
    } else {
        removeFile(file);
    }

    auto box = openEncrypted(path, name, key);
    if (records.empty())
        return moved;
    box->putAll(records);
    box->flush();

    bool same = box->length() == static_cast<int>(records.size());
    for (std::size_t i = 0; same && i < records.size(); ++i) {
        const auto stored = box->get(records[i].first);
        same = stored && deepEqual(*stored, records[i].second);
    }
    if (!same) {
        BoxStore::closeBox(name);
        throw StorageError(name + QStringLiteral(": taşıma doğrulaması tutmadı"));
    }
    return moved;
}

// Why an opening failed: a write that found no space is the disk's (also
// where the file was damaged: a copy kept before a cut needs room too); the
// store's "Kutu dosyası bozuk" errors (a checksum, a cut or unknown value, a
// value that does not decrypt) and a file that reads neither plain nor under
// the key are the file's bytes.
BoxLockReason lockReasonOf(const std::exception_ptr& error)
{
    if (isDiskFullText(exceptionText(error)))
        return BoxLockReason::diskFull;
    try {
        std::rethrow_exception(error);
    } catch (const UnreadableBoxFile&) {
        return BoxLockReason::unreadableFile;
    } catch (const StorageError& e) {
        if (e.message().startsWith(QStringLiteral("Kutu dosyası bozuk")))
            return BoxLockReason::unreadableFile;
    } catch (...) {
    }
    return BoxLockReason::other;
}

// Why an unmarked box that does not read plain stays locked without a key:
// a file that shows plain frames, or that no key reads, is damaged; one whose
// frames check out under one key is an encrypted box whose marker was lost;
// a file that reads under a key on the strength of its one frame may be either.
BoxLockReason keylessLockReason(const QByteArray& bytes)
{
    if (showsPlainBoxFrames(bytes))
        return BoxLockReason::unreadableFile;
    switch (readWithoutKey(bytes)) {
    case KeylessReading::damaged:
        return BoxLockReason::unreadableFile;
    case KeylessReading::frames:
        return BoxLockReason::noKey;
    case KeylessReading::oneFrame:
        break;
    }
    return BoxLockReason::unreadableFileOrNoKey;
}

void openPlaceholder(const QString& name)
{
    if (BoxStore::isBoxOpen(name.toLower()))
        BoxStore::closeBox(name.toLower());
    const QString temp = QDir::cleanPath(AppPaths::tempDir());
    QTemporaryDir dir(temp + QStringLiteral("/rudo_locked_XXXXXX"));
    if (!dir.isValid())
        throw StorageError(tempFolderFailure(temp, dir.errorString()));
    dir.setAutoRemove(false);
    BoxOptions options;
    options.directory = dir.path();
    BoxStore::openBox(name, options);
    placeholders().push_back({name, dir.path()});
}
} // namespace

const QStringList& encryptedBoxNames()
{
    static const QStringList names{QStringLiteral("be_access"),
                                   QStringLiteral("be_annotations"),
                                   QStringLiteral("be_appointments"),
                                   QStringLiteral("be_attachments"),
                                   QStringLiteral("be_banks"),
                                   QStringLiteral("be_birthdays"),
                                   QStringLiteral("be_credit_cards"),
                                   QStringLiteral("be_dashboard_hidden_reminders"),
                                   QStringLiteral("be_doctor_appointments"),
                                   QStringLiteral("be_expense_categories"),
                                   QStringLiteral("be_expenses"),
                                   QStringLiteral("be_expiry"),
                                   QStringLiteral("be_financial_documents"),
                                   QStringLiteral("be_fire_extinguishers"),
                                   QStringLiteral("be_insurance_records"),
                                   QStringLiteral("be_investments"),
                                   QStringLiteral("be_lease_contracts"),
                                   QStringLiteral("be_leave_records"),
                                   QStringLiteral("be_loans"),
                                   QStringLiteral("be_net_worth"),
                                   QStringLiteral("be_official_documents"),
                                   QStringLiteral("be_pharmacy_data"),
                                   QStringLiteral("be_pharmacy_task_done"),
                                   QStringLiteral("be_pharmacy_tasks"),
                                   QStringLiteral("be_scale_calibrations"),
                                   QStringLiteral("be_sgk_countries"),
                                   QStringLiteral("be_sgk_invoices"),
                                   QStringLiteral("be_sgk_medula"),
                                   QStringLiteral("be_sgk_payments"),
                                   QStringLiteral("be_special_days"),
                                   QStringLiteral("be_special_tracking_types"),
                                   QStringLiteral("be_staff"),
                                   QStringLiteral("be_suppliers"),
                                   QStringLiteral("be_tax_deadlines"),
                                   QStringLiteral("be_trash"),
                                   QStringLiteral("be_vehicle_types"),
                                   QStringLiteral("be_vehicles"),
                                   QStringLiteral("be_saved_passwords"),
                                   QStringLiteral("be_password_lock"),
                                   QStringLiteral("be_patients"),
                                   QStringLiteral("be_patient_visits"),
                                   QStringLiteral("be_patient_lock"),
                                   QStringLiteral("app_users"),
                                   QStringLiteral("rudo_central")};
    return names;
}

QString personalBoxSection(const QString& boxName)
{
    static const QHash<QString, QString> sections{
        {QStringLiteral("be_access"), QStringLiteral("Ayarlar ve Yetkilendirme")},
        {QStringLiteral("be_annotations"), QStringLiteral("Şerhlerim")},
        {QStringLiteral("be_appointments"), QStringLiteral("Randevularım")},
        {QStringLiteral("be_attachments"), QStringLiteral("Kayıtlara eklenen dosyalar")},
        {QStringLiteral("be_banks"), QStringLiteral("Banka Listesi")},
        {QStringLiteral("be_birthdays"), QStringLiteral("Özel Günler")},
        {QStringLiteral("be_credit_cards"), QStringLiteral("Kredi Kartı Takibim")},
        {QStringLiteral("be_dashboard_hidden_reminders"), QStringLiteral("Ana sayfa hatırlatmaları")},
        {QStringLiteral("be_doctor_appointments"), QStringLiteral("Randevularım")},
        {QStringLiteral("be_expense_categories"), QStringLiteral("Masraf İşlemleri")},
        {QStringLiteral("be_expenses"), QStringLiteral("Masraf İşlemleri")},
        {QStringLiteral("be_expiry"), QStringLiteral("SKT / Stok Takibi")},
        {QStringLiteral("be_financial_documents"), QStringLiteral("Çek/Senet Takibi")},
        {QStringLiteral("be_fire_extinguishers"), QStringLiteral("Yangın Tüpü Geçerlilik Takibi")},
        {QStringLiteral("be_insurance_records"), QStringLiteral("Sigorta İşlemleri")},
        {QStringLiteral("be_investments"), QStringLiteral("Yatırımlarım")},
        {QStringLiteral("be_lease_contracts"), QStringLiteral("Kira Sözleşmeleri Takibi")},
        {QStringLiteral("be_leave_records"), QStringLiteral("Personel İzin Takibi")},
        {QStringLiteral("be_loans"), QStringLiteral("Banka Kredi Takibim")},
        {QStringLiteral("be_net_worth"), QStringLiteral("Hayat Durumu")},
        {QStringLiteral("be_official_documents"), QStringLiteral("Resmi Belgeler")},
        {QStringLiteral("be_pharmacy_data"), QStringLiteral("Eczane Analizi")},
        {QStringLiteral("be_pharmacy_task_done"), QStringLiteral("Günlük İş Listesi")},
        {QStringLiteral("be_pharmacy_tasks"), QStringLiteral("Günlük İş Listesi")},
        {QStringLiteral("be_scale_calibrations"), QStringLiteral("Terazi Kalibrasyon Takibi")},
        {QStringLiteral("be_sgk_countries"), QStringLiteral("SGK Alacaklarım")},
        {QStringLiteral("be_sgk_invoices"), QStringLiteral("SGK Alacaklarım")},
        {QStringLiteral("be_sgk_medula"), QStringLiteral("SGK Alacaklarım")},
        {QStringLiteral("be_sgk_payments"), QStringLiteral("SGK Alacaklarım")},
        {QStringLiteral("be_special_days"), QStringLiteral("Özel Günler")},
        {QStringLiteral("be_special_tracking_types"), QStringLiteral("Özel Günler")},
        {QStringLiteral("be_staff"), QStringLiteral("Personel Listesi")},
        {QStringLiteral("be_suppliers"), QStringLiteral("Depo/Firma Listesi")},
        {QStringLiteral("be_tax_deadlines"), QStringLiteral("Vergi/SGK Resmi Takvimi")},
        // Kept from earlier versions and carried by backups; no screen reads it.
        {QStringLiteral("be_trash"), QStringLiteral("Çöp kutusu")},
        {QStringLiteral("be_vehicle_types"), QStringLiteral("Araç Muayene ve Sigorta Takibi")},
        {QStringLiteral("be_vehicles"), QStringLiteral("Araç Muayene ve Sigorta Takibi")},
        {QStringLiteral("be_saved_passwords"), QStringLiteral("Şifrelerim")},
        {QStringLiteral("be_password_lock"), QStringLiteral("Şifrelerim")},
        {QStringLiteral("be_patients"), QStringLiteral("Hasta Takip Asistanı")},
        {QStringLiteral("be_patient_visits"), QStringLiteral("Hasta Takip Asistanı")},
        {QStringLiteral("be_patient_lock"), QStringLiteral("Hasta Takip Asistanı")},
        {QStringLiteral("app_users"), QStringLiteral("Kullanıcı hesapları")},
        // The library works queued for sending to the central service.
        {QStringLiteral("rudo_central"), QStringLiteral("İletilmeyi bekleyen eser gönderileri")}};
    return sections.value(boxName);
}

QStringList sectionsOfBoxes(const QStringList& boxes)
{
    QStringList sections;
    for (const QString& box : boxes) {
        QString section = personalBoxSection(box);
        if (section.isEmpty())
            section = QStringLiteral("Diğer kişisel kayıtlar");
        if (!sections.contains(section))
            sections << section;
    }
    return sections;
}

QString turkishList(QStringList items, std::optional<qsizetype> namedAtMost)
{
    if (namedAtMost && items.size() > *namedAtMost) {
        const qsizetype rest = items.size() - (*namedAtMost - 1);
        items.resize(*namedAtMost - 1);
        items << QString::number(rest) + QStringLiteral(" bölüm daha");
    }
    if (items.size() < 2)
        return items.join(QString());
    const QString last = items.takeLast();
    return items.join(QStringLiteral(", ")) + QStringLiteral(" ve ") + last;
}

QString lockedSectionsHeading(const QStringList& boxes, BoxLockReason reason)
{
    // Up to this many sections are named; a longer list names one fewer and counts the rest.
    constexpr qsizetype namedSections = 6;
    const QStringList sections = sectionsOfBoxes(boxes);
    const bool every = sections.size() == sectionsOfBoxes(encryptedBoxNames()).size();
    QString text = (sections.size() == 1 && !every ? QStringLiteral("Kayıtları açılamayan bölüm: ")
                                                   : QStringLiteral("Kayıtları açılamayan bölümler: "))
                   + (every ? QStringLiteral("tüm kişisel bölümler") : turkishList(sections, namedSections));
    return text + lockReasonNote(reason, boxes.size());
}

QString lockReasonNote(BoxLockReason reason, qsizetype files)
{
    const QString damaged = files == 1 ? QStringLiteral(" (kayıt dosyası bozuk")
                                       : QStringLiteral(" (kayıt dosyaları bozuk");
    switch (reason) {
    case BoxLockReason::unreadableFile:
        return damaged + QLatin1Char(')');
    case BoxLockReason::unreadableFileOrNoKey:
        return damaged + QStringLiteral(" ya da şifreleme anahtarı okunamadı)");
    case BoxLockReason::noKey:
        return QStringLiteral(" (şifreleme anahtarı okunamadı)");
    case BoxLockReason::diskFull:
        return QStringLiteral(" (diskte boş yer kalmadı)");
    case BoxLockReason::other:
        break;
    }
    return {};
}

QString lockedRecordsKeptClause()
{
    return QStringLiteral(" Kayıtlar silinmedi; nasıl geri alınacağı en üstteki uyarıda yazıyor.");
}

QString diskFullLockedClause()
{
    return QStringLiteral(" Kayıtlar silinmedi. ") + diskFullFreeSpaceAdvice()
           + QStringLiteral(" RUDO yeniden açılınca yeniden denenir.");
}

QString lockedRecordsEnding(BoxLockReason reason)
{
    return reason == BoxLockReason::diskFull ? diskFullLockedClause() : lockedRecordsKeptClause();
}

QString lockedSectionsLine(const QStringList& boxes, BoxLockReason reason)
{
    return lockedSectionsHeading(boxes, reason) + QLatin1Char('.') + lockedRecordsEnding(reason);
}

QStringList boxesOfSection(const QString& section)
{
    QStringList boxes;
    if (section.isEmpty())
        return boxes;
    for (const QString& box : encryptedBoxNames()) {
        if (personalBoxSection(box) == section)
            boxes << box;
    }
    return boxes;
}

QString SecureBoxKeyStore::entryName() { return QStringLiteral("evea_hmbuuank_erz_dks_x2"); }

void SecureBoxKeyStore::setTimeLimit(std::chrono::milliseconds limit)
{
    ServiceRegistry::add(QStringLiteral("SecureBoxKeyStore"), [] { g_timeLimit = kDefaultTimeLimit; });
    g_timeLimit = limit;
}
std::chrono::milliseconds SecureBoxKeyStore::timeLimit() { return g_timeLimit; }

QCoro::Task<std::optional<QByteArray>> SecureBoxKeyStore::read()
{
    const auto text = co_await KeyringWait::instance().read(entryName(), g_timeLimit);
    if (!text)
        co_return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw KeychainError(QStringLiteral("Anahtar kaydı çözülemedi."));
    co_return *decoded;
}

QCoro::Task<> SecureBoxKeyStore::write(QByteArray key)
{
    co_await KeyringWait::instance().write(entryName(), QString::fromLatin1(key.toBase64()), g_timeLimit);
}

QString PersonalBoxesReport::boxFile(const QString& name) const { return boxFilePath(directory, name); }

QStringList PersonalBoxesReport::lockedFor(BoxLockReason reason, const std::optional<QStringList>& among) const
{
    QStringList boxes;
    for (const QString& box : locked) {
        if (lockReason(box) == reason && (!among || among->contains(box)))
            boxes << box;
    }
    return boxes;
}

const PersonalBoxesReport& PersonalBoxes::last() { return lastReport(); }

bool personalDataEncrypted() { return PersonalBoxes::last().keyInUse(); }

QString unencryptedClause()
{
    const PersonalBoxesReport& report = PersonalBoxes::last();
    const bool opened = !report.encrypted.isEmpty() || !report.plain.isEmpty() || !report.locked.isEmpty();
    if (opened && report.plain.isEmpty())
        return {};
    return report.keyMissing
               ? QStringLiteral(" (şifreleme anahtarı sistem anahtarlığında bulunamadığı için şu an şifrelenmeden)")
               : QStringLiteral(" (sistem anahtarlığına erişilemediği için şu an şifrelenmeden)");
}

QString missingKeyCause(const PersonalBoxesReport& report)
{
    return report.keyMissing ? QStringLiteral("şifreleme anahtarı sistem anahtarlığında bulunamadı")
                             : QStringLiteral("sistem anahtarlığına erişilemedi");
}

QString missingKeySteps(const PersonalBoxesReport& report)
{
    return report.keyMissing
               ? QStringLiteral("şifreleme anahtarı sistem anahtarlığına geri yüklenince RUDO'yu yeniden başlatın")
               : QStringLiteral("sistem anahtarlığına erişimi düzeltip RUDO'yu yeniden başlatın");
}

void PersonalBoxes::discardPlaceholders()
{
    auto list = std::move(placeholders());
    placeholders().clear();
    for (const auto& p : list) {
        try {
            if (BoxStore::isBoxOpen(p.name)) {
                const auto box = BoxStore::box(p.name);
                if (QFileInfo(box->path()).absolutePath() == QFileInfo(p.dir).absoluteFilePath())
                    BoxStore::closeBox(p.name);
            }
        } catch (...) {
        }
        QDir(p.dir).removeRecursively();
    }
}

QCoro::Task<PersonalBoxesReport> PersonalBoxes::open(QString path)
{
    ServiceRegistry::add(QStringLiteral("PersonalBoxes"), [] {
        discardPlaceholders();
        lastReport() = PersonalBoxesReport{};
    });
    PersonalBoxesReport& report = lastReport();
    report = PersonalBoxesReport{};
    report.directory = path;

    BoxOptions markerOptions;
    markerOptions.directory = path;
    auto marker = BoxStore::openBox(kSecureMetaBox, markerOptions);
    const auto isMarked = [&marker](const QString& name) {
        const auto value = marker->get(name);
        return value && value->is_string() && value->get<std::string>() == "enc";
    };
    bool anyMarked = false;
    for (const QString& name : encryptedBoxNames())
        anyMarked = anyMarked || isMarked(name);

    std::optional<QByteArray> key;
    std::optional<QString> failure;
    try {
        key = co_await SecureBoxKeyStore::read();
        if (!key && !anyMarked) {
            const QByteArray fresh = BoxCipher::generateKey();
            co_await SecureBoxKeyStore::write(fresh);
            key = fresh;
        }
    } catch (const KeychainError& e) {
        key.reset();
        failure = e.message();
        if (!e.detail().isEmpty())
            report.errorDetail = e.detail();
    } catch (...) {
        key.reset();
        failure = exceptionText(std::current_exception());
    }

    if (!key) {
        report.error = failure ? QStringLiteral("Anahtar deposuna erişilemedi: ") + *failure
                               : QStringLiteral("Şifreleme anahtarı bulunamadı.");
        report.keyMissing = !failure;
    } else if (key->size() != 32) {
        // Not a key these boxes could have been stored under: no box is
        // opened with it, and none is opened plain in its place.
        throw StorageError(QStringLiteral("Sistem anahtarlığındaki RUDO şifreleme anahtarı geçersiz: 32 bayt olması "
                                          "gerekirken %1 bayt. Kişisel kayıtlar bu anahtarla açılamaz.")
                               .arg(key->size()));
    }

    const auto lockOut = [&report](const QString& name, const QString& text, BoxLockReason reason) {
        openPlaceholder(name);
        report.encrypted.removeAll(name);
        report.migrated.removeAll(name);
        report.locked << name;
        report.lockReasons.insert(name, reason);
        if (!report.error)
            report.error = name + QStringLiteral(" açılamadı: ") + text;
    };
    // The boxes encrypted just now: their markers are written in one batch at the end.
    std::vector<std::pair<BoxKey, Record>> fresh;
    for (const QString& name : encryptedBoxNames()) {
        try {
            if (isMarked(name)) {
                if (!key)
                    throw StorageError(QStringLiteral("anahtar yok"));
                openEncrypted(path, name, *key);
                removeFile(premigratePath(path, name));
                report.encrypted << name;
            } else if (!key) {
                // Without a key an unmarked box may still be an encrypted one whose
                // marker was lost: never cut it, a box that does not read cleanly
                // becomes a placeholder and keeps its bytes.
                BoxOptions plainOptions;
                plainOptions.directory = path;
                plainOptions.crashRecovery = false;
                BoxStore::openBox(name, plainOptions);
                report.plain << name;
            } else {
                const bool moved = migrate(path, name, *key);
                fresh.emplace_back(name, Record("enc"));
                report.encrypted << name;
                if (moved)
                    report.migrated << name;
            }
        } catch (...) {
            const auto error = std::current_exception();
            BoxLockReason reason = lockReasonOf(error);
            // Without a key a marked box waits for it, as does one that failed
            // for another cause than its bytes or the disk's space; an unmarked
            // one whose bytes do not read plain is told by them.
            if (!key && reason != BoxLockReason::diskFull) {
                if (reason != BoxLockReason::unreadableFile || isMarked(name))
                    reason = BoxLockReason::noKey;
                else
                    reason = keylessLockReason(fileBytes(boxFilePath(path, name)));
            }
            lockOut(name, exceptionText(error), reason);
        }
    }
    if (!fresh.empty()) {
        std::optional<QString> failed;
        try {
            marker->putAll(fresh);
        } catch (...) {
            failed = exceptionText(std::current_exception());
        }
        // A copy kept for a move goes once the box's marker is on the disk.
        for (const auto& [name, value] : fresh) {
            if (failed) {
                lockOut(name.text(), *failed, isDiskFullText(*failed) ? BoxLockReason::diskFull : BoxLockReason::other);
                continue;
            }
            try {
                removeFile(premigratePath(path, name.text()));
            } catch (...) {
                lockOut(name.text(), exceptionText(std::current_exception()), BoxLockReason::other);
            }
        }
    }
    // An explicit copy: the compiler would move from a returned reference.
    co_return PersonalBoxesReport(report);
}

} // namespace rudo
