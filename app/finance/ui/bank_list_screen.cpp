/*
 * Shows the banks as a searchable list in one of two modes: managing them, or picking one for the
 * page that opened it. The list itself is run by the scaffold, which is given a set of callbacks
 * for loading, drawing, searching and acting on rows. Adding and editing share one dialog
 * coroutine that only returns the input; the screen does the writing. In pick mode the chosen or
 * newly added bank leaves as the page's result, which the opener unwraps with pickedBank().
 */
#include "finance/ui/bank_list_screen.h"

#include "finance/bank_repository.h"
#include "finance/finance_boxes.h"
#include "personal/required_field.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/save_error.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace rudo {
namespace {

// Only the title depends on the mode.
EntityListTexts listTexts(bool pickMode)
{
    return {pickMode ? QStringLiteral("Banka Seç") : QStringLiteral("Banka Listesi"),
            QStringLiteral("Henüz banka eklenmedi."), QStringLiteral("Yeni Banka"),
            QStringLiteral("Ada veya nota göre ara")};
}

// Text made only of spaces counts as no note, so the record holds none instead of an empty string.
std::optional<QString> trimmedOrNone(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

} // namespace

// Runs while the base class is still being constructed, so self may only be captured here; the
// callbacks use it later, once the screen exists.
EntityListSpec<Bank> BankListScreen::listSpec(BankListScreen* self, bool pickMode)
{
    EntityListSpec<Bank> spec;
    spec.boxes = {kBanksBox};
    spec.load = [] { return BankRepository().all(); };
    spec.row = [pickMode](const Bank& b) {
        RecordRow row;
        row.key = QStringLiteral("kayit-") + b.id;
        row.glyph = QStringLiteral("account_balance");
        row.title = b.name;
        if (b.note && !b.note->isEmpty())
            row.lines.push_back({*b.note, QColor()});
        if (pickMode)
            row.trailingGlyph = QStringLiteral("chevron_right");
        return row;
    };
    // The space keeps the end of the name and the start of the note from joining into a false
    // match.
    spec.searchText = [](const Bank& b) { return b.name + QLatin1Char(' ') + b.note.value_or(QString()); };
    spec.label = [](const Bank& b) { return b.name; };
    spec.onAdd = [self] { return self->openEditor(std::nullopt); };
    // Picking returns early, which leaves the edit and delete callbacks unset: a tap chooses the
    // bank, and adding remains possible.
    if (pickMode) {
        spec.onTap = [self](Bank b) { return self->choose(std::move(b)); };
        return spec;
    }
    spec.onEdit = [self](Bank b) { return self->openEditor(std::move(b)); };
    // In managing mode a tap opens the editor, so this copy must follow the assignment of onEdit.
    spec.onTap = spec.onEdit;
    spec.onDelete = [](const Bank& b) { BankRepository().remove(b.id); };
    return spec;
}

// The mode is passed on as the parameter because m_pickMode is initialised only after the base
// class.
BankListScreen::BankListScreen(bool pickMode, QWidget* parent)
    : EntityListScaffold(listTexts(pickMode), listSpec(this, pickMode), parent), m_pickMode(pickMode)
{
    setObjectName(pickMode ? QStringLiteral("bankPicker") : QStringLiteral("bankList"));
}

QCoro::Task<> BankListScreen::choose(Bank bank)
{
    // The bank travels as a QVariant of exactly this type, which pickedBank() tests for.
    AppShell::popPageOf(this, QVariant::fromValue(bank));
    co_return;
}

QCoro::Task<> BankListScreen::openEditor(std::optional<Bank> existing)
{
    // The screen can be destroyed while the dialog is open, so after the co_await it is reached
    // only through this pointer, once checked.
    QPointer<BankListScreen> self(this);
    const std::optional<Bank> current = existing;
    const std::optional<BankInput> input = co_await promptBank(this, current);
    if (!input || !self)
        co_return;
    if (existing) {
        // Starting from a copy keeps the id and any field the dialog does not offer; only name and
        // note are replaced.
        Bank changed = *existing;
        changed.name = input->name;
        changed.note = input->note;
        guardedWriteSync(self, [&] { BankRepository().update(changed); });
        co_return; // the list reloads after the edit
    }
    // Filled only when add() returns, so after a failed write the picker stays open.
    std::optional<Bank> created;
    guardedWriteSync(self, [&] { created = BankRepository().add(input->name, input->note); });
    // In pick mode a bank just added counts as the choice, sparing the user a second tap.
    if (created && self->m_pickMode)
        AppShell::popPageOf(self, QVariant::fromValue(*created));
}

QCoro::Task<std::optional<BankInput>> promptBank(QWidget* context, std::optional<Bank> existing)
{
    const QString title = existing ? QStringLiteral("Banka Düzenle") : QStringLiteral("Yeni Banka");
    // A QPointer, because the dialog may be deleted along with its parent while the coroutine
    // waits.
    QPointer<QDialog> d = makeTitledDialog(context, title);
    d->setObjectName(QStringLiteral("banka-dialogu"));
    // The unchecked cast relies on makeTitledDialog() giving the dialog a QVBoxLayout; another
    // layout type there would break this function.
    auto* layout = static_cast<QVBoxLayout*>(d->layout());

    const QString nameLabel = QStringLiteral("Banka Adı");
    auto* nameCaption = textLabel(nameLabel, 13, d, QStringLiteral("muted"));
    auto* name = new QLineEdit(existing ? existing->name : QString(), d);
    name->setObjectName(QStringLiteral("banka-adi"));
    name->setAccessibleName(nameLabel);
    TextScale::setFont(name, 16);
    nameCaption->setBuddy(name);
    auto* error = textLabel({}, 12, d, QStringLiteral("error"));
    error->setObjectName(QStringLiteral("banka-adi-hatasi"));
    // Stays hidden until a save attempt finds a problem with the name.
    error->hide();

    const QString noteLabel = QStringLiteral("Not (opsiyonel)");
    auto* noteCaption = textLabel(noteLabel, 13, d, QStringLiteral("muted"));
    auto* note = new QPlainTextEdit(existing ? existing->note.value_or(QString()) : QString(), d);
    note->setObjectName(QStringLiteral("banka-notu"));
    note->setAccessibleName(noteLabel);
    // Tab moves on to the next control instead of typing a tab character into the note.
    note->setTabChangesFocus(true);
    TextScale::setFont(note, 16);
    // Room for two lines plus 24 pixels, so a line spacing of 20 gives 64. It has to follow
    // setFont(), since the metrics come from the widget's font.
    note->setFixedHeight(QFontMetrics(note->font()).lineSpacing() * 2 + 24);
    noteCaption->setBuddy(note);

    layout->addWidget(nameCaption);
    layout->addWidget(name);
    layout->addWidget(error);
    layout->addSpacing(8);
    layout->addWidget(noteCaption);
    layout->addWidget(note);
    QHBoxLayout* row = dialogButtonRow(d);
    auto* cancel = makeTextButton(QStringLiteral("Vazgeç"), d);
    auto* save = makeFilledButton(QStringLiteral("Kaydet"), d);
    row->addWidget(cancel);
    row->addWidget(save);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    // The dialog is the connection's context, so the handler goes away with it and the captured
    // raw pointers do not outlive their widgets. A refused name leaves the dialog open with the
    // focus on the field.
    QObject::connect(save, &QPushButton::clicked, d, [dialog = d.data(), name, error] {
        if (const std::optional<QString> problem = requiredField(name->text())) {
            showFieldMessage(name, error, *problem);
            name->setFocus();
            return;
        }
        dialog->accept();
    });
    d->setMinimumWidth(360);
    name->setFocus();
    const int code = co_await showDialog(d);
    std::optional<BankInput> input;
    // The input widgets belong to the dialog, so they may be read only if it still exists, and
    // before deleteLater(). Cancelling or losing the dialog both return an empty result.
    if (d) {
        if (code == QDialog::Accepted)
            input = BankInput{name->text().trimmed(), trimmedOrNone(note->toPlainText())};
        d->deleteLater();
    }
    co_return input;
}

std::optional<Bank> pickedBank(const QVariant& result)
{
    // Without the type test, value<Bank>() would turn a page closed without a choice into a
    // default-constructed bank that looks like a pick.
    if (result.metaType() != QMetaType::fromType<Bank>())
        return std::nullopt;
    return result.value<Bank>();
}

} // namespace rudo
