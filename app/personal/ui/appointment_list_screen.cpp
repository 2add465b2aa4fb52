/*
 * Shows general and doctor appointments in one list, with chips that filter by kind and a card
 * that unfolds the past ones. The scaffold works through the callbacks from listSpec(): loadRows()
 * reads and splits the records, notes the past ones in m_pastIds and updates the header, and
 * rowFor() turns a record into a row with the help of that set. selectKind() and setShowPast()
 * only change their state field and reload, so filtering stays in loadRows(). Adding, editing and
 * snoozing run as tasks.
 */
#include "personal/ui/appointment_list_screen.h"

#include "core/background_tasks.h"
#include "core/tr_date.h"
#include "personal/personal_record_boxes.h"
#include "personal/ui/appointment_form_screen.h"
#include "personal/ui/record_choices.h"
#include "widgets/app_shell.h"
#include "widgets/save_error.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace rudo {

namespace {

const QColor kUrgentAvatar(0xE5, 0x39, 0x35);
const QColor kUrgentCard(0xFF, 0xF3, 0xE0);
const QString& kSeparator = kRecordLineSeparator;
// The order is shared: the chip numbers, kindIndex() and the choices in addFlow() all count by it,
// so they must change together.
constexpr RandevuTuru kKinds[] = {RandevuTuru::randevu, RandevuTuru::doktor};

RecordRowLine wrapped(const QString& text) { return wrappedRowLine(text); }

EntityListTexts texts()
{
    return {QStringLiteral("Randevularım"), QStringLiteral("Henüz randevu eklenmedi."), QStringLiteral("Yeni Randevu"),
            QStringLiteral("Başlığa, kişiye, hastaneye veya doktora göre ara")};
}

// No kind means no filter. The order of the rows is kept.
std::vector<RandevuKaydi> ofKind(const std::vector<RandevuKaydi>& rows, std::optional<RandevuTuru> kind)
{
    if (!kind)
        return rows;
    std::vector<RandevuKaydi> kept;
    for (const RandevuKaydi& r : rows)
        if (r.tur() == *kind)
            kept.push_back(r);
    return kept;
}

// The kind's index into kKinds, as the chips and the add flow count them.
std::optional<int> kindIndex(std::optional<RandevuTuru> kind)
{
    if (!kind)
        return std::nullopt;
    // Whatever is not the first kind counts as index 1, which holds only as long as kKinds has two
    // entries.
    return *kind == kKinds[0] ? 0 : 1;
}

} // namespace

// listSpec() runs before the base class and the members are constructed, so it may only store the
// pointer in its callbacks and must not read the screen itself.
AppointmentListScreen::AppointmentListScreen(QWidget* parent) : EntityListScaffold(texts(), listSpec(this), parent)
{
    setObjectName(QStringLiteral("AppointmentListScreen"));
    m_header = new QWidget;
    auto* column = new QVBoxLayout(m_header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* chipRow = new QWidget(m_header);
    std::vector<std::pair<QString, QString>> kinds;
    for (RandevuTuru kind : kKinds)
        kinds.emplace_back(randevuTuruLabel(kind), randevuTuruName(kind));
    // A negative index means that no chip is selected, which lifts the filter.
    m_chips.emplace(chipRow, kinds,
                    [this](int i) { selectKind(i < 0 ? std::nullopt : std::optional<RandevuTuru>(kKinds[i])); });
    column->addWidget(chipRow);
    m_pastCard = new ExpandCard(QStringLiteral("history"), m_header);
    m_pastCard->setObjectName(QStringLiteral("gecmis-randevular"));
    column->addWidget(m_pastCard);
    connect(m_pastCard, &ExpandCard::clicked, this, [this] { setShowPast(!m_showPast); });
    // Stays hidden until loadRows() has found an appointment.
    m_header->hide();
    setHeader(m_header);
}

EntityListSpec<RandevuKaydi> AppointmentListScreen::listSpec(AppointmentListScreen* self)
{
    EntityListSpec<RandevuKaydi> spec;
    spec.boxes = {kAppointmentsBox, kDoctorAppointmentsBox};
    spec.load = [self] { return self->loadRows(); };
    // Whether a row is past comes from the m_pastIds of the last load, so loadRows() must have run
    // before rows are built.
    spec.row = [self](const RandevuKaydi& r) {
        return rowFor(r, self->m_pastIds.contains(r.reminderId()), TrClock::now());
    };
    spec.searchText = [](const RandevuKaydi& r) { return r.aramaMetni(); };
    spec.label = [](const RandevuKaydi& r) { return r.baslik() + QStringLiteral(" randevusu"); };
    spec.onAdd = [self] { return self->addFlow(); };
    spec.onEdit = [self](RandevuKaydi r) { return self->editFlow(std::move(r)); };
    spec.onTap = spec.onEdit;
    spec.onDelete = [](const RandevuKaydi& r) { CombinedAppointments().remove(r); };
    spec.extraActions = [self](const RandevuKaydi& r) {
        std::vector<EntityRowAction> actions;
        // Only an upcoming general appointment can be snoozed; doctor appointments and past ones
        // get no extra action.
        if (r.appointment && !self->m_pastIds.contains(r.reminderId())) {
            // The action can be triggered after the screen is gone, so it holds a guarded pointer
            // and its own copy of the appointment.
            QPointer<AppointmentListScreen> screen(self);
            const Appointment a = *r.appointment;
            actions.push_back({QStringLiteral("Ertele"), [screen, a] {
                                   if (screen)
                                       startDetached(screen->snoozeFlow(a), QStringLiteral("Randevu.ertele"));
                               }});
        }
        return actions;
    };
    return spec;
}

std::vector<RandevuKaydi> AppointmentListScreen::loadRows()
{
    auto [upcoming, past] = CombinedAppointments().split(TrClock::now());
    std::vector<RandevuKaydi> rows = ofKind(upcoming, m_kind);
    const std::vector<RandevuKaydi> pastOfKind = ofKind(past, m_kind);
    // Filled even while the past rows are folded away, and before the rows are returned, so that
    // the row callbacks see the set that belongs to this load.
    m_pastIds.clear();
    for (const RandevuKaydi& r : pastOfKind)
        m_pastIds.insert(r.reminderId());
    // Counts both kinds regardless of the filter. With only doctor appointments stored and the
    // general kind selected, the list is empty but the chips stay visible, so the filter can still
    // be changed.
    const bool anyRow = !upcoming.empty() || !past.empty();
    // The second text is for a selected kind without past records; if there are some, the third
    // text speaks only of upcoming ones, as the card can still unfold the rest.
    if (!anyRow)
        setEmptyText(QStringLiteral("Henüz randevu eklenmedi."));
    else if (m_kind && pastOfKind.empty())
        setEmptyText(QStringLiteral("Bu türde randevu yok."));
    else
        setEmptyText(QStringLiteral("Yaklaşan randevu yok."));
    updateHeader(anyRow, int(pastOfKind.size()));
    // Past rows are appended, so they stand below the upcoming ones.
    if (m_showPast)
        rows.insert(rows.end(), pastOfKind.begin(), pastOfKind.end());
    return rows;
}

// The count is the one after filtering by kind, so the card disappears when the selected kind has
// no past records. An index of -1 stands for no selected chip.
void AppointmentListScreen::updateHeader(bool anyRow, int pastOfKind)
{
    m_header->setVisible(anyRow);
    m_chips->select(kindIndex(m_kind).value_or(-1));
    m_pastCard->setVisible(pastOfKind > 0);
    m_pastCard->setText(QStringLiteral("Geçmiş Randevular (") + QString::number(pastOfKind) + QLatin1Char(')'));
    m_pastCard->setExpanded(m_showPast);
}

void AppointmentListScreen::selectKind(std::optional<RandevuTuru> kind)
{
    m_kind = kind;
    reload();
}

void AppointmentListScreen::setShowPast(bool show)
{
    m_showPast = show;
    reload();
}

bool AppointmentListScreen::isUrgent(const RandevuKaydi& row, const QDateTime& now)
{
    // Because of the truncation, a general appointment is urgent until just under 2 hours ahead:
    // 7140 seconds give 1, 7200 give 2. For a doctor appointment the limit is just under 4 hours.
    // One that began 30 minutes ago gives -1800 / 3600 = 0 and still counts, which is why rowFor()
    // tests for past rows first.
    const qint64 hours = now.secsTo(row.tarih()) / 3600; // truncated toward zero
    return hours >= 0 && hours <= (row.tur() == RandevuTuru::randevu ? 1 : 3);
}

RecordRow AppointmentListScreen::rowFor(const RandevuKaydi& row, bool past, const QDateTime& now)
{
    const bool urgent = !past && isUrgent(row, now);
    // A snooze counts only while its time lies ahead; once it has run out, the row looks like an
    // ordinary one again.
    const bool snoozed = !past && row.appointment && row.appointment->snoozedUntil
                         && *row.appointment->snoozedUntil > now;
    RecordRow r;
    r.key = QStringLiteral("kayit-") + row.reminderId();
    // The doctor glyph takes precedence, so the snooze glyph can appear only on a general
    // appointment.
    r.glyph = row.doctorAppointment ? QStringLiteral("medical_services")
              : snoozed             ? QStringLiteral("snooze")
                                    : QStringLiteral("event_note");
    if (urgent) {
        r.avatarFill = kUrgentAvatar;
        r.background = kUrgentCard;
    }
    r.title = row.baslik();
    QString who = randevuTuruLabel(row.tur());
    // The separator is added together with a name, so a row without one shows the bare kind label.
    if (row.doctorAppointment && !row.doctorAppointment->doctorName.isEmpty())
        who += kSeparator + row.doctorAppointment->doctorName;
    else if (row.appointment && row.appointment->personOrInstitution)
        who += kSeparator + *row.appointment->personOrInstitution;
    QString when = formatDateTimeLong(row.tarih());
    // The relative day is left out for past rows, which show the date alone.
    if (!past)
        when += kSeparator + relativeDayLabel(row.tarih());
    r.lines.push_back(wrapped(who));
    r.lines.push_back(wrapped(when));
    if (snoozed)
        r.lines.push_back(wrapped(QStringLiteral("Ertelendi: ") + formatDateTimeLong(*row.appointment->snoozedUntil)));
    r.opacity = past ? 0.6 : 1.0;
    return r;
}

QCoro::Task<> AppointmentListScreen::addFlow()
{
    // The entries must stand in the order of kKinds, because newForm looks up the chosen index
    // there.
    std::vector<ChoiceEntry> kinds{
        {QStringLiteral("ekle-randevu"), QStringLiteral("event_note"), randevuTuruLabel(RandevuTuru::randevu),
         QStringLiteral("Görüşme, toplantı, genel randevu")},
        {QStringLiteral("ekle-doktor"), QStringLiteral("medical_services"), randevuTuruLabel(RandevuTuru::doktor),
         QStringLiteral("Hastane, bölüm ve doktor bilgisiyle")}};
    std::function<QWidget*(int)> newForm = [](int kind) -> QWidget* {
        if (kKinds[kind] == RandevuTuru::randevu)
            return new AppointmentFormScreen;
        return new DoctorAppointmentFormScreen;
    };
    // A selected chip is handed on as the kind to add; without a filter the value is empty.
    const std::optional<int> kind = kindIndex(m_kind);
    co_await addCombinedRecord(this, kind, std::move(kinds), std::move(newForm));
}

// The row is taken by value, so the task does not depend on the list's own rows, which a reload
// replaces.
QCoro::Task<> AppointmentListScreen::editFlow(RandevuKaydi row)
{
    QWidget* form = nullptr;
    if (row.appointment)
        form = new AppointmentFormScreen(*row.appointment);
    else if (row.doctorAppointment)
        form = new DoctorAppointmentFormScreen(*row.doctorAppointment);
    co_await openCombinedForm(this, form);
}

QCoro::Task<> AppointmentListScreen::snoozeFlow(Appointment appointment)
{
    QPointer<AppointmentListScreen> self(this);
    // Taken before the choice is offered, so the delay counts from the opening: opened at 10:00
    // and answered at 10:02, one hour means 11:00.
    const QDateTime now = TrClock::now();
    std::vector<ChoiceEntry> entries{
        {QStringLiteral("ertele-1-saat"), QStringLiteral("schedule"), QStringLiteral("1 saat sonra"), {}},
        {QStringLiteral("ertele-yarin"), QStringLiteral("wb_sunny"), QStringLiteral("Yarın"), {}},
        {QStringLiteral("ertele-1-hafta"), QStringLiteral("date_range"), QStringLiteral("1 hafta sonra"), {}},
    };
    // Offered for any stored snooze, even one whose time has passed.
    if (appointment.snoozedUntil)
        entries.push_back({QStringLiteral("ertele-kaldir"),
                           QStringLiteral("notifications_active"),
                           QStringLiteral("Ertelemeyi kaldır"),
                           {}});
    QString title = QStringLiteral("Hatırlatmayı Ertele");
    QWidget* context = this;
    const std::optional<QString> chosen = co_await chooseEntry(context, std::move(title), std::move(entries));
    // Nothing chosen means the choice was dismissed. The screen may also have been destroyed
    // during the wait, so it is tested before anything else is done with it.
    if (!chosen || !self)
        co_return;
    const QString key = *chosen;
    // The delays are 3600, 86400 and 604800 seconds from the opening time. The last branch takes
    // whatever key remains, so a new entry needs a branch of its own before it.
    guardedWriteSync(self, [&] {
        const AppointmentRepository repository;
        if (key == QStringLiteral("ertele-kaldir"))
            repository.clearSnooze(appointment);
        else if (key == QStringLiteral("ertele-1-saat"))
            repository.snoozeUntil(appointment, now.addSecs(3600));
        else if (key == QStringLiteral("ertele-yarin"))
            repository.snoozeUntil(appointment, now.addSecs(24 * 3600));
        else
            repository.snoozeUntil(appointment, now.addSecs(7 * 24 * 3600));
    });
    // Reads the records again so that the row shows the changed snooze.
    self->reload();
}

} // namespace rudo
