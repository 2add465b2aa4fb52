/*
 * Shows the first stored news entry of the user's own chamber as a tile, and shrinks to nothing
 * when there is none. refresh() rebuilds the tile from the login, the feature switch and the
 * stored news; it runs at construction, when AuthController reports a change and when the parent
 * is shown. The panel filters the events of both its parent and the tile. Press, release and the
 * m_longPress timer share m_longPressed, which separates a tap, opening the chambers screen, from
 * a hold, opening the news link.
 */
#include "central/ui/home_chamber_panel.h"

#include "accounts/auth_controller.h"
#include "accounts/user_access.h"
#include "central/chamber_news.h"
#include "central/ui/chambers_screen.h"
#include "central/ui/feed_widgets.h"
#include "core/background_tasks.h"
#include "core/safe_link.h"
#include "core/url_launcher.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/elided_label.h"
#include "widgets/material_icons.h"
#include "widgets/style_helpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace rudo {

namespace {
// A plain-text label of at most two lines, the second cut with an ellipsis.
class ChamberLineLabel : public QLabel {
public:
    ChamberLineLabel(QString text, QWidget* parent) : QLabel(parent), m_full(std::move(text))
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(false);
        // With the Ignored policy a long title cannot widen the tile; the text is cut to the width
        // the layout gives.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setText(m_full);
    }
    const QString& fullText() const { return m_full; }
    // The height is two lines whatever the text, so wrapping or shortening it does not change the
    // tile's height.
    QSize sizeHint() const override { return {QLabel::sizeHint().width(), 2 * fontMetrics().lineSpacing()}; }
    QSize minimumSizeHint() const override { return {0, fontMetrics().lineSpacing()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // Wraps m_full rather than the text now shown, so a label that grows wider gets back words
        // it had cut.
        const QString shown = wrappedLines(m_full, font(), std::max(20, width()), 2).join(QLatin1Char('\n'));
        // Setting a label's text can make the layout run again; skipping an equal text keeps a
        // resize from leading to another one.
        if (shown != text())
            setText(shown);
    }

private:
    QString m_full;
};
} // namespace

HomeChamberPanel::HomeChamberPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("homeChamberPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(kLongPressMs);
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        // The button is still down when the timer fires. The flag tells the release that follows
        // not to open the chambers screen as well.
        m_longPressed = true;
        openLink();
    });
    connect(&AuthController::instance(), &AuthController::changed, this, &HomeChamberPanel::refresh);
    // The home page shown again (back from the chambers screen) reads the
    // stored news again.
    if (parent)
        parent->installEventFilter(this);
    refresh();
}

void HomeChamberPanel::refresh()
{
    delete m_tile;
    m_tile = nullptr;
    m_title.clear();
    m_link.clear();

    const bool loggedIn = AuthController::instance().currentUser().has_value();
    std::optional<Chamber> own;
    std::optional<ChamberNewsCache> news;
    if (UserAccess::instance().isEnabledFor(AppFeature::chambers, loggedIn))
        own = ownChamber();
    if (own)
        news = ChamberNewsService::instance().cached(*own);
    // Covers a switched-off feature, no own chamber, nothing stored and an empty store alike.
    // m_tile is already null here, so isShown() answers false.
    if (!news || news->entries.isEmpty()) {
        setFixedSize(0, 0);
        hide();
        return;
    }

    const ColorScheme& s = AppTheme::current().scheme;
    m_title = news->entries.first().title;
    m_link = news->entries.first().link;
    m_tile = new QFrame(this);
    m_tile->setObjectName(QStringLiteral("home-chamber"));
    m_tile->setCursor(Qt::PointingHandCursor);
    m_tile->setStyleSheet(
        QStringLiteral("QFrame#home-chamber { background: %1; border-radius: 14px; }").arg(rgb(s.surfaceContainerLow)));
    m_tile->setToolTip(m_link.isEmpty() ? QString() : QStringLiteral("Basılı tutun: haberi aç"));
    m_tile->installEventFilter(this);
    auto* row = new QHBoxLayout(m_tile);
    row->setContentsMargins(12, 10, 8, 10);
    row->setSpacing(10);
    row->addWidget(MaterialIcons::label(QStringLiteral("campaign"), scaled(24), s.primary, m_tile), 0,
                   Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = plainLabel(own->name, 12, m_tile, QFont::Bold);
    name->setObjectName(QStringLiteral("home-chamber-ad"));
    setTextColor(name, s.onSurfaceVariant);
    texts->addWidget(name);
    auto* title = new ChamberLineLabel(m_title, m_tile);
    title->setObjectName(QStringLiteral("home-chamber-baslik"));
    TextScale::setFont(title, 14);
    texts->addWidget(title);
    row->addLayout(texts, 1);
    row->addWidget(MaterialIcons::label(QStringLiteral("chevron_right"), scaled(22), s.onSurfaceVariant, m_tile), 0,
                   Qt::AlignVCenter);
    layout()->addWidget(m_tile);
    // setFixedSize(0, 0) in the empty case pins both minimum and maximum to zero. Both must be
    // lifted, or the tile would stay invisible after show().
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    show();
}

void HomeChamberPanel::openChambers()
{
    if (AppShell* shell = AppShell::of(this))
        startDetached(shell->push(new ChambersScreen), QStringLiteral("HomeChamberPanel.open"));
}

void HomeChamberPanel::openLink()
{
    // A failure here shows nothing.
    if (const auto link = safeHttpLink(m_link))
        UrlLauncher::open(QUrl::fromEncoded(link->toUtf8()));
}

bool HomeChamberPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The parent's event is only observed: returning false lets the parent handle its own show as
    // usual.
    if (watched == parent() && event->type() == QEvent::Show) {
        refresh();
        return false;
    }
    if (watched != m_tile || !m_tile)
        return false;
    // The tile gets every kind of event: only press and release are mouse events.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_longPressed = false;
            // Without a link the timer never starts, so even a long hold ends as a tap.
            if (!m_link.isEmpty())
                m_longPress.start();
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (auto* mouse = static_cast<QMouseEvent*>(event); mouse->button() == Qt::LeftButton) {
            // Stopped before the check, so a quick release cannot open the link later. Released
            // after 300 ms, the flag is still false and the chambers screen opens; after 700 ms
            // the timer has fired at 600 ms, the link was opened and the tap is skipped.
            m_longPress.stop();
            // The position is relative to the tile, so a press dragged off it and released outside
            // does nothing.
            if (!m_longPressed && m_tile->rect().contains(mouse->position().toPoint()))
                openChambers();
            m_longPressed = false;
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace rudo
