/*
 * Holds the last backup build's warnings, scope and skipped-document totals in one static state.
 * Getters read it directly and return copies; setters go through writable(), which registers the
 * reset first.
 */
#include "backup/backup_report.h"

#include "core/service_registry.h"

namespace rudo {

namespace {

struct ReportState {
    QStringList warnings;
    BackupScope scope = BackupScope::full;
    qint64 skippedDocuments = 0;
    qint64 skippedBytes = 0;
};

ReportState& state()
{
    static ReportState s;
    return s;
}

// Setters must use this rather than state(), or a value could be written with no reset registered.
// The reset assigns a fresh ReportState in place, so references to the state stay valid.
ReportState& writable()
{
    ServiceRegistry::add(QStringLiteral("BackupReport"), [] { state() = ReportState(); });
    return state();
}

} // namespace

QString backupScopeName(BackupScope scope)
{
    return scope == BackupScope::personal ? QStringLiteral("personal") : QStringLiteral("full");
}

QStringList BackupReport::warnings() { return state().warnings; }
BackupScope BackupReport::scope() { return state().scope; }
qint64 BackupReport::skippedPublishedDocuments() { return state().skippedDocuments; }
qint64 BackupReport::skippedPublishedBytes() { return state().skippedBytes; }

void BackupReport::setWarnings(const QStringList& warnings) { writable().warnings = warnings; }
// Appends to the present list; only setWarnings or the reset drops an earlier build's warnings.
void BackupReport::addWarning(const QString& warning) { writable().warnings << warning; }
void BackupReport::setScope(BackupScope scope) { writable().scope = scope; }

void BackupReport::setSkippedPublished(qint64 documents, qint64 bytes)
{
    writable().skippedDocuments = documents;
    writable().skippedBytes = bytes;
}

} // namespace rudo
