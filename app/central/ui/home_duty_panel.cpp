// The home duty-pharmacy panel.
#include "central/ui/home_central_panels.h"

#include "accounts/auth_controller.h"
#include "accounts/user_access.h"
#include "central/duty_pharmacy.h"
#include "central/ui/duty_pharmacy_screen.h"
#include "central/ui/notice_parts.h"
#include "core/background_tasks.h"
#include "system/http_fetch.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace rudo {

using namespace agenda_ui;

namespace {

// The provider for the user's province, or nullptr when nobody is logged in or the feature is off.
// A user without a profile is looked up with no province.
const DutyProvider* providerOfProfile()
{
    const std::optional<AppUser>& user = AuthController::instance().currentUser();
    if (!user || !UserAccess::instance().isEnabledFor(AppFeature::dutyPharmacy, true))
        return nullptr;
    return dutyProviderFor(user->profile ? std::optional(user->profile->province) : std::nullopt);
}

// No list yet reads as loading, while an empty list gives "0 eczane". Two items give "2 eczane ·
// A, B"; five give "5 eczane · A, B…", the ellipsis standing for the names left out.
QString summaryOf(const DutyList* list)
{
    if (!list)
        return QStringLiteral("Yükleniyor…");
    const size_t n = list->items.size();
    QString text = QStringLiteral("%1 eczane").arg(n);
    if (n == 0)
        return text;
    QStringList names;
    for (size_t i = 0; i < std::min<size_t>(n, 2); ++i)
        names << list->items[i].name;
    text += QStringLiteral(" · ") + names.join(QStringLiteral(", "));
    if (n >= 3)
        text += QStringLiteral("…");
    return text;
}

} // namespace

HomeDutyPanel::HomeDutyPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("homeDutyPanel"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setCursor(Qt::PointingHandCursor);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    connect(&AuthController::instance(), &AuthController::changed, this, &HomeDutyPanel::rebuild);
    connect(&UserAccess::instance(), &UserAccess::changed, this, &HomeDutyPanel::rebuild);
    rebuild();
}

QString HomeDutyPanel::summaryText() const { return m_summary; }

// Draws the card anew from m_list, m_askedFor and m_sourceUnset. Login and access changes call it,
// and loadList() calls it again with its result.
void HomeDutyPanel::rebuild()
{
    clearLayout(m_column);
    const DutyProvider* provider = providerOfProfile();
    // m_askedFor and m_list are left alone here, so the same provider coming back shows the kept
    // list without a new load.
    if (!provider) {
        m_summary.clear();
        setVisible(false);
        return;
    }
    // Once per provider: the stored list at once, then a load.
    const bool startLoad = m_askedFor != provider->id();
    // The id is noted before the load starts. When loadList() calls rebuild() the ids match, so no
    // second load begins; otherwise each result would start another one.
    if (startLoad) {
        m_askedFor = provider->id();
        m_sourceUnset = false;
        const std::optional<DutyList> stored = DutyPharmacyService::instance().cached(*provider);
        // Replaces the previous provider's list even when nothing is stored, so one province's
        // pharmacies never appear under another's title.
        m_list = stored ? std::make_shared<const DutyList>(*stored) : nullptr;
    }
    if (m_sourceUnset && !m_list) {
        m_summary.clear();
        setVisible(false);
        return;
    }

    const ColorScheme& s = AppTheme::current().scheme;
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("homeDutyCard"));
    styleBox(card, s.surfaceContainerLow, s.outlineVariant);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 8, 10);
    row->setSpacing(12);
    row->addWidget(MaterialIcons::label(QStringLiteral("dark_mode"), scaled(24), s.primary, card), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* title = textLabel(QStringLiteral("Nöbetçi eczaneler · ") + provider->province(), 14, card);
    title->setObjectName(QStringLiteral("homeDutyTitle"));
    TextScale::setFont(title, 14, QFont::Bold);
    texts->addWidget(title);
    m_summary = summaryOf(m_list.get());
    auto* summary = new ClampedLabel(2, card);
    summary->setObjectName(QStringLiteral("homeDutySummary"));
    summary->setProperty("textRole", QStringLiteral("muted"));
    TextScale::setFont(summary, 13);
    summary->setFullText(m_summary);
    texts->addWidget(summary);
    row->addLayout(texts, 1);
    row->addWidget(MaterialIcons::label(QStringLiteral("chevron_right"), scaled(24), s.onSurfaceVariant, card), 0,
                   Qt::AlignVCenter);
    m_column->addWidget(card);
    setVisible(true);

    // Started last because a QCoro task runs at once up to its first suspension and may call
    // rebuild() itself; by now this card is complete.
    if (startLoad)
        startDetached(loadList(provider->id()), QStringLiteral("HomeDutyPanel"));
}

// Takes the id by value, so it lives in the coroutine across the wait, and finds the provider
// again from it. An unknown id ends the task without a change.
QCoro::Task<> HomeDutyPanel::loadList(QString providerId)
{
    const DutyProvider* provider = nullptr;
    for (const DutyProvider* p : dutyProviders())
        if (p->id() == providerId)
            provider = p;
    if (!provider)
        co_return;
    // The panel may be destroyed during the wait, so self must be tested before any member is
    // touched.
    QPointer<HomeDutyPanel> self(this);
    std::optional<DutyLoad> loaded;
    bool sourceUnset = false;
    try {
        loaded = co_await DutyPharmacyService::instance().load(provider, false);
    } catch (const HttpFetchException& e) {
        // Kept in a local for now: m_sourceUnset belongs to a panel that may no longer exist.
        sourceUnset = e.isSourceNotSetUp();
    } catch (...) {
        // The panel keeps what it shows.
    }
    // Also drops a late answer. If the province changes from A to B while A is loading, m_askedFor
    // already names B and A's list must not replace it.
    if (!self || m_askedFor != providerId)
        co_return;
    if (sourceUnset) {
        // "Yükleniyor…" would wait for ever.
        m_sourceUnset = true;
        // With a stored list the card stays as it was; without one rebuild() hides the panel.
        rebuild();
        co_return;
    }
    // After any other failure the text stays, and m_askedFor still holds the id, so this provider
    // is not tried again until another one has been asked for.
    if (!loaded)
        co_return;
    m_list = std::make_shared<const DutyList>(std::move(loaded->dutyList));
    rebuild();
}

void HomeDutyPanel::mouseReleaseEvent(QMouseEvent* event)
{
    // Other buttons, and a release after dragging off the panel, go to the base class and open
    // nothing.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (AppShell* shell = AppShell::of(this))
        startDetached(shell->push(new DutyPharmacyScreen), QStringLiteral("HomeDutyPanel"));
}

} // namespace rudo
