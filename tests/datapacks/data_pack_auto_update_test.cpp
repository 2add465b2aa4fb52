/*
 * Drives the automatic data-pack update from an offered manifest to the installed version, against
 * a local HTTP server and test boxes. A test first offers a manifest, which DataPackService
 * fetches and keeps; run() then weighs it against the meta box and the connection kind, and
 * installs, holds the update for consent or does nothing. Outcomes are read from the requests the
 * server saw, the keys left in the meta box, the signals and the usage error list. The services
 * are shared instances, so the steps inside a test build on each other and often have to undo the
 * one before.
 */
#include "common/local_http_server.h"
#include "common/test_support.h"
#include "common/utf8_text.h"
#include "core/app_paths.h"
#include "core/background_tasks.h"
#include "core/service_registry.h"
#include "core/tr_date.h"
#include "datapacks/data_pack_auto_update.h"
#include "datapacks/data_pack_boxes.h"
#include "datapacks/data_pack_service.h"
#include "datapacks/data_pack_test_fixture.h"
#include "datapacks/remote_notice_service.h"
#include "drugs/drug_boxes.h"
#include "reference/code_list_store.h"
#include "reference/content_store.h"
#include "reference/document_store.h"
#include "reference/menu_store.h"
#include "reference/reference_boxes.h"
#include "storage/box.h"
#include "system/system_boxes.h"

#include "pack_writer.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace rudo;
using namespace rudo::test;

namespace {

using Json = nlohmann::ordered_json;

// The manifest gives bare file names; these are the request targets they become, beside
// /manifest.json on the server.
const QString kPackPath = QStringLiteral("/p2.gz");
const QString kDeltaPath = QStringLiteral("/d2.gz");
// A decimal megabyte, so 3 * kMB is 3,000,000 bytes and lies above 2 MiB (2,097,152), while 1 *
// kMB lies below it.
constexpr qint64 kMB = 1000 * 1000;

// A full pack of one menu with the given version.
QByteArray fullPack(const char* version)
{
    PackWriter w;
    // The counts announce one menu, matching the single "m" record that follows; keep the two in
    // step when adding records.
    w.header({{"format", "rudo-data-pack"},
              {"version", version},
              {"counts", {{"menus", 1}, {"contents", 0}, {"drugs", 0}, {"codes", 0}}}});
    w.record("m", {{"id", "m1"}, {"title", "Menü"}, {"parentId", nullptr}, {"sortOrder", 0}, {"isPublished", true}});
    return w.finish();
}

std::string sha(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

// A manifest offering `version` as "p2.gz" of the stated size, with a delta
// "d2.gz" from v1 when deltaBytes is given.
Json manifest(const char* version, qint64 bytes, const QByteArray& pack, std::optional<qint64> deltaBytes = {})
{
    // The stated size is independent of the pack, which is tiny. Tests can thus pose as a 3 MB or
    // 50 MB download without sending one, while the checksum still belongs to the real bytes.
    Json m = {{"format", "rudo-data-pack-manifest"},
              {"version", version},
              {"file", "p2.gz"},
              {"bytes", bytes},
              {"sha256", sha(pack)}};
    // The delta is only a decoy: its checksum is that of "x" and no test serves the file, so
    // choosing it shows up as a request and not as an install.
    if (deltaBytes)
        m["deltas"] = Json::array({{{"from", "v1"}, {"file", "d2.gz"}, {"bytes", *deltaBytes}, {"sha256", sha("x")}}});
    return m;
}

// A pack operation of the data-pack screen, its outcome ignored.
QCoro::Task<> slowInstall(QString address, DataPackManifest m, bool* done)
{
    // Any failure is swallowed so that *done is set either way; a test waiting for it would
    // otherwise hang on until its wait gives up. The address and manifest are taken by value
    // because the coroutine outlives the expression that starts it, and the flag must outlive the
    // coroutine.
    try {
        co_await DataPackService::instance().downloadAndInstall(address, m);
    } catch (...) {
    }
    *done = true;
}

class DataPackAutoUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The boxes have to be open before the installed version is written into one of them. With
        // the clock fixed, stored attempt times can be compared exactly.
        openDataPackTestBoxes();
        useTestDocumentsFolder();
        TrClock::setNow(now);
        meta()->put(DataPackService::kInstalledVersionKey, "v1");
    }
    void TearDown() override { closeDataPackTestBoxes(); }

    static DataPackAutoUpdate& update() { return DataPackAutoUpdate::instance(); }
    static std::shared_ptr<Box> meta() { return BoxStore::box(kDataPackMetaBox); }
    // A missing key and a value that is not a string both read as nothing.
    static std::optional<QString> stored(const QString& key)
    {
        const auto value = meta()->get(key);
        return value && value->is_string() ? std::optional(QString::fromStdString(value->get<std::string>()))
                                           : std::nullopt;
    }

    // The data server offers the manifest and the service has fetched it, as
    // the remote notices' refresh does at start-up.
    void offer(const Json& m)
    {
        // The answer has to be in place before the fetch asks for it. Offering again within a test
        // replaces the earlier manifest, and each fetch adds a request of its own to the server's
        // log.
        answers.insert("/manifest.json", QByteArray::fromStdString(m.dump()));
        DataPackService::instance().setRemoteManifestUrl(server.url(QStringLiteral("/manifest.json")));
        runTask(DataPackService::instance().fetchRemoteManifest(server.url(QStringLiteral("/manifest.json"))));
    }
    // Whether a download was asked for since the manifest.
    bool requested(const QString& path) const
    {
        // Goes through every request the server reports. A test that needs the requests of a
        // single step notes the log's size beforehand instead.
        for (const auto& r : server.requests())
            if (r.target == path.toUtf8())
                return true;
        return false;
    }
    // The recorded usage errors as (where, message).
    static std::vector<std::pair<QString, QString>> usageErrors()
    {
        std::vector<std::pair<QString, QString>> out;
        // No "errors" entry gives an empty list, and an entry without one of the fields gives an
        // empty text for it.
        if (const auto errors = BoxStore::box(kUsageStatsBox)->get(QStringLiteral("errors")))
            for (const auto& e : *errors)
                out.emplace_back(QString::fromStdString(e.value("w", "")), QString::fromStdString(e.value("m", "")));
        return out;
    }

    const QDateTime now{QDate(2026, 3, 10), QTime(9, 0)};
    // Answers by request target, with the leading slash. Leaving the pack out is how a test makes
    // an install fail.
    QHash<QByteArray, QByteArray> answers;
    // Asked for at each request: the attempt version stored when the pack was requested.
    std::optional<QString> attemptAtRequest;
    // The handler reads answers and writes attemptAtRequest through this, so the server is
    // declared after both: it is built once they exist and destroyed before they go. Only a
    // request for the full pack records the attempt; a request for the delta leaves the field as
    // it was.
    LocalHttpServer server{[this](const HttpRequestSeen& r) {
        if (r.target == kPackPath.toUtf8())
            attemptAtRequest = stored(DataPackAutoUpdate::kAttemptVersionKey);
        HttpAnswer a;
        if (answers.contains(r.target)) {
            a.chunks = {answers.value(r.target)};
        } else {
            a.status = 404;
            a.chunks = {"yok"};
        }
        return a;
    }};
};

TEST_F(DataPackAutoUpdateTest, NothingRunsWithoutSwitchManifestInstalledVersionOrBox)
{
    const QByteArray pack = fullPack("v2");
    // Waits for the whole run, then checks that it asked for no pack and left nothing in progress
    // or held.
    const auto noRequestAfter = [&](const char* label) {
        runTask(update().run());
        EXPECT_FALSE(requested(kPackPath)) << label;
        EXPECT_FALSE(update().installing()) << label;
        EXPECT_FALSE(update().pending()) << label;
    };

    // No manifest fetched (the server was unreachable).
    noRequestAfter("no manifest");
    // A run that stops this early must not count as an attempt, or it would keep the version from
    // being tried for a day.
    EXPECT_FALSE(meta()->containsKey(DataPackAutoUpdate::kAttemptAtKey));

    // From here a newer version is on offer. Each step takes away one other condition and then
    // restores it, so that condition alone stops the run.
    offer(manifest("v2", 3 * kMB, pack));
    update().setEnabled(false);
    EXPECT_FALSE(update().enabled());
    EXPECT_EQ(meta()->get(DataPackAutoUpdate::kEnabledKey), Json(false));
    noRequestAfter("switch off");
    update().setEnabled(true);

    meta()->remove(DataPackService::kInstalledVersionKey);
    noRequestAfter("nothing installed");
    meta()->put(DataPackService::kInstalledVersionKey, "v1");
    EXPECT_FALSE(meta()->containsKey(DataPackAutoUpdate::kAttemptAtKey));

    // A closed box: the switch reads on, writes are skipped, nothing runs.
    meta()->put(DataPackAutoUpdate::kEnabledKey, false);
    // The false stored just before would be read from an open box; an answer of true shows that
    // the default applies once the box is closed.
    BoxStore::closeBox(kDataPackMetaBox);
    EXPECT_TRUE(update().enabled());
    EXPECT_NO_THROW(update().setEnabled(false));
    EXPECT_NO_THROW(update().skipPending());
    noRequestAfter("box closed");
    EXPECT_FALSE(runTask(update().installPending()));
}

TEST_F(DataPackAutoUpdateTest, NewerVersionInstallsAtOnceOnAnUnmeteredConnection)
{
    // Checks the precondition: no test connection has been set here, and on a metered one the 3 MB
    // offered below would be held instead of installed.
    EXPECT_EQ(runTask(probeConnection()), ConnectionKind::unmetered);
    const QByteArray pack = fullPack("v2");
    answers.insert("/p2.gz", pack);
    offer(manifest("v2", 3 * kMB, pack));

    std::vector<bool> installingAtChange;
    QObject::connect(&update(), &DataPackAutoUpdate::changed,
                     [&] { installingAtChange.push_back(update().installing()); });
    QSignalSpy notices(&RemoteNoticeService::instance(), &RemoteNoticeService::changed);
    runTask(update().run());

    EXPECT_EQ(DataPackService::instance().installedVersion(), qs("v2"));
    // The attempt was stored before the download was asked for.
    EXPECT_EQ(attemptAtRequest, qs("v2"));
    EXPECT_EQ(stored(DataPackAutoUpdate::kAttemptAtKey), now.toString(Qt::ISODateWithMs));
    // Two signals, with the flag already set at the first and already cleared at the second, so a
    // listener that reads installing() on a signal sees the new state.
    EXPECT_EQ(installingAtChange, (std::vector<bool>{true, false}));
    EXPECT_EQ(notices.count(), 1);
    EXPECT_FALSE(update().installing());
    EXPECT_TRUE(usageErrors().empty());

    // The installed version has caught up: another run does nothing.
    runTask(update().run());
    // Still the two signals of the first run: a run with nothing to do stays silent.
    EXPECT_EQ(installingAtChange.size(), 2u);
}

TEST_F(DataPackAutoUpdateTest, AnInstallLeftUnfinishedIsRedoneWithTheFullPack)
{
    // v1 is stored, but an install began over it and never finished: there is
    // no installed version, and no delta from v1 applies.
    meta()->put(DataPackService::kFullRequiredKey, true);
    const QByteArray pack = fullPack("v2");
    answers.insert("/p2.gz", pack);
    // The manifest does offer a delta from v1, and v1 is still the stored version, so only the
    // flag set above rules it out.
    offer(manifest("v2", 3 * kMB, pack, 1 * kMB));
    runTask(update().run());
    EXPECT_TRUE(requested(kPackPath));
    EXPECT_FALSE(requested(kDeltaPath));
    // The finished full install ends the incomplete state, and with it the installed version can
    // be read again.
    EXPECT_FALSE(DataPackService::instance().installIncomplete());
    EXPECT_EQ(DataPackService::instance().installedVersion(), qs("v2"));
    EXPECT_TRUE(usageErrors().empty());
}

TEST_F(DataPackAutoUpdateTest, AVersionIsTriedAgainOnlyADayAfterItsLastAttempt)
{
    // The wait holds only for the same version with a readable time less than a day old. 23 hours
    // blocks and 25 hours does not; another version, or a time that cannot be parsed, lifts the
    // wait.
    const struct {
        const char* label;
        const char* attemptVersion;
        QString attemptAt;
        bool tried;
    } cases[] = {
        {"same version 23 h ago", "v2", now.addSecs(-23 * 3600).toString(Qt::ISODateWithMs), false},
        {"same version 25 h ago", "v2", now.addSecs(-25 * 3600).toString(Qt::ISODateWithMs), true},
        {"another version 1 h ago", "v1b", now.addSecs(-3600).toString(Qt::ISODateWithMs), true},
        {"time that does not parse", "v2", qs("dün"), true},
    };
    offer(manifest("v2", 3 * kMB, fullPack("v2"))); // the pack itself is missing: every install fails
    for (const auto& c : cases) {
        // Both keys are written anew for each case because a run that tries the install overwrites
        // them.
        meta()->put(DataPackAutoUpdate::kAttemptVersionKey, c.attemptVersion);
        meta()->put(DataPackAutoUpdate::kAttemptAtKey, c.attemptAt.toStdString());
        // Without the reset, a value recorded by an earlier case would make this one look tried.
        attemptAtRequest.reset();
        runTask(update().run());
        EXPECT_EQ(attemptAtRequest.has_value(), c.tried) << c.label;
        // A tried case moves the time to now although its install fails, since the attempt is
        // stored before the download. A blocked case leaves the old time, so repeated runs do not
        // push the wait further back.
        EXPECT_EQ(stored(DataPackAutoUpdate::kAttemptAtKey), c.tried ? now.toString(Qt::ISODateWithMs) : c.attemptAt)
            << c.label;
        EXPECT_FALSE(update().installing()) << c.label;
    }
    // The failures reached the usage error list only.
    const auto errors = usageErrors();
    // Guards the back() calls below, which need at least one entry.
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back().first, qs("platform"));
    EXPECT_TRUE(errors.back().second.contains(qs("404"))) << errors.back().second.toStdString();
    EXPECT_EQ(DataPackService::instance().installedVersion(), qs("v1"));
}

TEST_F(DataPackAutoUpdateTest, OnAMeteredConnectionOnlyLargeDownloadsWaitForConsent)
{
    setProbedConnection(ConnectionKind::metered);
    EXPECT_EQ(runTask(probeConnection()), ConnectionKind::metered);
    const QByteArray pack = fullPack("v2");
    // The limit is 2 MiB, 2 * 1024 * 1024 = 2,097,152 bytes, and exactly that much still installs
    // at once. What counts is the file that would be fetched: with a usable delta a 50 MB pack
    // costs 1 MB and goes ahead, but once the full pack is required the 50 MB count and the update
    // waits.
    const struct {
        const char* label;
        Json manifest;
        bool fullRequired;
        std::optional<DataPackPendingUpdate> pending; // nothing: installed at once
        QString requested;
    } cases[] = {
        {"3 MB", manifest("v2", 3 * kMB, pack), false, DataPackPendingUpdate{3 * kMB, qs("v2")}, {}},
        {"exactly 2 MiB", manifest("v2", 2097152, pack), false, std::nullopt, kPackPath},
        {"1 MB delta of a 50 MB pack", manifest("v2", 50 * kMB, pack, 1 * kMB), false, std::nullopt, kDeltaPath},
        {"delta while a full pack is required",
         manifest("v2", 50 * kMB, pack, 1 * kMB),
         true,
         DataPackPendingUpdate{50 * kMB, qs("v2")},
         {}},
    };
    for (const auto& c : cases) {
        // The cases share version v2, so an attempt time left by the previous one would block this
        // one for a day.
        meta()->remove(DataPackAutoUpdate::kAttemptAtKey);
        if (c.fullRequired)
            meta()->put(DataPackService::kFullRequiredKey, true);
        offer(c.manifest);
        // Taken after offer(), whose manifest fetch is itself a request.
        const qsizetype before = server.requests().size();
        QSignalSpy changed(&update(), &DataPackAutoUpdate::changed);
        runTask(update().run());
        EXPECT_EQ(update().pending(), c.pending) << c.label;
        if (c.pending) {
            EXPECT_EQ(server.requests().size(), before) << c.label;
            EXPECT_EQ(changed.count(), 1) << c.label;
        } else {
            // Stops before at(before) could read past the end of the log.
            ASSERT_GT(server.requests().size(), before) << c.label;
            // Only the first new request is compared, so anything that follows the failed download
            // does not matter here.
            EXPECT_EQ(QString::fromUtf8(server.requests().at(before).target), c.requested) << c.label;
        }
        // Drops a held update, but also stores its version as declined, which would silence the
        // next case; hence the removal that follows.
        update().skipPending();
        meta()->remove(DataPackAutoUpdate::kSkippedVersionKey);
        meta()->remove(DataPackService::kFullRequiredKey);
    }

    // A version the user declined is not asked about again.
    offer(manifest("v2", 3 * kMB, pack));
    // Written straight into the box, so the stored version alone is what stops this run.
    meta()->put(DataPackAutoUpdate::kSkippedVersionKey, "v2");
    runTask(update().run());
    EXPECT_FALSE(update().pending());
    // The last case above was only held and this run was declined, and neither stored a time:
    // waiting for consent is not an attempt.
    EXPECT_FALSE(meta()->containsKey(DataPackAutoUpdate::kAttemptAtKey));
}

TEST_F(DataPackAutoUpdateTest, ThePendingUpdateIsDeclinedDroppedOrInstalledOnConsent)
{
    setProbedConnection(ConnectionKind::metered);
    const QByteArray pack = fullPack("v2");
    offer(manifest("v2", 3 * kMB, pack));
    // Can be repeated within the test because holding an update stores no attempt time. It does
    // need the switch on and v2 not declined, which the steps below restore before calling it
    // again.
    const auto hold = [&] {
        runTask(update().run());
        ASSERT_TRUE(update().pending());
    };

    // Declined: the version is stored and the update dropped.
    hold();
    // Created after hold(), so the signal for holding the update is not counted.
    QSignalSpy changed(&update(), &DataPackAutoUpdate::changed);
    update().skipPending();
    EXPECT_EQ(stored(DataPackAutoUpdate::kSkippedVersionKey), qs("v2"));
    EXPECT_FALSE(update().pending());
    EXPECT_EQ(changed.count(), 1);
    // With v2 still marked as declined, the next hold() would find nothing pending.
    meta()->remove(DataPackAutoUpdate::kSkippedVersionKey);

    // Switching off drops it at once.
    hold();
    update().setEnabled(false);
    EXPECT_FALSE(update().pending());
    update().setEnabled(true);

    // A consented install that fails answers false and keeps it.
    hold();
    // The pack is not served yet, so the download gets a 404. The update stays pending and the
    // user can consent again.
    EXPECT_FALSE(runTask(update().installPending()));
    EXPECT_TRUE(update().pending());
    EXPECT_FALSE(update().installing());
    ASSERT_FALSE(usageErrors().empty());

    // While another pack operation runs, neither the consent nor a run starts one.
    HttpAnswer slow;
    // Sending the pack in two parts with a pause keeps the other operation busy long enough for
    // the checks below.
    slow.chunks = {pack.left(10), pack.mid(10)};
    slow.pauseMs = 300;
    bool slowDone = false;
    // A second server keeps the slow download out of the first one's log, so an unchanged size
    // there proves that the updater asked for nothing.
    LocalHttpServer slowServer([&](const HttpRequestSeen&) { return slow; });
    // The manifest can be dereferenced because offer() has fetched it. The operation must already
    // be busy when startDetached returns, which the next line checks.
    startDetached(slowInstall(slowServer.url(QStringLiteral("/manifest.json")),
                              *DataPackService::instance().lastRemoteManifest(), &slowDone));
    ASSERT_TRUE(DataPackService::instance().isBusy());
    const qsizetype before = server.requests().size();
    EXPECT_FALSE(runTask(update().installPending()));
    EXPECT_FALSE(update().installing());
    // The wait is needed before going on: the coroutine writes to slowDone on this stack, and
    // while it runs the service would refuse the final consent.
    EXPECT_TRUE(waitFor([&] { return slowDone; }));
    EXPECT_EQ(server.requests().size(), before);

    // Consent with the pack in place: installed, and the listeners told.
    meta()->put(DataPackService::kInstalledVersionKey, "v1");
    answers.insert("/p2.gz", pack);
    QSignalSpy notices(&RemoteNoticeService::instance(), &RemoteNoticeService::changed);
    EXPECT_TRUE(runTask(update().installPending()));
    EXPECT_FALSE(update().pending());
    EXPECT_FALSE(update().installing());
    EXPECT_EQ(notices.count(), 1);
    EXPECT_EQ(DataPackService::instance().installedVersion(), qs("v2"));
}

TEST_F(DataPackAutoUpdateTest, APendingUpdateEndsOnceTheInstalledVersionCatchesUp)
{
    setProbedConnection(ConnectionKind::metered);
    offer(manifest("v2", 3 * kMB, fullPack("v2")));
    runTask(update().run());
    ASSERT_TRUE(update().pending());
    // No run follows here: pending() compares the held version with the installed one whenever it
    // is asked.
    meta()->put(DataPackService::kInstalledVersionKey, "v2");
    EXPECT_FALSE(update().pending());

    // The next decision drops the held manifest and tells the listeners.
    meta()->put(DataPackService::kInstalledVersionKey, "v1");
    // The held manifest was only hidden, so going back to v1 brings the update up again.
    ASSERT_TRUE(update().pending());
    meta()->put(DataPackService::kInstalledVersionKey, "v3");
    QSignalSpy changed(&update(), &DataPackAutoUpdate::changed);
    // With v3 installed, the offered v2 is no longer newer, so this run lets go of the manifest
    // itself.
    runTask(update().run());
    EXPECT_EQ(changed.count(), 1);
    meta()->put(DataPackService::kInstalledVersionKey, "v1");
    // Unlike before, going back to v1 does not revive the update, which shows that it was dropped
    // and not just hidden.
    EXPECT_FALSE(update().pending());
}

} // namespace
