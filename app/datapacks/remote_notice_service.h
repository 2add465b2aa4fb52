#pragma once
// The notices of the data server's manifest: its announcements, the offered
// data-pack version, its events and the application's newest and minimum
// versions. refresh() copies them into data_pack_meta; every reader answers
// from that copy, so the notices also show offline. Nothing is kept in memory.
#include "datapacks/data_pack_core.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace rudo {

struct AppUpdateNotice {
    std::optional<QString> latestVersion;
    bool mustUpdate = false; // the running version is below the minimum
    std::optional<QString> downloadUrl;
};

class RemoteNoticeService : public QObject {
    Q_OBJECT
public:
    // Keys of data_pack_meta.
    static const QString kCacheKey;         // "noticeCache"
    static const QString kRemoteVersionKey; // "noticeRemoteVersion"
    static const QString kEventsKey;        // "noticeEvents"
    static const QString kAppVersionKey;    // "noticeAppVersion"
    static const QString kMinAppVersionKey; // "noticeMinAppVersion"
    static const QString kAppUrlKey;        // "noticeAppUrl"
    static const QString kCheckedAtKey;     // "noticeCheckedAt"
    static const QString kDismissedKey;     // "noticeDismissed"
    static constexpr int kShown = 3;
    static constexpr int kMaxDismissed = 200;

    // Created on first use, registered with the ServiceRegistry.
    static RemoteNoticeService& instance();

    // Fetches the manifest (the data-pack service keeps it for the automatic
    // update) and stores its parts one write after the other. Never fails: a
    // failure keeps what was written before it. Notifies at the end, unless
    // data_pack_meta is closed.
    static QCoro::Task<> refresh();

    // At most three announcements: expired and closed ones dropped, dated ones
    // first (newest first), then the undated, ties in manifest order.
    std::vector<DataPackAnnouncement> notices() const;
    // The cached data-pack version when it is newer than the installed one.
    std::optional<QString> availableVersion() const;
    std::optional<AppUpdateNotice> appUpdate() const;
    // Records the announcement as closed (the last 200 kept) and notifies.
    void dismiss(const QString& id);

    // Tells the listeners that the notices or the installed data changed.
    void notifyListeners() { emit changed(); }

signals:
    void changed();

private:
    RemoteNoticeService() = default;
};

} // namespace rudo
