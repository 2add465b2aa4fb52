/*
 * Turns the values of one settings box into typed answers and back. Each list edit takes the same
 * path: destinations() reads the whole list, the edit is made on that copy, and setDestinations()
 * writes it back whole. Adding, updating or removing therefore also completes the migration of an
 * old folder. The one shared state is the pending list, a static behind all repository objects,
 * which is why const methods can change it.
 */
#include "backup/auto_backup_settings_repository.h"

#include "backup/backup_boxes.h"
#include "core/record_fields.h"
#include "core/record_time.h"
#include "core/service_registry.h"
#include "core/tr_date.h"
#include "storage/box.h"

namespace rudo {

namespace {

const QString kDestinationsKey = QStringLiteral("destinations");

// The legacy folder's destination while its write has not succeeded, so that
// every read of this process gives the same id.
std::optional<QList<BackupDestination>>& pendingMigration()
{
    static std::optional<QList<BackupDestination>> pending;
    return pending;
}

void keepPendingMigration(const QList<BackupDestination>& list)
{
    // The pending list is a static, so without this reset callback it would last until a write of
    // the destinations succeeds or the process ends.
    ServiceRegistry::add(QStringLiteral("AutoBackupSettingsRepository.migration"), [] { pendingMigration().reset(); });
    pendingMigration() = list;
}

std::shared_ptr<Box> settingsBox() { return BoxStore::box(kAutoBackupSettingsBox); }

// An absent key gives no value, but a stored null gives a Record that is null, so callers test for
// both.
std::optional<Record> stored(const QString& key) { return settingsBox()->get(key); }

// For "frequencyDays" and "tam sayı" the text reads: Yedekleme ayarı "frequencyDays" tam sayı
// değil.
QString wrongType(const QString& key, const char* expected)
{
    return QStringLiteral("Yedekleme ayarı \"%1\" %2 değil.").arg(key, QString::fromUtf8(expected));
}

std::optional<QString> storedText(const QString& key)
{
    const auto value = stored(key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        throw RecordTypeError(wrongType(key, "metin"));
    return QString::fromStdString(value->get<std::string>());
}

std::optional<QDateTime> storedTime(const QString& key)
{
    const auto text = storedText(key);
    if (!text)
        return std::nullopt;
    const QDateTime time = fields::parseIso(*text);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace

// Asks three sources in turn: the stored list, the pending list, the old folder keys. A stored
// empty list is an answer too, so removing the last destination does not bring the old folder
// back.
QList<BackupDestination> AutoBackupSettingsRepository::destinations() const
{
    QList<BackupDestination> out;
    const auto list = stored(kDestinationsKey);
    if (list && !list->is_null()) {
        if (!list->is_array())
            throw RecordTypeError(wrongType(kDestinationsKey, "konum listesi"));
        // One element that is not an object makes the whole read throw; skipping it would let the
        // next edit write the list back without it.
        for (const Record& map : *list)
            out << BackupDestination::fromMap(map);
        return out;
    }
    // Has to come before the folder is read: going on would make a new id, and an id handed out
    // earlier would then match nothing in updateDestination or removeDestination.
    if (pendingMigration())
        return *pendingMigration();
    const auto folder = storedText(QStringLiteral("folderPath"));
    if (!folder || folder->isEmpty())
        return out;
    // Anything but a stored true, a wrong type included, leaves the automatic switch off instead
    // of throwing.
    const auto enabled = stored(QStringLiteral("enabled"));
    out << BackupDestination(newRecordId(), QStringLiteral("Bilgisayar"), BackupDestinationKind::computer, *folder,
                             true, enabled && enabled->is_boolean() && enabled->get<bool>());
    // Kept before the write is tried, so that it is already in place if setDestinations throws; a
    // successful write clears it again.
    keepPendingMigration(out);
    try {
        setDestinations(out);
    } catch (...) {
        // Dropped: the list stays in memory and the next read gives it again.
    }
    return out;
}

void AutoBackupSettingsRepository::setDestinations(const QList<BackupDestination>& list) const
{
    // Begins as an array so that an empty list is stored as [] and not as null, which
    // destinations() would take for a missing list.
    Record maps = Record::array();
    for (const BackupDestination& d : list)
        maps.push_back(d.toMap());
    settingsBox()->put(kDestinationsKey, maps);
    // Reached only when put did not throw, so a failed write leaves the pending list for later
    // reads.
    pendingMigration().reset();
}

void AutoBackupSettingsRepository::addDestination(const BackupDestination& destination) const
{
    // An id already in the list is not looked for; entries that share one are later updated or
    // removed together.
    QList<BackupDestination> list = destinations();
    list << destination;
    setDestinations(list);
}

void AutoBackupSettingsRepository::updateDestination(const BackupDestination& destination) const
{
    QList<BackupDestination> list = destinations();
    for (BackupDestination& d : list)
        if (d.id() == destination.id())
            d = destination;
    setDestinations(list);
}

void AutoBackupSettingsRepository::removeDestination(const QString& id) const
{
    QList<BackupDestination> list = destinations();
    list.removeIf([&id](const BackupDestination& d) { return d.id() == id; });
    setDestinations(list);
}

int AutoBackupSettingsRepository::frequencyDays() const
{
    const QString key = QStringLiteral("frequencyDays");
    const auto value = stored(key);
    if (!value || value->is_null())
        return 7;
    // Looks at the stored type, not the value: 7 passes, while 7.0 stored as a floating-point
    // number throws.
    if (!value->is_number_integer())
        throw RecordTypeError(wrongType(key, "tam sayı"));
    return value->get<int>();
}

void AutoBackupSettingsRepository::setFrequencyDays(int days) const
{
    settingsBox()->put(QStringLiteral("frequencyDays"), days);
}

std::optional<QDateTime> AutoBackupSettingsRepository::lastBackupAt() const
{
    return storedTime(QStringLiteral("lastBackupAt"));
}

void AutoBackupSettingsRepository::setLastBackupAt(const QDateTime& time) const
{
    settingsBox()->put(QStringLiteral("lastBackupAt"), fields::isoText(time).toStdString());
}

std::optional<QString> AutoBackupSettingsRepository::lastAutoError() const
{
    return storedText(QStringLiteral("lastAutoError"));
}

std::optional<QDateTime> AutoBackupSettingsRepository::lastAutoErrorAt() const
{
    return storedTime(QStringLiteral("lastAutoErrorAt"));
}

void AutoBackupSettingsRepository::setLastAutoError(const std::optional<QString>& text) const
{
    const auto box = settingsBox();
    // An empty text is still an error text and is stored; only nullopt clears the two keys.
    if (text) {
        box->put(QStringLiteral("lastAutoError"), text->toStdString());
        box->put(QStringLiteral("lastAutoErrorAt"), fields::isoText(TrClock::now()).toStdString());
        return;
    }
    box->remove(QStringLiteral("lastAutoError"));
    box->remove(QStringLiteral("lastAutoErrorAt"));
}

} // namespace rudo
