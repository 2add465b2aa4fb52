#pragma once
// The scope of a backup and the report of the last build since the program
// started (in memory only).
#include <QString>
#include <QStringList>

namespace rudo {

// full: every reference record too; personal: the user's own part of the
// reference tree only (the rest comes from the data pack).
enum class BackupScope { full, personal };

// "full" or "personal".
QString backupScopeName(BackupScope scope);

class BackupReport {
public:
    // The warnings of the last build; empty before the first.
    static QStringList warnings();
    // The scope of the last build; full before the first.
    static BackupScope scope();
    // The published documents the last build left out, and their stored sizes.
    static qint64 skippedPublishedDocuments();
    static qint64 skippedPublishedBytes();

    // Set by the builder (registered with the ServiceRegistry, whose reset
    // returns to the start values).
    static void setWarnings(const QStringList& warnings);
    static void addWarning(const QString& warning);
    static void setScope(BackupScope scope);
    static void setSkippedPublished(qint64 documents, qint64 bytes);
};

} // namespace rudo
