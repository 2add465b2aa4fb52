/*
 * Shows a searchable, filterable calendar of events and a dialog for a single one. A change to the
 * search text, a chip or the past switch is stored in a member and followed by rebuild(), which
 * reads the events service again, filters into m_shown and hands row builders to m_list. Tapping a
 * card starts openDetails(), which waits for the dialog and then acts on its result code by
 * editing or deleting; both can lead back to rebuild(). The coroutines hold their event by value
 * and check a QPointer after waiting, since the screen may be gone by then.
 */
#include "central/ui/events_screen.h"

#include "accounts/auth_controller.h"
#include "central/events_service.h"
#include "central/ui/event_form_screen.h"
#include "central/ui/notice_parts.h"
#include "core/background_tasks.h"
#include "core/safe_link.h"
#include "core/tr_date.h"
#include "core/turkish_text.h"
#include "core/url_launcher.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/flow_layout.h"
#include "widgets/material_icons.h"
#include "widgets/save_error.h"
#include "widgets/screen_layout.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace rudo {

using namespace agenda_ui;

namespace {

// Result codes that buildDetails() passes to QDialog::done() and openDetails() compares. They
// start at 2 because QDialog::Rejected is 0 and QDialog::Accepted is 1, so a plain close is not
// taken for an edit or a delete.
constexpr int kEditCode = 2;
constexpr int kDeleteCode = 3;

// Fixed key for the chip's object name, such as "scope-abroad", kept apart from the Turkish label
// that users see. The online case leaves the switch and shares the final return, so a value added
// to Scope without its own case would also come out as "online".
QString scopeName(EventsScreen::Scope scope)
{
    switch (scope) {
    case EventsScreen::Scope::all:
        return QStringLiteral("all");
    case EventsScreen::Scope::domestic:
        return QStringLiteral("domestic");
    case EventsScreen::Scope::abroad:
        return QStringLiteral("abroad");
    case EventsScreen::Scope::online:
        break;
    }
    return QStringLiteral("online");
}

QString scopeLabel(EventsScreen::Scope scope)
{
    switch (scope) {
    case EventsScreen::Scope::all:
        return QStringLiteral("Tümü");
    case EventsScreen::Scope::domestic:
        return QStringLiteral("Yurtiçi");
    case EventsScreen::Scope::abroad:
        return QStringLiteral("Yurtdışı");
    case EventsScreen::Scope::online:
        break;
    }
    return QStringLiteral("Çevrimiçi");
}

// domestic and abroad split the events by the international flag, so an event passes exactly one
// of them. online looks at a separate flag: an online event held abroad passes both abroad and
// online.
bool passesScope(EventsScreen::Scope scope, const PharmaEvent& e)
{
    switch (scope) {
    case EventsScreen::Scope::all:
        return true;
    case EventsScreen::Scope::domestic:
        return !e.international;
    case EventsScreen::Scope::abroad:
        return e.international;
    case EventsScreen::Scope::online:
        break;
    }
    return e.online;
}

// The year is part of the label because rebuild() compares these strings to find where a month
// ends: October 2026 and October 2027 must not share a header.
QString monthLabel(const QDate& day)
{
    return trMonthName(day.month()) + QLatin1Char(' ') + QString::number(day.year());
}

// Builds the clipboard text one fact per line: title, date range, then place and address. The last
// two are left out when empty, so an event without them gives two lines and no blank ones.
QString copyText(const PharmaEvent& e)
{
    QStringList lines{e.title, EventsScreen::rangeLabel(e)};
    if (const QString place = e.place(); !place.isEmpty())
        lines << place;
    if (!e.url.isEmpty())
        lines << e.url;
    return lines.join(QLatin1Char('\n'));
}

QString sourceLine(const PharmaEvent& e)
{
    return QStringLiteral("Kaynak: ") + (e.source.isEmpty() ? QStringLiteral("belirtilmemiş") : e.source)
           + QStringLiteral(" · ")
           + (e.verifiedAt ? QStringLiteral("Son doğrulama: ") + formatDateShort(e.verifiedAt->startOfDay())
                           : QStringLiteral("Doğrulanmadı"));
}

QLabel* boldLabel(const QString& text, double size, QWidget* parent)
{
    QLabel* label = textLabel(text, size, parent);
    TextScale::setFont(label, size, QFont::Bold);
    return label;
}

void colour(QLabel* label, const QColor& c)
{
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(rgb(c)));
}

QPushButton* dialogButton(const QString& text, const QString& icon, const QString& key, bool filled, QWidget* parent)
{
    const ColorScheme& s = AppTheme::current().scheme;
    QPushButton* button = filled ? makeFilledButton(text, parent) : new QPushButton(text, parent);
    button->setObjectName(key);
    button->setIcon(MaterialIcons::icon(icon, filled ? s.onPrimary : s.primary, 18));
    button->setCursor(Qt::PointingHandCursor);
    if (!filled)
        button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 18px;"
                                             " padding: 7px 14px; color: %2; background: transparent; }")
                                  .arg(rgb(s.outline), rgb(s.primary)));
    return button;
}

} // namespace

// Builds the page from top to bottom. The first rebuild() comes last because it uses the chips,
// m_empty and m_list, which must exist by then.
EventsScreen::EventsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("eventsScreen"));
    const ColorScheme& s = AppTheme::current().scheme;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("Etkinlik Takvimi"), this));

    QScrollArea* area = nullptr;
    QVBoxLayout* column = scrollColumn(this, 760, {QMargins(16, 12, 16, 24), Qt::AlignTop, true, 10, 1}, &area);
    QWidget* host = column->parentWidget();

    m_searchField = new QLineEdit(host);
    m_searchField->setObjectName(QStringLiteral("events-search"));
    m_searchField->setPlaceholderText(QStringLiteral("Etkinlik, şehir veya düzenleyici ara"));
    m_searchField->addAction(MaterialIcons::icon(QStringLiteral("search"), s.onSurfaceVariant, 20),
                             QLineEdit::LeadingPosition);
    m_searchField->setClearButtonEnabled(true);
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_search = text;
        rebuild();
    });
    column->addWidget(m_searchField);

    auto* scopes = new QWidget(host);
    auto* scopeRow = new FlowLayout(scopes, 8);
    scopeRow->setContentsMargins(0, 0, 0, 0);
    for (Scope scope : {Scope::all, Scope::domestic, Scope::abroad, Scope::online}) {
        QToolButton* chip = choiceChip(scopeLabel(scope), scope == m_scope, QStringLiteral("scope-") + scopeName(scope),
                                       scopes);
        connect(chip, &QToolButton::clicked, this, [this, scope] {
            m_scope = scope;
            rebuild();
        });
        scopeRow->addWidget(chip);
        m_scopeChips.emplace_back(scope, chip);
    }
    column->addWidget(scopes);

    auto* kinds = new QWidget(host);
    auto* kindRow = new FlowLayout(kinds, 8);
    kindRow->setContentsMargins(0, 0, 0, 0);
    for (EventKind kind : kAllEventKinds) {
        QToolButton* chip = choiceChip(eventKindLabel(kind), false, QStringLiteral("kind-") + eventKindName(kind),
                                       kinds);
        connect(chip, &QToolButton::clicked, this, [this, kind] {
            // Tapping the selected kind clears the kind filter.
            if (m_kind == kind)
                m_kind.reset();
            else
                m_kind = kind;
            rebuild();
        });
        kindRow->addWidget(chip);
        m_kindChips.emplace_back(kind, chip);
    }
    column->addWidget(kinds);

    m_pastSwitch = new QCheckBox(QStringLiteral("Geçmiş etkinlikleri de göster"), host);
    m_pastSwitch->setObjectName(QStringLiteral("events-past"));
    TextScale::setFont(m_pastSwitch, 14);
    // Besides letting past events through, this switch turns the order in rebuild() to latest
    // first.
    connect(m_pastSwitch, &QCheckBox::toggled, this, [this](bool on) {
        m_showPast = on;
        rebuild();
    });
    column->addWidget(m_pastSwitch);

    m_empty = textLabel(QStringLiteral("Bu süzgeçle etkinlik yok."), 14, host, QStringLiteral("muted"));
    m_empty->setObjectName(QStringLiteral("events-empty"));
    m_empty->setAlignment(Qt::AlignHCenter);
    m_empty->setContentsMargins(0, 24, 0, 24);
    column->addWidget(m_empty);

    auto* results = new QWidget(host);
    results->setObjectName(QStringLiteral("events-list"));
    auto* resultsColumn = new QVBoxLayout(results);
    resultsColumn->setContentsMargins(0, 0, 0, 0);
    resultsColumn->setSpacing(8);
    column->addWidget(results);
    m_list = new BatchedColumn(area, resultsColumn, this);

    QLabel* footnote = textLabel(QStringLiteral("Tarihler ve yerler değişebilir; kayıt olmadan önce etkinliğin kendi "
                                                "sayfasından doğrulayın. \"Doğrulanmadı\" işaretli kayıtlar resmî "
                                                "sayfada henüz kontrol edilmemiştir."),
                                 12, host, QStringLiteral("muted"));
    footnote->setObjectName(QStringLiteral("events-footnote"));
    column->addSpacing(8);
    column->addWidget(footnote);
    column->addStretch(1);

    rebuild();
}

// Picks the shortest form that is still clear. 6 to 8 October 2026 share year and month, so the
// month is written once; 31 March to 4 April 2027 differ in month (3 and 4), so both dates are
// written in full. The year is compared too, or a range from one October to the next would be
// shortened as if it lay within one month.
QString EventsScreen::rangeLabel(const PharmaEvent& e)
{
    if (e.start == e.end)
        return formatDateLong(e.start.startOfDay());
    if (e.start.year() == e.end.year() && e.start.month() == e.end.month())
        return QStringLiteral("%1–%2 %3 %4")
            .arg(e.start.day())
            .arg(e.end.day())
            .arg(trMonthName(e.start.month()))
            .arg(e.start.year());
    return formatDateLong(e.start.startOfDay()) + QStringLiteral(" – ") + formatDateLong(e.end.startOfDay());
}

// The order of the tests matters: a day count is given only for an event that is neither over nor
// running. A count of 1 becomes "Yarın"; 5 gives "5 gün kaldı".
QString EventsScreen::countdownLabel(const PharmaEvent& e, const QDateTime& now)
{
    if (e.isPast(now))
        return QStringLiteral("Sona erdi");
    if (e.isOngoing(now))
        return QStringLiteral("Devam ediyor");
    const qint64 days = e.daysUntil(now);
    return days == 1 ? QStringLiteral("Yarın") : QStringLiteral("%1 gün kaldı").arg(days);
}

// Sets each chip from the filter state instead of relying on what the click did to it, so exactly
// one scope chip is selected. An empty m_kind equals no kind, which leaves the kind chips
// unselected.
void EventsScreen::updateChips()
{
    for (const auto& [scope, chip] : m_scopeChips)
        setChipSelected(chip, scope == m_scope);
    for (const auto& [kind, chip] : m_kindChips)
        setChipSelected(chip, m_kind == kind);
}

// Applies the past, scope and kind filters before the text search, so the search string is built
// only for events that passed the others. The survivors go to m_shown and are then turned into row
// builders for m_list.
void EventsScreen::rebuild()
{
    updateChips();
    // One moment is taken for the whole pass and handed on to the cards, so the filter and the
    // countdown labels cannot disagree about whether an event is over.
    const QDateTime now = TrClock::now();
    // Query and event text go through the same foldSearch(), without which the contains() test
    // below would compare unlike forms.
    const QString query = foldSearch(m_search);
    m_shown.clear();
    for (PharmaEvent& e : EventsService::instance().all()) {
        if (!m_showPast && e.isPast(now))
            continue;
        if (!passesScope(m_scope, e) || (m_kind && e.kind != *m_kind))
            continue;
        if (!query.isEmpty()) {
            const QString haystack = foldSearch(e.title + QLatin1Char(' ') + e.city + QLatin1Char(' ') + e.country
                                                + QLatin1Char(' ') + e.organizer);
            if (!haystack.contains(query))
                continue;
        }
        m_shown.push_back(std::move(e));
    }
    // With past events shown the latest start comes first; otherwise the service's order is kept.
    // The stable sort leaves events with the same start in the service's order.
    if (m_showPast)
        std::stable_sort(m_shown.begin(), m_shown.end(),
                         [](const PharmaEvent& a, const PharmaEvent& b) { return a.start > b.start; });

    std::vector<BatchedColumn::Builder> rows;
    QString lastMonth;
    // A header goes in before the first event and wherever the month label differs from the
    // previous event's. Starts in October, October and November give header, card, card, header,
    // card. A month gets a single header only while its events stand together in m_shown.
    for (size_t i = 0; i < m_shown.size(); ++i) {
        const PharmaEvent& e = m_shown[i];
        const QString month = monthLabel(e.start);
        if (i == 0 || month != lastMonth)
            rows.push_back([this, month](QWidget* parent) { return buildMonthHeader(month, parent); });
        lastMonth = month;
        const int position = static_cast<int>(i);
        // The builder keeps its own copy of the event, because m_shown is cleared by the next
        // rebuild() and a reference into it would dangle. position counts events only, not
        // headers.
        rows.push_back([this, e, position, now](QWidget* parent) { return buildCard(e, position, now, parent); });
    }
    m_empty->setVisible(m_shown.empty());
    m_list->reset(std::move(rows));
}

QWidget* EventsScreen::buildMonthHeader(const QString& text, QWidget* parent)
{
    QLabel* label = boldLabel(text, 15, parent);
    label->setObjectName(QStringLiteral("month-") + text);
    label->setContentsMargins(4, 8, 4, 0);
    colour(label, AppTheme::current().scheme.primary);
    return label;
}

QWidget* EventsScreen::buildCard(const PharmaEvent& e, int position, const QDateTime& now, QWidget* parent)
{
    const ColorScheme& s = AppTheme::current().scheme;
    const bool past = e.isPast(now);
    auto* card = new TapCard(parent);
    card->setObjectName(QStringLiteral("event-") + e.id);
    card->setProperty("past", past);
    card->setAccessibleName(e.title);
    card->setBackground(past ? s.surfaceContainerHighest : s.surfaceContainerLow, s.outlineVariant);
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(14, 12, 14, 12);
    v->setSpacing(4);

    QLabel* title = boldLabel(e.title, 15, card);
    title->setObjectName(QStringLiteral("event-title"));
    colour(title, past ? s.onSurfaceVariant : s.onSurface);
    v->addWidget(title);
    QLabel* range = textLabel(rangeLabel(e), 13, card);
    colour(range, s.primary);
    v->addWidget(range);
    if (const QString place = e.place(); !place.isEmpty())
        v->addWidget(textLabel(place, 13, card, QStringLiteral("muted")));

    auto* chips = new QWidget(card);
    auto* chipRow = new FlowLayout(chips, 6);
    chipRow->setContentsMargins(0, 4, 0, 0);
    const QColor plain = s.surfaceContainerHigh;
    chipRow->addWidget(smallChip(eventKindLabel(e.kind), plain, s.onSurface, chips));
    chipRow->addWidget(
        smallChip(e.international ? QStringLiteral("Yurtdışı") : QStringLiteral("Yurtiçi"), plain, s.onSurface, chips));
    if (e.online)
        chipRow->addWidget(smallChip(QStringLiteral("Çevrimiçi"), plain, s.onSurface, chips));
    const bool ongoing = e.isOngoing(now);
    QLabel* countdown = smallChip(countdownLabel(e, now), ongoing ? tertiaryContainer() : plain,
                                  ongoing ? onTertiaryContainer() : s.onSurface, chips);
    countdown->setObjectName(QStringLiteral("countdown-%1").arg(position));
    countdown->setProperty("highlighted", ongoing);
    chipRow->addWidget(countdown);
    if (!e.verifiedAt) {
        QLabel* unverified = smallChip(QStringLiteral("Doğrulanmadı"), s.errorContainer, s.onErrorContainer, chips);
        unverified->setObjectName(QStringLiteral("unverified-") + e.id);
        chipRow->addWidget(unverified);
    }
    v->addWidget(chips);

    // The event is captured by value and passed by value again, so the dialog keeps working on
    // this event even if the list is rebuilt while it is open.
    connect(card, &TapCard::tapped, this, [this, e] { startDetached(openDetails(e), QStringLiteral("EventsScreen")); });
    return card;
}

// Only assembles the dialog; openDetails() shows it and deletes it. An empty place, organizer or
// note gets no row. The edit and delete buttons do no work themselves: they end the dialog with a
// code, and canPublish and local decide whether they exist.
QDialog* EventsScreen::buildDetails(const PharmaEvent& e, bool local, bool canPublish)
{
    const ColorScheme& s = AppTheme::current().scheme;
    auto* dialog = new QDialog(dialogParent(this));
    dialog->setObjectName(QStringLiteral("event-details"));
    dialog->setWindowTitle(e.title);
    dialog->setMinimumWidth(scaled(460));
    // Owned by the dialog through its parent. The copy and open handlers look it up with
    // SnackBarHost::of() when they have a notice to show.
    new SnackBarHost(dialog);
    auto* v = new QVBoxLayout(dialog);
    v->setContentsMargins(24, 20, 24, 20);
    v->setSpacing(10);
    QLabel* title = boldLabel(e.title, 20, dialog);
    title->setObjectName(QStringLiteral("event-details-title"));
    v->addWidget(title);

    const auto row = [&](const QString& icon, const QString& text, const QString& key = {}) {
        auto* line = new QWidget(dialog);
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(10);
        h->addWidget(MaterialIcons::label(icon, scaled(20), s.primary, line), 0, Qt::AlignTop);
        QLabel* label = textLabel(text, 14, line);
        if (!key.isEmpty())
            label->setObjectName(key);
        h->addWidget(label, 1);
        v->addWidget(line);
    };
    row(QStringLiteral("calendar_today"), rangeLabel(e));
    if (const QString place = e.place(); !place.isEmpty())
        row(QStringLiteral("place"), place);
    if (!e.organizer.isEmpty())
        row(QStringLiteral("groups"), e.organizer);
    row(QStringLiteral("category"), eventKindLabel(e.kind) + QStringLiteral(" · ")
                                        + (e.international ? QStringLiteral("Yurtdışı") : QStringLiteral("Yurtiçi"))
                                        + (e.online ? QStringLiteral(" · Çevrimiçi") : QString()));
    if (!e.note.isEmpty())
        row(QStringLiteral("notes"), e.note);
    row(e.verifiedAt ? QStringLiteral("verified") : QStringLiteral("help_outline"), sourceLine(e),
        QStringLiteral("event-source"));

    auto* buttons = new QWidget(dialog);
    auto* flow = new FlowLayout(buttons, 8);
    flow->setContentsMargins(0, 8, 0, 0);
    // The handlers hold the dialog through this guard, which turns null once the dialog is
    // destroyed; both the copy handler and openPage() test for that before showing a notice.
    QPointer<QDialog> guard(dialog);
    if (!e.url.isEmpty()) {
        QPushButton* open = dialogButton(QStringLiteral("Etkinlik sayfası"), QStringLiteral("open_in_new"),
                                         QStringLiteral("event-open"), true, buttons);
        const QString url = e.url;
        connect(open, &QPushButton::clicked, dialog, [this, url, guard] { openPage(url, guard); });
        flow->addWidget(open);
    }
    QPushButton* copy = dialogButton(QStringLiteral("Kopyala"), QStringLiteral("content_copy"),
                                     QStringLiteral("event-copy"), false, buttons);
    const QString text = copyText(e);
    connect(copy, &QPushButton::clicked, dialog, [text, guard] {
        QApplication::clipboard()->setText(text);
        if (guard)
            if (SnackBarHost* host = SnackBarHost::of(guard))
                host->showMessage(QStringLiteral("Etkinlik bilgisi kopyalandı."));
    });
    flow->addWidget(copy);
    // An event that is not local can still be edited, under a label that speaks of a local copy.
    // Deleting is offered for a local record only.
    if (canPublish) {
        QPushButton* edit = dialogButton(local ? QStringLiteral("Düzenle") : QStringLiteral("Düzenle (yerel kopya)"),
                                         QStringLiteral("edit"), QStringLiteral("event-edit"), false, buttons);
        connect(edit, &QPushButton::clicked, dialog, [dialog] { dialog->done(kEditCode); });
        flow->addWidget(edit);
        if (local) {
            QPushButton* remove = dialogButton(QStringLiteral("Yerel kaydı sil"), QStringLiteral("delete"),
                                               QStringLiteral("event-delete"), false, buttons);
            connect(remove, &QPushButton::clicked, dialog, [dialog] { dialog->done(kDeleteCode); });
            flow->addWidget(remove);
        }
    }
    v->addWidget(buttons);
    return dialog;
}

// event is taken by value because the coroutine goes on after its caller has returned; a reference
// might not outlive the wait. Closing the dialog without edit or delete gives another code and
// ends here.
QCoro::Task<> EventsScreen::openDetails(PharmaEvent event)
{
    QPointer<EventsScreen> self(this);
    const bool local = EventsService::instance().localIds().contains(event.id);
    const bool canPublish = AuthController::instance().canPublish();
    QDialog* dialog = buildDetails(event, local, canPublish);
    const int code = co_await showDialog(dialog);
    dialog->deleteLater();
    // The screen may have been destroyed while the dialog was open, and the steps below use it.
    if (!self)
        co_return;
    if (code == kEditCode) {
        co_await edit(event);
    } else if (code == kDeleteCode) {
        deleteLocal(event.id);
    }
}

// Without an AppShell for this screen there is nowhere to push the form, and nothing happens. The
// list is rebuilt only when the form's result is true; an empty QVariant counts as false, so
// leaving without a result keeps the list as it is.
QCoro::Task<> EventsScreen::edit(PharmaEvent event)
{
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    QPointer<EventsScreen> self(this);
    auto* form = new EventFormScreen(event, TrClock::now());
    const QVariant result = co_await shell->push(form);
    if (self && result.toBool())
        rebuild();
}

// The rebuild follows whether or not the deletion worked, so the list shows what the service holds
// afterwards.
void EventsScreen::deleteLocal(const QString& id)
{
    guardedWriteSync(
        this, [id] { EventsService::instance().deleteLocal(id); }, QStringLiteral("Etkinlik silinemedi"));
    rebuild();
}

// A link refused by safeHttpLink() stops the && before UrlLauncher is called, and it gives the
// same notice as a launch that failed. With a null context, as when the dialog is gone, the
// failure passes silently.
void EventsScreen::openPage(const QString& url, QWidget* context)
{
    const std::optional<QString> link = safeHttpLink(url);
    const bool opened = link && UrlLauncher::open(QUrl(*link, QUrl::TolerantMode));
    if (opened || !context)
        return;
    if (SnackBarHost* host = SnackBarHost::of(context))
        host->showMessage(QStringLiteral("Bağlantı açılamadı."));
}

} // namespace rudo
