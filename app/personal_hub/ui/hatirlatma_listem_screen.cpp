/*
 * Builds a screen of tappable cards, one per entry of features(), each with a count of current
 * reminders, and a bell showing their sum. Reminders are loaded once per reload() and matched to
 * cards by the prefixes of their ids; the same prefixes yield the boxes whose locks must be
 * reported. setCount() then updates each card, and showBellCount() receives the sum together with
 * the text on missing reminders. The feature's index ties m_features, m_cards and m_trailings
 * together, so the constructor fills them in step before its first reload(). Pages opened through
 * open() lead back to reload() when they close.
 */
#include "personal_hub/ui/hatirlatma_listem_screen.h"

#include "core/background_tasks.h"
#include "personal/record_box.h"
#include "personal/ui/appointment_list_screen.h"
#include "personal/ui/special_day_list_screen.h"
#include "personal_hub/ui/personal_hubs.h"
#include "personal_hub/ui/reminder_screen_support.h"
#include "personal_hub/ui/reminders_screen.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/list_card.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace rudo {
namespace {

using namespace Qt::Literals::StringLiterals;

const QColor kBadgeRed(0xE53935);

// A red pill with the count in white.
QLabel* countBadge(int count, int size, QWidget* parent)
{
    // The size is a minimum, so a longer number widens the label from a circle into a pill. If
    // scaled(24) gives 24, the radius is 12 and the side padding 4, as the division is between
    // integers.
    auto* badge = new QLabel(QString::number(count), parent);
    badge->setAlignment(Qt::AlignCenter);
    TextScale::setFont(badge, size * 0.55, QFont::Bold);
    const int h = scaled(size);
    badge->setMinimumSize(h, h);
    badge->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: white; border-radius: %2px; padding: 0 %3px; }")
            .arg(rgb(kBadgeRed))
            .arg(h / 2)
            .arg(h / 5));
    return badge;
}

} // namespace

std::vector<HatirlatmaListemScreen::Feature> HatirlatmaListemScreen::features()
{
    // The order here is the order of the cards. Titles must differ, because m_counts is keyed by
    // them, and a prefix listed under two features would be counted twice in the bell's sum.
    return {
        {u"Randevularım"_s,
         u"Görüşmeler ve doktor muayeneleri"_s,
         u"event_note_outlined"_s,
         QColor(0x00ACC1),
         {u"randevu_"_s, u"doktor_"_s},
         [] { return new AppointmentListScreen; }},
        {u"Özel Günler"_s,
         u"Doğum günleri, yıl dönümleri ve özel günler"_s,
         u"star_outline"_s,
         QColor(0xFFA000),
         {u"ozelgun_"_s, u"dogumgunu_"_s},
         [] { return new SpecialDayListScreen; }},
    };
}

HatirlatmaListemScreen::HatirlatmaListemScreen(QWidget* parent) : QWidget(parent), m_features(features())
{
    setObjectName(QStringLiteral("HatirlatmaListemScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new AppBar(u"Hatırlatma Listem"_s, this);
    m_bell = appBarGlyphButton(u"notifications"_s, u"Hatırlatmalar"_s, u"hatirlatmalar-zil"_s, bar);
    // Both badges are children of the bell and sit in no layout, so placeBellBadges() has to
    // position them whenever the bell is resized. The count badge lets mouse events through, so
    // that a click on it still reaches the bell.
    m_bellBadge = countBadge(0, 16, m_bell);
    m_bellBadge->setObjectName(u"zil-rozet"_s);
    m_bellBadge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_bellBadge->hide();
    m_bellLock = lockedBellBadge(16, m_bell);
    m_bellLock->hide();
    bar->addAction(m_bell);
    outer->addWidget(bar);
    m_bell->installEventFilter(this);
    connect(m_bell, &QToolButton::clicked, this, [this] {
        std::function<QWidget*()> build = [] { return new RemindersScreen; };
        startDetached(open(std::move(build)), u"HatirlatmaListem.open"_s);
    });

    m_body = new QWidget(this);
    outer->addWidget(m_body, 1);
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = scrollingColumn(m_body, 720);
    column->setSpacing(8);
    for (std::size_t i = 0; i < m_features.size(); ++i) {
        const Feature& f = m_features[i];
        // The subtitle wraps: it tells why while a box of the count is locked.
        auto* card = hubCard(f.icon, f.color, f.title, f.subtitle, m_body);
        card->setObjectName(u"ozellik-"_s + QString::number(i));
        column->addWidget(card);
        m_cards.push_back(card);
        // Holds the slot so that setCount() can write by index in the first reload().
        m_trailings.push_back(nullptr);
        // The index is captured instead of the loop's reference, and the builder is copied before
        // it is moved, so the card can be tapped again.
        connect(card, &ListCard::tapped, this, [this, i] {
            std::function<QWidget*()> build = m_features[i].build;
            startDetached(open(std::move(build)), u"HatirlatmaListem.open"_s);
        });
    }
    column->addStretch(1);

    m_notice = textLabel(QString(), 15, this, u"muted"_s);
    m_notice->setObjectName(u"hatirlatma-listem-uyari"_s);
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setContentsMargins(24, 24, 24, 24);
    m_notice->hide();
    // The notice and the body have the same stretch, and reload() shows exactly one of them, so
    // either fills the space below the bar.
    outer->addWidget(m_notice, 1);

    // Must come last: reload() uses the cards, the bell badges and the notice.
    reload();
}

// isHidden() looks at the label's own state. isVisible() would also be false while the screen
// itself is not shown yet, and the text would be lost.
QString HatirlatmaListemScreen::bellBadge() const { return m_bellBadge->isHidden() ? QString() : m_bellBadge->text(); }

bool HatirlatmaListemScreen::bellLocked() const { return !m_bellLock->isHidden(); }

QString HatirlatmaListemScreen::notice() const { return m_notice->isHidden() ? QString() : m_notice->text(); }

// Shows one of three endings on the card: a lock when `locked` has text, whatever the count; a red
// badge from 1 on; a chevron for 0. The number goes into m_counts even when the lock is shown, so
// count() can return a partial figure.
void HatirlatmaListemScreen::setCount(std::size_t feature, int count, const QString& locked)
{
    m_counts.insert(m_features[feature].title, count);
    // A locked box's reminders read as none: the card tells why in place of
    // its subtitle and shows no count that would pass for the whole.
    if (auto* subtitle = m_cards[feature]->findChild<QLabel*>(u"kart-alt"_s))
        subtitle->setText(locked.isEmpty() ? m_features[feature].subtitle : locked);
    QWidget* trailing = nullptr;
    if (!locked.isEmpty()) {
        trailing = lockedCountMark();
    } else if (count >= 1) {
        trailing = countBadge(count, 24, nullptr);
        trailing->setObjectName(u"sayi-rozet"_s);
    } else {
        trailing = MaterialIcons::label(u"chevron_right"_s, scaled(24), AppTheme::current().scheme.onSurfaceVariant);
        trailing->setObjectName(u"ok"_s);
    }
    m_cards[feature]->setTrailing(trailing);
    m_trailings[feature] = trailing;
}

// Reads first, then switches between notice and body, then counts. With a login or read problem
// the entries stay empty, so the counts drop to 0 and no lock texts are asked for.
void HatirlatmaListemScreen::reload()
{
    std::vector<ReminderEntry> entries;
    QString problem;
    if (!personalRecordsAvailable()) {
        problem = personalLoginText();
    } else {
        auto loaded = loadReminders(u"HatirlatmaListemScreen.load"_s);
        if (const QString* error = std::get_if<QString>(&loaded))
            problem = *error;
        else
            entries = std::move(std::get<std::vector<ReminderEntry>>(loaded));
    }
    m_notice->setText(problem);
    m_notice->setVisible(!problem.isEmpty());
    m_body->setVisible(problem.isEmpty());

    int sum = 0;
    QStringList boxes;
    for (std::size_t i = 0; i < m_features.size(); ++i) {
        int n = 0;
        // Only ids are compared, so showOnDashboard plays no part. The break counts an entry once
        // per feature even if two prefixes match: randevu_5, doktor_2 and ozelgun_1 give 2 and 1,
        // and the bell's sum is 3.
        for (const ReminderEntry& e : entries)
            for (const QString& prefix : m_features[i].prefixes)
                if (e.id.startsWith(prefix)) {
                    ++n;
                    break;
                }
        const QStringList featureBoxes = ReminderService().sourceBoxes(m_features[i].prefixes);
        boxes << featureBoxes;
        setCount(i, n, problem.isEmpty() ? lockedRecordsText(featureBoxes) : QString());
        sum += n;
    }
    const QString missing = problem.isEmpty() ? missingRemindersText(boxes) : QString();
    showBellCount(m_bell, m_bellBadge, m_bellLock, sum, missing);
}

// Watches the bell only for its resizes and passes the event on to the base class, so the button
// still handles it.
bool HatirlatmaListemScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_bell && event->type() == QEvent::Resize)
        placeBellBadges(m_bell, m_bellBadge, m_bellLock);
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<> HatirlatmaListemScreen::open(std::function<QWidget*()> build)
{
    return AppShell::pushThen(this, std::move(build), [this] { reload(); });
}

} // namespace rudo
