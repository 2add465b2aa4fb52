/*
 * Builds the form for one event, checks the input and stores the result as a local event. The
 * constructor creates the widgets and, when it is given an event, fills them from it; the text
 * inputs are kept in a hash by key, and later code reads them back through that key. Dates are not
 * read from widgets: the pick coroutine changes the two date members, and the buttons only display
 * them. Saving validates first, then assembles a new event from widgets and dates, hands it to the
 * events service and pops the page with true. When validation or storing fails, the page stays
 * open with its input.
 */
#include "central/ui/event_form_screen.h"

#include "central/events_service.h"
#include "core/app_errors.h"
#include "core/background_tasks.h"
#include "core/tr_date.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/input_watch.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <chrono>

namespace rudo {

namespace {

QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    QLabel* label = textLabel(text, 13, parent);
    TextScale::setFont(label, 13, QFont::Medium);
    return label;
}

// Starts hidden, so an unused error line takes no room in the column. The colour is taken from the
// current theme once, when the label is built.
QLabel* errorLabel(const QString& key, QWidget* parent)
{
    QLabel* label = textLabel(QString(), 12, parent, QStringLiteral("error"));
    label->setObjectName(key);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(rgb(AppTheme::current().scheme.error)));
    label->hide();
    return label;
}

// An empty text hides the label, so visibility and content change together; errorText() relies on
// the visibility.
void showError(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

QCheckBox* switchBox(const QString& key, const QString& text, bool on, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(key);
    box->setChecked(on);
    TextScale::setFont(box, 14);
    return box;
}

bool isWebAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !url.host().isEmpty();
}

} // namespace

// An empty event means adding and a filled one means editing; m_event stays const, so save() can
// still compare with the original. The passed-in time serves as "today" for the default dates, the
// picker's range and the verification date.
EventFormScreen::EventFormScreen(std::optional<PharmaEvent> event, QDateTime now, QWidget* parent)
    : QWidget(parent), m_event(std::move(event)), m_now(std::move(now))
{
    setObjectName(QStringLiteral("eventFormScreen"));
    const ColorScheme& s = AppTheme::current().scheme;
    // A new event starts and ends on the local day of m_now: 22:30 UTC on 5 March is already 6
    // March at UTC+3. Both dates must be set before showDates() runs below.
    m_start = m_event ? m_event->start : m_now.toLocalTime().date();
    m_end = m_event ? m_event->end : m_start;

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(m_event ? QStringLiteral("Etkinliği Düzenle") : QStringLiteral("Etkinlik Ekle"), this));
    QVBoxLayout* column = scrollColumn(this, 640, {QMargins(16, 16, 16, 24), Qt::AlignTop, true, 6, 1});
    // The inputs are children of the widget that holds the scrolled column, not of the screen
    // itself.
    QWidget* host = column->parentWidget();

    addField(QStringLiteral("title"), QStringLiteral("Etkinlik adı"), host, column);
    m_titleError = errorLabel(QStringLiteral("ev-title-error"), host);
    column->addWidget(m_titleError);
    clearOnInput(m_fields.value(QStringLiteral("title")), m_titleError);

    column->addSpacing(6);
    column->addWidget(fieldLabel(QStringLiteral("Tür"), host));
    m_kind = new QComboBox(host);
    m_kind->setObjectName(QStringLiteral("ev-kind"));
    for (EventKind kind : kAllEventKinds)
        m_kind->addItem(eventKindLabel(kind), static_cast<int>(kind));
    // Uses the enum value as the row number, which holds only while kAllEventKinds lists the kinds
    // in value order from 0. save() reads the item data instead and does not depend on the row.
    m_kind->setCurrentIndex(static_cast<int>(m_event ? m_event->kind : EventKind::kongre));
    styleFilledComboBox(m_kind);
    column->addWidget(m_kind);

    column->addSpacing(6);
    auto* dates = new QHBoxLayout;
    dates->setSpacing(8);
    m_startButton = new QPushButton(host);
    m_startButton->setObjectName(QStringLiteral("ev-start"));
    m_endButton = new QPushButton(host);
    m_endButton->setObjectName(QStringLiteral("ev-end"));
    for (QPushButton* button : {m_startButton, m_endButton}) {
        button->setIcon(MaterialIcons::icon(QStringLiteral("calendar_today"), s.primary, 18));
        button->setCursor(Qt::PointingHandCursor);
        dates->addWidget(button, 1);
    }
    // The pick functions are coroutines and a click handler cannot await them, so they are started
    // detached.
    connect(m_startButton, &QPushButton::clicked, this,
            [this] { startDetached(pickStart(), QStringLiteral("EventFormScreen")); });
    connect(m_endButton, &QPushButton::clicked, this,
            [this] { startDetached(pickEnd(), QStringLiteral("EventFormScreen")); });
    column->addLayout(dates);
    showDates();

    m_international = switchBox(QStringLiteral("ev-international"), QStringLiteral("Yurtdışı"),
                                m_event && m_event->international, host);
    column->addWidget(m_international);
    m_online = switchBox(QStringLiteral("ev-online"), QStringLiteral("Çevrimiçi"), m_event && m_event->online, host);
    column->addWidget(m_online);

    auto* place = new QHBoxLayout;
    place->setSpacing(8);
    // City and country share a row. Passing a null column makes addField() only create and
    // register the input; the cell then places it under its own label.
    for (const auto& [key, label] : {std::pair{QStringLiteral("city"), QStringLiteral("Şehir")},
                                     std::pair{QStringLiteral("country"), QStringLiteral("Ülke")}}) {
        auto* cell = new QVBoxLayout;
        cell->setSpacing(4);
        addField(key, label, host, nullptr);
        cell->addWidget(fieldLabel(label, host));
        cell->addWidget(m_fields.value(key));
        place->addLayout(cell, 1);
    }
    column->addLayout(place);

    addField(QStringLiteral("organizer"), QStringLiteral("Düzenleyen"), host, column);
    addField(QStringLiteral("url"), QStringLiteral("Etkinlik sayfası (https://…)"), host, column);
    m_urlError = errorLabel(QStringLiteral("ev-url-error"), host);
    column->addWidget(m_urlError);
    clearOnInput(m_fields.value(QStringLiteral("url")), m_urlError);
    addField(QStringLiteral("source"), QStringLiteral("Kaynak"), host, column,
             QStringLiteral("Bilgiyi nereden aldığınız (site/duyuru adı)."));

    column->addSpacing(6);
    column->addWidget(fieldLabel(QStringLiteral("Not"), host));
    m_note = new QPlainTextEdit(host);
    m_note->setObjectName(QStringLiteral("ev-note"));
    // Tab moves on to the next input instead of being typed into the note.
    m_note->setTabChangesFocus(true);
    // Room for three text lines plus 18 pixels: a line spacing of 17 gives 17 * 3 + 18 = 69.
    m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 3 + 18);
    column->addWidget(m_note);

    column->addSpacing(6);
    m_verified = switchBox(QStringLiteral("ev-verified"), QStringLiteral("Tarih ve yer resmî sayfadan doğrulandı"),
                           m_event && m_event->verifiedAt, host);
    column->addWidget(m_verified);
    column->addWidget(
        textLabel(QStringLiteral("Kapalıysa kayıtta \"Doğrulanmadı\" görünür."), 12, host, QStringLiteral("muted")));

    m_error = errorLabel(QStringLiteral("ev-error"), host);
    column->addWidget(m_error);

    column->addSpacing(10);
    QPushButton* saveButton = themedFilledButton(QStringLiteral("Kaydet"), host);
    saveButton->setObjectName(QStringLiteral("ev-save"));
    saveButton->setIcon(MaterialIcons::icon(QStringLiteral("save"), s.onPrimary, 18));
    connect(saveButton, &QPushButton::clicked, this, &EventFormScreen::save);
    column->addWidget(saveButton);
    column->addStretch(1);

    // Runs after every addField() call, because the lookups return null for a key not yet
    // registered. The default country is for new events only; an edited event with an empty
    // country keeps it empty.
    if (m_event) {
        m_fields.value(QStringLiteral("title"))->setText(m_event->title);
        m_fields.value(QStringLiteral("city"))->setText(m_event->city);
        m_fields.value(QStringLiteral("country"))->setText(m_event->country);
        m_fields.value(QStringLiteral("organizer"))->setText(m_event->organizer);
        m_fields.value(QStringLiteral("url"))->setText(m_event->url);
        m_fields.value(QStringLiteral("source"))->setText(m_event->source);
        m_note->setPlainText(m_event->note);
    } else {
        m_fields.value(QStringLiteral("country"))->setText(QStringLiteral("Türkiye"));
    }
}

// Registers the input under its key for text() and names the object "ev-" plus that key. With a
// null column nothing is laid out, the help text is ignored as well, and the caller has to place
// the input.
QLineEdit* EventFormScreen::addField(const QString& key, const QString& label, QWidget* parent, QVBoxLayout* column,
                                     const QString& help)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QStringLiteral("ev-") + key);
    field->setAccessibleName(label);
    m_fields.insert(key, field);
    if (column) {
        column->addSpacing(6);
        column->addWidget(fieldLabel(label, parent));
        column->addWidget(field);
        if (!help.isEmpty())
            column->addWidget(textLabel(help, 12, parent, QStringLiteral("muted")));
    }
    return field;
}

// The key must be one registered by the constructor, since an unknown one gives a null pointer
// that is dereferenced here. Trimming here means validation and saving see the same value.
QString EventFormScreen::text(const QString& key) const { return m_fields.value(key)->text().trimmed(); }

// isVisibleTo() asks whether the label itself is hidden relative to this screen, so the answer is
// right even while the screen is not on display.
QString EventFormScreen::errorText() const { return m_error->isVisibleTo(this) ? m_error->text() : QString(); }

void EventFormScreen::showDates()
{
    m_startButton->setText(QStringLiteral("Başlangıç: ") + formatDateShort(m_start.startOfDay()));
    m_endButton->setText(QStringLiteral("Bitiş: ") + formatDateShort(m_end.startOfDay()));
}

QCoro::Task<> EventFormScreen::pickStart() { return pick(true); }

QCoro::Task<> EventFormScreen::pickEnd() { return pick(false); }

// Shared by both buttons. A dismissed picker gives no date and changes nothing. The range runs
// from 1 January of last year to 31 December six years ahead: with m_now in 2025, from 2024-01-01
// to 2031-12-31.
QCoro::Task<> EventFormScreen::pick(bool start)
{
    // The screen can be destroyed while the dialog is open, so the guard is tested after the
    // await, before any member is touched.
    QPointer<EventFormScreen> self(this);
    const int year = m_now.toLocalTime().date().year();
    const QDate initial = start ? m_start : m_end;
    const QDate first(year - 1, 1, 1);
    const QDate last(year + 6, 12, 31);
    const QString help = start ? QStringLiteral("Başlangıç tarihi") : QStringLiteral("Bitiş tarihi");
    const std::optional<QDate> picked = co_await pickDate(this, initial, first, last, help);
    if (!self || !picked)
        co_return;
    // With 10 to 12 May set, picking 15 May as the start moves the end to 15 May too, while
    // picking 8 May leaves the end at 12 May.
    if (start) {
        m_start = *picked;
        // A later start takes the end with it; an earlier end is kept as picked.
        if (m_end < m_start)
            m_end = m_start;
    } else {
        m_end = *picked;
    }
    showDates();
}

// Both checks run before the result is combined, so a bad title and a bad address are reported
// together. The title is measured after trimming: " ab " counts as 2 and fails. The address is
// optional, so an empty one passes.
bool EventFormScreen::validate()
{
    const bool titleOk = text(QStringLiteral("title")).size() >= 3;
    showFieldMessage(m_fields.value(QStringLiteral("title")), m_titleError,
                     titleOk ? QString() : QStringLiteral("Ad en az 3 karakter olmalı."));
    const QString url = text(QStringLiteral("url"));
    const bool urlOk = url.isEmpty() || isWebAddress(url);
    showFieldMessage(m_fields.value(QStringLiteral("url")), m_urlError,
                     urlOk ? QString() : QStringLiteral("Geçerli bir http(s) adresi girin."));
    return titleOk && urlOk;
}

void EventFormScreen::save()
{
    if (!validate())
        return;
    // Filled from a default event, not from a copy of m_event, so a field added to PharmaEvent has
    // to be set here too or an edit loses it.
    PharmaEvent e;
    // Editing keeps the id, which ties the stored copy to the event it replaces. A new event gets
    // "y" followed by the microseconds since the epoch.
    if (m_event) {
        e.id = m_event->id;
    } else {
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
        e.id = QLatin1Char('y') + QString::number(micros);
    }
    e.title = text(QStringLiteral("title"));
    e.country = text(QStringLiteral("country"));
    e.city = text(QStringLiteral("city"));
    e.organizer = text(QStringLiteral("organizer"));
    e.url = text(QStringLiteral("url"));
    e.source = text(QStringLiteral("source"));
    e.note = m_note->toPlainText().trimmed();
    e.kind = static_cast<EventKind>(m_kind->currentData().toInt());
    e.start = m_start;
    e.end = m_end;
    e.international = m_international->isChecked();
    e.online = m_online->isChecked();
    // An event that was already verified keeps its earlier date when saved again; a newly ticked
    // box gets the local day of m_now. Unticking leaves the date unset, which drops an earlier
    // verification.
    if (m_verified->isChecked())
        e.verifiedAt = m_event && m_event->verifiedAt ? *m_event->verifiedAt : m_now.toLocalTime().date();
    // A FormatError is shown to the user in the form's error line. Both handlers return before the
    // pop, so the page closes with true only after saveLocal() has returned normally.
    try {
        EventsService::instance().saveLocal(e);
    } catch (const FormatError& error) {
        showError(m_error, error.message());
        return;
    } catch (...) {
        // Not a rule of the event: the error record keeps it; the form stays.
        reportUncaughtError(exceptionText(std::current_exception()), QStringLiteral("EventFormScreen"));
        return;
    }
    AppShell::popPageOf(this, true);
}

} // namespace rudo
