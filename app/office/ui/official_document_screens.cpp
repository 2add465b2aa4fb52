/*
 * Shows the stored documents as a searchable list and edits one of them in a form. The list hands
 * officeRegisterListSpec its record, repository and form types with callbacks for the row, the
 * search text and the label, and that template wires loading, adding, editing and deleting. In the
 * form m_date, not the date field, holds the chosen validity: the switch clears it, the field
 * writes it, and the pre-check and saveRecord read it. m_existing decides whether a save adds or
 * updates.
 */
#include "office/ui/official_document_screens.h"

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
#include "widgets/app_theme.h"
#include "widgets/flow_layout.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"
#include "widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace rudo {
namespace {

// The texts are matched by position, so their order has to follow EntityListTexts.
EntityListTexts documentListTexts()
{
    return {QStringLiteral("Resmi Belgeler"), QStringLiteral("Henüz resmi belge eklenmedi."),
            QStringLiteral("Yeni Resmi Belge"), QStringLiteral("Belge adına veya kuruma göre ara")};
}

const QStringList& nameChipTexts()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList texts{
        QStringLiteral("Ruhsatname"),
        QStringLiteral("Mesul Müdürlük Belgesi"),
        QStringLiteral("İşyeri Açma ve Çalışma Ruhsatı"),
        QStringLiteral("İSG (İş Sağlığı ve Güvenliği) Belgesi"),
        QStringLiteral("DASK (Zorunlu Deprem Sigortası)"),
        QStringLiteral("Tıbbi Atık Bertaraf Sözleşmesi"),
    };
    return texts;
}

} // namespace

RecordRow OfficialDocumentListScreen::documentRow(const OfficialDocument& record)
{
    RecordRow row;
    row.key = QStringLiteral("kayit-") + record.id;
    row.glyph = QStringLiteral("description");
    row.title = record.documentName;
    // A missing and an empty authority both drop the line, so a row has one or two lines; the
    // validity line below is there either way.
    if (record.issuingAuthority && !record.issuingAuthority->isEmpty())
        row.lines.push_back({*record.issuingAuthority, QColor()});
    row.lines.push_back({record.validUntil ? QStringLiteral("Geçerlilik: ") + formatDateLong(*record.validUntil)
                                           : QStringLiteral("Süresiz / tarih girilmedi"),
                         QColor()});
    // An undated document gets no chip, since there is no deadline to rate.
    if (record.validUntil)
        row.chip = RecordRowChip(deadlineStatus(*record.validUntil, 30, 7));
    return row;
}

OfficialDocumentListScreen::OfficialDocumentListScreen(QWidget* parent)
    : EntityListScaffold(
        documentListTexts(),
        officeRegisterListSpec<OfficialDocument, OfficialDocumentRepository, OfficialDocumentFormScreen>(
            this, kOfficialDocumentsBox, &OfficialDocumentListScreen::documentRow,
            [](const OfficialDocument& d) {
                // Name and authority are joined by a space, so the last word of one and the first
                // of the other don't run together.
                return d.documentName + QLatin1Char(' ') + d.issuingAuthority.value_or(QString());
            },
            [](const OfficialDocument& d) { return d.documentName; }),
        parent)
{
    setObjectName(QStringLiteral("officialDocumentList"));
    const ColorScheme& s = AppTheme::current().scheme;
    m_headerLabel = textLabel(QStringLiteral("Ruhsatname, Mesul Müdürlük Belgesi, İSG Belgesi, DASK, tıbbi atık "
                                             "sözleşmesi gibi periyodik yenilenen ya da süresiz belgelerinizi buradan "
                                             "takip edebilirsiniz."),
                              13, this);
    m_headerLabel->setObjectName(QStringLiteral("belge-bilgi"));
    // The selector names the label's object name, so the two have to change together or the style
    // no longer applies.
    m_headerLabel->setStyleSheet(QStringLiteral("QLabel#belge-bilgi { background: %1; color: %2; border-radius: 10px;"
                                                " padding: 10px 12px; }")
                                     .arg(rgb(s.surfaceContainer), rgb(s.onSurfaceVariant)));
    setHeader(m_headerLabel);
}

OfficialDocumentFormScreen::OfficialDocumentFormScreen(std::optional<OfficialDocument> existing, QWidget* parent)
    : EntityFormScaffold(existing ? QStringLiteral("Belgeyi Düzenle") : QStringLiteral("Yeni Resmi Belge"), parent),
      m_existing(std::move(existing))
{
    setObjectName(QStringLiteral("officialDocumentForm"));
    // m_date feeds the switch, the field's first value and its visibility further down, so it is
    // filled before they are built.
    if (m_existing)
        m_date = m_existing->validUntil;

    m_name = addTextField(QStringLiteral("Belge Adı"), QStringLiteral("belge-adi"),
                          [](const QString& t) { return requiredField(t); });

    auto* chips = new QWidget(this);
    auto* flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString& text : nameChipTexts()) {
        auto* chip = new QPushButton(text, chips);
        chip->setObjectName(QStringLiteral("belge-cipi"));
        chip->setCursor(Qt::PointingHandCursor);
        TextScale::setFont(chip, 12);
        // A chip replaces whatever the name field holds; the text can still be edited afterwards.
        // The lambda keeps its own copy of the text.
        connect(chip, &QPushButton::clicked, this, [this, text] { m_name->setText(text); });
        flow->addWidget(chip);
        m_chips.push_back(chip);
    }
    addField(chips);

    m_authority = addTextField(QStringLiteral("Veren Kurum (opsiyonel)"), QStringLiteral("veren-kurum"));

    QWidget* switchRow = officeSwitchRow(QStringLiteral("Geçerlilik tarihi var"),
                                         QStringLiteral("Süresiz bir belgeyse kapalı bırakabilirsiniz"),
                                         QStringLiteral("gecerlilik-anahtari"), &m_hasDate, this);
    // Set before clicked is connected: setHasDate clears m_date, so reaching it from here would
    // lose the stored date of a document that is merely opened.
    m_hasDate->setChecked(m_date.has_value());
    addField(switchRow);
    connect(m_hasDate, &ToggleSwitch::clicked, this, &OfficialDocumentFormScreen::setHasDate);

    // The field gets just the day, while m_date keeps the stored date and time until a day is
    // picked.
    m_dateField = new DateField(QStringLiteral("Geçerlilik/Yenileme Tarihi"),
                                m_date ? std::optional<QDate>(m_date->date()) : std::nullopt, this);
    m_dateField->setObjectName(QStringLiteral("gecerlilik-tarihi"));
    m_dateField->setVisible(m_date.has_value());
    connect(m_dateField, &DateField::changed, this, [this](const QDate& day) {
        // A re-picked day keeps nothing of an earlier time of day: validity is per day.
        m_date = office::dayStart(day);
    });
    addField(m_dateField);

    m_note = addMultilineField(QStringLiteral("Not (opsiyonel)"), QStringLiteral("not"));
    // Room for two lines plus 24 px: with a line spacing of 16 the field is 2 * 16 + 24 = 56 px
    // high.
    m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 2 + 24);
    if (m_existing) {
        m_name->setText(m_existing->documentName);
        m_authority->setText(m_existing->issuingAuthority.value_or(QString()));
        m_note->setPlainText(m_existing->note.value_or(QString()));
    }

    addField(officeFormHeading(QStringLiteral("Belge Görseli/PDF (opsiyonel)"), this));
    m_attachment = new AttachmentPickerField(QStringLiteral("PDF/Görsel Yükle"),
                                             m_existing ? m_existing->attachment : RecordAttachment{}, false, this);
    m_attachment->setObjectName(QStringLiteral("ek"));
    addField(m_attachment);
    // A new document has no id to look up yet, so the toggle starts with no reminder; saveRecord
    // applies the choice once the id exists.
    m_dashboard = new DashboardVisibilityToggle(m_existing ? QStringList{m_existing->reminderId()} : QStringList{},
                                                this);
    addField(m_dashboard);

    // Catches the state setHasDate(true) leaves behind, a switch that is on with no day picked.
    // Stored like that, the document would have no validUntil and be listed as open-ended.
    setPrecheck([this]() -> std::optional<QString> {
        if (m_hasDate->isChecked() && !m_date)
            return QStringLiteral("Lütfen geçerlilik tarihini seçin.");
        return std::nullopt;
    });
    setOnSave([this] { return saveRecord(); });
}

// After a click the switch already agrees with `on`; a direct call has to move it first. The date
// is dropped in both directions, so switching off and on again doesn't bring the earlier day back.
void OfficialDocumentFormScreen::setHasDate(bool on)
{
    if (m_hasDate->isChecked() != on)
        m_hasDate->setChecked(on);
    m_date.reset();
    m_dateField->setValue(std::nullopt);
    m_dateField->setVisible(on);
}

// Reads the fields, stores the record through add or update, and then applies the dashboard
// choice, which needs the id of a stored record.
QCoro::Task<> OfficialDocumentFormScreen::saveRecord()
{
    const RecordAttachment attachment = m_attachment->value();
    const std::optional<QDateTime> validUntil = m_hasDate->isChecked() ? m_date : std::nullopt;
    const OfficialDocumentRepository repository;
    OfficialDocument record;
    if (!m_existing) {
        NewOfficialDocument input;
        input.documentName = m_name->text();
        input.issuingAuthority = trimmedOrNone(m_authority->text());
        input.validUntil = validUntil;
        input.note = trimmedOrNone(m_note->toPlainText());
        input.attachment = attachment;
        record = repository.add(input);
    } else {
        // Starts from a copy of the known record, so that its id and whatever else the form
        // doesn't edit keep their values.
        record = *m_existing;
        record.documentName = m_name->text().trimmed();
        record.issuingAuthority = trimmedOrNone(m_authority->text());
        record.validUntil = validUntil;
        record.note = trimmedOrNone(m_note->toPlainText());
        record.attachment = attachment;
        repository.update(record);
    }
    // From here on the record is stored: a retry edits it rather than adding another.
    m_existing = record;
    applyDashboardVisibility({record.reminderId()}, m_dashboard->showOnDashboard());
    // Nothing is awaited here; the co_return is what makes this function a coroutine that yields a
    // Task.
    co_return;
}

} // namespace rudo
