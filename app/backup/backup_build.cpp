#include "backup/backup_build.h"

#include "backup/auto_backup_readiness.h"
#include "backup/backup_errors.h"
#include "backup/backup_password_store.h"

namespace rudo {

QCoro::Task<std::optional<BuiltBackup>> buildBackupInWorkFolder(BackupBuildRequest request)
{
    // A personal box that did not open refuses the build: said before a
    // password is asked or a missing keychain is blamed.
    BackupLockedBoxException::throwIfRefused();
    SecureBackupPasswordStore& store = backupPasswordStore();
    const bool keychain = co_await store.keychainUsable();
    std::optional<QString> password;
    if (keychain) {
        password = co_await store.read();
    } else if (request.ask && backupPasswordNeed() != AutoBackupPasswordNeed::none) {
        // Asked only when the backup needs a password, by the same test as
        // the automatic backup's; otherwise it is plain, as with a keychain
        // and no password set.
        auto asking = request.ask();
        password = co_await std::move(asking);
        // An empty answer would make a plain archive: counted as cancelled.
        if (!password || password->isEmpty())
            co_return std::nullopt;
    } else if (store.flagSet()) {
        // The owner wants encrypted backups; without the keychain the
        // password is not known here.
        throw BackupKeyringRequiredException();
    }
    if (request.building)
        request.building();
    BuiltBackup built;
    built.work = std::make_shared<BackupWorkDir>(request.workPrefix);
    const QString target = built.work->file(request.fileName);
    try {
        built.archive = co_await buildBackupFile(target, password, request.scope);
    } catch (const BackupPasswordRequiredException&) {
        // Only the automatic backup builds without a password and without a
        // keychain: setting a password would not help it.
        if (keychain)
            throw;
        throw BackupKeyringRequiredException();
    }
    co_return built;
}

QCoro::Task<std::optional<QList<BackupWriteResult>>> backUpToDestinations(BackupBuildRequest request,
                                                                          QList<BackupDestination> destinations)
{
    const QString name = request.fileName;
    auto building = buildBackupInWorkFolder(request);
    const std::optional<BuiltBackup> built = co_await std::move(building);
    if (!built)
        co_return std::nullopt;
    auto copying = writeBackupToDestinations(destinations, built->archive, name);
    QList<BackupWriteResult> results = co_await std::move(copying);
    co_return results;
}

} // namespace rudo
