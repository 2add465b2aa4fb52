#include "backup/auto_backup_settings_repository.h"

#include "backup/backup_boxes.h"
#include "core/record_fields.h"
#include "storage/box.h"

namespace rudo {

namespace {

std::optional<Record> stored(const char* key)
{
    return BoxStore::box(kAutoBackupSettingsBox)->get(QString::fromLatin1(key));
}

QString wrongType(const char* key, const char* expected)
{
    return QStringLiteral("Yedekleme ayarı \"%1\" %2 değil.").arg(QString::fromLatin1(key), QString::fromUtf8(expected));
}

std::optional<QString> storedText(const char* key)
{
    const auto value = stored(key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        throw RecordTypeError(wrongType(key, "metin"));
    return QString::fromStdString(value->get<std::string>());
}

std::optional<QDateTime> storedTime(const char* key)
{
    const auto text = storedText(key);
    if (!text)
        return std::nullopt;
    const QDateTime time = fields::parseIso(*text);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

BackupDestinationKind kindNamed(const std::optional<QString>& name)
{
    if (name == QStringLiteral("cloud"))
        return BackupDestinationKind::cloud;
    if (name == QStringLiteral("external"))
        return BackupDestinationKind::external;
    return BackupDestinationKind::computer;
}

BackupDestination destinationFromMap(const Record& map)
{
    if (!map.is_object())
        throw RecordTypeError(wrongType("destinations", "konum listesi"));
    BackupDestination d;
    d.id = fields::optText(map, "id").value_or(QString());
    d.label = fields::optText(map, "label").value_or(QString());
    d.kind = kindNamed(fields::optText(map, "kind"));
    d.path = fields::optText(map, "path").value_or(QString());
    d.manualEnabled = fields::boolOr(map, "manualEnabled", true);
    d.autoEnabled = fields::boolOr(map, "autoEnabled", false);
    return d;
}

} // namespace

QList<BackupDestination> AutoBackupSettingsRepository::destinations() const
{
    QList<BackupDestination> out;
    const auto list = stored("destinations");
    if (list && !list->is_null()) {
        if (!list->is_array())
            throw RecordTypeError(wrongType("destinations", "konum listesi"));
        for (const Record& map : *list)
            out << destinationFromMap(map);
        return out;
    }
    const auto folder = storedText("folderPath");
    if (!folder || folder->isEmpty())
        return out;
    const auto enabled = stored("enabled");
    BackupDestination d;
    d.label = QStringLiteral("Bilgisayar");
    d.path = *folder;
    d.autoEnabled = enabled && enabled->is_boolean() && enabled->get<bool>();
    out << d;
    return out;
}

int AutoBackupSettingsRepository::frequencyDays() const
{
    const auto value = stored("frequencyDays");
    if (!value || value->is_null())
        return 7;
    if (!value->is_number_integer())
        throw RecordTypeError(wrongType("frequencyDays", "tam sayı"));
    return value->get<int>();
}

std::optional<QDateTime> AutoBackupSettingsRepository::lastBackupAt() const { return storedTime("lastBackupAt"); }

std::optional<QString> AutoBackupSettingsRepository::lastAutoError() const { return storedText("lastAutoError"); }

std::optional<QDateTime> AutoBackupSettingsRepository::lastAutoErrorAt() const { return storedTime("lastAutoErrorAt"); }

} // namespace rudo
