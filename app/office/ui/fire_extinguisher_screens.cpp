/*
 * Builds the list of fire extinguishers and the form that adds or edits one. The list is
 * configured through the spec passed to its scaffold: box, row builder, search text and label. The
 * form keeps its two dates in m_lastFill and m_expiry, which the date fields feed through the
 * setters, and saving reads those members rather than the widgets. saveRecord dereferences both
 * dates without a test, so it depends on the precheck having passed. Once stored, the record
 * becomes m_existing, which switches the form from adding to editing.
 */
#include "office/ui/fire_extinguisher_screens.h"

#include "core/tr_date.h"
#include "office/office_boxes.h"
#include "office/office_record_fields.h"
#include "office/ui/office_form_parts.h"
#include "office/ui/office_register_list.h"
#include "personal/dashboard_visibility_repository.h"
#include "personal/deadline_status.h"
#include "personal/required_field.h"
#include "personal/ui/attachment_picker_field.h"
#include "personal/ui/dashboard_visibility_toggle.h"
#include "personal/ui/date_fields.h"
#include "widgets/app_shell.h"

#include <QLabel>
#include <QLineEdit>

namespace rudo {
namespace {

EntityListTexts listTexts()
{
    return {QStringLiteral("Yangın Tüpü Geçerlilik Takibi"), QStringLiteral("Henüz yangın tüpü kaydı eklenmedi."),
            QStringLiteral("Yeni Yangın Tüpü Kaydı"), QStringLiteral("Konuma veya firmaya göre ara")};
}

// Drops the time of day, because the date fields take a plain QDate. An absent value stays absent.
std::optional<QDate> dayOf(const std::optional<QDateTime>& t)
{
    return t ? std::optional<QDate>(t->date()) : std::nullopt;
}

} // namespace

RecordRow FireExtinguisherListScreen::extinguisherRow(const FireExtinguisher& record)
{
    RecordRow row;
    row.key = QStringLiteral("kayit-") + record.id;
    row.glyph = QStringLiteral("fire_extinguisher");
    row.title = record.location;
    row.lines.push_back({record.companyContact, QColor()});
    row.lines.push_back({QStringLiteral("Son kullanma: ") + formatDateLong(record.expiryDate), QColor()});
    row.chip = RecordRowChip(deadlineStatus(record.expiryDate, 15, 5));
    return row;
}

// The search text joins location and contact, so a query can match either one. `this` is handed to
// the spec helper before the base class is constructed, so the helper may keep the pointer but
// must not call into the screen.
FireExtinguisherListScreen::FireExtinguisherListScreen(QWidget* parent)
    : EntityListScaffold(
        listTexts(),
        officeRegisterListSpec<FireExtinguisher, FireExtinguisherRepository, FireExtinguisherFormScreen>(
            this, kFireExtinguishersBox, &FireExtinguisherListScreen::extinguisherRow,
            [](const FireExtinguisher& f) { return f.location + QLatin1Char(' ') + f.companyContact; },
            [](const FireExtinguisher& f) { return f.location + QStringLiteral(" konumundaki tüp kaydı"); }),
        parent)
{
    setObjectName(QStringLiteral("fireExtinguisherList"));
}

// The base class is initialised first, so the title tests `existing` before it is moved into
// m_existing.
FireExtinguisherFormScreen::FireExtinguisherFormScreen(std::optional<FireExtinguisher> existing, QWidget* parent)
    : EntityFormScaffold(existing ? QStringLiteral("Yangın Tüpü Düzenle") : QStringLiteral("Yeni Yangın Tüpü Kaydı"),
                         parent),
      m_existing(std::move(existing))
{
    setObjectName(QStringLiteral("fireExtinguisherForm"));
    // Must come before the date fields are built, since they take their initial day from these
    // members.
    if (m_existing) {
        m_lastFill = m_existing->lastFillDate;
        m_expiry = m_existing->expiryDate;
    }
    m_location = addTextField(QStringLiteral("Konum (Ör: Laboratuvar, Depo)"), QStringLiteral("konum"),
                              [](const QString& t) { return requiredField(t); });
    m_contact = addTextField(QStringLiteral("Firma İletişim Bilgisi"), QStringLiteral("firma"),
                             [](const QString& t) { return requiredField(t); });
    if (m_existing) {
        m_location->setText(m_existing->location);
        m_contact->setText(m_existing->companyContact);
    }
    m_lastFillField = new DateField(QStringLiteral("Son Dolum Tarihi"), dayOf(m_lastFill), this);
    m_lastFillField->setObjectName(QStringLiteral("son-dolum"));
    connect(m_lastFillField, &DateField::changed, this, &FireExtinguisherFormScreen::setLastFillDate);
    addField(m_lastFillField);
    m_expiryField = new DateField(QStringLiteral("Son Kullanma/Bakım Tarihi"), dayOf(m_expiry), this);
    m_expiryField->setObjectName(QStringLiteral("son-kullanma"));
    connect(m_expiryField, &DateField::changed, this, &FireExtinguisherFormScreen::setExpiryDate);
    addField(m_expiryField);

    addField(officeFormHeading(QStringLiteral("Dolum/Bakım Fişi (opsiyonel)"), this));
    m_attachment = new AttachmentPickerField(QStringLiteral("PDF/Görsel Yükle"),
                                             m_existing ? m_existing->attachment : RecordAttachment{}, false, this);
    m_attachment->setObjectName(QStringLiteral("ek"));
    addField(m_attachment);
    // A new record has no reminder id yet, so the toggle starts from an empty list; saveRecord
    // applies the choice under the real id.
    m_dashboard = new DashboardVisibilityToggle(m_existing ? QStringList{m_existing->reminderId()} : QStringList{},
                                                this);
    addField(m_dashboard);

    // Keep this in step with saveRecord, which dereferences both dates.
    setPrecheck([this]() -> std::optional<QString> {
        if (!m_lastFill || !m_expiry)
            return QStringLiteral("Lütfen her iki tarihi de seçin.");
        return std::nullopt;
    });
    setOnSave([this] { return saveRecord(); });
}

void FireExtinguisherFormScreen::setLastFillDate(const QDate& day)
{
    m_lastFill = office::dayStart(day);
    // A call from code finds the field on another day and moves it. When the field's own signal
    // led here, the days already match and nothing is written back.
    if (m_lastFillField->value() != day)
        m_lastFillField->setValue(day);
    // Only an empty expiry is filled. Picking 10 March 2025 first proposes a date in March 2026;
    // correcting the fill to 12 March then leaves that proposal alone, because m_expiry is already
    // set.
    if (!m_expiry) {
        m_expiry = proposedExtinguisherExpiry(day);
        m_expiryField->setValue(m_expiry->date());
    }
}

void FireExtinguisherFormScreen::setExpiryDate(const QDate& day)
{
    m_expiry = office::dayStart(day);
    if (m_expiryField->value() != day)
        m_expiryField->setValue(day);
}

// Nothing is awaited here; the co_return alone makes this a coroutine, as the task return type
// requires.
QCoro::Task<> FireExtinguisherFormScreen::saveRecord()
{
    const RecordAttachment attachment = m_attachment->value();
    const FireExtinguisherRepository repository;
    FireExtinguisher record;
    if (!m_existing) {
        NewFireExtinguisher input;
        input.location = m_location->text();
        input.companyContact = m_contact->text();
        input.lastFillDate = *m_lastFill;
        input.expiryDate = *m_expiry;
        input.attachment = attachment;
        record = repository.add(input);
    } else {
        // Starts from a copy of the stored record, so its id and whatever the form does not show
        // are kept.
        record = *m_existing;
        record.location = m_location->text().trimmed();
        record.companyContact = m_contact->text().trimmed();
        record.lastFillDate = *m_lastFill;
        record.expiryDate = *m_expiry;
        record.attachment = attachment;
        repository.update(record);
    }
    // From here on the record is stored: a retry edits it rather than adding another.
    m_existing = record;
    // Has to follow the add, because a new record gets its reminder id from the stored result.
    applyDashboardVisibility({record.reminderId()}, m_dashboard->showOnDashboard());
    co_return;
}

} // namespace rudo
