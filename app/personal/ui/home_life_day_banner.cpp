/*
 * Counts the days since a birth date and a graduation date, words them as Turkish sentences with
 * anniversary greetings, and keeps them current on the home screen. The inner banner works out its
 * texts once, in its constructor, so it is replaced rather than updated. The outer widget does the
 * replacing: the switch, the account, a palette change and a single-shot timer all lead to the
 * same rebuild, which also arms the timer again. Both take the time from TrClock, so the day that
 * is counted and the midnight that is awaited come from one clock.
 */
#include "personal/ui/home_life_day_banner.h"

#include "accounts/auth_controller.h"
#include "core/tr_date.h"
#include "personal/life_days.h"
#include "system/app_settings.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/style_helpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace rudo {

namespace {

constexpr double kTextSize = 14;

// The sentence of a span, plain and as rich text with the numbers emphasised.
std::pair<QString, QString> spanSentence(const QString& prefix, const LifeSpan& span, const QString& ending,
                                         const QColor& emphasis)
{
    // In Turkish a dot after a number makes it an ordinal, so 400 becomes "400." and reads as "the
    // 400th day".
    const QString n = groupThousands(span.totalDays) + QLatin1Char('.');
    const QString y = QString::number(span.years);
    const QString m = QString::number(span.months);
    const QString d = QString::number(span.days);
    // The ending has to begin with the word for days, because the last number has no unit of its
    // own. A span of 400 days, or 1 year, 1 month and 5 days, reads "Bugün hayatınızın 400. günü
    // yani 1 yıl 1 ay 5 gündür yaşıyorsunuz."
    const QString plain = prefix + n + QStringLiteral(" günü yani ") + y + QStringLiteral(" yıl ") + m
                          + QStringLiteral(" ay ") + d + QLatin1Char(' ') + ending;
    // The colour goes in as "#rrggbb", which is what QColor::name() returns, so any alpha in the
    // emphasis colour is dropped.
    const auto em = [&](const QString& text) {
        return QStringLiteral("<b style=\"color:%1\">%2</b>").arg(emphasis.name(), text.toHtmlEscaped());
    };
    // Same words in the same order as the plain sentence: change both together, or the accessible
    // name and the getters will differ from what is on screen. The prefix and ending are escaped
    // because the label parses this string as HTML.
    const QString rich = prefix.toHtmlEscaped() + em(n) + QStringLiteral(" günü yani ") + em(y)
                         + QStringLiteral(" yıl ") + em(m) + QStringLiteral(" ay ") + em(d) + QLatin1Char(' ')
                         + ending.toHtmlEscaped();
    return {plain, rich};
}

// Screen readers get the plain sentence as the accessible name, while the label itself shows the
// markup.
QLabel* sentenceLabel(const QString& key, const QString& rich, const QString& plain, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(key);
    label->setTextFormat(Qt::RichText);
    label->setText(rich);
    label->setAccessibleName(plain);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    TextScale::setFont(label, kTextSize);
    setTextColor(label, AppTheme::current().scheme.onSurface);
    return label;
}

// An icon and a bold line in the primary colour, centred.
QWidget* greeting(const QString& key, const QString& icon, const QString& text, QWidget* parent)
{
    const QColor primary = AppTheme::current().scheme.primary;
    auto* row = new QWidget(parent);
    row->setObjectName(key);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // This stretch and the equal one at the end share the spare width, which keeps icon and text
    // together in the middle.
    layout->addStretch(1);
    auto* glyph = new QLabel(row);
    showIcon(glyph, icon, 20, primary);
    layout->addWidget(glyph, 0, Qt::AlignVCenter);
    auto* label = plainLabel(text, kTextSize, row, QFont::Bold);
    // The text label is named after its row: "birthdayGreeting" holds "birthdayGreetingText".
    label->setObjectName(key + QStringLiteral("Text"));
    setTextColor(label, primary);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return row;
}

} // namespace

// Spaces around the text are ignored. An empty string or an impossible day such as "2023-02-30"
// yields an invalid QDate and so nothing.
std::optional<QDate> profileDate(const QString& text)
{
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// --- LifeDayBanner

LifeDayBanner::LifeDayBanner(std::optional<QDate> birth, std::optional<QDate> graduation, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("lifeDayBanner"));
    // Read once, so both spans and both anniversary checks use the same day even if midnight
    // passes during construction.
    const QDate today = TrClock::now().date();
    // A missing date and a date without a span are treated alike from here on: no sentence.
    const std::optional<LifeSpan> life = birth ? lifeSpanSince(*birth, today) : std::nullopt;
    const std::optional<LifeSpan> career = graduation ? lifeSpanSince(*graduation, today) : std::nullopt;
    if (!life && !career) {
        // Nothing to say: no space at all.
        setFixedSize(0, 0);
        hide();
        // m_empty is still true here and no layout exists, so paintEvent draws no background and
        // the owner can discard the widget through isEmpty().
        return;
    }
    m_empty = false;
    const ColorScheme& s = AppTheme::current().scheme;
    // Maximum makes the size hint the upper limit for the height, so a taller parent does not
    // stretch the banner.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(0);
    if (life) {
        const auto [plain, rich] = spanSentence(QStringLiteral("Bugün hayatınızın "), *life,
                                                QStringLiteral("gündür yaşıyorsunuz."), s.error);
        m_life = plain;
        column->addWidget(sentenceLabel(QStringLiteral("lifeSentence"), rich, plain, this));
    }
    // The gap separates the two sentences, so a single one gets no extra space.
    if (life && career)
        column->addSpacing(6);
    if (career) {
        const auto [plain, rich] = spanSentence(QStringLiteral("Bugün mesleğinizin "), *career,
                                                QStringLiteral("gündür eczacılık mesleğini icra ediyorsunuz."),
                                                s.error);
        m_career = plain;
        column->addWidget(sentenceLabel(QStringLiteral("careerSentence"), rich, plain, this));
    }
    if (birth && isAnniversary(*birth, today)) {
        m_birthday = QStringLiteral("Doğum gününüz kutlu olsun!");
        column->addSpacing(8);
        column->addWidget(greeting(QStringLiteral("birthdayGreeting"), QStringLiteral("cake"), m_birthday, this));
    }
    // The career span is required as well as the date, since its years are read for the text: 10
    // years give "Mezuniyetinizin 10. yıl dönümü kutlu olsun!"
    if (graduation && career && isAnniversary(*graduation, today)) {
        m_graduation = QStringLiteral("Mezuniyetinizin ") + QString::number(career->years)
                       + QStringLiteral(". yıl dönümü kutlu olsun!");
        column->addSpacing(8);
        column->addWidget(greeting(QStringLiteral("graduationGreeting"), QStringLiteral("school"), m_graduation, this));
    }
}

void LifeDayBanner::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_empty)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The fill is looked up on every paint, but the label colours were fixed in the constructor;
    // that is why a theme change needs a rebuild and not just a repaint.
    QColor fill = AppTheme::current().scheme.primaryContainer;
    fill.setAlphaF(0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
}

// --- HomeLifeDayBanner

HomeLifeDayBanner::HomeLifeDayBanner(QWidget* parent) : QWidget(parent), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("homeLifeDayBanner"));
    m_column->setContentsMargins(0, 0, 0, 0);
    // Each rebuild works out the distance to its own next midnight, so a repeating interval would
    // not fit.
    m_midnight.setSingleShot(true);
    connect(&m_midnight, &QTimer::timeout, this, &HomeLifeDayBanner::rebuild);
    connect(&AppSettings::instance(), &AppSettings::showLifeDayBannerChanged, this, &HomeLifeDayBanner::rebuild);
    connect(&AuthController::instance(), &AuthController::changed, this, &HomeLifeDayBanner::rebuild);
    rebuild();
}

// Drops the old banner, arms the timer and then decides from the current state whether a new
// banner is made. It can be called at any time and as often as needed.
void HomeLifeDayBanner::rebuild()
{
    if (m_banner) {
        m_column->removeWidget(m_banner);
        // Deletion waits for the event loop, since this can run inside a signal or event that is
        // still being delivered. Clearing m_banner right away keeps banner() from returning the
        // outgoing widget.
        m_banner->deleteLater();
        m_banner = nullptr;
    }
    // Armed before the checks, so the timer keeps running while the switch is off or nobody is
    // logged in. Starting a running QTimer restarts it, so extra rebuilds never leave two timeouts
    // pending.
    armMidnight();
    const std::optional<AppUser>& user = AuthController::instance().currentUser();
    const bool wanted = AppSettings::instance().showLifeDayBanner() && user && user->profile;
    if (wanted) {
        auto* banner = new LifeDayBanner(profileDate(user->profile->birthDate),
                                         profileDate(user->profile->graduationDate), this);
        // Only the banner knows whether its dates give any text, so it is built first and asked
        // afterwards. It is not yet in the layout or in m_banner and can be deleted at once.
        if (banner->isEmpty()) {
            delete banner;
        } else {
            m_banner = banner;
            m_column->addWidget(banner);
        }
    }
    // A hidden widget gets no room in its parent's layout, so nothing is left behind when there is
    // no banner.
    setVisible(m_banner != nullptr);
}

void HomeLifeDayBanner::armMidnight()
{
    const QDateTime now = TrClock::now();
    // startOfDay() gives the first moment of the day that exists, which matters where a clock
    // change skips 00:00.
    const QDateTime midnight = now.date().addDays(1).startOfDay();
    // A little after midnight, so the rebuild reads the new day.
    const qint64 ms = std::clamp<qint64>(now.msecsTo(midnight) + 50, 50, 25LL * 3600 * 1000);
    // With one second left the timer runs 1050 ms. The lower bound keeps a negative distance from
    // reaching the timer; the upper one, 25 hours, covers a day made longer by a clock change and
    // is 90,000,000 ms, which fits an int.
    m_midnight.start(int(ms));
}

void HomeLifeDayBanner::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The colours come from the theme: a new one (dark mode) redraws the banner.
    if (event->type() == QEvent::PaletteChange && m_banner)
        rebuild();
}

} // namespace rudo
