/*
 * Gathers the inputs of the health checks from the settings, stores and boxes, and hands them to
 * the pure functions that judge them. Most reads catch their own failures and fall back to
 * defaults, so one broken store does not take the page down. The keychain answer is passed in from
 * outside: evaluateDataHealth can run without it, report through asksKeychain that it matters, and
 * run again once dataHealthKeychainUsable has answered. The storage row is built apart, from a
 * path, then a byte count, then a verdict.
 */
#include "datapacks/data_health_sources.h"

#include "backup/auto_backup_readiness.h"
#include "backup/auto_backup_settings_repository.h"
#include "backup/backup_errors.h"
#include "backup/backup_password_store.h"
#include "backup/backup_report.h"
#include "core/mask_home_dir.h"
#include "core/size_text.h"
#include "core/storage_error.h"
#include "reference/code_list_store.h"
#include "reference/content_repository.h"
#include "reference/content_store.h"
#include "reference/menu_fill.h"
#include "reference/menu_store.h"
#include "reference/reference_boxes.h"
#include "storage/box.h"
#include "storage/box_files.h"
#include "storage/safe_decode.h"
#include "system/personal_boxes.h"

#include <QDir>
#include <QFileInfo>

namespace rudo {

namespace {

// The lowest length of a long note: 199 is short, 200 is long. QString::size counts UTF-16 units,
// so a character outside the basic plane counts twice.
constexpr int kLongNote = 200;

// In order; the first read that fails keeps it and the later ones at their defaults.
BackupScheduleInputs readBackupSettings()
{
    BackupScheduleInputs in;
    const AutoBackupSettingsRepository repo;
    try {
        // The order matters on failure: if destinations() throws, the date and interval are
        // already kept while both counts stay 0.
        in.lastBackupAt = repo.lastBackupAt();
        in.frequencyDays = repo.frequencyDays();
        const QList<BackupDestination> destinations = repo.destinations();
        in.destinations = static_cast<int>(destinations.size());
        for (const BackupDestination& d : destinations)
            in.autoDestinations += d.autoEnabled() ? 1 : 0;
        in.lastAutoError = repo.lastAutoError();
        in.lastAutoErrorAt = repo.lastAutoErrorAt();
    } catch (...) {
    }
    // Stands outside the try block so that an error text read before a later failure is masked as
    // well.
    if (in.lastAutoError)
        in.lastAutoError = maskHomeDir(*in.lastAutoError);
    return in;
}

struct FillInputs {
    int menus = 0;
    int empty = 0;
    QStringList names;
};

FillInputs readFill()
{
    FillInputs in;
    try {
        const auto summary = MenuFill::summary();
        // Without a summary the counts stay 0, which emptyBranchCheck reports as unknown.
        if (!summary)
            return in;
        QStringList names;
        for (const EmptyBranch& b : summary->branches) {
            // Three titles are the most that liste shows without a tail. The full number of empty
            // menus travels separately in the count.
            if (names.size() == 3)
                break;
            names << b.node.title;
        }
        in = {summary->countedMenus, summary->emptyMenus, names};
    } catch (...) {
    }
    return in;
}

struct CitationInputs {
    int shortCount = 0;
    int longCount = 0;
    int missing = 0;
};

// A failure ends the scan with the counts reached so far.
CitationInputs scanContents()
{
    CitationInputs in;
    const auto empty = [](const std::optional<QString>& t) { return !t || t->isEmpty(); };
    try {
        for (const ContentItem& item : ContentRepository::all()) {
            // An item without a note text counts as short, like a list record.
            if (item.noteText && item.noteText->size() >= kLongNote) {
                ++in.longCount;
                // Either a source or a review status is enough; only a note lacking both is
                // missing.
                if (empty(item.source) && empty(item.reviewStatus))
                    ++in.missing;
            } else {
                ++in.shortCount;
            }
        }
    } catch (...) {
    }
    return in;
}

// Adds up the files directly in dir, hidden ones included, without entering subfolders. An empty
// pattern list takes every file.
qint64 filesIn(const QDir& dir, const QStringList& patterns)
{
    // An unreadable folder would list as empty and pass for 0 bytes, so it is reported as an
    // error, with the home folder masked.
    if (!dir.isReadable())
        throw StorageError(QStringLiteral("Klasör okunamadı: ") + maskHomeDir(dir.path()));
    qint64 total = 0;
    const QFileInfoList files = dir.entryInfoList(patterns, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& f : files)
        total += f.size();
    return total;
}

} // namespace

// An empty keychainUsable means that the answer is not known yet, which is different from false.
DataHealthEvaluation evaluateDataHealth(std::optional<bool> keychainUsable)
{
    BackupScheduleInputs backup = readBackupSettings();
    // The password need is looked up only if some destination is automatic. With none, need stays
    // none, the keychain is not asked for and nothing blocks or waits.
    const AutoBackupPasswordNeed need = backup.autoDestinations > 0 ? backupPasswordNeed()
                                                                    : AutoBackupPasswordNeed::none;
    const bool asksKeychain = need != AutoBackupPasswordNeed::none;
    backup.refused = BackupLockedBoxException::refusesNow();
    // A locked box refuses the automatic backup whatever the keychain answers.
    if (backup.refused && backup.autoDestinations > 0)
        backup.autoBlocked = autoBackupBlock(need, keychainUsable.value_or(true));
    else if (asksKeychain && keychainUsable)
        backup.autoBlocked = autoBackupBlock(need, *keychainUsable);
    // Waiting is reported only when the answer can still change the verdict; a refusal already
    // settles it.
    backup.autoChecking = asksKeychain && !keychainUsable && !backup.refused;
    // The last run's failure that says the same as the known obstacle.
    if (backup.autoBlocked && backup.lastAutoError
        && (*backup.lastAutoError == BackupKeyringRequiredException().message()
            || *backup.lastAutoError == BackupPasswordRequiredException().message()
            || (backup.refused && BackupLockedBoxException::isRefusal(*backup.lastAutoError))))
        backup.lastAutoError.reset();
    // A stored refusal for boxes that did not open (of an earlier run, or in
    // an earlier version's words): while boxes still do not open, it is
    // restated with the cause this opening found.
    const PersonalBoxesReport& boxes = PersonalBoxes::last();
    // Runs after the reset above, so it only touches a refusal that the obstacle does not already
    // cover, as when no destination is automatic.
    if (!boxes.locked.isEmpty() && backup.lastAutoError && BackupLockedBoxException::isRefusal(*backup.lastAutoError))
        backup.lastAutoError = BackupLockedBoxException(boxes).message();
    const FillInputs fill = readFill();
    const CitationInputs citations = scanContents();
    QStringList warnings;
    try {
        // A failed read leaves the list empty, just as a backup without warnings does.
        warnings = BackupReport::warnings();
    } catch (...) {
    }

    DataHealthEvaluation out;
    out.lastBackupAt = backup.lastBackupAt;
    out.asksKeychain = asksKeychain;
    // Both backup checks use the same lastBackupAt, so they agree on whether a backup exists.
    out.checks = {
        backupScheduleCheck(backup),
        backupContentCheck(warnings, boxes, backup.anyBackup()),
        encryptionCheck(boxes),
        emptyBranchCheck(fill.empty, fill.names, fill.menus),
        provenanceCheck(citations.shortCount, citations.longCount, citations.missing),
        corruptRecordCheck(CorruptRecords::counts()),
    };
    return out;
}

QCoro::Task<bool> dataHealthKeychainUsable()
{
    const bool usable = co_await backupPasswordStore().keychainUsable();
    co_return usable;
}

// Gives an empty path when the menu box cannot be reached; dataHealthBytes turns that into 0.
QString dataHealthMainBoxPath()
{
    try {
        return MenuStore::menuBox()->path();
    } catch (...) {
        return {};
    }
}

// Works from the path alone and measures the folder around the main box, so every file there with
// the box extension counts. An unreadable folder throws to the caller.
qint64 dataHealthBytes(const QString& mainBoxPath)
{
    if (mainBoxPath.isEmpty())
        return 0;
    const QDir folder = QFileInfo(mainBoxPath).absoluteDir();
    qint64 total = filesIn(folder, {QStringLiteral("*") + kBoxFileExtension});
    const QDir documents(folder.filePath(QStringLiteral("rudo_belgeler")));
    // The documents folder may not exist; it then adds nothing instead of failing as unreadable.
    if (documents.exists())
        total += filesIn(documents, {});
    return total;
}

HealthCheck dataHealthStorageRow(qint64 bytes)
{
    int contents = 0;
    // The two counts are read in separate try blocks, so losing one leaves the other intact.
    try {
        contents = ContentStore::totalEntries();
    } catch (...) {
    }
    int menus = 0;
    try {
        menus = MenuStore::menuBox()->length();
    } catch (...) {
    }
    return storageCheck(contents, menus, bytes);
}

QCoro::Task<> compactReferenceBoxes() { co_await ContentStore::compactMainBoxes(); }

QString compactionMessage(qint64 saved)
{
    // The files can also have grown in the meantime, so a negative saving gets the same message as
    // zero.
    if (saved <= 0)
        return QStringLiteral("Sıkıştırıldı; kazanılacak yer yoktu.");
    return QStringLiteral("Sıkıştırıldı: ") + fileSizeText(saved) + QStringLiteral(" yer kazanıldı.");
}

} // namespace rudo
