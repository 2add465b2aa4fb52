#pragma once
// The judgements behind the data-health page: each check turns a few counts or
// lists into one verdict with Turkish texts, and overallLevel combines them.
// Pure functions: only the backup-schedule check reads today's date (TrClock).
// Every input, zero and empty included, has a defined result.
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace rudo {

struct PersonalBoxesReport;

enum class HealthLevel { ok, warn, bad, unknown };

struct HealthCheck {
    QString title;
    HealthLevel level = HealthLevel::unknown;
    QString summary; // a few words beside the title
    QString detail;  // the explanation under it; may hold line breaks
};

// The short list form of the details: up to three names joined with ", ";
// four or more give the first three and " ve N tane daha".
QString liste(const QStringList& names);

// The database size row: always ok; the size as fileSizeText gives it.
HealthCheck storageCheck(int contentCount, int menuCount, qint64 bytes);
// Unreadable records per box name (listed in box-name order).
HealthCheck corruptRecordCheck(const QHash<QString, int>& counts);
// Long notes (200 characters or more) and those without a source or review status.
HealthCheck provenanceCheck(int shortCount, int longCount, int missingCount);
// Menus without content among the counted ones, with the titles of some empty branches.
HealthCheck emptyBranchCheck(int emptyCount, const QStringList& names, int menuCount);
// How the personal boxes of the last opening are stored: encrypted, left
// plain, or encrypted and waiting for the key. A box whose file is damaged (or
// held elsewhere) is no matter of encryption: it is named by its section
// beside the state of the others and leaves the level to them.
HealthCheck encryptionCheck(const PersonalBoxesReport& boxes);
// The warnings of the last backup built and the personal boxes that could not be
// opened, with why (lockedBoxesCause); anyBackup: whether a backup was ever
// taken (without one nothing is judged complete).
HealthCheck backupContentCheck(const QStringList& warnings, const PersonalBoxesReport& boxes, bool anyBackup);
// The inputs of the backup line: the backup settings and what is known, before
// it runs, about whether the automatic backup can run in this session.
struct BackupScheduleInputs {
    int destinations = 0;     // every backup destination
    int autoDestinations = 0; // those the automatic backup writes to
    int frequencyDays = 7;
    std::optional<QDateTime> lastBackupAt;
    std::optional<QString> lastAutoError;
    std::optional<QDateTime> lastAutoErrorAt;
    // Why the automatic backup cannot run in this session (a full sentence
    // that says what to do), or none when nothing known stops it.
    std::optional<QString> autoBlocked;
    // Whether that is still being found out (the keyring has not answered).
    bool autoChecking = false;
    // A personal box stands locked: every backup, by hand too, is refused
    // until it is resolved (BackupLockedBoxException::refusesNow).
    bool refused = false;

    // Whether a backup was ever taken.
    bool anyBackup() const { return lastBackupAt && lastBackupAt->isValid(); }
};

// Whether backups are taken on time, and whether the automatic backup can
// run: a known obstacle turns ok into warn and says why (ok becomes unknown
// while it is being found out); with no destination written automatically
// the detail says that backups are taken by hand only.
HealthCheck backupScheduleBase(const BackupScheduleInputs& in);
// The base with the last automatic-backup failure: a failure (a text that is
// not blank) turns ok into warn and adds its text to the detail.
HealthCheck backupScheduleCheck(const BackupScheduleInputs& in);
// The worst level: bad, then warn, then ok; unknown when no check is ok or worse.
HealthLevel overallLevel(const std::vector<HealthCheck>& checks);

} // namespace rudo
