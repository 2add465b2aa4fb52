#pragma once
// What the data-health page reads to judge the data: the backup settings, the
// personal-box opening, the reference tree and contents, the unreadable-record
// table; the size of the database folder, and the manual compaction of the
// menu and content boxes.
#include "datapacks/data_health.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace rudo {

struct DataHealthEvaluation {
    std::optional<QDateTime> lastBackupAt;
    // Schedule, backup content, encryption, content tree, citations, record integrity.
    std::vector<HealthCheck> checks;
    // Whether the backup line depends on the keychain's answer: the automatic
    // backup writes somewhere and needs a password.
    bool asksKeychain = false;
};

// Gathers every input and runs the six checks. Never throws: a failed read
// leaves its defaults (and those of the reads after it, for the backup settings).
// keychainUsable: whether the keychain can keep the backup password, none
// while it has not answered (the backup line then says it is being checked
// when the answer matters).
DataHealthEvaluation evaluateDataHealth(std::optional<bool> keychainUsable);

// Asks the keychain whether it can keep the backup password. Never throws.
QCoro::Task<bool> dataHealthKeychainUsable();

// The file of the menu box; empty when it is not open.
QString dataHealthMainBoxPath();

// The bytes of the box files directly in the folder of mainBoxPath plus the
// files directly in its "rudo_belgeler" folder; 0 without a path. Touches only
// the file system, so it may run on a worker thread. Throws StorageError when a
// folder cannot be listed.
qint64 dataHealthBytes(const QString& mainBoxPath);

// The storage row for a measured size: the content items (code-list entries
// included; 0 when they cannot be counted) and the menus.
HealthCheck dataHealthStorageRow(qint64 bytes);

// Compacts the menu and content boxes inside the reference stores' bulk job
// (so it waits for a running pack install).
QCoro::Task<> compactReferenceBoxes();

// The notice after a compaction that freed `saved` bytes.
QString compactionMessage(qint64 saved);

} // namespace rudo
