#include "shell/startup.h"

#include "accounts/account_backend.h"
#include "accounts/auth_controller.h"
#include "backup/auto_backup_service.h"
#include "central/case_candidates.h"
#include "central/central_services.h"
#include "core/app_paths.h"
#include "core/background_tasks.h"
#include "core/completer.h"
#include "core/mask_home_dir.h"
#include "core/service_registry.h"
#include "datapacks/carried_packs.h"
#include "datapacks/data_pack_auto_update.h"
#include "datapacks/data_pack_service.h"
#include "datapacks/remote_notice_service.h"
#include "datapacks/ui/data_pack_install_app.h"
#include "drugs/recall_watcher.h"
#include "personal/notification_service.h"
#include "reference/code_list_store.h"
#include "reference/content_store.h"
#include "reference/document_migration.h"
#include "reference/document_store.h"
#include "reference/document_sweep.h"
#include "reference/menu_seed_service.h"
#include "reference/menu_store.h"
#include "shell/already_open_screen.h"
#include "shell/app_database.h"
#include "shell/error_recording.h"
#include "shell/page_registry.h"
#include "shell/root_view.h"
#include "shell/single_instance.h"
#include "shell/startup_failure_app.h"
#include "storage/box.h"
#include "storage/box_files.h"
#include "system/app_settings.h"
#include "system/nav_history.h"
#include "system/usage_service.h"
#include "system/usage_tracker.h"

#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>

#include <optional>

namespace rudo {
namespace {
QString g_step;
StartupState g_state = StartupState::NotStarted;
// Completed by runApplication once the first screen has been painted; empty
// while the sequence runs without a window.
std::optional<Completer<>> g_firstScreenPainted;
// Counts the resets, so that a step still waiting for the first screen of an
// earlier run gives up.
int g_generation = 0;

void step(int number, const char* name)
{
    g_step = QString::number(number) + QStringLiteral(". ") + QLatin1String(name);
}

QCoro::Task<> pruneUsage()
{
    UsageService::instance().prune();
    co_return;
}

// The document migrations of this run's starts that have ended, failed ones too.
int g_documentMigrationsFinished = 0;

// The legacy documents that content records still name by a file path move
// into the document store.
QCoro::Task<> migrateLegacyDocuments()
{
    const int generation = g_generation;
    const auto ended = [generation] {
        if (generation == g_generation)
            ++g_documentMigrationsFinished;
    };
    try {
        co_await migrateContentDocuments(DocumentStore::blobs());
    } catch (...) {
        ended();
        throw;
    }
    ended();
}

QCoro::Task<> refreshNoticesThenUpdate()
{
    co_await RemoteNoticeService::refresh();
    startDetached(DataPackAutoUpdate::instance().run(), QStringLiteral("DataPackAutoUpdate.run"));
}

std::optional<Record> menuRecord(const QString& id) { return MainBoxes::menu()->get(id); }

// Keeps what the pharmacist is told of damaged reference data on the disk; a
// failure is recorded and never stops the start or a repair.
void keepRepairNoticeOrRecord()
{
    try {
        DataPackService::instance().keepRepairNotice();
    } catch (...) {
        UsageService::instance().recordError(maskHomeDir(exceptionText(std::current_exception())), std::nullopt,
                                             QStringLiteral("platform"));
    }
}

// A box of the data folder cut short at its opening: the documents folder is
// not swept while the records it lost might name files, and damage to the
// installed pack's data asks for a full install again (a torn last write lost
// nothing confirmed). Boxes of other folders (a restore's staging) do not count.
// When that request cannot be written to the disk this throws, and the box
// stays uncut (its opening fails; the next start tries again).
void noteBoxDamage(const BoxDamage& damage)
{
    if (QDir::cleanPath(damage.path) != boxFilePath(BoxStore::directory(), damage.name))
        return;
    if (!damage.tornTail) {
        DataPackService::instance().noteDamagedBox(damage.name);
        DataPackService::instance().noteDamagedCopy(damage.name, damage.copyPath);
        // Damage an install finds and repairs in one run is told at the next
        // start too; the notice is only told, so its failure cuts nothing short.
        keepRepairNoticeOrRecord();
    }
    noteReferenceBoxCut(damage.name);
}
// The drug list is read once the first screen has been painted: its reading
// (and the memory it takes) then does not compete with the first paint.
QCoro::Task<> openReferenceBoxesAfterFirstScreen()
{
    if (g_firstScreenPainted) {
        const int generation = g_generation;
        const Completer<> painted = *g_firstScreenPainted;
        co_await painted.future();
        if (generation != g_generation)
            co_return;
    }
    co_await AppDatabase::openReferenceBoxes();
}

// Calls `done` on the turn of the event loop after the widget's first paint.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget* widget, std::function<void()> done) : QObject(widget), m_done(std::move(done))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                m_done();
                deleteLater();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_done;
};
} // namespace

QString Startup::currentStep() { return g_step; }

int Startup::documentMigrationsFinished() { return g_documentMigrationsFinished; }

QCoro::Task<> Startup::run(ShowScreen show)
{
    registerAppPages();

    step(1, "AppDatabase.openBoxes");
    installBoxDamageRecording(noteBoxDamage);
    // A restore of a backup that does not say which packs its records came
    // from tells them by comparing with the packs the program carries.
    useCarriedPacksInRestores();
    co_await AppDatabase::openBoxes();
    recordPendingBoxDamage();
    DataPackService::instance().applyNotedDamage();

    step(2, "AppSettings.load");
    AppSettings::instance().load();

    step(3, "UsageService.setCurrentUserProvider");
    UsageService::instance().setCurrentUserProvider([] { return AuthController::instance().currentUserId(); });
    UsageService::instance().setContentLookup(ContentStore::readNow);
    UsageService::instance().setMenuLookup(menuRecord);

    step(4, "NavHistory.setVisitHook");
    NavHistory::setVisitHook([](const QString& reference) { UsageService::instance().recordNavVisit(reference); });

    step(5, "_installErrorRecording");
    installErrorRecording();

    step(6, "UsageService.prune");
    startDetached(pruneUsage(), QStringLiteral("UsageService.prune"));

    step(7, "UsageTracker.start");
    UsageTracker::instance().start();

    step(8, "DataPackService.loadExtraRoots");
    startDetached(DataPackService::instance().loadExtraRoots(), QStringLiteral("DataPackService.loadExtraRoots"));

    step(9, "RecallWatcher.start");
    RecallWatcher::instance().start();

    step(10, "DataPackService.shouldAutoInstallBundled");
    // The mark of the damage is cleared once a repair writes: what the
    // pharmacist is told of it afterwards is on the disk before, also while
    // the damage waits for a pack the built-in one cannot be.
    keepRepairNoticeOrRecord();
    if (co_await DataPackService::instance().shouldAutoInstallBundled()) {
        Completer<> installed;
        // Only the first call of the done callback counts.
        show(new DataPackInstallApp([installed]() mutable { installed.complete(); }));
        co_await installed.future();
    }

    step(11, "AppDatabase.seedDefaults");
    co_await AppDatabase::seedDefaults();

    step(12, "DocumentStore.blobs");
    startDetached(migrateLegacyDocuments(), QStringLiteral("DocumentStore.blobs"));

    step(13, "AuthController.tryAutoLogin");
    co_await AuthController::instance().tryAutoLogin();

    step(14, "CentralServices.start");
    CentralServices* central = co_await CentralServices::start();

    step(15, "AccountBackend");
    AccountBackend::instance();
    FeedbackChannel::setInstance(central->feedbackChannel());

    step(16, "CentralServices.syncAll");
    startDetached(central->syncAll(), QStringLiteral("CentralServices.syncAll"));

    step(17, "CaseCandidateService.autoCheck");
    if (AuthController::instance().canPublish())
        startDetached(CaseCandidateService::autoCheck(), QStringLiteral("CaseCandidateService.autoCheck"));

    step(18, "MenuSeedService.run");
    co_await MenuSeedService::run();

    step(19, "ContentStore.release");
    co_await ContentStore::release();
    step(19, "MenuStore.release");
    co_await MenuStore::release();
    step(19, "CodeListStore.release");
    co_await CodeListStore::release();

    step(20, "AutoBackupService.maybeRunAutoBackup");
    startDetached(AutoBackupService::maybeRunAutoBackup(), QStringLiteral("AutoBackupService.maybeRunAutoBackup"));

    step(21, "AppDatabase.openReferenceBoxes");
    startDetached(openReferenceBoxesAfterFirstScreen(), QStringLiteral("AppDatabase.openReferenceBoxes"));

    step(22, "RemoteNoticeService.refresh");
    startDetached(refreshNoticesThenUpdate(), QStringLiteral("RemoteNoticeService.refresh"));

    step(23, "NotificationService.resync");
    startDetached(NotificationService::resync(), QStringLiteral("NotificationService.resync"));
}

StartupState startupState() { return g_state; }

QCoro::Task<> runApplication(QPointer<QMainWindow> window)
{
    ServiceRegistry::add(QStringLiteral("Startup"), [] {
        g_state = StartupState::NotStarted;
        g_step.clear();
        g_documentMigrationsFinished = 0;
        // A step still waiting for the first screen wakes up and gives up.
        ++g_generation;
        if (g_firstScreenPainted)
            g_firstScreenPainted->complete();
        g_firstScreenPainted.reset();
    });
    g_state = StartupState::Running;
    // Before a file of the data folder is touched: a RUDO already open on it
    // is asked to come forward, and this start ends there.
    const FolderClaim claim = claimDataFolder(AppPaths::documentsDir(), window.get());
    if (claim.holder == FolderClaim::Holder::otherRudo) {
        g_state = StartupState::AlreadyOpen;
        QPointer<AlreadyOpenScreen> screen = window ? showAlreadyOpen(*window) : nullptr;
        const bool broughtForward = co_await askToComeForward(claim.connection);
        qDebug().noquote() << QStringLiteral("RUDO zaten açık: ") + alreadyOpenText(broughtForward);
        if (screen) {
            screen->setBroughtForward(broughtForward);
            // Above the window that came forward, where the desktop lets it be.
            screen->window()->raise();
        }
        co_return;
    }
    Completer<> painted;
    if (window)
        g_firstScreenPainted = painted;
    const ShowScreen show = [window](QWidget* screen) {
        if (window)
            window->setCentralWidget(screen);
        else
            delete screen;
    };
    QString error;
    bool failed = false;
    try {
        co_await Startup::run(show);
    } catch (...) {
        failed = true;
        error = exceptionText(std::current_exception());
    }
    if (failed) {
        g_state = StartupState::Failed;
        const QString stack = QStringLiteral("_startup › ") + g_step;
        qDebug().noquote() << QStringLiteral("RUDO açılamadı: ") + maskHomeDir(error) + QStringLiteral("\n")
                                  + maskHomeDir(stack);
        if (window)
            window->setCentralWidget(new StartupFailureApp(maskHomeDir(error), maskHomeDir(stack)));
        painted.complete();
        co_return;
    }
    g_state = StartupState::Succeeded;
    if (!window || !window->isVisible()) {
        if (window)
            window->setCentralWidget(buildRootView());
        painted.complete();
        co_return;
    }
    QWidget* root = buildRootView();
    window->setCentralWidget(root);
    new FirstPaintWatch(root, [painted]() mutable { painted.complete(); });
}

} // namespace rudo
