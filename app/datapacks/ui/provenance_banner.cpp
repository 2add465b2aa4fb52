/*
 * Turns a content item's source, source date and review status into a coloured strip with an icon
 * and one text. The text and the warning flag are worked out once, in the constructor, by static
 * functions that can also be called without a widget. The flag then picks the icon, the foreground
 * and the background. applyLook sets the icon and the text colour and runs again when the font,
 * palette or style changes, while paintEvent reads the background from the current theme at each
 * paint.
 */
#include "datapacks/ui/provenance_banner.h"

#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/style_helpers.h"

#include <QDate>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace rudo {

namespace {

constexpr double kRadius = 10.0;
constexpr int kIconSize = 20;

const QString kNoProvenance = QStringLiteral("Kaynak belirtilmemiş — kullanmadan önce birincil kaynağa bakın");
const QString kSeparator = QStringLiteral("  ·  ");

// A missing text and a blank one both become empty, so callers need only isEmpty to tell whether a
// field was given.
QString trimmed(const std::optional<QString>& text) { return text.value_or(QString()).trimmed(); }

// The banner text of a review status (a status it does not know is shown as written).
QString statusText(const QString& status)
{
    // The match is exact and case-sensitive: "resmi" is replaced, while "Resmi" comes back as
    // written.
    if (status == QLatin1String("resmi"))
        return QStringLiteral("Resmî kaynaktan aktarım");
    if (status == QLatin1String("derleme"))
        return QStringLiteral("Derleme — klinik doğrulama yapılmadı");
    if (status == QLatin1String("dogrulanmadi"))
        return QStringLiteral("Doğrulanmadı — kullanmadan önce birincil kaynağa bakın");
    if (status == QLatin1String("taslak"))
        return QStringLiteral("Taslak — gözden geçirilmedi, kullanmadan önce doğrulayın");
    return status;
}

} // namespace

QString ProvenanceBanner::bannerDate(const QString& text)
{
    const QString t = text.trimmed();
    // Plain dates and date-times (with seconds, fractions or an offset); the
    // day shown is the one written, whatever the offset.
    QDate date = QDate::fromString(t, Qt::ISODate);
    // Index 10 is the character after "yyyy-MM-dd", so only a text with a T or a space there gets
    // the second try. dt.date() is the day in the text's own offset: "2024-03-05T23:30:00+03:00"
    // gives 05.03.2024, with no conversion to local time.
    if (!date.isValid() && t.size() > 10 && (t.at(10) == QLatin1Char('T') || t.at(10) == QLatin1Char(' ')))
        if (const QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs); dt.isValid())
            date = dt.date();
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : text;
}

QString ProvenanceBanner::textFor(const ContentItem& item)
{
    const QString source = trimmed(item.source);
    const QString date = trimmed(item.sourceDate);
    const QString status = trimmed(item.reviewStatus);
    QStringList parts;
    if (source.isEmpty() && date.isEmpty() && status.isEmpty())
        parts << kNoProvenance;
    // Each named field adds its own part, in this order. A source "X" with the date "2024-03-05"
    // and no status gives "Kaynak: X  ·  Tarih: 05.03.2024".
    if (!source.isEmpty())
        parts << QStringLiteral("Kaynak: ") + source;
    if (!date.isEmpty())
        parts << QStringLiteral("Tarih: ") + bannerDate(date);
    if (!status.isEmpty())
        parts << statusText(status);
    return parts.join(kSeparator);
}

bool ProvenanceBanner::isWarningFor(const ContentItem& item)
{
    const QString status = trimmed(item.reviewStatus);
    const bool nothing = trimmed(item.source).isEmpty() && trimmed(item.sourceDate).isEmpty() && status.isEmpty();
    // An unknown status does not warn, even without a source and a date, because the item then
    // names something.
    return nothing || status == QLatin1String("dogrulanmadi") || status == QLatin1String("taslak");
}

ProvenanceBanner::ProvenanceBanner(const ContentItem& item, QWidget* parent)
    : QFrame(parent), m_warning(isWarningFor(item)), m_icon(new QLabel(this)), m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("provenance-banner"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    m_icon->setObjectName(QStringLiteral("provenance-icon"));
    m_text->setObjectName(QStringLiteral("provenance-text"));
    m_text->setText(textFor(item));
    // Without this, QLabel guesses the format and could render markup found in a source name.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    TextScale::setFont(m_text, 13, QFont::Bold);
    // The icon stays level with the first line when the text wraps; the stretch of 1 gives the
    // text the remaining width.
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
    applyLook();
}

QString ProvenanceBanner::text() const { return m_text->text(); }

void ProvenanceBanner::applyLook()
{
    const ColorScheme& s = AppTheme::current().scheme;
    const QColor fg = m_warning ? s.onErrorContainer : s.error;
    const QString glyph = m_warning ? QStringLiteral("warning_amber_rounded") : QStringLiteral("verified");
    const int px = scaled(kIconSize);
    m_icon->setPixmap(MaterialIcons::pixmap(glyph, px, fg, devicePixelRatioF()));
    m_icon->setFixedSize(px, px);
    m_icon->setAccessibleName(MaterialIcons::resolve(glyph));
    // The palette goes on the label, not on the banner: changing the banner's own palette would
    // send a PaletteChange back to changeEvent, which calls applyLook again.
    QPalette p = m_text->palette();
    p.setColor(QPalette::WindowText, fg);
    p.setColor(QPalette::Text, fg);
    m_text->setPalette(p);
    update();
}

void ProvenanceBanner::changeEvent(QEvent* event)
{
    // The theme or the text scale changed: redraw the icon at the new size and colours.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange
        || event->type() == QEvent::StyleChange)
        applyLook();
    QFrame::changeEvent(event);
}

void ProvenanceBanner::paintEvent(QPaintEvent*)
{
    const ColorScheme& s = AppTheme::current().scheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The corners outside this path stay unpainted, so what lies behind the banner shows there.
    path.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    p.fillPath(path, m_warning ? s.errorContainer : s.surfaceContainerHighest);
}

} // namespace rudo
