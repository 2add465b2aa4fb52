#include "datapacks/ui/service_health_screen.h"

#include "core/tr_date.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/style_helpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace rudo {

namespace {

const QColor kGreen(0x38, 0x8E, 0x3C);
const QColor kOrange(0xEF, 0x6C, 0x00);
const QString kIntro = QStringLiteral("Uygulama dışarıdan veri alan servislere bağlı. Bir ekran boş geliyorsa "
                                      "sebebini burada görebilirsiniz.");
const QString kButton = QStringLiteral("Servisleri denetle");

const ColorScheme& scheme() { return AppTheme::current().scheme; }

// A rounded frame filled with a colour of the theme.
class RoundedPanel : public QFrame {
public:
    RoundedPanel(QColor ColorScheme::*fill, double radius, QWidget* parent)
        : QFrame(parent), m_fill(fill), m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        p.fillPath(path, scheme().*m_fill);
    }

private:
    QColor ColorScheme::*m_fill;
    double m_radius;
};

struct StatusLook {
    QString icon;
    QColor color;
    QString word;
};

StatusLook lookOf(const std::optional<ServiceResult>& result, bool running)
{
    if (!result)
        return {QStringLiteral("radio_button_unchecked"), scheme().outline,
                running ? QStringLiteral("bekliyor") : QStringLiteral("denetlenmedi")};
    switch (result->status) {
    case ServiceStatus::ok:
        return {QStringLiteral("check_circle"), kGreen, QStringLiteral("çalışıyor")};
    case ServiceStatus::degraded:
        return {QStringLiteral("warning"), kOrange, QStringLiteral("sorunlu")};
    case ServiceStatus::down:
        break;
    }
    return {QStringLiteral("error"), scheme().error, QStringLiteral("ulaşılamıyor")};
}

// One frame of the busy indicator: three quarters of a circle turned by `angle` degrees.
QPixmap spinnerFrame(int size, int angle, const QColor& color, qreal dpr)
{
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double pen = std::max(2.0, size / 8.0);
    p.setPen(QPen(color, pen, Qt::SolidLine, Qt::RoundCap));
    const QRectF r = QRectF(0, 0, size, size).adjusted(pen, pen, -pen, -pen);
    p.drawArc(r, -angle * 16, 270 * 16);
    return pm;
}

} // namespace

ServiceHealthScreen::ServiceHealthScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("serviceHealthScreen"));
    setWindowTitle(QStringLiteral("Servis Durumu"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("Servis Durumu"), this));

    auto* area = new QScrollArea(this);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* canvas = new QWidget(area);
    auto* outer = new QHBoxLayout(canvas);
    outer->setContentsMargins(16, 16, 16, 16);
    auto* column = new QWidget(canvas);
    column->setMaximumWidth(720);
    outer->addStretch(0);
    outer->addWidget(column, 1, Qt::AlignTop);
    outer->addStretch(0);
    auto* list = new QVBoxLayout(column);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(12);
    area->setWidget(canvas);
    root->addWidget(area, 1);

    // The panel: what the screen is for and, after a check, the summary.
    auto* panel = new RoundedPanel(&ColorScheme::surfaceContainerHighest, 16, column);
    panel->setObjectName(QStringLiteral("servis-panel"));
    auto* pv = new QVBoxLayout(panel);
    pv->setContentsMargins(16, 14, 16, 14);
    pv->setSpacing(8);
    auto* intro = plainLabel(kIntro, 14, panel);
    setTextColor(intro, scheme().onSurface);
    pv->addWidget(intro);
    m_summary = plainLabel(QString(), 14, panel, QFont::Bold);
    m_summary->setObjectName(QStringLiteral("servis-ozet"));
    m_summary->hide();
    pv->addWidget(m_summary);
    list->addWidget(panel);

    m_button = new QPushButton(kButton, column);
    m_button->setObjectName(QStringLiteral("servis-kontrol"));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setMinimumHeight(48);
    {
        const ColorScheme& s = scheme();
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
    connect(m_button, &QPushButton::clicked, this, [this] { check(); });

    m_spin = new QTimer(this);
    m_spin->setInterval(80);
    connect(m_spin, &QTimer::timeout, this, [this] {
        m_spinAngle = (m_spinAngle + 30) % 360;
        redrawButton();
    });

    for (const ServiceProbe& probe : serviceProbes()) {
        auto* card = new RoundedPanel(&ColorScheme::surfaceContainerLow, 16, column);
        card->setObjectName(QStringLiteral("servis-kart"));
        card->setProperty("service", probe.name);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(16, 12, 16, 12);
        row->setSpacing(14);
        Card c;
        c.name = probe.name;
        c.icon = new QLabel(card);
        row->addWidget(c.icon, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        // The name in bold with the status word after it, on the same line while
        // it fits; in a narrow window the status flows onto the next line.
        c.title = plainLabel(QString(), 15, card, QFont::Bold);
        c.title->setObjectName(QStringLiteral("servis-baslik"));
        c.title->setTextFormat(Qt::RichText);
        setTextColor(c.title, scheme().onSurface);
        texts->addWidget(c.title);
        auto* usedBy = plainLabel(probe.usedBy, 13, card);
        setTextColor(usedBy, scheme().onSurfaceVariant);
        texts->addWidget(usedBy);
        c.message = plainLabel(QString(), 12, card);
        c.message->setObjectName(QStringLiteral("servis-mesaj"));
        QFont italic = c.message->font();
        italic.setItalic(true);
        c.message->setFont(italic);
        c.message->setTextInteractionFlags(Qt::TextSelectableByMouse);
        texts->addWidget(c.message);
        row->addLayout(texts, 1);
        list->addWidget(card);
        m_cards.push_back(c);
    }
    list->addStretch(1);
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

QCoro::Task<> ServiceHealthScreen::check()
{
    if (m_running)
        co_return;
    m_running = true;
    m_results.clear();
    m_spin->start();
    redraw();
    QPointer<ServiceHealthScreen> self(this);
    const std::vector<ServiceProbe> probes = serviceProbes();
    const ProbeOptions options = m_options;
    // One after another, never in parallel.
    for (const ServiceProbe& probe : probes) {
        const ServiceResult result = co_await probeService(probe, options);
        if (!self)
            co_return;
        m_results.insert(probe.name, result);
        redraw();
    }
    m_running = false;
    m_lastCheck = TrClock::now();
    m_spin->stop();
    redraw();
}

void ServiceHealthScreen::redrawButton()
{
    const ColorScheme& s = scheme();
    const int total = static_cast<int>(m_cards.size());
    const int px = scaled(18);
    QIcon icon;
    if (m_running) {
        m_button->setText(QStringLiteral("Denetleniyor… (%1/%2)").arg(m_results.size()).arg(total));
        QColor muted = s.onSurface;
        muted.setAlphaF(0.38f);
        for (qreal dpr : {1.0, 2.0}) {
            const QPixmap frame = spinnerFrame(px, m_spinAngle, muted, dpr);
            icon.addPixmap(frame, QIcon::Normal);
            icon.addPixmap(frame, QIcon::Disabled);
        }
    } else {
        m_button->setText(kButton);
        for (qreal dpr : {1.0, 2.0})
            icon.addPixmap(MaterialIcons::pixmap(QStringLiteral("network_check"), px, s.onPrimary, dpr));
    }
    m_button->setIcon(icon);
    m_button->setIconSize(QSize(px, px));
    m_button->setEnabled(!m_running);
}

void ServiceHealthScreen::redraw()
{
    const ColorScheme& s = scheme();
    redrawButton();

    if (m_lastCheck) {
        const int n = static_cast<int>(m_results.size());
        int problems = 0;
        for (const ServiceResult& r : m_results)
            problems += r.status != ServiceStatus::ok ? 1 : 0;
        if (problems > 0) {
            m_summary->setText(QStringLiteral("%1 servisten %2 tanesinde sorun var.").arg(n).arg(problems));
            setTextColor(m_summary, s.error);
        } else {
            m_summary->setText(QStringLiteral("%1 servisin hepsi çalışıyor.").arg(n));
            setTextColor(m_summary, kGreen);
        }
    }
    m_summary->setVisible(m_lastCheck.has_value());

    for (Card& c : m_cards) {
        const std::optional<ServiceResult> result = resultFor(c.name);
        const StatusLook look = lookOf(result, m_running);
        showIcon(c.icon, look.icon, 24, look.color);
        QString word = look.word;
        if (result)
            word += QStringLiteral(" · %1 ms").arg(result->elapsed.count() / 1000);
        c.status = word;
        QString nonBreaking = word.toHtmlEscaped();
        nonBreaking.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
        c.title->setText(QStringLiteral("%1&nbsp;&nbsp; <span style=\"font-size: %2pt; color: %3;\">%4</span>")
                             .arg(c.name.toHtmlEscaped(), QString::number(TextScale::font(12).pointSizeF(), 'f', 1),
                                  look.color.name(), nonBreaking));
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
