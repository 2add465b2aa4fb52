/*
 * Runs the automatic backup when one is due and thins out old archives afterwards.
 * maybeRunAutoBackup wraps the whole run and turns an exception into the stored last error. The
 * run picks the enabled destinations, checks the interval, builds and writes one archive, records
 * the outcome in the settings, and then prunes each folder that was written. File naming and
 * pruning depend on each other: only names of the generated form are ever deleted.
 */
#include "backup/auto_backup_service.h"

#include "backup/auto_backup_settings_repository.h"
#include "backup/backup_boxes.h"
#include "backup/backup_build.h"
#include "core/background_tasks.h"
#include "core/storage_error.h"
#include "core/tr_date.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <filesystem>

namespace rudo {

namespace {

QCoro::Task<> runOnce()
{
    const AutoBackupSettingsRepository repo;
    QList<BackupDestination> destinations;
    for (const BackupDestination& d : repo.destinations())
        if (d.autoEnabled())
            destinations << d;
    if (destinations.isEmpty())
        co_return;

    // With no stored date the backup is due at once. With a frequency of 7, a daysBetween of 6
    // ends the run here and 7 lets it go on.
    const std::optional<QDateTime> last = repo.lastBackupAt();
    const int frequency = repo.frequencyDays();
    const QDateTime now = TrClock::now();
    // A last backup dated after now (a clock set wrong once) counts as due.
    if (last && *last <= now && daysBetween(*last, now) < frequency)
        co_return;

    const BackupScope scope = defaultBackupScope();
    // This one moment names the archive and is later stored as the last backup, so the interval
    // counts from the start of the run, not its end.
    const QDateTime start = TrClock::now();
    BackupBuildRequest request;
    request.workPrefix = QStringLiteral("rudo_otoyedek_");
    // The archive holds what its name says: "_kisisel" only on a personal one.
    request.fileName = AutoBackupService::autoBackupFileName(start, scope);
    request.scope = scope;
    // No ask: nobody is there to answer.
    auto backingUp = backUpToDestinations(request, destinations);
    // No value is treated as an empty result list, which leads to the "nowhere written" branch
    // below.
    const QList<BackupWriteResult> results = (co_await std::move(backingUp)).value_or(QList<BackupWriteResult>());

    QStringList failures;
    QList<QString> succeeded;
    for (const BackupWriteResult& r : results) {
        if (r.outcome == BackupWriteOutcome::success)
            succeeded << r.destination.path();
        else
            failures << r.message.value_or(QString());
    }
    // One success is enough to move the date. If one of two destinations fails, the error is kept
    // but the failed one waits for the next interval.
    if (!succeeded.isEmpty()) {
        repo.setLastBackupAt(start);
        // Some destinations failed: kept as the last error, so that an
        // unplugged disk does not go unnoticed.
        if (failures.isEmpty())
            repo.setLastAutoError(std::nullopt);
        else
            repo.setLastAutoError(QStringLiteral("Bazı yedekleme konumlarına yazılamadı: ")
                                  + failures.join(QLatin1Char('\n')));
    } else {
        // The date stays as it was, so the next call finds the backup still due.
        QStringList labels;
        for (const BackupDestination& d : destinations)
            labels << d.label();
        repo.setLastAutoError(QStringLiteral("Hiçbir yedekleme konumuna yazılamadı: ")
                              + labels.join(QStringLiteral(", ")));
    }
    // Folders whose write failed are left alone, so they lose no old archive without gaining a new
    // one.
    for (const QString& folder : succeeded)
        co_await AutoBackupService::pruneOldBackups(folder);
}

} // namespace

QCoro::Task<> AutoBackupService::maybeRunAutoBackup()
{
    QString error;
    bool failed = false;
    try {
        co_await runOnce();
    } catch (...) {
        failed = true;
        error = exceptionText(std::current_exception());
    }
    if (!failed)
        co_return;
    try {
        AutoBackupSettingsRepository().setLastAutoError(error);
    } catch (...) {
        // The settings box cannot take it: nothing more can be done here.
    }
}

// A start at 09:07 on 5 March gives the year followed by "0305_0907". The fixed-width digits make
// name order equal time order, which pruneOldBackups relies on.
QString AutoBackupService::autoBackupFileName(const QDateTime& start, BackupScope scope)
{
    return kAutoBackupPrefix + QString::number(start.date().year()) + start.toString(QStringLiteral("MMdd'_'HHmm"))
           + (scope == BackupScope::personal ? QStringLiteral("_kisisel") : QString()) + QStringLiteral(".zip");
}

// Must accept whatever autoBackupFileName produces, or those archives would pile up unpruned. The
// anchors keep renamed copies and other files out.
bool AutoBackupService::isGeneratedAutoBackupName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^rudo_otomatik_yedek_[0-9]{8}_[0-9]{4}(_kisisel)?\\.zip$"));
    return pattern.match(name).hasMatch();
}

QCoro::Task<> AutoBackupService::pruneOldBackups(QString folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    QStringList backups;
    fs::directory_iterator it(QFile::encodeName(folder).toStdString(), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        // The link itself is examined, not its target, so a symbolic link with a matching name is
        // neither counted nor removed.
        const fs::file_status status = it->symlink_status(ec);
        if (ec)
            break;
        if (status.type() != fs::file_type::regular)
            continue;
        const QString path = QFile::decodeName(QByteArray::fromStdString(it->path().string()));
        if (isGeneratedAutoBackupName(QFile::decodeName(QByteArray::fromStdString(it->path().filename().string()))))
            backups << path;
    }
    // Thrown before any deletion: an incomplete listing must not decide which archives are old.
    if (ec)
        throw StorageError(QStringLiteral("Yedek klasörü okunamadı (") + folder + QStringLiteral("): ")
                           + QString::fromStdString(ec.message()));
    // All paths share one folder, so sorting puts the oldest first. Were kKeptBackups 5, seven
    // archives would lose indexes 0 and 1; with five or fewer the loop does not run.
    std::sort(backups.begin(), backups.end());
    for (qsizetype i = 0; i + kKeptBackups < backups.size(); ++i)
        QFile::remove(backups[i]); // a failed deletion does not stop the next
    co_return;
}

} // namespace rudo
