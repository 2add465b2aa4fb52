/*
 * Lists suppliers with search and edits them in a dialog, or lets another screen pick one.
 * listSpec turns the stored suppliers into rows and wires a tap to openForm or, in pick mode, to
 * choose. openForm gives promptSupplier a callback that does the repository write, so the dialog
 * can wait for its outcome before closing. A picked or newly added supplier leaves the screen as a
 * QVariant holding a Supplier, which pickedSupplier unwraps for the caller. Both dialog coroutines
 * hold QPointers, because the widgets may be gone by the time they resume.
 */
#include "office/ui/supplier_list_screen.h"

#include "core/money_format.h"
#include "office/office_boxes.h"
#include "office/supplier_repository.h"
#include "office/ui/office_form_parts.h"
#include "personal/required_field.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/save_error.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"
#include "widgets/turkish_money_input_formatter.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace rudo {
namespace {

EntityListTexts supplierListTexts(bool pickMode)
{
    return {pickMode ? QStringLiteral("Depo/Firma Seç") : QStringLiteral("Depo/Firma Listesi"),
            QStringLiteral("Henüz depo/firma eklenmedi."), QStringLiteral("Yeni Depo/Firma"),
            QStringLiteral("Ada, telefona veya nota göre ara")};
}

// A caption above a field, its buddy.
QLabel* caption(const QString& text, QWidget* field, QDialog* d)
{
    // Also changes the field's font, so anything measured from that font, such as the height of
    // the note box, has to be computed after this call.
    auto* label = textLabel(text, 13, d, QStringLiteral("muted"));
    label->setBuddy(field);
    field->setAccessibleName(text);
    TextScale::setFont(field, 16);
    return label;
}

} // namespace

RecordRow SupplierListScreen::supplierRow(const Supplier& s, bool pickMode)
{
    RecordRow row;
    row.key = QStringLiteral("kayit-") + s.id;
    row.glyph = QStringLiteral("local_shipping");
    row.title = s.name;
    QStringList parts;
    if (s.phone && !s.phone->isEmpty())
        parts << *s.phone;
    // Tests whether a balance is stored, not its value: a balance of 0 still gets its "Cari" part,
    // and only an absent one is left out.
    if (s.runningBalance)
        parts << QStringLiteral("Cari: ") + formatMoneyDisplay(*s.runningBalance);
    if (s.note && !s.note->isEmpty())
        parts << *s.note;
    // With no phone, balance or note the row keeps its title alone instead of gaining an empty
    // second line.
    if (!parts.isEmpty())
        row.lines.push_back({parts.join(QStringLiteral(" · ")), QColor()});
    if (pickMode)
        row.trailingGlyph = QStringLiteral("chevron_right");
    return row;
}

// Runs while the base class is still being constructed, so self may only be stored in the
// callbacks here; its members are not initialised yet. That is also why pickMode arrives as a
// parameter instead of being read from m_pickMode.
EntityListSpec<Supplier> SupplierListScreen::listSpec(SupplierListScreen* self, bool pickMode)
{
    EntityListSpec<Supplier> spec;
    spec.boxes = {kSuppliersBox};
    spec.load = [] { return SupplierRepository().all(); };
    spec.row = [pickMode](const Supplier& s) { return supplierRow(s, pickMode); };
    // The spaces keep the end of one field from running into the start of the next. The balance is
    // not part of the text, so typing an amount does not find a supplier by its account.
    spec.searchText = [](const Supplier& s) {
        return s.name + QLatin1Char(' ') + s.phone.value_or(QString()) + QLatin1Char(' ') + s.note.value_or(QString());
    };
    spec.label = [](const Supplier& s) { return s.name; };
    spec.onAdd = [self] { return self->openForm(std::nullopt); };
    // Returning early leaves onEdit and onDelete unset, so picking cannot change or remove a
    // supplier; adding stays possible because onAdd is set above.
    if (pickMode) {
        spec.onTap = [self](Supplier s) { return self->choose(std::move(s)); };
        return spec;
    }
    spec.onEdit = [self](Supplier s) { return self->openForm(std::move(s)); };
    spec.onTap = spec.onEdit;
    spec.onDelete = [](const Supplier& s) { SupplierRepository().remove(s.id); };
    return spec;
}

SupplierListScreen::SupplierListScreen(bool pickMode, QWidget* parent)
    : EntityListScaffold(supplierListTexts(pickMode), listSpec(this, pickMode), parent), m_pickMode(pickMode)
{
    setObjectName(pickMode ? QStringLiteral("supplierPicker") : QStringLiteral("supplierList"));
}

QCoro::Task<> SupplierListScreen::choose(Supplier supplier)
{
    AppShell::popPageOf(this, QVariant::fromValue(supplier));
    co_return;
}

QCoro::Task<> SupplierListScreen::openForm(std::optional<Supplier> existing)
{
    // The screen can be destroyed while the dialog is open, so code that runs after the await goes
    // through this pointer and not through this.
    QPointer<SupplierListScreen> self(this);
    // Filled by the save callback through a reference. It lives in this coroutine's frame, which
    // stays suspended for as long as the dialog can call save.
    std::optional<Supplier> created;
    // The write happens on "Kaydet", inside the dialog: a failure shows
    // "Kaydedilemedi: …" and the dialog stays open with what was typed.
    std::function<bool(const SupplierInput&)> save = [self, existing, &created](const SupplierInput& in) {
        return guardedWriteSync(self, [&] {
            if (existing) {
                // Starts from a copy of the stored supplier so that its id, and whatever else the
                // dialog does not edit, survives the update.
                Supplier changed = *existing;
                changed.name = in.name;
                changed.phone = in.phone;
                changed.runningBalance = in.runningBalance;
                changed.note = in.note;
                SupplierRepository().update(changed);
            } else {
                created = SupplierRepository().add(in.name, in.phone, in.runningBalance, in.note);
            }
        });
    };
    const std::optional<Supplier> current = existing;
    const std::optional<SupplierInput> input = co_await promptSupplier(this, current, save);
    if (!input || !self)
        co_return;
    // created is set only on the add path, so an edit does not pop the screen, and a cancelled
    // dialog has already returned above.
    if (created && self->m_pickMode)
        AppShell::popPageOf(self, QVariant::fromValue(*created));
    // Otherwise the list reloads after the add or edit.
}

QCoro::Task<std::optional<SupplierInput>> promptSupplier(QWidget* context, std::optional<Supplier> existing,
                                                         std::function<bool(const SupplierInput&)> save)
{
    const QString title = existing ? QStringLiteral("Depo/Firma Düzenle") : QStringLiteral("Yeni Depo/Firma");
    // Held by QPointer because the dialog may be destroyed before the await below returns.
    QPointer<QDialog> d = makeTitledDialog(context, title);
    d->setObjectName(QStringLiteral("depo-dialogu"));
    auto* layout = static_cast<QVBoxLayout*>(d->layout());

    auto* name = new QLineEdit(existing ? existing->name : QString(), d);
    name->setObjectName(QStringLiteral("depo-adi"));
    auto* nameCaption = caption(QStringLiteral("Depo/Firma Adı"), name, d);
    auto* error = textLabel({}, 12, d, QStringLiteral("error"));
    error->setObjectName(QStringLiteral("depo-adi-hatasi"));
    error->hide();

    auto* phone = new QLineEdit(existing ? existing->phone.value_or(QString()) : QString(), d);
    phone->setObjectName(QStringLiteral("depo-telefon"));
    phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    auto* phoneCaption = caption(QStringLiteral("Telefon (opsiyonel)"), phone, d);

    // A stored balance shows as it is (also a negative one, which keeps its
    // sign until the field is edited: the money formatter takes no minus).
    QString balanceText;
    // Rounds to whole cents, since a double product can land just below the intended number: 19.99
    // * 100 may come out slightly under 1999, and plain truncation would then show 19,98.
    if (existing && existing->runningBalance)
        balanceText = formatMoneyFromCents(std::llround(*existing->runningBalance * 100));
    auto* balance = new QLineEdit(balanceText, d);
    balance->setObjectName(QStringLiteral("depo-bakiye"));
    balance->setInputMethodHints(Qt::ImhDigitsOnly);
    balance->setPlaceholderText(QStringLiteral("0,00"));
    new TurkishMoneyInputFormatter(balance);
    auto* balanceCaption = caption(QStringLiteral("Cari Hesap Bakiyesi (TL) — opsiyonel"), balance, d);

    auto* note = new QPlainTextEdit(existing ? existing->note.value_or(QString()) : QString(), d);
    note->setObjectName(QStringLiteral("depo-notu"));
    note->setTabChangesFocus(true);
    auto* noteCaption = caption(QStringLiteral("Not (opsiyonel)"), note, d);
    // Room for two lines plus 24 pixels; a line spacing of 20 gives 64. It must follow caption(),
    // which sets the font being measured.
    note->setFixedHeight(QFontMetrics(note->font()).lineSpacing() * 2 + 24);

    layout->addWidget(nameCaption);
    layout->addWidget(name);
    layout->addWidget(error);
    const std::pair<QWidget*, QWidget*> optionalRows[] = {
        {phoneCaption, phone}, {balanceCaption, balance}, {noteCaption, note}};
    for (const auto& [label, field] : optionalRows) {
        layout->addSpacing(8);
        layout->addWidget(label);
        layout->addWidget(field);
    }
    QHBoxLayout* row = dialogButtonRow(d);
    auto* cancel = makeTextButton(QStringLiteral("Vazgeç"), d);
    auto* saveButton = makeFilledButton(QStringLiteral("Kaydet"), d);
    row->addWidget(cancel);
    row->addWidget(saveButton);

    // The click handler writes here by reference, which holds because this coroutine's frame
    // outlives the wait for the dialog.
    std::optional<SupplierInput> input;
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    QObject::connect(
        saveButton, &QPushButton::clicked, d, [dialog = d.data(), name, phone, balance, note, error, &input, save] {
            // Order matters in this handler: the name check comes first, then the write, and the
            // dialog is accepted last. A return at either earlier stage leaves input empty and the
            // dialog open.
            if (const std::optional<QString> problem = requiredField(name->text())) {
                showFieldMessage(name, error, *problem);
                name->setFocus();
                return;
            }
            // Clears a message left by an earlier failed attempt before the values are read.
            showFieldMessage(name, error, {});
            SupplierInput in{name->text().trimmed(), trimmedOrNone(phone->text()),
                             parseTurkishMoney(balance->text().trimmed()), trimmedOrNone(note->toPlainText())};
            // An empty save function counts as success, so the dialog can also be used just to
            // collect input.
            if (save && !save(in))
                return; // the failure is shown; the values stay
            input = std::move(in);
            dialog->accept();
        });
    d->setMinimumWidth(380);
    name->setFocus();
    const int code = co_await showDialog(d);
    std::optional<SupplierInput> result;
    // A dialog that was destroyed during the wait yields no result, the same as "Vazgeç".
    // Otherwise the dialog is released with deleteLater, so it is deleted from the event loop and
    // not in the middle of its own closing.
    if (d) {
        if (code == QDialog::Accepted)
            result = input;
        d->deleteLater();
    }
    co_return result;
}

std::optional<Supplier> pickedSupplier(const QVariant& result)
{
    // An exact type check is needed because value() would return a default-constructed Supplier
    // for an empty or foreign QVariant, which a caller could not tell from a real choice.
    if (result.metaType() != QMetaType::fromType<Supplier>())
        return std::nullopt;
    return result.value<Supplier>();
}

} // namespace rudo
