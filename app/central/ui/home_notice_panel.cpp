// The notice panel and the application-update band of the home screen.
#include "central/ui/home_central_panels.h"

#include "central/ui/notice_parts.h"
#include "core/app_version.h"
#include "core/background_tasks.h"
#include "core/safe_link.h"
#include "core/service_registry.h"
#include "core/size_text.h"
#include "core/tr_date.h"
#include "core/url_launcher.h"
#include "datapacks/data_pack_auto_update.h"
#include "datapacks/remote_notice_service.h"
#include "datapacks/ui/data_pack_screen.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/save_error.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace rudo {

using namespace agenda_ui;

namespace {

// The transparent background lets the card's colour show through behind the text.
void colourText(QLabel* label, const QColor& c)
{
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(rgb(c)));
}

// The key becomes the object name, by which the button can be found or styled.
QPushButton* cardButton(const QString& text, const QString& key, const QColor& foreground, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(key);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 6px 10px; color: %1;"
                                         " background: transparent; font-weight: 600; }")
                              .arg(rgb(foreground)));
    return button;
}

// A card of the container colours: an icon (or the given leading widget), the
// text and the buttons below it.
QFrame* card(const QString& key, const QColor& background, const QColor& foreground, QWidget* leading,
             const QString& text, QWidget* parent, bool bold = false)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(key);
    styleBox(frame, background);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    // The frame takes over the leading widget, so callers may create it without a parent and need
    // not delete it.
    leading->setParent(frame);
    // The leading widget must be the row's first item and the text column the second, because
    // textsOf() finds the column by its position.
    row->addWidget(leading, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    QLabel* label = textLabel(text, 14, frame);
    label->setObjectName(QStringLiteral("cardText"));
    if (bold)
        TextScale::setFont(label, 14, QFont::Bold);
    colourText(label, foreground);
    texts->addWidget(label);
    row->addLayout(texts, 1);
    return frame;
}

// The text column of a card made by card().
QVBoxLayout* textsOf(QFrame* frame)
{
    // Item 0 is the leading widget and item 1 the text column. This holds for frames from card()
    // only; with another layout the casts yield null and the call fails.
    return qobject_cast<QVBoxLayout*>(qobject_cast<QHBoxLayout*>(frame->layout())->itemAt(1)->layout());
}

} // namespace

// ---- the stale reminder's registration point ----

HomeStaleReminder& HomeStaleReminder::instance()
{
    static RegisteredService<HomeStaleReminder> service(QStringLiteral("HomeStaleReminder"));
    // The constructor is private, so the object is created in this lambda, which has the member
    // function's access to it.
    return service.get([] { return new HomeStaleReminder; });
}

void HomeStaleReminder::setProvider(CardProvider provider)
{
    // Stored before the signal goes out: a listening notice panel rebuilds during the emit and
    // asks card() at once, which must already use the new provider.
    m_provider = std::move(provider);
    emit changed();
}

QWidget* HomeStaleReminder::card(QWidget* parent) const { return m_provider ? m_provider(parent) : nullptr; }

// ---- the notice panel ----

HomeNoticePanel::HomeNoticePanel(bool showDataPack, int spacing, QWidget* parent)
    : QWidget(parent), m_showPackUpdates(showDataPack)
{
    setObjectName(QStringLiteral("homeNoticePanel"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_column = new QVBoxLayout(this);
    // The spacing is used as the margin on all four sides; the gap between cards is a fixed 8.
    m_column->setContentsMargins(spacing, spacing, spacing, spacing);
    m_column->setSpacing(8);
    // The three sources share one slot, which reads all of them again, so it does not matter which
    // one changed or in what order.
    connect(&RemoteNoticeService::instance(), &RemoteNoticeService::changed, this, &HomeNoticePanel::rebuild);
    connect(&DataPackAutoUpdate::instance(), &DataPackAutoUpdate::changed, this, &HomeNoticePanel::rebuild);
    connect(&HomeStaleReminder::instance(), &HomeStaleReminder::changed, this, &HomeNoticePanel::rebuild);
    rebuild();
}

// Clears the column and fills it from the top: the data-pack card, the stale reminder, then the
// announcements in the order the service gives them.
void HomeNoticePanel::rebuild()
{
    clearLayout(m_column);
    const ColorScheme& s = AppTheme::current().scheme;
    RemoteNoticeService& notices = RemoteNoticeService::instance();
    const std::vector<DataPackAnnouncement> shown = notices.notices();
    // Without showDataPack both this and the reminder stay empty, and the panel shows
    // announcements only.
    const std::optional<QString> offered = m_showPackUpdates ? notices.availableVersion() : std::nullopt;
    // The card is made here as a child of this panel, but joins the column further down, below the
    // data-pack card.
    QWidget* reminder = m_showPackUpdates ? HomeStaleReminder::instance().card(this) : nullptr;

    if (offered) {
        DataPackAutoUpdate& update = DataPackAutoUpdate::instance();
        const QColor bg = s.primaryContainer;
        const QColor fg = s.onPrimaryContainer;
        // One card at most stands for the pack. A running installation comes first, so no button
        // can start another meanwhile; then an update waiting for the user's consent; otherwise
        // the plain offer, which leads to the data-pack screen.
        if (update.installing()) {
            m_column->addWidget(card(QStringLiteral("notice-busy"), bg, fg, new ProgressCircle(20),
                                     QStringLiteral("Veri paketi güncelleniyor…"), this));
        } else if (const std::optional<DataPackPendingUpdate> pending = update.pending()) {
            QFrame* ask = card(QStringLiteral("notice-ask"), bg, fg,
                               MaterialIcons::label(QStringLiteral("cloud_download"), scaled(22), fg),
                               QStringLiteral("Yeni veri paketi var (%1). Mobil veri kullanıyorsunuz; şimdi "
                                              "indirilsin mi?")
                                   .arg(fileSizeText(pending->bytes)),
                               this);
            auto* buttons = new QHBoxLayout;
            buttons->addStretch(1);
            QPushButton* later = cardButton(QStringLiteral("Sonra"), QStringLiteral("notice-later"), fg, ask);
            // The handlers capture nothing and ask the service again on the click, so they act on
            // the update pending then, not on the one drawn here.
            connect(later, &QPushButton::clicked, this, [] { DataPackAutoUpdate::instance().skipPending(); });
            QPushButton* download = cardButton(QStringLiteral("İndir"), QStringLiteral("notice-download"), fg, ask);
            connect(download, &QPushButton::clicked, this, [] {
                startDetached(DataPackAutoUpdate::instance().installPending(), QStringLiteral("HomeNoticePanel"));
            });
            buttons->addWidget(later);
            buttons->addWidget(download);
            // The buttons go into the text column, which places them below the text and to the
            // right of the icon.
            textsOf(ask)->addLayout(buttons);
            m_column->addWidget(ask);
        } else {
            QFrame* offer = card(QStringLiteral("notice-update"), bg, fg,
                                 MaterialIcons::label(QStringLiteral("cloud_download"), scaled(22), fg),
                                 QStringLiteral("Yeni veri paketi var (sürüm %1).").arg(*offered), this);
            auto* buttons = new QHBoxLayout;
            buttons->addStretch(1);
            QPushButton* open = cardButton(QStringLiteral("Veri Paketi"), QStringLiteral("notice-datapack"), fg, offer);
            connect(open, &QPushButton::clicked, this, [this] {
                // The shell is looked up on the click; outside a shell the button does nothing.
                if (AppShell* shell = AppShell::of(this))
                    startDetached(shell->push(new DataPackScreen), QStringLiteral("HomeNoticePanel"));
            });
            buttons->addWidget(open);
            textsOf(offer)->addLayout(buttons);
            m_column->addWidget(offer);
        }
    }
    if (reminder)
        m_column->addWidget(reminder);

    for (const DataPackAnnouncement& a : shown) {
        // The level selects colours and icon together: a warning gets the error colours and the
        // warning sign, any other level the secondary colours and the campaign icon.
        const bool warning = a.level == DataPackAnnouncementLevel::warning;
        const QColor bg = warning ? s.errorContainer : secondaryContainer();
        const QColor fg = warning ? s.onErrorContainer : onSecondaryContainer();
        auto* frame = new QFrame(this);
        // The id makes the frame's name distinct: an announcement with id "a7" becomes
        // "notice-a7".
        frame->setObjectName(QStringLiteral("notice-") + a.id);
        styleBox(frame, bg);
        auto* row = new QHBoxLayout(frame);
        row->setContentsMargins(12, 10, 4, 10);
        row->setSpacing(10);
        row->addWidget(MaterialIcons::label(warning ? QStringLiteral("warning") : QStringLiteral("campaign"),
                                            scaled(22), fg, frame),
                       0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel* title = textLabel(a.title, 14, frame);
        title->setObjectName(QStringLiteral("noticeTitle"));
        TextScale::setFont(title, 14, QFont::Bold);
        colourText(title, fg);
        texts->addWidget(title);
        QLabel* body = textLabel(a.text, 14, frame);
        body->setObjectName(QStringLiteral("noticeBody"));
        colourText(body, fg);
        texts->addWidget(body);
        // The date is optional; it is converted to local time first, so a notice stamped late in
        // the evening UTC can show the next day here.
        if (a.date) {
            QLabel* date = textLabel(formatDateShort(a.date->toLocalTime()), 12, frame);
            date->setObjectName(QStringLiteral("noticeDate"));
            // colourText() sets the full colour, so the date gets its own style sheet with the
            // same colour at 70 percent opacity.
            date->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(rgba(fg, 0.7)));
            texts->addWidget(date);
        }
        row->addLayout(texts, 1);
        auto* close = new QToolButton(frame);
        close->setObjectName(QStringLiteral("notice-close"));
        close->setToolTip(QStringLiteral("Kapat"));
        close->setAccessibleName(QStringLiteral("Kapat"));
        close->setAutoRaise(true);
        close->setCursor(Qt::PointingHandCursor);
        close->setIcon(MaterialIcons::icon(QStringLiteral("close"), fg, 20));
        // The loop variable refers to a list that is gone when rebuild() returns, so the click
        // handler needs its own copy of the id.
        const QString id = a.id;
        connect(close, &QToolButton::clicked, this,
                [this, id] { guardedWriteSync(this, [id] { RemoteNoticeService::instance().dismiss(id); }); });
        row->addWidget(close, 0, Qt::AlignTop);
        m_column->addWidget(frame);
    }
    // An empty column would still take up its margins: a spacing of 12 would leave a gap 24 pixels
    // high. Hiding the panel removes that too.
    setVisible(m_column->count() > 0);
}

// ---- the application-update band ----

AppUpdateBand::AppUpdateBand(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("appUpdateBand"));
    // Maximum keeps the band from growing beyond the height its content asks for when the screen
    // has room to spare.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    connect(&RemoteNoticeService::instance(), &RemoteNoticeService::changed, this, &AppUpdateBand::rebuild);
    rebuild();
}

// Follows the service's appUpdate notice: none hides the band, otherwise one card is built.
// mustUpdate decides its colours, wording, object name, icon and bold text together, so the two
// kinds stay distinct.
void AppUpdateBand::rebuild()
{
    clearLayout(m_column);
    const std::optional<AppUpdateNotice> notice = RemoteNoticeService::instance().appUpdate();
    if (!notice) {
        setVisible(false);
        return;
    }
    const ColorScheme& s = AppTheme::current().scheme;
    const QColor bg = notice->mustUpdate ? s.errorContainer : tertiaryContainer();
    const QColor fg = notice->mustUpdate ? s.onErrorContainer : onTertiaryContainer();
    // The arg() call with two texts fills both places in one pass, so a percent sign inside a
    // version is not taken for a place. Latest 3.2 with 3.0 installed reads "Yeni sürüm yayında:
    // 3.2. Sizdeki sürüm 3.0."
    const QString text =
        notice->mustUpdate
            ? QStringLiteral("Bu sürüm (%1) artık desteklenmiyor. Veriler ve düzeltmeler için uygulamayı güncelleyin.")
                  .arg(appVersion())
            : QStringLiteral("Yeni sürüm yayında: %1. Sizdeki sürüm %2.")
                  .arg(notice->latestVersion.value_or(QString()), appVersion());
    QFrame* band = card(
        notice->mustUpdate ? QStringLiteral("app-update-required") : QStringLiteral("app-update-new"), bg, fg,
        MaterialIcons::label(notice->mustUpdate ? QStringLiteral("system_update") : QStringLiteral("new_releases"),
                             scaled(22), fg),
        text, this, notice->mustUpdate);
    // When the address is missing or refused by safeHttpLink() the band still appears, with its
    // text but without the button.
    if (const std::optional<QString> link = safeHttpLink(notice->downloadUrl)) {
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        QPushButton* update = cardButton(QStringLiteral("Güncelle"), QStringLiteral("app-update-open"), fg, band);
        // The checked link, not the raw downloadUrl, is turned into the address. The handler holds
        // its own copy, so it does not depend on the notice, which is local to this call.
        const QUrl url(*link, QUrl::TolerantMode);
        connect(update, &QPushButton::clicked, this, [url] { UrlLauncher::open(url); });
        buttons->addWidget(update);
        textsOf(band)->addLayout(buttons);
    }
    m_column->addWidget(band);
    // Needed because an earlier call without a notice may have hidden the band.
    setVisible(true);
}

} // namespace rudo
