/*
 * Computes an age from a birth date and a measurement date and shows it as years, months and days,
 * as completed months and as total days. The two dates are the only input: each setter stores its
 * date and calls render(), which rebuilds the output area from scratch. error() and age() derive
 * their answers from the dates on every call, so no computed result can go stale. The pickers are
 * coroutines that end in the same setters.
 */
#include "calculators/ui/yas_hesaplama_screen.h"

#include "calculators/ui/calc_screen_parts.h"
#include "calculators/ui/growth_ui_parts.h"
#include "core/tr_date.h"
#include "widgets/app_theme.h"
#include "widgets/calc_views.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/dialogs.h"
#include "widgets/material_icons.h"

#include <QCoro/QCoroTask>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace rudo {
namespace {

// The last completed month without the closing WHO note: 19 years × 12 = 228, so the note first
// appears at 229.
constexpr int kLastWhoMonth = 228;
// The last day whose note splits the total into weeks and days; 190 itself still does, 191 gets
// the general note.
constexpr qint64 kLastWeekNoteDay = 190;

// The one source of today for the default measurement date, the birth picker's limit and the
// future-date check, so these follow the same clock.
QDate ageToday() { return TrClock::now().date(); }

QString ageShortDate(const QDate& date) { return formatDateShort(date.startOfDay()); }

// One result of the calculator: a circular badge with the icon in the primary
// colour on a faint primary ground, then the caption, the value large and bold
// and the note small and muted, on a flat card.
class ResultTile : public QFrame {
public:
    // The key becomes the object name, and the value and note labels derive theirs from it, such
    // as "yas-days-value". The badge is painted here with the current primary colour, so a tile
    // keeps that colour until it is replaced by a new one.
    ResultTile(const QString& key, const QString& icon, const QString& caption, const QString& value,
               const QString& note)
    {
        setObjectName(key);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        const ColorScheme& s = AppTheme::current().scheme;
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 14, 16, 14);
        row->setSpacing(14);
        const int badgeSize = calcIconSize(44);
        auto* badge = new QLabel(this);
        badge->setFixedSize(badgeSize, badgeSize);
        badge->setPixmap(badgePixmap(icon, badgeSize, s.primary));
        badge->setAccessibleName(MaterialIcons::resolve(icon));
        row->addWidget(badge, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(calcText(caption, 14, QFont::Medium, {}, this));
        auto* valueLabel = calcText(value, 22, QFont::Bold, {}, this);
        valueLabel->setObjectName(key + QStringLiteral("-value"));
        texts->addWidget(valueLabel);
        auto* noteLabel = calcText(note, 12, QFont::Normal, QStringLiteral("muted"), this);
        noteLabel->setObjectName(key + QStringLiteral("-note"));
        texts->addWidget(noteLabel);
        row->addLayout(texts, 1);
    }

protected:
    // Replaces QFrame's painting altogether, so no frame is drawn and the area outside the rounded
    // corners is left unfilled. The ground colour is read at each paint, unlike the badge colour.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        p.fillPath(path, AppTheme::current().scheme.surfaceContainerLow);
    }

private:
    // The pixmap holds size × dpr device pixels, but all drawing uses logical units: a size of 44
    // at a ratio of 2 gives 88 pixels a side, still drawn as 44. The ratio must be set before the
    // painter is opened for that scaling to apply.
    QPixmap badgePixmap(const QString& icon, int size, const QColor& primary) const
    {
        const qreal dpr = devicePixelRatioF();
        QPixmap pm(QSize(size, size) * dpr);
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        QColor faint = primary;
        faint.setAlphaF(0.14);
        p.setPen(Qt::NoPen);
        p.setBrush(faint);
        p.drawEllipse(QRectF(0, 0, size, size));
        // Keeps the 24 to 44 proportion at other icon sizes. Multiplying first matters, as 24 / 44
        // alone is 0 in integers: 44 gives 24 with a margin of 10, and 50 gives 27 with a margin
        // of 11.5.
        const int glyph = size * 24 / 44;
        const QPixmap g = MaterialIcons::pixmap(icon, glyph, primary, dpr);
        p.drawPixmap(QPointF((size - glyph) / 2.0, (size - glyph) / 2.0), g);
        return pm;
    }
};

} // namespace

QString YasHesaplamaScreen::title() { return QStringLiteral("Yaş Hesaplama"); }

QStringList YasHesaplamaScreen::sources() { return {}; }

// The measurement date starts as today, while the birth date stays empty until one is set. The
// buttons are created without text because render() writes their labels, so both buttons and
// m_output must exist before that final call.
YasHesaplamaScreen::YasHesaplamaScreen(QWidget* parent) : QWidget(parent), m_measurement(ageToday())
{
    setObjectName(QStringLiteral("yasHesaplamaScreen"));
    setWindowTitle(title());
    calcScreenFrame(this, title());
    QVBoxLayout* column = calcPageColumn(this);

    auto* dates = new AdaptiveRow;
    m_birthButton = new OutlinedIconButton(QStringLiteral("cake"), QString());
    m_birthButton->setObjectName(QStringLiteral("yas-birth-pick"));
    m_measurementButton = new OutlinedIconButton(QStringLiteral("calendar_today"), QString());
    m_measurementButton->setObjectName(QStringLiteral("yas-measure-pick"));
    dates->addWidget(m_birthButton);
    dates->addWidget(m_measurementButton);
    column->addWidget(dates);
    m_today = makeTextButton(QStringLiteral("Ölçüm tarihini bugüne ayarla"));
    TextScale::setFont(m_today, 14, QFont::DemiBold);
    column->addWidget(m_today, 0, Qt::AlignRight);

    m_output = calcOutputArea(column);
    column->addStretch(1);

    connect(m_birthButton, &QPushButton::clicked, this, [this] { pickBirth(); });
    connect(m_measurementButton, &QPushButton::clicked, this, [this] { pickMeasurement(); });
    connect(m_today, &QPushButton::clicked, this, [this] { setMeasurementDate(ageToday()); });
    m_appearance = calcAppearanceKey();
    render();
}

QPushButton* YasHesaplamaScreen::birthButton() const { return m_birthButton; }
QPushButton* YasHesaplamaScreen::measurementButton() const { return m_measurementButton; }

// Stores the date unchecked; an unusable one shows up as the error box that render() takes from
// error().
void YasHesaplamaScreen::setBirthDate(const QDate& date)
{
    m_birth = date;
    render();
}

void YasHesaplamaScreen::setMeasurementDate(const QDate& date)
{
    m_measurement = date;
    render();
}

// No birth date means no error, only nothing to compute yet. The order decides the message: with a
// birth date of tomorrow and a measurement today both tests hold, and the future-date text wins.
// Equal dates pass, giving an age of zero days.
std::optional<QString> YasHesaplamaScreen::error() const
{
    if (!m_birth)
        return std::nullopt;
    if (*m_birth > ageToday())
        return QStringLiteral("Doğum tarihi gelecekte olamaz.");
    if (m_measurement < *m_birth)
        return QStringLiteral("Ölçüm tarihi doğum tarihinden daha eski olamaz.");
    return std::nullopt;
}

std::optional<ClinicalAge> YasHesaplamaScreen::age() const
{
    // Both tests are needed, since error() is also empty without a birth date. Past this line the
    // measurement is never before the birth.
    if (!m_birth || error())
        return std::nullopt;
    return calculateClinicalAge(*m_birth, m_measurement);
}

// Today is taken once, so the latest date on offer and the fallback start date agree even if
// midnight passes. An empty pick leaves the dates and the output as they were.
QCoro::Task<void> YasHesaplamaScreen::pickBirth()
{
    QPointer<YasHesaplamaScreen> self(this);
    const QDate now = ageToday();
    const QDate initial = m_birth.value_or(now);
    const std::optional<QDate> picked = co_await pickDate(this, initial, QDate(1900, 1, 1), now,
                                                          QStringLiteral("Doğum tarihi"));
    // The screen may be gone by the time the dialog answers, so the pointer is tested before any
    // member is used.
    if (self && picked)
        setBirthDate(*picked);
}

QCoro::Task<void> YasHesaplamaScreen::pickMeasurement()
{
    QPointer<YasHesaplamaScreen> self(this);
    const QDate now = ageToday();
    // A future date may be chosen, to compute the age on a coming day.
    const std::optional<QDate> picked = co_await pickDate(this, m_measurement, QDate(1900, 1, 1),
                                                          QDate(now.year() + 10, 12, 31),
                                                          QStringLiteral("Ölçüm / değerlendirme tarihi"));
    if (self && picked)
        setMeasurementDate(*picked);
}

void YasHesaplamaScreen::render()
{
    m_birthButton->setText(m_birth ? QStringLiteral("Doğum: ") + ageShortDate(*m_birth)
                                   : QStringLiteral("Doğum tarihi seç"));
    m_measurementButton->setText(QStringLiteral("Ölçüm: ") + ageShortDate(m_measurement));
    // Cleared before any branch, so the early returns below leave just the error box or just the
    // hint, with no tiles from earlier dates.
    clearLayout(m_output);
    // Tested before age(), which is empty both for bad dates and for a missing birth date; after
    // this branch an empty age can only mean that no birth date is set.
    if (const std::optional<QString> message = error()) {
        m_output->addWidget(new CalcErrorBox(*message, true));
        return;
    }
    const std::optional<ClinicalAge> a = age();
    if (!a) {
        auto* hint = calcText(
            QStringLiteral("Sonuç için doğum tarihini seçin. Ölçüm tarihi varsayılan olarak bugündür."), 14);
        hint->setObjectName(QStringLiteral("yas-hint"));
        hint->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().scheme.outline.name()));
        m_output->addWidget(hint);
        return;
    }
    m_output->addWidget(new ResultTile(QStringLiteral("yas-clinical"), QStringLiteral("cake"),
                                       QStringLiteral("Klinik yaş"), a->text(),
                                       QStringLiteral("Yıl, ay ve gün; artık yıl ve ay uzunlukları dahil.")));
    m_output->addWidget(new ResultTile(QStringLiteral("yas-months"), QStringLiteral("timeline"),
                                       QStringLiteral("Pediatrik büyüme (LMS) için toplam ay"),
                                       QString::number(a->totalMonths) + QStringLiteral(" Ay"),
                                       QStringLiteral("Tamamlanmış ay. DSÖ Z-skoru hesaplarında kullanılır.")));
    // Up to the limit the days are split by quotient and remainder: 100 days read as 14 weeks 2
    // days, and 190 as 27 weeks 1 day.
    const QString dayNote = a->totalDays > kLastWeekNoteDay
                                ? QStringLiteral("Doğumdan ölçüm tarihine geçen takvim günü.")
                                : QStringLiteral("Yenidoğan ve ilk 6 ay değerlendirmesi için: ")
                                      + QString::number(a->totalDays / 7) + QStringLiteral(" hafta ")
                                      + QString::number(a->totalDays % 7) + QStringLiteral(" gün.");
    m_output->addWidget(
        new ResultTile(QStringLiteral("yas-days"), QStringLiteral("today"), QStringLiteral("Bebekler için toplam gün"),
                       QStringLiteral("Toplam ") + QString::number(a->totalDays) + QStringLiteral(" gün"), dayNote));
    if (a->totalMonths > kLastWhoMonth) {
        auto* note = calcNote(QStringLiteral("Not: DSÖ büyüme standartları/referansları 19 yaşa (228 ay) kadardır."),
                              QStringLiteral("yas-who-note"));
        m_output->addWidget(note);
    }
}

void YasHesaplamaScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The badges and the hint take their colours when they are built, so a changed appearance
    // needs a full render(). The dates are members and survive it.
    if (calcAppearanceChanged(event, m_appearance))
        calcRebuildLater(this, [this] { render(); });
}

} // namespace rudo
