#pragma once
// A folder that receives backups: a folder a cloud service's desktop program
// keeps in sync, a folder on this computer or one on an external disk. Each has
// its own switch for manual backups and for automatic ones.
#include "core/record.h"

#include <QList>
#include <QString>

namespace rudo {

// Stored by name, in this order.
enum class BackupDestinationKind { cloud, computer, external };

// What the screens show of a kind.
struct BackupDestinationKindInfo {
    BackupDestinationKind kind;
    const char* name;     // the stored name
    QString displayName;  // on cards and chips
    QString defaultLabel; // the add dialog's label for a new destination
    QString glyph;        // Material icon name
};

// The three kinds in their order.
const QList<BackupDestinationKindInfo>& backupDestinationKinds();
const BackupDestinationKindInfo& backupDestinationKindInfo(BackupDestinationKind kind);
// The kind of a stored name; `computer` for any other text.
BackupDestinationKind backupDestinationKindNamed(const QString& name);

// An immutable record: a change builds a new one in which one field differs.
class BackupDestination {
public:
    BackupDestination() = default;
    BackupDestination(QString id, QString label, BackupDestinationKind kind, QString path, bool manualEnabled,
                      bool autoEnabled);

    const QString& id() const { return m_id; }
    // The name shown and used in messages about the destination.
    const QString& label() const { return m_label; }
    BackupDestinationKind kind() const { return m_kind; }
    // The absolute folder; backups go directly inside it.
    const QString& path() const { return m_path; }
    // Receives "Veritabanını Yedekle".
    bool manualEnabled() const { return m_manualEnabled; }
    // Receives the automatic backups and "Şimdi Al".
    bool autoEnabled() const { return m_autoEnabled; }

    BackupDestination withLabel(const QString& label) const;
    BackupDestination withPath(const QString& path) const;
    BackupDestination withManualEnabled(bool on) const;
    BackupDestination withAutoEnabled(bool on) const;

    // {"id", "label", "kind", "path", "manualEnabled", "autoEnabled"} in this order.
    Record toMap() const;
    // Absent keys read as "", "", computer, "", true, false; a present value of
    // another type throws RecordTypeError.
    static BackupDestination fromMap(const Record& map);

    friend bool operator==(const BackupDestination&, const BackupDestination&) = default;

private:
    QString m_id;
    QString m_label;
    BackupDestinationKind m_kind = BackupDestinationKind::computer;
    QString m_path;
    bool m_manualEnabled = true;
    bool m_autoEnabled = false;
};

} // namespace rudo
