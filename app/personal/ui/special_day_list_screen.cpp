/*
 * Builds the combined list of special days and birthdays on top of the generic list scaffold,
 * which is driven through the callbacks set up in listSpec. A load first refreshes the map of
 * tracking type names, then reads the records and applies the kind filter; the row and search
 * callbacks look names up in that map, so they depend on the load having run. Choosing a chip
 * stores the kind and reloads. The add and edit flows are coroutines that create the matching form
 * and hand it to the shared helpers for combined records.
 */
#include "personal/ui/special_day_list_screen.h"

#include "core/tr_date.h"
#include "personal/personal_record_boxes.h"
#include "personal/special_tracking_type_repository.h"
#include "personal/ui/record_choices.h"
#include "personal/ui/special_day_form_screen.h"
#include "widgets/app_shell.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>

namespace rudo {

namespace {

const QString& kDaySeparator = kRecordLineSeparator;
// The position in this array is the chip index and also the number given to the form factory in
// addFlow, so the choices listed there must keep the same order: 0 for a special day, 1 for a
// birthday.
constexpr OzelGunTuru kDayKinds[] = {OzelGunTuru::ozelGun, OzelGunTuru::dogumGunu};

RecordRowLine dayWrapped(const QString& text) { return wrappedRowLine(text); }

// The kind's index into kDayKinds, as the chips and the add flow count them.
std::optional<int> kindIndex(std::optional<OzelGunTuru> kind)
{
    if (!kind)
        return std::nullopt;
    return *kind == kDayKinds[0] ? 0 : 1;
}

EntityListTexts dayListTexts()
{
    return {QStringLiteral("Özel Günler"), QStringLiteral("Henüz özel gün ya da doğum günü eklenmedi."),
            QStringLiteral("Yeni Özel Gün / Doğum Günü"),
            QStringLiteral("Ada, başlığa, takip türüne veya nota göre ara")};
}

} // namespace

// listSpec(this) is evaluated before the base class and the members are constructed, so it may
// only store the pointer in its lambdas and must not use it right away.
SpecialDayListScreen::SpecialDayListScreen(QWidget* parent) : EntityListScaffold(dayListTexts(), listSpec(this), parent)
{
    setObjectName(QStringLiteral("SpecialDayListScreen"));
    m_header = new QWidget;
    std::vector<std::pair<QString, QString>> kinds;
    for (OzelGunTuru kind : kDayKinds)
        kinds.emplace_back(ozelGunTuruLabel(kind), ozelGunTuruName(kind));
    // A negative index from the chips means no kind is chosen and clears the filter; other values
    // index kDayKinds.
    m_chips.emplace(m_header, kinds,
                    [this](int i) { selectKind(i < 0 ? std::nullopt : std::optional<OzelGunTuru>(kDayKinds[i])); });
    m_header->hide();
    setHeader(m_header);
}

EntityListSpec<OzelGunKaydi> SpecialDayListScreen::listSpec(SpecialDayListScreen* self)
{
    EntityListSpec<OzelGunKaydi> spec;
    spec.boxes = {kSpecialDaysBox, kBirthdaysBox};
    spec.load = [self] { return self->loadRows(); };
    spec.row = [self](const OzelGunKaydi& r) { return rowFor(r, self->typeNameOf(r)); };
    spec.searchText = [self](const OzelGunKaydi& r) { return searchTextFor(r, self->typeNameOf(r)); };
    // A row without a special day is taken to be a birthday and dereferenced without a further
    // check.
    spec.label = [](const OzelGunKaydi& r) { return r.specialDay ? r.specialDay->title : r.birthday->fullName; };
    spec.onAdd = [self] { return self->addFlow(); };
    spec.onEdit = [self](OzelGunKaydi r) { return self->editFlow(std::move(r)); };
    // Copies the callback, so onEdit has to be assigned first.
    spec.onTap = spec.onEdit;
    spec.onDelete = [](const OzelGunKaydi& r) { CombinedSpecialDays().remove(r); };
    return spec;
}

std::vector<OzelGunKaydi> SpecialDayListScreen::loadRows()
{
    m_typeNames.clear();
    try {
        for (const NamedType& t : SpecialTrackingTypeRepository().all())
            m_typeNames.insert(t.id, t.name);
    } catch (const std::exception&) {
        // Without the types' box the cards show no type.
    }
    // Read outside the try block: a failure here leaves loadRows, while a failure to read the
    // types only costs the names.
    std::vector<OzelGunKaydi> all = CombinedSpecialDays().all();
    // The chips and the empty text are decided on the unfiltered list, so this must stay ahead of
    // the erase below. With two birthdays and the special-day filter the list ends up empty, yet
    // the chips remain visible and the text speaks of this kind only.
    m_header->setVisible(!all.empty());
    m_chips->select(kindIndex(m_kind).value_or(-1));
    setEmptyText(all.empty() ? QStringLiteral("Henüz özel gün ya da doğum günü eklenmedi.")
                             : QStringLiteral("Bu türde kayıt yok."));
    if (m_kind)
        std::erase_if(all, [this](const OzelGunKaydi& r) { return r.tur() != *m_kind; });
    return all;
}

void SpecialDayListScreen::selectKind(std::optional<OzelGunTuru> kind)
{
    m_kind = kind;
    reload();
}

QString SpecialDayListScreen::typeNameOf(const OzelGunKaydi& row) const
{
    // Empty for a birthday and for a day without a type; an id that is not in the map also gives
    // an empty name, because QHash::value returns a default string.
    if (!row.specialDay || !row.specialDay->trackingTypeId)
        return {};
    return m_typeNames.value(*row.specialDay->trackingTypeId);
}

QString SpecialDayListScreen::modeText(const SpecialDay& day)
{
    // A periodic day without a unit reads as days, and a one-time day without a year shows the
    // current one. The yearly case leaves the switch for the shared return below it.
    switch (day.repeatMode) {
    case SpecialDayRepeatMode::periodic:
        return QStringLiteral("Her ") + QString::number(day.periodInterval) + QLatin1Char(' ')
               + periodUnitLocative(day.periodUnit.value_or(PeriodUnit::gun)) + QStringLiteral(" bir");
    case SpecialDayRepeatMode::oneTime:
        return QString::number(day.year.value_or(TrClock::now().date().year()));
    case SpecialDayRepeatMode::yearly:
        break;
    }
    return QStringLiteral("Her yıl tekrar eder");
}

QString SpecialDayListScreen::searchTextFor(const OzelGunKaydi& row, const QString& typeName)
{
    const QString name = row.specialDay ? row.specialDay->title : row.birthday->fullName;
    const std::optional<QString>& note = row.specialDay ? row.specialDay->note : row.birthday->note;
    return QStringList{name, typeName, note.value_or(QString()), ozelGunTuruLabel(row.tur())}.join(QLatin1Char(' '));
}

RecordRow SpecialDayListScreen::rowFor(const OzelGunKaydi& row, const QString& typeName)
{
    RecordRow r;
    r.key = QStringLiteral("kayit-") + row.reminderId();
    const QDateTime next = row.nextOccurrence;
    if (row.specialDay) {
        const SpecialDay& d = *row.specialDay;
        const bool past = d.isOneTimePast();
        r.glyph = QStringLiteral("star_border");
        r.title = d.title;
        // The type name brings its own separator, so a day without a type starts directly with the
        // date. The line ends either with the past mark or with the relative day, never both.
        QString line = typeName.isEmpty() ? QString() : typeName + kDaySeparator;
        line += formatDayMonth(next) + kDaySeparator + modeText(d);
        line += past ? QStringLiteral(" · Geçti") : kDaySeparator + relativeDayLabel(next);
        r.lines.push_back(dayWrapped(line));
        if (d.note && !d.note->isEmpty())
            r.lines.push_back(dayWrapped(*d.note));
        r.opacity = past ? 0.6 : 1.0;
        return r;
    }
    const Birthday& b = *row.birthday;
    r.glyph = QStringLiteral("cake");
    r.title = b.fullName;
    r.lines.push_back(dayWrapped(QStringLiteral("Doğum günü · ") + formatDateLong(b.birthDate)
                                 + QStringLiteral(" · Şu an ") + QString::number(b.age())
                                 + QStringLiteral(" yaşında")));
    // The age in this line is the one reached on the next birthday, while the line above gives the
    // present age.
    QString nextLine = QStringLiteral("Bir sonraki: ") + formatDateLong(next) + QStringLiteral(" (")
                       + relativeDayLabel(next) + QStringLiteral(", ") + QString::number(b.ageAt(next))
                       + QStringLiteral(" yaşında olacak)");
    // The cake appears from seven days ahead: 7 gets it, 8 does not.
    if (daysBetween(TrClock::now(), next) <= 7)
        nextLine += QStringLiteral(" 🎂");
    r.lines.push_back(dayWrapped(nextLine));
    return r;
}

QCoro::Task<> SpecialDayListScreen::addFlow()
{
    std::vector<ChoiceEntry> kinds{
        {QStringLiteral("ekle-ozelgun"), QStringLiteral("star_border"), ozelGunTuruLabel(OzelGunTuru::ozelGun),
         QStringLiteral("Yıl dönümü, tek seferlik ya da periyodik takip")},
        {QStringLiteral("ekle-dogumgunu"), QStringLiteral("cake"), ozelGunTuruLabel(OzelGunTuru::dogumGunu),
         QStringLiteral("Yaş takibi ve doğum günü hatırlatması")}};
    std::function<QWidget*(int)> newForm = [](int kind) -> QWidget* {
        if (kDayKinds[kind] == OzelGunTuru::ozelGun)
            return new SpecialDayFormScreen;
        return new BirthdayFormScreen;
    };
    // Nothing when no chip is selected; otherwise the index of the kind the list is filtered by.
    const std::optional<int> kind = kindIndex(m_kind);
    co_await addCombinedRecord(this, kind, std::move(kinds), std::move(newForm));
}

QCoro::Task<> SpecialDayListScreen::editFlow(OzelGunKaydi row)
{
    QWidget* form = nullptr;
    if (row.specialDay)
        form = new SpecialDayFormScreen(*row.specialDay);
    else if (row.birthday)
        form = new BirthdayFormScreen(*row.birthday);
    co_await openCombinedForm(this, form);
}

} // namespace rudo
