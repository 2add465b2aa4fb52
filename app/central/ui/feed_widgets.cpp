/*
 * Supplies small building blocks for feed pages: breaking text into lines, themed widgets, a
 * spinner and link opening. The pieces stand alone, except that openWebLink() filters a link and
 * passes it on to openOutsideAddress(), which launches it and reports failure.
 */
#include "central/ui/feed_widgets.h"

#include "core/safe_link.h"
#include "core/url_launcher.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTextLayout>
#include <QToolButton>
#include <QUrl>

namespace rudo {

QStringList wrappedLines(const QString& text, const QFont& font, int width, int maxLines)
{
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width must be set before textLength() is read, because it decides how much text the
        // line takes.
        line.setLineWidth(width);
        if (maxLines > 0 && lines.size() == maxLines - 1) {
            const QString rest = text.mid(line.textStart());
            lines.append(QFontMetrics(font).elidedText(rest.simplified(), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    if (lines.isEmpty())
        lines.append(QString());
    return lines;
}

QLabel* feedErrorBand(const QString& text, const QString& key, QWidget* parent)
{
    const ColorScheme& s = AppTheme::current().scheme;
    auto* band = new QLabel(text, parent);
    band->setObjectName(key);
    band->setTextFormat(Qt::PlainText);
    band->setWordWrap(true);
    TextScale::setFont(band, 13);
    band->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; padding: 10px; }")
                            .arg(rgb(s.errorContainer), rgb(s.onErrorContainer)));
    // As high as its text: on a page with nothing else shown it must not fill the page.
    band->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    return band;
}

QProgressBar* thinProgressBar(QWidget* parent)
{
    const ColorScheme& s = AppTheme::current().scheme;
    auto* bar = new QProgressBar(parent);
    // A minimum and maximum of 0 make Qt show a busy bar instead of a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: %1; }"
                                      "QProgressBar::chunk { background: %2; }")
                           .arg(rgb(s.primaryContainer), rgb(s.primary)));
    return bar;
}

QToolButton* feedGlyphButton(const QString& glyph, const QString& tooltip, const QString& key, int size,
                             QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(key);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setFont(MaterialIcons::font(scaled(size)));
    button->setText(MaterialIcons::resolve(glyph));
    button->setFixedSize(scaled(size) + 16, scaled(size) + 16);
    return button;
}

FeedSpinner::FeedSpinner(int size, QWidget* parent) : QWidget(parent)
{
    setFixedSize(scaled(size), scaled(size));
    m_timer.setInterval(40);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // 12 degrees every 40 ms makes a full turn in 30 steps, about 1.2 s; the modulo keeps the
        // angle below 360.
        m_angle = (m_angle + 12) % 360;
        update();
    });
}

void FeedSpinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int pen = std::max(2, width() / 8);
    p.setPen(QPen(AppTheme::current().scheme.primary, pen, Qt::SolidLine, Qt::RoundCap));
    // The inset keeps the stroke inside the widget. drawArc() counts sixteenths of a degree,
    // counter-clockwise when positive, so the negated angle turns clockwise and 270 * 16 draws
    // three quarters of a circle.
    const QRectF r = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    p.drawArc(r, -m_angle * 16, 270 * 16);
}

void FeedSpinner::showEvent(QShowEvent*) { m_timer.start(); }

void FeedSpinner::hideEvent(QHideEvent*) { m_timer.stop(); }

bool openOutsideAddress(QWidget* context, const QUrl& address)
{
    if (UrlLauncher::open(address))
        return true;
    if (SnackBarHost* bar = SnackBarHost::of(context)) {
        bar->hideMessage();
        bar->showMessage(QStringLiteral("Bağlantı açılamadı."), 4000);
    }
    return false;
}

bool openWebLink(QWidget* context, const QString& link)
{
    const std::optional<QString> safe = safeHttpLink(link);
    if (!safe) {
        if (SnackBarHost* bar = SnackBarHost::of(context)) {
            bar->hideMessage();
            bar->showMessage(QStringLiteral("Bağlantı açılamadı."), 4000);
        }
        return false;
    }
    // fromEncoded() reads the link as already percent-encoded, so a %20 in it is not encoded a
    // second time.
    return openOutsideAddress(context, QUrl::fromEncoded(safe->toUtf8()));
}

} // namespace rudo
