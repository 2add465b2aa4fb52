/*
 * Describes the kinds of backup destination in one table and converts a destination to and from
 * its stored map. Both directions take the kind's stored name from that table, so they cannot
 * drift apart. A destination is changed by making a copy with one field replaced; the stored list
 * changes only when a caller writes that copy back.
 */
#include "backup/backup_destination.h"

#include "core/record_fields.h"

#include <QList>

namespace rudo {

// The second column is the text kept in stored maps, so renaming one makes existing entries read
// as computer. The computer row must stay second, because backupDestinationKindInfo falls back to
// index 1.
const QList<BackupDestinationKindInfo>& backupDestinationKinds()
{
    static const QList<BackupDestinationKindInfo> kinds{
        {BackupDestinationKind::cloud, "cloud", QStringLiteral("Bulut"), QStringLiteral("Bulut Hesabı"),
         QStringLiteral("cloud_queue")},
        {BackupDestinationKind::computer, "computer", QStringLiteral("Bilgisayar"), QStringLiteral("Bilgisayar"),
         QStringLiteral("computer")},
        {BackupDestinationKind::external, "external", QStringLiteral("Harici Disk/Flash Bellek"),
         QStringLiteral("Harici Disk"), QStringLiteral("usb")},
    };
    return kinds;
}

const BackupDestinationKindInfo& backupDestinationKindInfo(BackupDestinationKind kind)
{
    for (const BackupDestinationKindInfo& info : backupDestinationKinds())
        if (info.kind == kind)
            return info;
    // Reached only for a value that has no row; this is the computer row, the same fallback as for
    // an unknown name.
    return backupDestinationKinds()[1];
}

// The match is exact and case-sensitive: "cloud" is found, while "Cloud" or an empty text ends as
// computer.
BackupDestinationKind backupDestinationKindNamed(const QString& name)
{
    for (const BackupDestinationKindInfo& info : backupDestinationKinds())
        if (name == QLatin1String(info.name))
            return info.kind;
    return BackupDestinationKind::computer;
}

BackupDestination::BackupDestination(QString id, QString label, BackupDestinationKind kind, QString path,
                                     bool manualEnabled, bool autoEnabled)
    : m_id(std::move(id)), m_label(std::move(label)), m_kind(kind), m_path(std::move(path)),
      m_manualEnabled(manualEnabled), m_autoEnabled(autoEnabled)
{}

// The copy keeps its id, as in the other with-methods, so updateDestination can find the entry it
// replaces.
BackupDestination BackupDestination::withLabel(const QString& label) const
{
    BackupDestination d = *this;
    d.m_label = label;
    return d;
}

BackupDestination BackupDestination::withPath(const QString& path) const
{
    BackupDestination d = *this;
    d.m_path = path;
    return d;
}

BackupDestination BackupDestination::withManualEnabled(bool on) const
{
    BackupDestination d = *this;
    d.m_manualEnabled = on;
    return d;
}

BackupDestination BackupDestination::withAutoEnabled(bool on) const
{
    BackupDestination d = *this;
    d.m_autoEnabled = on;
    return d;
}

Record BackupDestination::toMap() const
{
    Record map = Record::object();
    map["id"] = m_id.toStdString();
    map["label"] = m_label.toStdString();
    // Stores the table's text and not the enum's number, so reordering the enum leaves stored
    // entries valid.
    map["kind"] = backupDestinationKindInfo(m_kind).name;
    map["path"] = m_path.toStdString();
    map["manualEnabled"] = m_manualEnabled;
    map["autoEnabled"] = m_autoEnabled;
    return map;
}

// Missing fields do not fail the read: a map with only a path gives an empty id and label, the
// computer kind, manual on and automatic off.
BackupDestination BackupDestination::fromMap(const Record& map)
{
    if (!map.is_object())
        throw RecordTypeError(QStringLiteral("Yedekleme konumu bir kayıt değil."));
    const auto kind = fields::optText(map, "kind");
    return BackupDestination(fields::optText(map, "id").value_or(QString()),
                             fields::optText(map, "label").value_or(QString()),
                             kind ? backupDestinationKindNamed(*kind) : BackupDestinationKind::computer,
                             fields::optText(map, "path").value_or(QString()),
                             fields::boolOr(map, "manualEnabled", true), fields::boolOr(map, "autoEnabled", false));
}

} // namespace rudo
