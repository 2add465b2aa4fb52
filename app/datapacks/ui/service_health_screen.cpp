/*
 * Builds one card per service probe and, on request, runs the probes one by one and shows each
 * outcome as it arrives. The constructor creates the widgets once; after that redraw derives the
 * summary, the cards and the button from m_results, m_running and m_lastCheck, so state is changed
 * first and redraw called afterwards. check is a coroutine that returns to the event loop while a
 * probe is pending, which keeps the page usable and lets the spinner turn. Cards and results are
 * matched by service name.
 */
#include "datapacks/ui/service_health_screen.h"

#include "accounts/auth_controller.h"
#include "core/tr_date.h"
#include "datapacks/ui/health_screen_parts.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

namespace rudo {

namespace {

const QString kIntro = QStringLiteral("Uygulama dışarıdan veri alan servislere bağlı. Bir ekran boş geliyorsa "
                                      "sebebini burada görebilirsiniz.");
const QString kButton = QStringLiteral("Servisleri denetle");

const ColorScheme& healthScheme() { return AppTheme::current().scheme; }

struct StatusLook {
    QString icon;
    QColor color;
    QString word;
};

const QString kNotSetUp = QStringLiteral("bu sürümde ayarlanmamış");

// A service without an address reads the same before and after a check: it is never tried.
StatusLook lookOf(const std::optional<ServiceResult>& result, bool running, bool setUp)
{
    const auto look = [](HealthLevel level, const QString& word) {
        const HealthLook l = healthLook(level);
        return StatusLook{l.icon, l.color, word};
    };
    // A result decides when there is one; before that, the card's own setUp flag does. The text is
    // therefore the same while the check is waiting, running or done.
    if (result ? result->status == ServiceStatus::notSetUp : !setUp)
        return look(HealthLevel::unknown, kNotSetUp);
    // From here the service has an address, so a missing result means either waiting for its turn
    // or not checked yet.
    if (!result)
        return look(HealthLevel::unknown, running ? QStringLiteral("bekliyor") : QStringLiteral("denetlenmedi"));
    switch (result->status) {
    case ServiceStatus::ok:
        return look(HealthLevel::ok, QStringLiteral("çalışıyor"));
    case ServiceStatus::degraded:
        return look(HealthLevel::warn, QStringLiteral("sorunlu"));
    // notSetUp has already returned above and is listed only to make the switch complete; down
    // leaves the switch and gets the red look below.
    case ServiceStatus::down:
    case ServiceStatus::notSetUp:
        break;
    }
    return look(HealthLevel::bad, QStringLiteral("ulaşılamıyor"));
}

// The province of the logged-in user's profile: its chamber's news is a source too.
std::optional<QString> profileProvince()
{
    const std::optional<AppUser>& user = AuthController::instance().currentUser();
    // Both a missing user and a user without a profile give no province.
    if (!user || !user->profile)
        return std::nullopt;
    return user->profile->province;
}

} // namespace

// The province is read once and kept, so that the cards built here and the probes run later by
// check come from the same list, even if the user changes while the page is open.
ServiceHealthScreen::ServiceHealthScreen(QWidget* parent) : QWidget(parent), m_province(profileProvince())
{
    setObjectName(QStringLiteral("serviceHealthScreen"));
    setWindowTitle(QStringLiteral("Servis Durumu"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("Servis Durumu"), this));

    QVBoxLayout* list = scrollColumn(this, 720, {QMargins(16, 16, 16, 16), Qt::AlignTop, true, 12, 1});
    // The layout belongs to the scrolled column, which becomes the parent of the panel, the button
    // and the cards.
    QWidget* column = list->parentWidget();

    // The panel: what the screen is for and, after a check, the summary.
    auto* panel = new RoundedPanel(&ColorScheme::surfaceContainerHighest, 16, column);
    panel->setObjectName(QStringLiteral("servis-panel"));
    auto* pv = new QVBoxLayout(panel);
    pv->setContentsMargins(16, 14, 16, 14);
    pv->setSpacing(8);
    auto* intro = plainLabel(kIntro, 14, panel);
    setTextColor(intro, healthScheme().onSurface);
    pv->addWidget(intro);
    m_summary = plainLabel(QString(), 14, panel, QFont::Bold);
    m_summary->setObjectName(QStringLiteral("servis-ozet"));
    // Hidden until a check has finished; redraw shows it once m_lastCheck is set.
    m_summary->hide();
    pv->addWidget(m_summary);
    list->addWidget(panel);

    m_button = new QPushButton(kButton, column);
    // The style sheet below selects the button by this name, so the two must change together.
    m_button->setObjectName(QStringLiteral("servis-kontrol"));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setMinimumHeight(48);
    {
        const ColorScheme& s = healthScheme();
        // name() writes a colour without its alpha, so the two translucent colours of the disabled
        // state go through rgba instead. The colours are fixed into the text here and do not
        // follow a later change of the scheme by themselves.
        m_button->setStyleSheet(
            QStringLiteral("QPushButton#servis-kontrol { background: %1; color: %2; border: none; border-radius: 12px;"
                           " padding: 10px 20px; }"
                           "QPushButton#servis-kontrol:hover { background: %3; }"
                           "QPushButton#servis-kontrol:disabled { background: %4; color: %5; }")
                .arg(s.primary.name(), s.onPrimary.name(), s.primary.lighter(115).name(), rgba(s.onSurface, 0.12),
                     rgba(s.onSurface, 0.38)));
    }
    TextScale::setFont(m_button, 14, QFont::DemiBold);
    list->addWidget(m_button);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    connect(m_button, &QPushButton::clicked, this, [this] { check(); });

    // A tick redraws only the button, not the cards. At 30 degrees every 80 ms a full turn takes
    // 12 ticks, or 960 ms.
    m_spin = spinnerClock(this, &m_spinAngle, [this] { redrawButton(); });

    for (const ServiceProbe& probe : serviceProbes(m_province)) {
        auto* card = new RoundedPanel(&ColorScheme::surfaceContainerLow, 16, column);
        card->setObjectName(QStringLiteral("servis-kart"));
        card->setProperty("service", probe.name);
        // The name in bold with the status word after it, on the same line while
        // it fits; in a narrow window the status flows onto the next line.
        const HealthCardParts parts = fillHealthCard(card, 2);
        QVBoxLayout* texts = parts.texts;
        Card c;
        c.name = probe.name;
        // Kept on the card because redraw needs it while there is no result for the service.
        c.setUp = probeIsSetUp(probe);
        c.icon = parts.icon;
        c.title = parts.title;
        c.title->setObjectName(QStringLiteral("servis-baslik"));
        setTextColor(c.title, healthScheme().onSurface);
        auto* usedBy = plainLabel(probe.usedBy, 13, card);
        setTextColor(usedBy, healthScheme().onSurfaceVariant);
        texts->addWidget(usedBy);
        c.message = plainLabel(QString(), 12, card);
        c.message->setObjectName(QStringLiteral("servis-mesaj"));
        QFont italic = c.message->font();
        italic.setItalic(true);
        c.message->setFont(italic);
        c.message->setTextInteractionFlags(Qt::TextSelectableByMouse);
        texts->addWidget(c.message);
        list->addWidget(card);
        // The card is copied, but its labels are plain pointers to widgets owned by their Qt
        // parents.
        m_cards.push_back(c);
    }
    list->addStretch(1);
    // Gives the button and the cards their first texts and icons; until here the titles carry no
    // name.
    redraw();
}

ServiceHealthScreen::~ServiceHealthScreen() = default;

std::optional<ServiceResult> ServiceHealthScreen::resultFor(const QString& name) const
{
    const auto it = m_results.constFind(name);
    if (it == m_results.constEnd())
        return std::nullopt;
    return *it;
}

const ServiceHealthScreen::Card* ServiceHealthScreen::cardFor(const QString& name) const
{
    for (const Card& c : m_cards)
        if (c.name == name)
            return &c;
    return nullptr;
}

QString ServiceHealthScreen::statusText(const QString& name) const
{
    const Card* c = cardFor(name);
    return c ? c->status : QString();
}

QLabel* ServiceHealthScreen::messageLabel(const QString& name) const
{
    const Card* c = cardFor(name);
    return c ? c->message : nullptr;
}

// Results are cleared at the start, so a repeated check puts the cards of services with an address
// back to "bekliyor" until their turn comes.
QCoro::Task<> ServiceHealthScreen::check()
{
    // The button is disabled during a check, but check is public and can be called directly; a
    // second run would mix its results with the first.
    if (m_running)
        co_return;
    m_running = true;
    m_results.clear();
    m_spin->start();
    redraw();
    // The page may be deleted while a probe is awaited. The guard is taken before the first wait,
    // and no member may be touched after a wait until it has been tested.
    QPointer<ServiceHealthScreen> self(this);
    // The probes and options are local copies that live in the coroutine, so the reference held by
    // the loop stays valid across each wait, and options set during a run count only from the next
    // one.
    const std::vector<ServiceProbe> probes = serviceProbes(m_province);
    const ProbeOptions options = m_options;
    // One after another, never in parallel.
    for (const ServiceProbe& probe : probes) {
        const ServiceResult result = co_await probeService(probe, options);
        if (!self)
            co_return;
        m_results.insert(probe.name, result);
        redraw();
    }
    // The flag and the time must be set before the last redraw, which enables the button again and
    // shows the summary.
    m_running = false;
    m_lastCheck = TrClock::now();
    m_spin->stop();
    redraw();
}

void ServiceHealthScreen::redrawButton()
{
    const ColorScheme& s = healthScheme();
    const int total = static_cast<int>(m_cards.size());
    const int px = scaled(18);
    if (m_running) {
        // The number of results held is the progress: with two results and five cards the button
        // reads "(2/5)". Services without an address count too once their result is in.
        m_button->setText(QStringLiteral("Denetleniyor… (%1/%2)").arg(m_results.size()).arg(total));
        m_button->setIcon(spinnerIcon(px, m_spinAngle));
    } else {
        m_button->setText(kButton);
        m_button->setIcon(glyphIcon(QStringLiteral("network_check"), px, s.onPrimary));
    }
    m_button->setIconSize(QSize(px, px));
    m_button->setEnabled(!m_running);
}

void ServiceHealthScreen::redraw()
{
    const ColorScheme& s = healthScheme();
    redrawButton();

    // An earlier check keeps this branch active during a new one, so the summary is then recounted
    // from the results received so far.
    if (m_lastCheck) {
        // The services tried so far; those without an address are told apart.
        int tried = 0;
        int problems = 0;
        int notSetUp = 0;
        for (const ServiceResult& r : m_results) {
            if (r.status == ServiceStatus::notSetUp) {
                ++notSetUp;
                continue;
            }
            ++tried;
            // Slow or odd answers count as problems just like unreachable services.
            problems += r.status != ServiceStatus::ok ? 1 : 0;
        }
        // With two services working, one down and one without an address, tried is 3, problems 1
        // and notSetUp 1: the first sentence reports 1 of 3, and the last adds the one not tried.
        QStringList parts;
        if (problems > 0)
            parts << QStringLiteral("%1 servisten %2 tanesinde sorun var.").arg(tried).arg(problems);
        else if (tried > 0)
            parts << QStringLiteral("%1 servisin hepsi çalışıyor.").arg(tried);
        if (notSetUp > 0)
            parts << QStringLiteral("%1 servisin adresi bu sürümde ayarlanmamış; denenmedi.").arg(notSetUp);
        m_summary->setText(parts.join(QLatin1Char(' ')));
        // Red for at least one problem, green when all tried services work, and a neutral colour
        // when none was tried.
        setTextColor(m_summary, problems > 0 ? s.error : tried > 0 ? kHealthGreen : s.onSurfaceVariant);
    }
    m_summary->setVisible(m_lastCheck.has_value());

    for (Card& c : m_cards) {
        const std::optional<ServiceResult> result = resultFor(c.name);
        const StatusLook look = lookOf(result, m_running, c.setUp);
        showIcon(c.icon, look.icon, 24, look.color);
        QString word = look.word;
        // The division drops the remainder, so a count of 1999 is shown as 1 ms. A service that
        // was not tried gets no time.
        if (result && result->status != ServiceStatus::notSetUp)
            word += QStringLiteral(" · %1 ms").arg(result->elapsed.count() / 1000);
        // Kept without markup, because statusText returns it as it is.
        c.status = word;
        // The title is rich text, so the name has to be escaped before the status span is added.
        c.title->setText(c.name.toHtmlEscaped() + QStringLiteral("&nbsp;&nbsp; ") + statusSpan(word, look.color));
        const QString message = result ? result->message : QString();
        c.message->setText(message);
        c.message->setVisible(!message.isEmpty());
        setTextColor(c.message, look.color);
    }
}

void ServiceHealthScreen::changeEvent(QEvent* event)
{
    // The text scale changed: redraw the icons at the new size.
    if (event->type() == QEvent::FontChange && !m_cards.empty())
        redraw();
    QWidget::changeEvent(event);
}

} // namespace rudo
