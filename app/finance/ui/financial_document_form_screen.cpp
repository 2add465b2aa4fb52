/*
 * Edits or creates a cheque or promissory note (Çek/Senet) with its supplier, two dates, optional
 * amount, photo and dashboard setting. The constructor builds the fields in form order and
 * registers their checks, a precheck and the save action with the scaffold. Type and dates live in
 * members that the widgets update; supplier, amount, attachment and dashboard choice are read from
 * their widgets on saving. m_document decides between adding and updating, and saveDocument()
 * fills it after storing. saveDocument() relies on a chosen supplier and both dates being present.
 */
#include "finance/ui/financial_document_form_screen.h"

#include "core/background_tasks.h"
#include "core/money_format.h"
#include "finance/financial_document_repository.h"
#include "finance/ui/finance_form_parts.h"
#include "office/office_boxes.h"
#include "office/supplier_repository.h"
#include "office/ui/supplier_list_screen.h"
#include "personal/dashboard_visibility_repository.h"
#include "personal/record_box.h"
#include "personal/ui/attachment_picker_field.h"
#include "personal/ui/choice_placeholder.h"
#include "personal/ui/dashboard_visibility_toggle.h"
#include "personal/ui/date_fields.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/segment_selector.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace rudo {
namespace {

QString typeNoteText(FinancialDocType type)
{
    return type == FinancialDocType::senet
               ? QStringLiteral("Senet, resmi protesto süresi göz önüne alınarak vade tarihinden 3 gün sonrasına kadar "
                                "ödenebilir kabul edilir.")
               : QStringLiteral("Çek, vade tarihinde kesin olarak ödenmek zorundadır.");
}

// A picked day, keeping the time of day the date had (local midnight for a new one).
QDateTime withDay(const QDate& day, const std::optional<QDateTime>& before)
{
    // A stored time of 14:30 stays 14:30 on the newly picked day, while a missing or invalid
    // earlier date gives 00:00.
    return QDateTime(day, before && before->isValid() ? before->time() : QTime(0, 0));
}

// The date fields work with plain days; a missing date stays missing instead of turning into some
// default day.
std::optional<QDate> dayOf(const std::optional<QDateTime>& time)
{
    return time ? std::optional<QDate>(time->date()) : std::nullopt;
}

} // namespace

// The base class is initialised before m_document, so the title is chosen from document before its
// content is moved away.
FinancialDocumentFormScreen::FinancialDocumentFormScreen(std::optional<FinancialDocument> document, QWidget* parent)
    : EntityFormScaffold(document ? QStringLiteral("Çek/Senet Düzenle") : QStringLiteral("Yeni Çek/Senet"), parent),
      m_document(std::move(document))
{
    setObjectName(QStringLiteral("financialDocumentForm"));
    // Copied into the working members so that edits leave m_document untouched until saving. A new
    // document keeps the initial type and has no dates.
    if (m_document) {
        m_type = m_document->docType;
        m_issueDate = m_document->issueDate;
        m_dueDate = m_document->dueDate;
    }

    // Segment 0 is Çek and 1 is Senet; the initial index, the callback and setDocType() all depend
    // on this order.
    m_typeSelector = new SegmentSelector(
        {{QStringLiteral("Çek"), QStringLiteral("receipt")}, {QStringLiteral("Senet"), QStringLiteral("description")}},
        m_type == FinancialDocType::senet ? 1 : 0,
        [this](int index) { setDocType(index == 1 ? FinancialDocType::senet : FinancialDocType::cek); }, this);
    m_typeSelector->setObjectName(QStringLiteral("evrak-turu"));
    addField(m_typeSelector);
    m_typeNote = textLabel(typeNoteText(m_type), 12, this, QStringLiteral("muted"));
    m_typeNote->setObjectName(QStringLiteral("evrak-turu-aciklama"));
    m_typeNote->setWordWrap(true);
    addField(m_typeNote);

    // The drop-down is created while the argument is evaluated, so m_supplier is already set when
    // the lines below use it. The check looks at the current selection each time it runs.
    addField(captionedComboBox(QStringLiteral("Depo/Firma Adı"), QStringLiteral("depo-firma"), &m_supplier, this),
             [this]() -> std::optional<QString> {
                 if (!selectedSupplier())
                     return QStringLiteral("Depo/Firma seçin");
                 return std::nullopt;
             });
    // Raises the minimum of 4 characters set by captionedComboBox() to 8 for the longer supplier
    // names.
    m_supplier->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_supplier->setMinimumContentsLength(8);
    const ColorScheme& s = AppTheme::current().scheme;
    m_addSupplier = makeTextButton(QStringLiteral("Yeni Depo/Firma Ekle"), this);
    m_addSupplier->setObjectName(QStringLiteral("yeni-depo-firma"));
    m_addSupplier->setIcon(MaterialIcons::icon(QStringLiteral("add"), s.primary, 18));
    m_addSupplier->setCursor(Qt::PointingHandCursor);
    auto* addRow = new QWidget(this);
    auto* addLayout = new QHBoxLayout(addRow);
    addLayout->setContentsMargins(0, 0, 0, 0);
    addLayout->addWidget(m_addSupplier);
    // In the add button's place while the suppliers' box is locked.
    m_suppliersLocked = textLabel(QString(), 12, addRow, QStringLiteral("muted"));
    m_suppliersLocked->setObjectName(QStringLiteral("depo-firma-kilitli"));
    m_suppliersLocked->hide();
    addLayout->addWidget(m_suppliersLocked, 1);
    addLayout->addStretch(1);
    addField(addRow);
    connect(m_addSupplier, &QPushButton::clicked, this,
            [this] { startDetached(addSupplier(), QStringLiteral("FinancialDocumentFormScreen.addSupplier")); });
    // Needs the drop-down, the add button and the locked note to exist. If the supplier of a
    // stored document has since been deleted, nothing is selected and the check asks for a new
    // choice.
    reloadSuppliers(m_document ? m_document->supplierId : std::nullopt);

    m_issueField = new DateField(QStringLiteral("Evrak Verilme (Düzenlenme) Tarihi"), dayOf(m_issueDate), this);
    m_issueField->setObjectName(QStringLiteral("verilme-tarihi"));
    // The field reports only a day, so withDay() merges it with the time already held; assigning
    // the bare day would reset that time.
    connect(m_issueField, &DateField::changed, this,
            [this](const QDate& day) { m_issueDate = withDay(day, m_issueDate); });
    // Both dates are required: each marks itself when missing, as the supplier does.
    addField(m_issueField, [this]() -> std::optional<QString> {
        if (!m_issueDate)
            return QStringLiteral("Evrak verilme tarihini seçin");
        return std::nullopt;
    });
    m_dueField = new DateField(QStringLiteral("Vade (Ödeme) Tarihi"), dayOf(m_dueDate), this);
    m_dueField->setObjectName(QStringLiteral("vade-tarihi"));
    connect(m_dueField, &DateField::changed, this, [this](const QDate& day) { m_dueDate = withDay(day, m_dueDate); });
    addField(m_dueField, [this]() -> std::optional<QString> {
        if (!m_dueDate)
            return QStringLiteral("Vade tarihini seçin");
        return std::nullopt;
    });

    m_amount = addTextField(QStringLiteral("Tutar (TL) — opsiyonel"), QStringLiteral("tutar"));
    makeMoneyField(m_amount, QStringLiteral("Örn. 560.000,56 — girilirse aylık ödeme özetine dahil edilir"));
    // Set after makeMoneyField(), so the formatter is already attached when the stored amount
    // arrives. A document without an amount leaves the field empty.
    if (m_document)
        m_amount->setText(moneyFieldText(m_document->amount));

    auto* heading = textLabel(QStringLiteral("Evrak Fotoğrafı"), 14, this);
    TextScale::setFont(heading, 14, QFont::DemiBold);
    addField(heading);
    m_attachment = new AttachmentPickerField(QStringLiteral("Resim Yükle"),
                                             m_document ? m_document->attachment : RecordAttachment{}, true, this);
    m_attachment->setObjectName(QStringLiteral("evrak-fotografi"));
    addField(m_attachment);

    // A new document has no reminder id yet, so the toggle starts with an empty list;
    // saveDocument() applies the choice under the id that exists after storing.
    m_dashboard = new DashboardVisibilityToggle(m_document ? QStringList{m_document->reminderId()} : QStringList{},
                                                this);
    addField(m_dashboard);

    // Tests the same conditions as the field checks and names one problem at a time, the supplier
    // before the dates. These are the values saveDocument() dereferences without a test of its
    // own, so a condition dropped here must be handled there.
    setPrecheck([this]() -> std::optional<QString> {
        if (!selectedSupplier())
            return QStringLiteral("Lütfen bir Depo/Firma seçin.");
        if (!m_issueDate || !m_dueDate)
            return QStringLiteral("Lütfen her iki tarihi de seçin.");
        return std::nullopt;
    });
    setOnSave([this] { return saveDocument(); });
}

// Keeps the member, the selector and the note in step. Setting the selector as well means a call
// from code moves it just as a tap does.
void FinancialDocumentFormScreen::setDocType(FinancialDocType type)
{
    m_type = type;
    m_typeSelector->setSelected(type == FinancialDocType::senet ? 1 : 0);
    m_typeNote->setText(typeNoteText(type));
}

std::optional<Supplier> FinancialDocumentFormScreen::selectedSupplier() const
{
    // Entry i of the drop-down is m_suppliers[i], as reloadSuppliers() fills both in one loop; an
    // index of -1 means nothing is chosen.
    const int i = m_supplier->currentIndex();
    if (i < 0 || i >= int(m_suppliers.size()))
        return std::nullopt;
    return m_suppliers[std::size_t(i)];
}

void FinancialDocumentFormScreen::reloadSuppliers(const std::optional<QString>& selectId)
{
    m_suppliers = SupplierRepository().all();
    int selected = -1;
    {
        // Only the refill is silent; the block ends with this scope so that the selection after it
        // is announced.
        const QSignalBlocker block(m_supplier);
        m_supplier->clear();
        for (std::size_t i = 0; i < m_suppliers.size(); ++i) {
            m_supplier->addItem(m_suppliers[i].name);
            if (selectId && m_suppliers[i].id == *selectId)
                selected = int(i);
        }
        // Adding to an empty drop-down can make entry 0 current. Without this reset, selecting
        // index 0 afterwards would be no change and would send no signal; from -1 to 0 it does.
        // When nothing matches, the later call sets -1 again and stays silent.
        m_supplier->setCurrentIndex(-1);
    }
    // Announced: a supplier chosen here ends the field's "Depo/Firma seçin".
    m_supplier->setCurrentIndex(selected);
    // A locked box reads as no suppliers and keeps no new one: say whose are missing.
    const QString missing = lockedSourcesText({kSuppliersBox}, QStringLiteral("bu listede yok"));
    m_suppliersLocked->setText(missing);
    m_suppliersLocked->setVisible(!missing.isEmpty());
    m_addSupplier->setVisible(missing.isEmpty());
    // An empty list opens on nothing: the field says where a supplier comes from.
    setRecordChoicePlaceholder(m_supplier, kSuppliersBox, QStringLiteral("Henüz depo/firma eklenmedi"), m_addSupplier,
                               QStringLiteral("Depo/Firma seçin"));
}

QCoro::Task<> FinancialDocumentFormScreen::addSupplier()
{
    // The form may be closed while the supplier list is open, hence the check after the wait.
    // Without a picked supplier the drop-down is left as it was.
    QPointer<FinancialDocumentFormScreen> self(this);
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    auto* list = new SupplierListScreen(true);
    const QVariant result = co_await shell->push(list);
    if (!self)
        co_return;
    if (const std::optional<Supplier> picked = pickedSupplier(result))
        self->reloadSuppliers(picked->id);
}

QCoro::Task<> FinancialDocumentFormScreen::saveDocument()
{
    // Requires a selected supplier: dereferencing an empty optional is undefined behaviour. The
    // same goes for both dates below.
    const Supplier supplier = *selectedSupplier();
    const std::optional<double> amount = parseTurkishMoney(m_amount->text());
    const RecordAttachment attachment = m_attachment->value();
    const FinancialDocumentRepository repository;
    FinancialDocument saved;
    if (!m_document) {
        FinancialDocumentDraft draft;
        draft.amount = amount;
        draft.attachment = attachment;
        draft.docType = m_type;
        draft.dueDate = *m_dueDate;
        draft.issueDate = *m_issueDate;
        draft.supplierId = supplier.id;
        draft.supplierName = supplier.name;
        saved = repository.add(FinancialDocumentRepository::newDraft(draft));
    } else {
        // Starting from the stored document keeps the fields this form does not show; only the
        // ones assigned below change.
        saved = *m_document; // the paid state stays as it is
        saved.docType = m_type;
        saved.supplierId = supplier.id;
        // The name is stored beside the id, on adding as well as on updating.
        saved.supplierNameFallback = supplier.name;
        saved.issueDate = *m_issueDate;
        saved.dueDate = *m_dueDate;
        saved.amount = amount;
        saved.attachment = attachment;
        repository.update(saved);
    }
    // From here on the document is stored: a retry edits it rather than adding another.
    m_document = saved;
    // Comes after storing because the reminder id of a new document is taken from the saved
    // record. If this step throws, m_document is already set.
    applyDashboardVisibility({saved.reminderId()}, m_dashboard->showOnDashboard());
    // With no co_await in the body, this statement is what makes the function a coroutine and so
    // yields the Task.
    co_return;
}

} // namespace rudo
