#pragma once
// The automatic data-pack update: once after each start, when the manifest the
// remote notices fetched offers a newer pack (or any pack, after an install
// left unfinished), it is installed without asking, unless the download is
// large on a metered connection; then it waits as a pending update for the
// user's consent. The switch and the bookkeeping live in data_pack_meta; with
// that box closed the switch reads on, nothing is written and nothing runs.
#include "datapacks/data_pack_core.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace rudo {

// The kind of the current network connection: volume does not matter (Wi-Fi,
// cable), or it does (mobile data).
enum class ConnectionKind { unmetered, metered };

// The current connection's kind, as the system's network manager reports it
// (unmetered where none tells), unless a test fixed another one.
QCoro::Task<ConnectionKind> probeConnection();
// Fixes the probe's answer (tests); the registry's reset returns it to the system's.
void setProbedConnection(ConnectionKind kind);

// An update waiting for the user's consent: the bytes to download and its version.
struct DataPackPendingUpdate {
    qint64 bytes = 0;
    QString version;
    bool operator==(const DataPackPendingUpdate&) const = default;
};

class DataPackAutoUpdate : public QObject {
    Q_OBJECT
public:
    // Created on first use, registered with the ServiceRegistry.
    static DataPackAutoUpdate& instance();

    // Keys of data_pack_meta.
    static const QString kEnabledKey;        // "autoUpdateEnabled"
    static const QString kSkippedVersionKey; // "autoUpdateSkippedVersion"
    static const QString kAttemptAtKey;      // "autoUpdateAttemptAt"
    static const QString kAttemptVersionKey; // "autoUpdateAttemptVersion"
    // A download larger than this asks first on a metered connection.
    static constexpr qint64 kLargeDownloadBytes = 2097152;

    // The switch; on when unset or when the box is not open.
    bool enabled() const;
    // Stores the switch (when the box is open; a failed write throws
    // StorageError); turning it off drops a pending update. Notifies.
    void setEnabled(bool on);

    // Decides on the data-pack service's last remote manifest and installs when
    // due. Never fails: a failure is only recorded in the usage error list.
    QCoro::Task<> run();

    // The pending update while one is held, a version is installed (or an
    // install was left unfinished) and the held one is newer than it.
    std::optional<DataPackPendingUpdate> pending() const;
    bool installing() const { return m_installing; }
    // Installs the pending update; false when there is none, another install
    // or pack operation runs, or the install failed (the update stays pending).
    QCoro::Task<bool> installPending();
    // Declines the pending update: its version is stored as skipped (when the
    // box is open) and it is dropped. Notifies; nothing without one.
    void skipPending();

signals:
    void changed();

private:
    DataPackAutoUpdate() = default;
    QCoro::Task<> decide(std::optional<DataPackManifest> manifest);
    QCoro::Task<bool> install(DataPackManifest manifest);
    bool mayStart() const;

    bool m_installing = false;
    std::optional<DataPackManifest> m_pending;
};

} // namespace rudo
