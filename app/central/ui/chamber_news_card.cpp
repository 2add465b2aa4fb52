/*
 * Draws one chamber's news from three pieces of state: the chamber, the cache last received and
 * the loading flag. The widgets are built once, and showCache refills them whenever that state
 * changes. Loads run as a coroutine that draws the loading state, awaits the news service and then
 * draws the outcome. A generation counter lets only the newest load write its result, and a
 * guarded pointer keeps a finished load from touching a deleted card.
 */
#include "central/ui/chamber_news_card.h"

#include "central/ui/feed_widgets.h"
#include "core/background_tasks.h"
#include "core/safe_link.h"
#include "core/tr_date.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/style_helpers.h"
#include "widgets/tappable_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace rudo {

namespace {

const QString kNoFeedNote = QStringLiteral(
    "Bu odanın sitesinde standart bir haber akışı bulunamadı; haberler odanın kendi sayfasından okunabilir.");

// One tappable entry row: bullet, title, date, open icon.
class EntryRow : public TappableFrame {
public:
    EntryRow(const FeedEntry& entry, std::function<void()> onTap, QWidget* parent)
        : TappableFrame(parent, std::move(onTap))
    {
        const ColorScheme& s = AppTheme::current().scheme;
        setObjectName(QStringLiteral("oda-haber-") + entry.link);
        setFocusPolicy(Qt::NoFocus);
        // The hover rule below needs a repaint when the pointer enters or leaves, and this
        // attribute makes Qt issue one.
        setAttribute(Qt::WA_Hover);
        // The style selector matches this property, so the rule hits the row and not its labels,
        // which are QFrames too.
        setProperty("feedRow", true);
        setStyleSheet(QStringLiteral("QFrame[feedRow=\"true\"]:hover { background: %1; border-radius: 8px; }")
                          .arg(rgba(s.onSurface, 0.06)));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(4, 4, 4, 4);
        row->setSpacing(8);
        auto* bullet = new QLabel(QStringLiteral("•"), this);
        setTextColor(bullet, s.primary);
        row->addWidget(bullet, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = plainLabel(entry.title, 14, this);
        // Titles come from the feed; without this, QLabel would detect markup such as "<b>x</b>"
        // and render it instead of showing the characters.
        title->setTextFormat(Qt::PlainText);
        title->setObjectName(QStringLiteral("oda-haber-baslik"));
        texts->addWidget(title);
        if (entry.date) {
            auto* date = plainLabel(formatDateTimeShort(entry.date->toLocalTime()), 12, this);
            date->setObjectName(QStringLiteral("oda-haber-tarih"));
            setTextColor(date, s.onSurfaceVariant);
            texts->addWidget(date);
        }
        row->addLayout(texts, 1);
        auto* open = MaterialIcons::label(QStringLiteral("open_in_new"), scaled(18), s.onSurfaceVariant, this);
        row->addWidget(open, 0, Qt::AlignVCenter);
    }
};

} // namespace

ChamberNewsCard::ChamberNewsCard(Chamber chamber, Opener onOpen, int limit, QWidget* parent)
    : QFrame(parent), m_chamber(std::move(chamber)), m_onOpen(std::move(onOpen)), m_limit(limit)
{
    const ColorScheme& s = AppTheme::current().scheme;
    setObjectName(QStringLiteral("chamberNewsCard"));
    setStyleSheet(QStringLiteral("QFrame#chamberNewsCard { background: %1; border-radius: 12px; }")
                      .arg(rgb(s.surfaceContainerLow)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(MaterialIcons::label(QStringLiteral("campaign"), scaled(22), s.primary, this), 0,
                      Qt::AlignVCenter);
    m_title = plainLabel({}, 15, this, QFont::Bold);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setObjectName(QStringLiteral("oda-haber-ad"));
    header->addWidget(m_title, 1);
    m_spinner = new FeedSpinner(20, this);
    m_spinner->setObjectName(QStringLiteral("oda-haber-yukleniyor"));
    header->addWidget(m_spinner, 0, Qt::AlignVCenter);
    m_refresh = feedGlyphButton(QStringLiteral("refresh"), QStringLiteral("Yenile"), QStringLiteral("oda-haber-yenile"),
                                20, this);
    connect(m_refresh, &QToolButton::clicked, this, [this] { load(true); });
    header->addWidget(m_refresh, 0, Qt::AlignVCenter);
    column->addLayout(header);

    m_entryHost = new QWidget(this);
    m_entries = new QVBoxLayout(m_entryHost);
    m_entries->setContentsMargins(0, 0, 0, 0);
    m_entries->setSpacing(2);
    column->addWidget(m_entryHost);

    m_message = plainLabel({}, 13, this);
    m_message->setObjectName(QStringLiteral("oda-haber-yok"));
    m_message->setTextFormat(Qt::PlainText);
    setTextColor(m_message, s.onSurfaceVariant);
    column->addWidget(m_message);

    m_site = new QPushButton(QStringLiteral("Odanın sitesini aç"), this);
    m_site->setObjectName(QStringLiteral("oda-sitesi-ac"));
    m_site->setFlat(true);
    m_site->setCursor(Qt::PointingHandCursor);
    m_site->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 6px 4px; text-align: left;"
                                         " font-weight: 600; }")
                              .arg(rgb(s.primary)));
    // The address is read from m_chamber at click time, so the button follows setChamber without
    // being connected again.
    connect(m_site, &QPushButton::clicked, this, [this] {
        if (const auto site = safeHttpLink(m_chamber.website); site && m_onOpen)
            m_onOpen(*site);
    });
    column->addWidget(m_site, 0, Qt::AlignLeft);

    // These calls come last because showCache uses every widget created above. m_loading starts as
    // true, so the first drawing shows the spinner and not the no-feed note.
    showCache();
    load(false);
}

void ChamberNewsCard::setChamber(const Chamber& chamber)
{
    // Only the name decides whether news is loaded. A changed web site under the same name is just
    // redrawn, and the cache stays.
    const bool other = chamber.name != m_chamber.name;
    m_chamber = chamber;
    if (!other) {
        showCache();
        return;
    }
    // runLoad redraws before it waits, so a cache left here would put the former chamber's entries
    // under the new name.
    m_cache.reset();
    load(false);
}

void ChamberNewsCard::load(bool force) { startDetached(runLoad(force), QStringLiteral("ChamberNewsCard.load")); }

QCoro::Task<> ChamberNewsCard::runLoad(bool force)
{
    // The card can be deleted while the coroutine waits, so after the co_await members are reached
    // through this pointer, once it has been checked.
    QPointer<ChamberNewsCard> self(this);
    // If a first load takes number 1 and setChamber then starts number 2, the first finds 1 != 2
    // on return and drops its result. The spinner stays until load 2 ends.
    const int generation = ++m_generation;
    // A copy, because setChamber can replace m_chamber during the wait.
    const Chamber chamber = m_chamber;
    m_loading = true;
    showCache();
    std::optional<ChamberNewsCache> cache;
    try {
        auto loading = ChamberNewsService::instance().load(chamber, force);
        cache = co_await std::move(loading);
    } catch (...) {
        // A failed store: the card leaves its loading state and the error goes
        // on to the error record.
        reportUncaughtError(exceptionText(std::current_exception()), QStringLiteral("ChamberNewsCard.load"));
    }
    // Only the latest load of the card counts (the chamber may have changed).
    if (!self || self->m_generation != generation)
        co_return;
    // After an exception there is no new cache, so the entries shown before stay and only the
    // loading state ends.
    if (cache)
        self->m_cache = std::move(cache);
    self->m_loading = false;
    self->showCache();
}

void ChamberNewsCard::showCache()
{
    m_title->setText(m_chamber.name + QStringLiteral(" — son haberler"));
    m_spinner->setVisible(m_loading);
    m_refresh->setVisible(!m_loading);

    // Taking an item out of the layout does not delete its widget, so both are deleted; otherwise
    // old rows would remain children of the host.
    while (QLayoutItem* item = m_entries->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<FeedEntry> entries = m_cache ? m_cache->entries : QList<FeedEntry>();
    // With a limit of 5 and eight entries, the first five get a row; a shorter list ends the loop
    // earlier.
    for (qsizetype i = 0; i < entries.size() && i < m_limit; ++i) {
        // The handler keeps its own copy of the link, since the entry list is local and gone by
        // the time of a tap.
        const QString link = entries[i].link;
        m_entries->addWidget(new EntryRow(
            entries[i],
            [this, link] {
                if (!link.isEmpty() && m_onOpen)
                    m_onOpen(link);
            },
            m_entryHost));
    }
    m_entryHost->setVisible(!entries.isEmpty());

    // While a load runs the spinner stands in for the message. Afterwards an empty card shows the
    // cache's error text, or the no-feed note when there is none.
    const bool showMessage = entries.isEmpty() && !m_loading;
    m_message->setText(m_cache && m_cache->error ? *m_cache->error : kNoFeedNote);
    m_message->setVisible(showMessage);
    // Only a site that is a web address is offered.
    m_site->setVisible(safeHttpLink(m_chamber.website).has_value());
}

} // namespace rudo
