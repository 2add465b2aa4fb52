/*
 * Draws the data pack page from the service's state and the screen's own State, and runs the
 * installs, downloads and removals its buttons ask for. An install asks first, packs its choice
 * into a Job and gives it to runInstall(), which marks the screen busy, has perform() pick the
 * service call, then reloads the lists and reports the result. redraw() throws the old content
 * away and builds it anew, so a change of state is shown by changing the data and calling it.
 * Buttons take their enabled state from actionsLocked() at drawing time. The coroutines hold a
 * QPointer to the screen and test it after a wait, since the screen may have been closed by then.
 */
#include "datapacks/ui/data_pack_screen.h"

#include "accounts/auth_controller.h"
#include "core/background_tasks.h"
#include "core/data_site.h"
#include "core/size_text.h"
#include "datapacks/data_pack_auto_update.h"
#include "datapacks/data_pack_service.h"
#include "datapacks/remote_notice_service.h"
#include "datapacks/ui/health_screen_parts.h"
#include "drugs/drug_boxes.h"
#include "drugs/paid_drug_repository.h"
#include "reference/code_list_store.h"
#include "reference/content_store.h"
#include "reference/menu_store.h"
#include "reference/pack_state.h"
#include "reference/reference_boxes.h"
#include "storage/box.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/material_icons.h"
#include "widgets/save_error.h"
#include "widgets/screen_layout.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace rudo {

namespace {

// Whole-number range of the progress bar. The fraction is cut off, not rounded: 0.4267 shows as
// step 426.
constexpr int kPackBarSteps = 1000;

// Warns that changes made on this device are lost. It belongs to the installs confirmed through
// confirmReplace(); the one over restored records keeps them and has a text of its own.
const QString kReplaceText = QStringLiteral(
    "Menüler, içerikler ve ilaç veritabanı pakettekiyle değiştirilir; pakette olmayan kayıtlar silinir. Bu cihazda "
    "referans veride yaptığınız değişiklikler kaybolur. Kişisel modülleriniz (Dodoz Odiroze/Hayatım), favorileriniz "
    "ve kullanıcılarınız etkilenmez.");
// Shown for two states, an install cut short and one cut short over restored records, so both read
// the same on the card.
const QString kUnfinishedVersion = QStringLiteral("— (kurulum yarım kaldı; veriler eksik olabilir)");
// Replaces the exception's own text when a document download stops for want of a connection, and
// says that the documents already fetched remain.
const QString kOfflineText = QStringLiteral(
    "İndirme yarıda kaldı: internet bağlantısı yok. İnen belgeler cihazda; bağlantı kurulunca kalanları "
    "indirebilirsiniz.");

// Asks for the current theme at each call, so a redraw after a theme change picks up the new
// colours.
const ColorScheme& packScheme() { return AppTheme::current().scheme; }

QLabel* muted(const QString& text, double size, QWidget* parent)
{
    QLabel* label = plainLabel(text, size, parent);
    setTextColor(label, packScheme().onSurfaceVariant);
    return label;
}

QLabel* heading(const QString& text, QWidget* parent) { return plainLabel(text, 16, parent, QFont::Bold); }

enum class ButtonLook { filled, tonal, outlined, text };

// The colours are written into the button's own style sheet as it is made and do not follow a
// later theme change; changeEvent() has the page redrawn for that. The look also sets the hover
// colour: a filled button goes to 85 % of the primary colour, which keeps its light-on-dark text
// readable, while the others get a 10 % tint.
QPushButton* actionButton(const QString& text, ButtonLook look, QWidget* parent, const QString& icon = {})
{
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    const ColorScheme& s = packScheme();
    // Just the part that differs between the looks; radius, padding, hover and disabled rules are
    // shared below.
    QString body;
    switch (look) {
    case ButtonLook::filled:
        body = QStringLiteral("background: %1; color: %2; border: none;").arg(rgb(s.primary), rgb(s.onPrimary));
        break;
    case ButtonLook::tonal:
        body = QStringLiteral("background: %1; color: %2; border: none;")
                   .arg(rgb(s.primaryContainer), rgb(s.onPrimaryContainer));
        break;
    case ButtonLook::outlined:
        body = QStringLiteral("background: transparent; color: %1; border: 1px solid %2;")
                   .arg(rgb(s.primary), rgb(s.outline));
        break;
    case ButtonLook::text:
        body = QStringLiteral("background: transparent; color: %1; border: none;").arg(rgb(s.primary));
        break;
    }
    // The several texts go into one arg() call, which fills the places in a single pass, so what
    // is inside the body is not taken for a place. The place %4 is used twice, for background and
    // border.
    b->setStyleSheet(QStringLiteral("QPushButton { %1 border-radius: 12px; padding: 8px 16px; }"
                                    "QPushButton:hover { background: %2; }"
                                    "QPushButton:disabled { color: %3; background: %4; border-color: %4; }")
                         .arg(body, rgba(s.primary, look == ButtonLook::filled ? 0.85 : 0.10), rgba(s.onSurface, 0.38),
                              rgba(s.onSurface, 0.08)));
    if (!icon.isEmpty()) {
        // A glyph has to stand out from its background: on the filled look it takes the text
        // colour, elsewhere the primary colour.
        const QColor c = look == ButtonLook::filled ? s.onPrimary : s.primary;
        b->setIcon(glyphIcon(icon, scaled(18), c));
    }
    TextScale::setFont(b, 14, QFont::DemiBold);
    return b;
}

// A yes/no dialog: the title, the text and "Vazgeç" beside the yes button.
// Dismissing answers no.
QCoro::Task<bool> askYesNo(QWidget* context, QString title, QString text, QString yes)
{
    // The texts are parameters by value and so live in the coroutine while the dialog is open. The
    // dialog is held in a QPointer because its parent may be destroyed during the wait and take
    // the dialog along.
    QPointer<QDialog> d = new QDialog(dialogParent(context));
    d->setObjectName(QStringLiteral("data-pack-dialog"));
    d->setWindowTitle(title);
    d->setMinimumWidth(360);
    d->setMaximumWidth(560);
    auto* layout = new QVBoxLayout(d);
    layout->setContentsMargins(24, 20, 24, 12);
    layout->setSpacing(14);
    QLabel* t = plainLabel(title, 18, d, QFont::DemiBold);
    t->setObjectName(QStringLiteral("dialogTitle"));
    layout->addWidget(t);
    QLabel* body = plainLabel(text, 14, d);
    body->setObjectName(QStringLiteral("dialogContent"));
    layout->addWidget(body);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    QPushButton* no = makeTextButton(QStringLiteral("Vazgeç"), d);
    no->setObjectName(QStringLiteral("dialog-no"));
    QPushButton* ok = makeFilledButton(yes, d);
    ok->setObjectName(QStringLiteral("dialog-yes"));
    row->addWidget(no);
    row->addWidget(ok);
    layout->addLayout(row);
    QObject::connect(no, &QPushButton::clicked, d, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
    // A long text (what an install replaces) is shown whole.
    fitHeightToWidth(d);
    // Waits without blocking the event loop, so other code, including the end of the calling
    // screen, can run before the answer comes. Callers must test themselves afterwards.
    const int code = co_await showDialog(d);
    if (d)
        d->deleteLater();
    // Compared with Accepted alone, so that closing the window or pressing Escape counts as a no
    // just as "Vazgeç" does.
    co_return code == QDialog::Accepted;
}

// The question shared by the newer built-in pack and the downloaded one. It answers and starts
// nothing; the caller goes on to runInstall().
QCoro::Task<bool> confirmReplace(QWidget* context)
{
    // Arguments named first: temporaries beside a co_await are not safe with GCC 12.
    const QString title = QStringLiteral("Veri paketini kur");
    const QString text = kReplaceText + QStringLiteral("\n\nDevam edilsin mi?");
    const QString yesText = QStringLiteral("Kur");
    const bool yes = co_await askYesNo(context, title, text, yesText);
    co_return yes;
}

// The restored records of an unknown pack, as "12 menü, 340 içerik ve 2 kod
// listesi".
QString restoredPackRecordsText(const RestoredRecordCounts& counts)
{
    // The own records are left out here: both callers name them separately, as what stays.
    return QString::number(counts.menus) + QStringLiteral(" menü, ") + QString::number(counts.contents)
           + QStringLiteral(" içerik ve ") + QString::number(counts.codeLists) + QStringLiteral(" kod listesi");
}

// What installing the built-in pack over restored records of an unknown pack
// replaces, and what it keeps.
QString restoredReplaceText(const QString& version, const std::optional<RestoredRecordCounts>& counts)
{
    // Tells two groups of records apart: those that came from a pack are replaced or deleted,
    // those added or changed on this device stay. The promise holds because the matching job
    // installs with LocalRecords::keep.
    QString text = QStringLiteral("Yedekten gelen verilerin hangi veri paketi sürümünden geldiği bilinmiyor; "
                                  "uygulamayla gelen ")
                   + version
                   + QStringLiteral(" sürümünden daha yeni de olabilir. Kurulursa yedekten gelen paket kayıtları");
    // The counts may be unknown; the sentence must read well without them too. With 12 menus, 340
    // contents, 2 code lists and 5 own records it says "(12 menü, 340 içerik ve 2 kod listesi)"
    // and later "5 kayıt korunur"; without counts the bracket is dropped and "kayıtlar korunur"
    // stands.
    if (counts)
        text += QStringLiteral(" (") + restoredPackRecordsText(*counts) + QStringLiteral(")");
    text += QStringLiteral(" bu paketteki kayıtlarla değiştirilir; pakette olmayanlar silinir. İlaç veritabanı da bu "
                           "paketteki hâline gelir. Bu cihazda eklenen ya da değiştirilen ");
    text += counts ? QString::number(counts->own) + QStringLiteral(" kayıt korunur.")
                   : QStringLiteral("kayıtlar korunur.");
    return text
           + QStringLiteral(" Kişisel modülleriniz (Dodoz Odiroze/Hayatım), favorileriniz ve kullanıcılarınız "
                            "etkilenmez.\n\nDevam edilsin mi?");
}

// A function of its own, so that the extra is a parameter stored in the coroutine. Were the
// calling lambda itself the coroutine, its captures would live in the lambda object and could be
// gone after the first wait.
QCoro::Task<> removeExtraTask(DataPackExtra extra) { co_await DataPackService::instance().removeExtra(extra); }

// Takes the length from the released view if the menu store has one, otherwise from the box, and
// that only if it is open. With neither the card shows 0.
int menuCount()
{
    if (auto view = MenuStore::releasedView())
        return view->length();
    return BoxStore::isBoxOpen(kMenuBox) ? BoxStore::box(kMenuBox)->length() : 0;
}

// The open box is asked first; while it is closed the repository gives the count instead.
qint64 drugCount()
{
    if (BoxStore::isBoxOpen(kPaidDrugsBox))
        return BoxStore::box(kPaidDrugsBox)->length();
    return PaidDrugRepository::instance().count();
}

// What the page calls "kayıt" for an extra: 40 contents and 2 code texts make 42. Menus are
// counted apart. loadLists() also uses it to tell whether an extra has anything on the device.
int records(const SubtreeSize& size) { return size.contents + size.codeTexts; }

void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget())
            delete w;
        else if (QLayout* inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

} // namespace

// A missing and an invalid time both become a dash, so the card's line keeps its form before the
// first install.
QString dataPackInstallTime(const std::optional<QDateTime>& at)
{
    if (!at || !at->isValid())
        return QStringLiteral("—");
    return at->toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

// Comparing an empty optional with a text is false, so a device without a recorded source passes
// the three tests and gets the last label. A source text not listed here ends there as well.
QString dataPackSourceLabel(const std::optional<QString>& source)
{
    if (source == QStringLiteral("bundled"))
        return QStringLiteral("Uygulamayla gelen paket");
    if (source == QStringLiteral("remote"))
        return QStringLiteral("İnternetten indirilen paket");
    if (source == QStringLiteral("manual"))
        return QStringLiteral("Elle kurulan paket");
    return QStringLiteral("Bu cihaz veri kaynağı (paket kurulmadı)");
}

// One confirmed install. The kind decides which of the other fields must be set: remote needs the
// manifest, the two extra kinds need the extra. perform() dereferences them without a test, so
// whoever builds a Job has to keep to this.
struct DataPackScreen::Job {
    enum Kind { bundled, bundledKeepingLocal, remote, extraBundled, extraRemote };
    Kind kind = bundled;
    std::optional<DataPackManifest> manifest;
    std::optional<DataPackExtra> extra;
};

// What redraw() shows beyond what it asks the service for. The lists are filled together by
// loadLists(); the remaining fields follow the running action.
struct DataPackScreen::State {
    std::optional<DataPackManifest> newerBundled;
    // Filled just while the restored records' pack is unknown; its presence is one of the
    // conditions of the restored-offer card.
    std::optional<DataPackManifest> bundled;
    std::vector<DataPackExtra> extras;
    // Keyed by the nested extra's id, with the title of the extra it sits in; an extra without a
    // parent has no entry.
    QHash<QString, QString> parentTitles;
    // Keyed by extra id, and holding just the extras that still lack documents on the device. No
    // entry means no document line on the card.
    QHash<QString, PendingDocuments> pending;
    // The pack a check found. It stays after a failed install, so the user can try again without
    // another check, and is dropped after a successful install or when a new check begins.
    std::optional<DataPackManifest> remote;
    std::optional<QString> message;
    bool busy = false;
    QString progressLabel;
    // Empty while the length of the work is unknown; the bar then runs as a busy indicator.
    std::optional<double> progressValue;
};

// Draws at once with empty lists, which shows the installed data and the update part; the lists
// are added after the first show.
DataPackScreen::DataPackScreen(QWidget* parent)
    : QWidget(parent), m_service(DataPackService::instance()), d(std::make_unique<State>())
{
    setObjectName(QStringLiteral("dataPackScreen"));
    setWindowTitle(QStringLiteral("Veri Paketi"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("Veri Paketi"), this));
    m_list = scrollColumn(this, 720, {QMargins(16, 16, 16, 24), Qt::AlignTop, true, 0, 1});
    m_column = m_list->parentWidget();

    // These three change what the page may offer without an action on it: an automatic install
    // locks the buttons, the notice service reports news, and signing in or out decides whether an
    // extra can be removed.
    connect(&DataPackAutoUpdate::instance(), &DataPackAutoUpdate::changed, this, &DataPackScreen::redraw);
    connect(&RemoteNoticeService::instance(), &RemoteNoticeService::changed, this, &DataPackScreen::redraw);
    connect(&AuthController::instance(), &AuthController::changed, this, &DataPackScreen::redraw);
    redraw();
}

// Defined in this file because the unique_ptr can delete State only where its full definition is
// known.
DataPackScreen::~DataPackScreen() = default;

bool DataPackScreen::isBusy() const { return d->busy; }

// True during the screen's own work and during an automatic install, so that the page does not
// start a second install beside a running one. It is read at drawing time, so a change of either
// must be followed by redraw().
bool DataPackScreen::actionsLocked() const { return d->busy || DataPackAutoUpdate::instance().installing(); }

void DataPackScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Loads on the first show alone. Later reloads come from runInstall() and
    // downloadAllDocuments(), which change what the lists say.
    if (!m_started) {
        m_started = true;
        loadLists();
    }
}

void DataPackScreen::changeEvent(QEvent* event)
{
    // The theme or the text scale changed: colours and icon sizes are taken
    // when drawing, so draw afresh (once, after the change has settled).
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) && !m_redrawQueued) {
        m_redrawQueued = true;
        // A theme change can bring several events in a row; the flag lets the first queue the
        // redraw and the rest pass. With the screen as the timer's context, the call is dropped if
        // the screen is destroyed first.
        QTimer::singleShot(0, this, [this] {
            m_redrawQueued = false;
            redraw();
        });
    }
    QWidget::changeEvent(event);
}

// Collects everything in locals and moves it into State in one go at the end. A signal may cause a
// redraw during one of the waits, and it then still finds the previous lists complete instead of a
// half-filled mix. Exceptions are caught here, so callers get a finished, if shorter, result.
QCoro::Task<> DataPackScreen::loadLists()
{
    QPointer<DataPackScreen> self(this);
    DataPackService& service = m_service;
    std::optional<DataPackManifest> newer = service.newerBundledManifest();
    // Offered only over restored records of an unknown pack.
    std::optional<DataPackManifest> bundled = service.restoredVersionUnknown() ? service.bundledManifest()
                                                                               : std::nullopt;
    std::vector<DataPackExtra> extras = service.bundledExtras();
    try {
        co_await service.adoptNestedExtras();
    } catch (...) {
        // A failed adoption leaves the bookkeeping as it was; the lists still show.
    }
    if (!self)
        co_return;
    QHash<QString, QString> parents;
    QHash<QString, PendingDocuments> pending;
    // Done after the adoption, and without a wait, so the loop needs no test of the screen.
    for (const DataPackExtra& extra : extras) {
        if (const auto parent = service.parentExtra(extra))
            parents.insert(extra.id, parent->title);
    }
    for (const DataPackExtra& extra : extras) {
        // An extra without records on the device has no document line to show, so the wait for its
        // count is spared.
        if (records(service.extraSize(extra)) < 1)
            continue;
        try {
            const PendingDocuments docs = co_await service.pendingDocuments(extra);
            // The count is of documents still missing; an extra with its documents complete gets
            // no entry, and its line disappears with the next load.
            if (docs.count > 0)
                pending.insert(extra.id, docs);
        } catch (...) {
            // That extra shows no document line.
        }
        // Tested in each round, because each round may wait long enough for the screen to be
        // closed.
        if (!self)
            co_return;
    }
    if (!self)
        co_return;
    d->newerBundled = std::move(newer);
    d->bundled = std::move(bundled);
    d->extras = std::move(extras);
    d->parentTitles = std::move(parents);
    d->pending = std::move(pending);
    m_listsLoaded = true;
    redraw();
}

// The text and the bar are drawn just while busy is set, so callers set that flag before the first
// report.
void DataPackScreen::setProgress(const QString& label, std::optional<double> value)
{
    d->progressLabel = label;
    d->progressValue = value;
    redraw();
}

// Asks for a newer pack and refreshes the remote notice as well. The outcome is one of three: an
// error message, an offer card, or the message that the data is up to date.
QCoro::Task<> DataPackScreen::checkForUpdate()
{
    if (actionsLocked())
        co_return;
    QPointer<DataPackScreen> self(this);
    // Set before the first wait, so that a second press meanwhile is turned away by
    // actionsLocked(). The old message and offer go too, as they belong to the previous check.
    d->busy = true;
    d->message.reset();
    d->remote.reset();
    setProgress(QStringLiteral("Denetleniyor"), std::nullopt);
    const QString address = DataSite::builtInManifestUrl().trimmed();
    std::optional<DataPackManifest> found;
    std::optional<QString> failure;
    try {
        m_service.setRemoteManifestUrl(address);
        std::optional<DataPackManifest> checked = co_await m_service.checkRemoteUpdate(address);
        found = checked;
        co_await RemoteNoticeService::refresh();
    } catch (...) {
        // Also reached when the notice refresh throws after a pack was found; the failure branch
        // below decides then, and no offer is shown.
        failure = QStringLiteral("Denetlenemedi: ") + exceptionText(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure) {
        d->remote.reset();
        d->message = failure;
    } else {
        // An empty result is not an error: it means there is nothing to offer.
        d->remote = found;
        if (found)
            d->message.reset();
        else
            d->message = QStringLiteral("Veri paketiniz güncel.");
    }
    // Cleared before redraw(), since the new buttons read the lock as they are made.
    d->busy = false;
    redraw();
}

QCoro::Task<> DataPackScreen::installNewerBundled()
{
    if (actionsLocked())
        co_return;
    QPointer<DataPackScreen> self(this);
    const bool yes = co_await confirmReplace(this);
    // The screen is tested first: if it was closed during the question, the answer no longer
    // matters and no member may be read.
    if (!self || !yes)
        co_return;
    const Job job{Job::bundled, std::nullopt, std::nullopt};
    co_await runInstall(job);
}

QCoro::Task<> DataPackScreen::installBundledOverRestored()
{
    // The restored state is asked from the service again, although the manifest was loaded under
    // the same condition, because it may have changed since the lists were loaded.
    if (actionsLocked() || !d->bundled || !m_service.restoredVersionUnknown())
        co_return;
    QPointer<DataPackScreen> self(this);
    const QString title = QStringLiteral("Veri paketini kur");
    const QString text = restoredReplaceText(d->bundled->version, m_service.restoredRecordCounts());
    const QString yesText = QStringLiteral("Kur");
    const bool yes = co_await askYesNo(this, title, text, yesText);
    if (!self || !yes)
        co_return;
    // This kind makes perform() pass LocalRecords::keep, which is what the question has just
    // promised.
    const Job job{Job::bundledKeepingLocal, std::nullopt, std::nullopt};
    co_await runInstall(job);
}

QCoro::Task<> DataPackScreen::downloadAndInstallRemote()
{
    if (actionsLocked() || !d->remote)
        co_return;
    QPointer<DataPackScreen> self(this);
    const bool yes = co_await confirmReplace(this);
    // The offer is tested again after the question: State can change while the dialog is open, and
    // the next line needs the manifest.
    if (!self || !yes || !d->remote)
        co_return;
    // The job carries its own copy of the manifest, so it does not depend on the offer in State,
    // which a successful run clears.
    const Job job{Job::remote, d->remote, std::nullopt};
    co_await runInstall(job);
}

// The extra is taken by value: it must last through the question and the install, while a redraw
// deletes the button it came from and a reload replaces the list. The update flag changes the
// wording and nothing else; both cases run the same job.
QCoro::Task<> DataPackScreen::installExtra(DataPackExtra extra, bool update)
{
    if (actionsLocked())
        co_return;
    QPointer<DataPackScreen> self(this);
    // An extra that comes with the application is installed from the device; for the other kind
    // the question names the download size first, so the user knows before agreeing.
    QString text = extra.bundled
                       ? QStringLiteral("Bu bölüm cihaza eklenir; diğer menüleriniz, içerikleriniz ve kişisel "
                                        "verileriniz değişmez. İstediğiniz zaman kaldırabilirsiniz.")
                       : QStringLiteral("Bu paket uygulamayla gelmez; ") + fileSizeText(extra.bytes)
                             + QStringLiteral(" internetten indirilip cihaza eklenir. Diğer menüleriniz, "
                                              "içerikleriniz ve kişisel verileriniz değişmez. İstediğiniz zaman "
                                              "kaldırabilirsiniz.");
    // Documents that are fetched on first opening are not part of the install, so their number and
    // size are told apart from the pack's own size.
    if (extra.lazyFileCount >= 1)
        text += QStringLiteral("\n\nBelgeler (") + QString::number(extra.lazyFileCount) + QStringLiteral(" adet, ")
                + fileSizeText(extra.lazyFileBytes)
                + QStringLiteral(") şimdi inmez: her biri ilk açtığınızda iner ve cihazda kalır. Çevrimdışı "
                                 "kullanmak isterseniz kurulumdan sonra «Hepsini indir» diyebilirsiniz.");
    const QString title = extra.title
                          + (update ? QStringLiteral(" güncellensin mi?") : QStringLiteral(" kurulsun mu?"));
    const QString yesText = update ? QStringLiteral("Güncelle") : QStringLiteral("Kur");
    const bool yes = co_await askYesNo(this, title, text, yesText);
    if (!self || !yes)
        co_return;
    const Job job{extra.bundled ? Job::extraBundled : Job::extraRemote, std::nullopt, extra};
    co_await runInstall(job);
}

// Needs a signed-in user, the same condition under which the card shows the button. The removal
// goes through guardedWrite() instead of a Job, so it does not set busy and shows no progress bar.
QCoro::Task<> DataPackScreen::removeExtra(DataPackExtra extra)
{
    if (!AuthController::instance().currentUser())
        co_return;
    QPointer<DataPackScreen> self(this);
    const QString title = extra.title + QStringLiteral(" kaldırılsın mı?");
    const QString text = QStringLiteral("Bu bölümün içeriği cihazdan silinir (ek paketi yeniden kurabilirsiniz). "
                                        "Diğer verileriniz etkilenmez.");
    const QString yesText = QStringLiteral("Kaldır");
    const bool yes = co_await askYesNo(this, title, text, yesText);
    if (!self || !yes)
        co_return;
    const std::function<QCoro::Task<>()> action = [extra] { return removeExtraTask(extra); };
    const QString what = extra.title + QStringLiteral(" kaldırılamadı");
    const bool done = co_await guardedWrite(this, action, what);
    // A false result means the write did not go through; the message of success must not follow
    // then.
    if (!self || !done)
        co_return;
    // A plain redraw is enough: the card asks the service whether the extra is installed, and its
    // document line is left out once it is not, even though State still holds the count.
    redraw();
    if (SnackBarHost* bars = SnackBarHost::of(this))
        bars->showMessage(extra.title + QStringLiteral(" kaldırıldı."));
}

QCoro::Task<> DataPackScreen::downloadAllDocuments(DataPackExtra extra)
{
    if (actionsLocked())
        co_return;
    QPointer<DataPackScreen> self(this);
    d->busy = true;
    setProgress(QStringLiteral("Belgeler indiriliyor"), std::nullopt);
    // The callback holds the QPointer, not the screen, so a report that arrives after the page is
    // closed is dropped.
    const DataPackStepProgress onProgress = [self](const QString& step, std::optional<double> fraction) {
        if (self)
            self->setProgress(step, fraction);
    };
    QString result;
    try {
        const int count = co_await m_service.downloadAllDocuments(extra, onProgress);
        result = QString::number(count) + QStringLiteral(" belge indirildi; artık çevrimdışı açılır.");
    } catch (const DocumentDownloadException& e) {
        // This handler must stand before the general one, which would otherwise take the exception
        // and lose the offline case with its own advice.
        result = e.offline() ? kOfflineText : QStringLiteral("İndirme yarıda kaldı: ") + e.message();
    } catch (...) {
        result = QStringLiteral("İndirme yarıda kaldı: ") + exceptionText(std::current_exception());
    }
    if (!self)
        co_return;
    // Runs after success and failure alike, since a download cut short may still have brought some
    // documents. The lock is kept until the new counts are in, and the redraw after it frees the
    // buttons.
    co_await loadLists();
    if (!self)
        co_return;
    d->busy = false;
    redraw();
    if (SnackBarHost* bars = SnackBarHost::of(this))
        bars->showMessage(result);
}

// Common path of the installs, entered after the user's yes. On success it drops the offer,
// reloads the lists and names the counts; on failure it leaves offer and lists as they were and
// shows the reason. Both ways meet at the end, where busy is cleared: an early return while the
// screen lives would leave the page locked.
QCoro::Task<> DataPackScreen::runInstall(Job job)
{
    QPointer<DataPackScreen> self(this);
    d->busy = true;
    setProgress(QStringLiteral("Hazırlanıyor"), std::nullopt);
    // The service keeps reporting for as long as it works, possibly past the life of the page,
    // hence the test in the callback.
    const DataPackStepProgress onProgress = [self](const QString& step, std::optional<double> fraction) {
        if (self)
            self->setProgress(step, fraction);
    };
    std::optional<DataPackInstallSummary> summary;
    QString failure;
    try {
        const DataPackInstallSummary done = co_await perform(job, onProgress);
        summary = done;
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    if (!self)
        co_return;
    if (summary) {
        d->remote.reset();
        d->message.reset();
        RemoteNoticeService::instance().notifyListeners();
        // Waited for while still busy, so that offers which the install has settled are gone
        // before the buttons work again.
        co_await loadLists();
        if (!self)
            co_return;
        if (SnackBarHost* bars = SnackBarHost::of(this))
            bars->showMessage(QStringLiteral("Veri paketi kuruldu: ") + QString::number(summary->contents)
                              + QStringLiteral(" içerik, ") + QString::number(summary->menus)
                              + QStringLiteral(" menü, ") + QString::number(summary->drugs) + QStringLiteral(" ilaç."));
    } else if (SnackBarHost* bars = SnackBarHost::of(this)) {
        bars->showMessage(QStringLiteral("Kurulum başarısız: ") + failure);
    }
    d->busy = false;
    redraw();
}

// Maps the job's kind to one service call and returns its summary; failures pass through as
// exceptions to runInstall(). It uses its parameters and the service's instance but no member of
// the screen, so the install can run to its end after the page is closed. Keep it so when adding a
// kind.
QCoro::Task<DataPackInstallSummary> DataPackScreen::perform(Job job, StepProgress onProgress)
{
    DataPackService& service = DataPackService::instance();
    const QString address = DataSite::builtInManifestUrl().trimmed();
    switch (job.kind) {
    case Job::bundled:
        co_return co_await service.installBundled(onProgress);
    case Job::bundledKeepingLocal:
        co_return co_await service.installBundled(onProgress, LocalRecords::keep);
    case Job::remote:
        co_return co_await service.downloadAndInstall(address, *job.manifest, onProgress);
    case Job::extraBundled:
        co_return co_await service.installExtraBundled(*job.extra, onProgress);
    case Job::extraRemote:
        // Leaves the switch for the return below, which gives the function a value on its last
        // path without a default case; the compiler can then still warn about a kind that is not
        // handled.
        break;
    }
    co_return co_await service.installExtraRemote(address, *job.extra, onProgress);
}

// Describes what is on the device. It asks the service at each redraw and keeps nothing, so a
// repair, restore or install is seen at the next one.
QWidget* DataPackScreen::installedCard(QWidget* parent)
{
    auto* card = new RoundedPanel(&ColorScheme::surfaceContainerLow, 16, parent);
    card->setObjectName(QStringLiteral("installed-card"));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(4);
    col->addWidget(heading(QStringLiteral("Kurulu veri"), card));
    // An install cut short leaves no version: the data may be part old, part
    // new; so does a data file cut short by damage, and a restore of records
    // of another pack. An install cut short over restored records left them
    // part replaced: they are no longer what the restore brought.
    const bool unfinished = m_service.installIncomplete();
    // The recorded version is just the starting value: a state that puts the data in doubt
    // replaces it. The order of the tests is the order of importance, since several can hold at
    // once. Damage comes first, then an install begun over restored records, restored records of
    // an unknown pack, another restore, and last a plain unfinished install. Two damaged files on
    // a device that was also restored therefore read "— (2 veri dosyası bozuk bulundu; …)".
    QString version = m_service.installedVersion().value_or(QStringLiteral("—"));
    if (const qsizetype damaged = m_service.damagedBoxes().size(); damaged > 0)
        version = damaged == 1
                      ? QStringLiteral("— (bir veri dosyası bozuk bulundu; veriler eksik olabilir)")
                      : QStringLiteral("— (%1 veri dosyası bozuk bulundu; veriler eksik olabilir)").arg(damaged);
    else if (m_service.installBegunOverRestored())
        version = kUnfinishedVersion;
    else if (m_service.restoredVersionUnknown())
        version = QStringLiteral("bilinmiyor (yedekten geri yüklendi; yedek, kayıtlarının hangi veri paketinden "
                                 "geldiğini söylemiyor)");
    else if (m_service.installRestored())
        version = QStringLiteral("— (yedekten geri yüklendi; veriler eksik olabilir)");
    else if (unfinished)
        version = kUnfinishedVersion;
    QLabel* v = plainLabel(QStringLiteral("Sürüm: ") + version, 14, card);
    v->setObjectName(QStringLiteral("installed-version"));
    col->addWidget(v);
    // While an install is unfinished the data may stem from two packs, so no single source is
    // named.
    const QString source = unfinished ? QStringLiteral("—") : dataPackSourceLabel(m_service.installedSource());
    QLabel* s = plainLabel(QStringLiteral("Kaynak: ") + source, 14, card);
    s->setObjectName(QStringLiteral("installed-source"));
    col->addWidget(s);
    QLabel* t = plainLabel(QStringLiteral("Kurulum zamanı: ") + dataPackInstallTime(m_service.installedAt()), 14, card);
    t->setObjectName(QStringLiteral("installed-at"));
    col->addWidget(t);
    // Code list items are counted as contents for the user: 340 contents and 20 items are shown as
    // 360.
    const qint64 contents = qint64(ContentStore::length()) + qint64(CodeListStore::allItems().size());
    QLabel* counts = muted(QString::number(menuCount()) + QStringLiteral(" menü · ") + QString::number(contents)
                               + QStringLiteral(" içerik · ") + QString::number(drugCount()) + QStringLiteral(" ilaç"),
                           13, card);
    counts->setObjectName(QStringLiteral("installed-counts"));
    col->addWidget(counts);
    return card;
}

// Common form of the two built-in offers. The name is also the stem of the object names:
// "newer-bundled" gives "newer-bundled-text" and "newer-bundled-install", so it must differ
// between cards on the page.
QWidget* DataPackScreen::offerCard(const QString& name, const QString& iconName, const QString& title,
                                   const QString& text, const std::function<void()>& install, QWidget* parent)
{
    const ColorScheme& sc = packScheme();
    auto* card = new RoundedPanel(&ColorScheme::primaryContainer, 16, parent);
    card->setObjectName(name);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 12, 12);
    row->setSpacing(14);
    auto* icon = new QLabel(card);
    showIcon(icon, iconName, 24, sc.onPrimaryContainer);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* heading = plainLabel(title, 15, card, QFont::DemiBold);
    setTextColor(heading, sc.onPrimaryContainer);
    texts->addWidget(heading);
    QLabel* sub = plainLabel(text, 13, card);
    sub->setObjectName(name + QStringLiteral("-text"));
    setTextColor(sub, sc.onPrimaryContainer);
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    QPushButton* button = actionButton(QStringLiteral("Kur"), ButtonLook::filled, card);
    button->setObjectName(name + QStringLiteral("-install"));
    button->setEnabled(!actionsLocked());
    // The connection keeps its own copy of the function, so the caller may pass a temporary. With
    // the screen as context it ends when the screen does.
    connect(button, &QPushButton::clicked, this, install);
    row->addWidget(button, 0, Qt::AlignVCenter);
    return card;
}

QWidget* DataPackScreen::restoredOfferCard(const DataPackManifest& bundled, QWidget* parent)
{
    QStringList lines{QStringLiteral("Sürüm ") + bundled.version};
    // Once an install over the restored records was begun, some of them are already replaced, so
    // the counts of what the restore brought are not shown.
    if (m_service.installBegunOverRestored())
        lines << QStringLiteral("Kurulumu yarım kaldı; yeniden kurun.");
    else if (const std::optional<RestoredRecordCounts> counts = m_service.restoredRecordCounts())
        lines << QStringLiteral("Yedekten gelen: ") + restoredPackRecordsText(*counts)
                     + QStringLiteral(" bir veri paketinden; ") + QString::number(counts->own)
                     + QStringLiteral(" kayıt bu cihazda eklenmiş ya da değiştirilmiş.");
    lines << QStringLiteral("Kurulursa paket kayıtları bu paketteki hâline gelir; bu cihazda eklenen ya da "
                            "değiştirilen kayıtlar korunur. Kurmazsanız veriler olduğu gibi kalır; internetten tam "
                            "paket kurulunca da tamamlanır.");
    return offerCard(
        QStringLiteral("restored-offer"), QStringLiteral("settings_backup_restore"),
        QStringLiteral("Uygulamayla gelen veri paketi kurulabilir"), lines.join(QLatin1Char('\n')),
        [this] { installBundledOverRestored(); }, parent);
}

// Sorts the extra into one of a few states and derives icon, subtitle and button from it: blocked
// by a missing parent, unfinished, not installed, this device's own data, or installed with or
// without an update. Nothing is stored; the state is worked out from the service at each redraw.
QWidget* DataPackScreen::extraCard(const DataPackExtra& extra, QWidget* parent)
{
    const ColorScheme& sc = packScheme();
    const SubtreeSize size = m_service.extraSize(extra);
    // An install cut short counts as none: it is offered again.
    const bool unfinished = m_service.extraInstallIncomplete(extra);
    const bool installed = m_service.isExtraInstalled(extra, size);
    const std::optional<QString> installedVersion = m_service.extraInstalledVersion(extra);
    // Records are there but no install was noted: the data was made on this device. Such an extra
    // gets neither an update nor a remove button, because there is no pack to bring it back from.
    const bool deviceSource = installed && !installedVersion;
    const bool update = installed && !deviceSource && m_service.extraUpdateAvailable(extra);
    // A size of 0 counts as unknown and is left out instead of being shown.
    const QString sizeText = extra.bytes > 0 ? QStringLiteral(" · ") + fileSizeText(extra.bytes) : QString();
    const bool locked = actionsLocked();

    auto* card = new RoundedPanel(&ColorScheme::surfaceContainerLow, 16, parent);
    card->setObjectName(QStringLiteral("extra-") + extra.id);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(16, 12, 12, 12);
    col->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    col->addLayout(row);
    auto* icon = new QLabel(card);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    row->addLayout(texts, 1);
    QLabel* title = plainLabel(extra.title, 15, card, QFont::DemiBold);
    title->setObjectName(QStringLiteral("extra-title"));
    texts->addWidget(title);

    // The menu this extra hangs under is not on the device, so its pack has no place to go yet.
    // The card names the parent and returns early, without a button.
    if (!installed && !m_service.extraRootPresent(extra)) {
        showIcon(icon, QStringLiteral("lock"), 24, sc.onSurfaceVariant);
        // Falls back to a general phrase when the parent's title is not known, so the sentence
        // stays whole.
        const QString parentTitle = d->parentTitles.value(extra.id, QStringLiteral("içinde bulunduğu bölüm"));
        QLabel* sub = muted(QStringLiteral("Önce «") + parentTitle + QStringLiteral("» kurulmalı") + sizeText, 13,
                            card);
        sub->setObjectName(QStringLiteral("extra-subtitle"));
        texts->addWidget(sub);
        return card;
    }

    showIcon(icon, installed ? QStringLiteral("check_circle") : QStringLiteral("download_for_offline"), 24,
             installed ? kHealthGreen : sc.primary);
    const QString docText = extra.lazyFileCount >= 1 ? QStringLiteral(" · ") + QString::number(extra.lazyFileCount)
                                                           + QStringLiteral(" belge açılınca iner")
                                                     : QString();
    QString subtitle;
    // Tested ahead of "not installed", because an unfinished install counts as not installed too
    // and would otherwise lose its explanation.
    if (unfinished)
        subtitle = QStringLiteral("Kurulumu yarım kaldı; yeniden kurun") + sizeText
                   + (extra.bundled ? QString() : QStringLiteral(" · internetten indirilir"));
    else if (!installed)
        subtitle = QStringLiteral("Kurulu değil") + sizeText
                   + (extra.bundled ? QString() : QStringLiteral(" · internetten indirilir")) + docText;
    else if (deviceSource)
        subtitle = QStringLiteral("Bu cihaz veri kaynağı: ") + QString::number(size.menus) + QStringLiteral(" menü, ")
                   + QString::number(records(size)) + QStringLiteral(" kayıt (kaldırılamaz)");
    else
        subtitle = QStringLiteral("Kurulu · ") + QString::number(size.menus) + QStringLiteral(" menü, ")
                   + QString::number(records(size)) + QStringLiteral(" kayıt")
                   + (update ? QStringLiteral(" · güncellemesi var") : QString());
    QLabel* sub = muted(subtitle, 13, card);
    sub->setObjectName(QStringLiteral("extra-subtitle"));
    texts->addWidget(sub);

    QPushButton* button = nullptr;
    if (!installed) {
        button = actionButton(QStringLiteral("Kur"), ButtonLook::filled, card);
        button->setObjectName(QStringLiteral("extra-install-") + extra.id);
        // The lambda holds a copy of the extra: the loop's reference points into the list in
        // State, which the next loadLists() replaces.
        connect(button, &QPushButton::clicked, this, [this, extra] { installExtra(extra, false); });
    } else if (update) {
        button = actionButton(QStringLiteral("Güncelle"), ButtonLook::tonal, card);
        button->setObjectName(QStringLiteral("extra-update-") + extra.id);
        connect(button, &QPushButton::clicked, this, [this, extra] { installExtra(extra, true); });
    } else if (!deviceSource && AuthController::instance().currentUser()) {
        button = actionButton(QStringLiteral("Kaldır"), ButtonLook::outlined, card);
        button->setObjectName(QStringLiteral("extra-remove-") + extra.id);
        connect(button, &QPushButton::clicked, this, [this, extra] { removeExtra(extra); });
    }
    if (button) {
        button->setEnabled(!locked);
        row->addWidget(button, 0, Qt::AlignVCenter);
    }

    // The line needs both an installed extra and an entry; the entry may be older than a removal,
    // so the installed state is tested here again.
    const auto pending = d->pending.constFind(extra.id);
    if (installed && pending != d->pending.constEnd()) {
        auto* line = new QWidget(card);
        line->setObjectName(QStringLiteral("extra-docs-") + extra.id);
        auto* lineRow = new QHBoxLayout(line);
        // The icon's 24 plus the row's spacing of 14: the line begins under the title, not under
        // the icon.
        lineRow->setContentsMargins(scaled(38), 0, 0, 0);
        lineRow->setSpacing(8);
        // The entry counts what is missing, the text what is there: 5 of 20 missing reads "15/20".
        QLabel* count = muted(QString::number(pending->total - pending->count) + QStringLiteral("/")
                                  + QString::number(pending->total)
                                  + QStringLiteral(" belge cihazda · kalanlar açılınca iner"),
                              12, line);
        count->setObjectName(QStringLiteral("extra-docs-count"));
        lineRow->addWidget(count, 1);
        QPushButton* all = actionButton(QStringLiteral("Hepsini indir (") + fileSizeText(pending->bytes)
                                            + QStringLiteral(")"),
                                        ButtonLook::text, line, QStringLiteral("download"));
        all->setObjectName(QStringLiteral("extra-docs-all-") + extra.id);
        all->setEnabled(!locked);
        connect(all, &QPushButton::clicked, this, [this, extra] { downloadAllDocuments(extra); });
        lineRow->addWidget(all, 0);
        col->addWidget(line);
    }
    return card;
}

// The one place where the page is drawn. It runs for signals, progress reports and finished
// actions, so it must not wait or start work. It reads State and the service and finishes with
// redrawn. Widgets made here last until the next call; a pointer to one must not be kept.
void DataPackScreen::redraw()
{
    const ColorScheme& sc = packScheme();
    const bool locked = actionsLocked();
    // Rebuilt as a whole: the content is a few cards, and every redraw may
    // change which of them exist.
    if (m_content) {
        // Out of the screen at once (a button of it may be emitting right now),
        // deleted once control returns to the event loop.
        m_content->hide();
        m_list->removeWidget(m_content);
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    // Built as a child of the column but put into its layout at the very end, when its parts are
    // complete.
    m_content = new QWidget(m_column);
    auto* list = new QVBoxLayout(m_content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(12);

    list->addWidget(installedCard(m_content));

    // Follows the screen's own work alone: during an automatic install the buttons are locked, but
    // no bar appears here.
    if (d->busy) {
        QLabel* label = plainLabel(d->progressLabel, 13, m_content);
        label->setObjectName(QStringLiteral("progress-label"));
        list->addWidget(label);
        auto* bar = new QProgressBar(m_content);
        bar->setObjectName(QStringLiteral("progress"));
        bar->setTextVisible(false);
        bar->setMaximumHeight(6);
        if (d->progressValue) {
            bar->setRange(0, kPackBarSteps);
            bar->setValue(int(std::clamp(*d->progressValue, 0.0, 1.0) * kPackBarSteps));
        } else {
            bar->setRange(0, 0);
        }
        list->addWidget(bar);
    }

    // The manifest may stem from an earlier load, so the restored state is asked again; when it
    // has been settled meanwhile, the card goes without a reload.
    if (d->bundled && m_service.restoredVersionUnknown())
        list->addWidget(restoredOfferCard(*d->bundled, m_content));

    if (d->newerBundled)
        list->addWidget(offerCard(
            QStringLiteral("newer-bundled"), QStringLiteral("new_releases"),
            QStringLiteral("Uygulamayla daha yeni bir veri paketi geldi"),
            QStringLiteral("Sürüm ") + d->newerBundled->version, [this] { installNewerBundled(); }, m_content));

    if (!d->extras.empty()) {
        list->addSpacing(4);
        list->addWidget(heading(QStringLiteral("Ek paketler"), m_content));
        list->addWidget(muted(QStringLiteral("Sık kullanılmayan büyük bölümler ana paketten ayrıdır; ihtiyaç olunca "
                                             "kurulur, uygulamayı ve belleği hafif tutar."),
                              13, m_content));
        for (const DataPackExtra& extra : d->extras)
            list->addWidget(extraCard(extra, m_content));
    }

    list->addSpacing(4);
    list->addWidget(heading(QStringLiteral("İnternetten güncelleme"), m_content));
    list->addWidget(
        muted(QStringLiteral("Yeni sürüm varsa indirilir, sağlama toplamı doğrulanır ve kurulur."), 13, m_content));

    auto* fieldBox = new QWidget(m_content);
    auto* fieldCol = new QVBoxLayout(fieldBox);
    fieldCol->setContentsMargins(0, 0, 0, 0);
    fieldCol->setSpacing(4);
    QLabel* fieldLabel = muted(QStringLiteral("Manifest adresi"), 12, fieldBox);
    fieldCol->addWidget(fieldLabel);
    // For reading alone: the field is disabled, and checks and installs take their address from
    // DataSite, not from this text. Changing what is shown here changes no download.
    auto* field = new QLineEdit(fieldBox);
    field->setObjectName(QStringLiteral("pack-url"));
    field->setText(m_service.remoteManifestUrl());
    field->setPlaceholderText(QStringLiteral("https://…/manifest.json"));
    field->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    field->setEnabled(false);
    field->setMinimumHeight(40);
    TextScale::setFont(field, 14);
    fieldLabel->setBuddy(field);
    fieldCol->addWidget(field);
    QLabel* help = muted(QStringLiteral("Adres uygulamanın yayın adresine sabittir; güncellemeyi buradan alırsınız."),
                         12, fieldBox);
    help->setObjectName(QStringLiteral("pack-url-help"));
    fieldCol->addWidget(help);
    list->addWidget(fieldBox);

    QPushButton* check = actionButton(QStringLiteral("Güncellemeyi denetle"), ButtonLook::filled, m_content,
                                      QStringLiteral("refresh"));
    check->setObjectName(QStringLiteral("check-update"));
    check->setEnabled(!locked);
    connect(check, &QPushButton::clicked, this, [this] { checkForUpdate(); });
    list->addWidget(check, 0, Qt::AlignLeft);

    if (d->message) {
        QLabel* message = muted(*d->message, 13, m_content);
        message->setObjectName(QStringLiteral("message"));
        // Lets the user select and copy an error text.
        message->setTextInteractionFlags(Qt::TextSelectableByMouse);
        list->addWidget(message);
    }

    if (d->remote) {
        auto* card = new RoundedPanel(&ColorScheme::surfaceContainerHigh, 16, m_content);
        card->setObjectName(QStringLiteral("remote-card"));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(16, 12, 12, 12);
        row->setSpacing(14);
        auto* icon = new QLabel(card);
        showIcon(icon, QStringLiteral("cloud_download"), 24, sc.primary);
        row->addWidget(icon, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        // While the data is unfinished or damaged, the recorded version itself
        // is offered too: not as a newer one.
        const bool newer = isNewerDataPackVersion(d->remote->version, m_service.recordedVersion());
        const QString titleText = newer ? QStringLiteral("Yeni sürüm: ") + d->remote->version
                                        : QStringLiteral("Kurulu sürüm yeniden kurulabilir: ") + d->remote->version;
        QLabel* title = plainLabel(titleText, 15, card, QFont::DemiBold);
        title->setObjectName(QStringLiteral("remote-title"));
        texts->addWidget(title);
        // The label is made even without a known size, with an empty text, so that its object name
        // can be found in both cases.
        QLabel* sub = muted(d->remote->bytes > 0 ? fileSizeText(d->remote->bytes) : QString(), 13, card);
        sub->setObjectName(QStringLiteral("remote-size"));
        texts->addWidget(sub);
        row->addLayout(texts, 1);
        QPushButton* install = actionButton(QStringLiteral("İndir ve kur"), ButtonLook::filled, card);
        install->setObjectName(QStringLiteral("remote-install"));
        install->setEnabled(!locked);
        connect(install, &QPushButton::clicked, this, [this] { downloadAndInstallRemote(); });
        row->addWidget(install, 0, Qt::AlignVCenter);
        list->addWidget(card);
    }

    m_list->addWidget(m_content);
    // Sent when the new content is in place, so a listener can look up its widgets by name right
    // away.
    emit redrawn();
}

} // namespace rudo
