/*
 * Shows the staff as a searchable list, either to maintain the records or to let another page pick
 * one, and edits a member in a dialog. listSpec() gives the list scaffold its callbacks, and
 * pickMode decides whether a tap opens the member's card or closes the page with the member as its
 * result. The dialog does not touch the repository: trySave() checks the fields, gathers them with
 * member() and passes them to the writer that openForm() supplied, and it stays open if that
 * reports a failure. pickedStaffMember() is the receiving end for a page that used the list as a
 * picker.
 */
#include "office/ui/staff_list_screen.h"

#include "core/money_format.h"
#include "core/tr_date.h"
#include "office/leave_calculator.h"
#include "office/office_boxes.h"
#include "office/office_record_fields.h"
#include "office/staff_repository.h"
#include "office/ui/office_form_parts.h"
#include "office/ui/staff_card_screen.h"
#include "personal/required_field.h"
#include "personal/ui/date_fields.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/save_error.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"
#include "widgets/toggle_switch.h"
#include "widgets/turkish_money_input_formatter.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace rudo {
namespace {

// Only the title depends on the mode. The texts are matched to EntityListTexts by position, so
// their order counts.
EntityListTexts listTexts(bool pickMode)
{
    return {pickMode ? QStringLiteral("Personel Seç") : QStringLiteral("Personel Listesi"),
            QStringLiteral("Henüz personel eklenmedi."), QStringLiteral("Yeni Personel"),
            QStringLiteral("Ada, telefona veya SGK numarasına göre ara")};
}

// Absent and empty are treated alike, so that a row has no blank part between two separators.
bool hasText(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// Whether the text reads as a whole number of 0 or more.
std::optional<int> leaveDaysOf(const QString& text)
{
    // toInt() fails on empty text, on "14,5" and on numbers too large for int, and the second test
    // turns away "-1". " 14 " gives 14, and 0 is accepted.
    bool ok = false;
    const int days = text.trimmed().toInt(&ok);
    if (!ok || days < 0)
        return std::nullopt;
    return days;
}

std::optional<QDate> staffDayOf(const std::optional<QDateTime>& time)
{
    return time ? std::optional<QDate>(time->date()) : std::nullopt;
}

} // namespace

// ---- the list

RecordRow StaffListScreen::staffRow(const StaffMember& m, bool pickMode)
{
    const QDateTime now = TrClock::now();
    RecordRow row;
    row.key = QStringLiteral("kayit-") + m.id;
    row.glyph = QStringLiteral("badge");
    if (m.terminationDate) {
        // Members who have left: a grey disc (grey 400).
        row.avatarFill = QColor(0xBD, 0xBD, 0xBD);
    }
    row.title = m.fullName;

    QStringList parts;
    parts << QStringLiteral("Yıllık izin hakkı: ") + QString::number(m.annualLeaveEntitlementDays)
                 + QStringLiteral(" gün");
    // The statutory minimum is shown only for members still employed whose hire date is known. An
    // entitlement of 14 against a minimum of 20 gives the warning in capitals, 20 or more just
    // states the minimum, and a result of 0 adds nothing. Without a birth date the age goes in
    // empty rather than guessed.
    if (m.hireDate && !m.terminationDate) {
        const std::optional<int> age = m.birthDate ? std::optional<int>(fullYearsBetween(*m.birthDate, now))
                                                   : std::nullopt;
        const int statutory = statutoryAnnualLeaveDays(age, now, *m.hireDate);
        if (statutory > 0)
            parts << (m.annualLeaveEntitlementDays < statutory
                          ? QStringLiteral("YASAL ASGARİ ") + QString::number(statutory)
                                + QStringLiteral(" GÜN — girilen hak bunun altında")
                          : QStringLiteral("Yasal asgari: ") + QString::number(statutory) + QStringLiteral(" gün"));
    }
    if (hasText(m.phone))
        parts << *m.phone;
    if (m.hireDate)
        parts << QStringLiteral("Giriş: ") + formatDateShort(*m.hireDate);
    if (m.terminationDate) {
        parts << QStringLiteral("Çıkış: ") + formatDateShort(*m.terminationDate);
        // When no amount can be worked out, the part is left out instead of being shown as zero.
        if (const std::optional<double> severance = m.severanceAmount())
            parts << QStringLiteral("Tazminat: ") + formatMoneyDisplay(*severance);
    }
    if (hasText(m.note))
        parts << *m.note;
    RecordRowLine line{parts.join(QStringLiteral(" · ")), QColor()};
    line.wrap = true;
    row.lines.push_back(line);
    if (pickMode)
        row.trailingGlyph = QStringLiteral("chevron_right");
    return row;
}

// Called while the base class of *self is still under construction, so self may only be stored in
// the lambdas here and not used. Those that do use it run on the user's taps and buttons, when the
// screen is complete.
EntityListSpec<StaffMember> StaffListScreen::listSpec(StaffListScreen* self, bool pickMode)
{
    EntityListSpec<StaffMember> spec;
    spec.boxes = {kStaffBox};
    spec.load = [] { return StaffRepository::all(); };
    spec.row = [pickMode](const StaffMember& m) { return staffRow(m, pickMode); };
    // The spaces keep the end of one field from running into the next: a phone ending in 55 and a
    // registration number starting with 12 must not match a search for 5512. The note is searched
    // as well.
    spec.searchText = [](const StaffMember& m) {
        return m.fullName + QLatin1Char(' ') + m.phone.value_or(QString()) + QLatin1Char(' ')
               + m.sgkNo.value_or(QString()) + QLatin1Char(' ') + m.note.value_or(QString());
    };
    spec.label = [](const StaffMember& m) { return m.fullName; };
    spec.onAdd = [self] { return self->openForm(std::nullopt); };
    // The picker stops here. It can add a member but gets no edit and no delete, and a tap answers
    // with the member instead of opening the card.
    if (pickMode) {
        spec.onTap = [self](StaffMember m) { return self->choose(std::move(m)); };
        return spec;
    }
    spec.onEdit = [self](StaffMember m) { return self->openForm(std::move(m)); };
    spec.onTap = [self](StaffMember m) { return self->openCard(std::move(m)); };
    // Removes the staff record and nothing else. The note below promises the user that the leave
    // records stay, so the two have to be changed together.
    spec.onDelete = [](const StaffMember& m) { StaffRepository::remove(m.id); };
    spec.deleteNote = [](const StaffMember&) -> std::optional<QString> {
        return QStringLiteral("Bu personelin geçmiş izin kayıtları listede kalmaya devam eder.");
    };
    return spec;
}

StaffListScreen::StaffListScreen(bool pickMode, QWidget* parent)
    : EntityListScaffold(listTexts(pickMode), listSpec(this, pickMode), parent), m_pickMode(pickMode)
{
    setObjectName(pickMode ? QStringLiteral("staffPicker") : QStringLiteral("staffList"));
}

// Closes the page with the member packed in a QVariant, which pickedStaffMember() unpacks. There
// is nothing to await; the co_return makes this a coroutine, so that it returns the task onTap
// expects.
QCoro::Task<> StaffListScreen::choose(StaffMember member)
{
    AppShell::popPageOf(this, QVariant::fromValue(member));
    co_return;
}

// The task ends only when the card is closed, which is the moment the list has to read the staff
// again. Without a shell a tap does nothing.
QCoro::Task<> StaffListScreen::openCard(StaffMember member)
{
    if (AppShell* shell = AppShell::of(this))
        co_await shell->push(new StaffCardScreen(member.id));
    // The list reloads once the card is closed.
}

QCoro::Task<> StaffListScreen::openForm(std::optional<StaffMember> existing)
{
    QPointer<StaffListScreen> self(this);
    // Has to be read before existing is moved into the dialog further down.
    const bool isNew = !existing;
    // The writer captures this by reference. That holds because it lives in the coroutine's frame,
    // which stays suspended while the dialog is open and the writer can be called.
    std::optional<StaffMember> created;
    // The write reports its failure on this screen's snack bar; the dialog stays open.
    StaffDialog::Writer writer = [self, isNew, &created](const StaffMember& m) {
        return guardedWriteSync(self, [&] {
            if (isNew)
                created = StaffRepository::add(m);
            else
                StaffRepository::update(m);
        });
    };
    // Held by a QPointer because the dialog has a parent and may be destroyed with it before the
    // await returns.
    QPointer<StaffDialog> dialog = new StaffDialog(std::move(existing), writer, dialogParent(this));
    const int code = co_await showDialog(dialog);
    if (dialog)
        dialog->deleteLater();
    if (!self || code != QDialog::Accepted)
        co_return;
    // A member added from the picker is picked at once, without a tap on the new row. What add()
    // returned is handed on, not the member as typed.
    if (created && self->m_pickMode)
        AppShell::popPageOf(self, QVariant::fromValue(*created));
    // Otherwise the list reloads after its add or edit.
}

std::optional<StaffMember> pickedStaffMember(const QVariant& result)
{
    // The type is compared first because value() on an empty or different result gives a
    // default-made member, which the caller could not tell from a real choice.
    if (result.metaType() != QMetaType::fromType<StaffMember>())
        return std::nullopt;
    return result.value<StaffMember>();
}

// ---- the dialog

namespace {

QLineEdit* captionedLine(QVBoxLayout* layout, const QString& label, const QString& key, QWidget* parent)
{
    auto* caption = textLabel(label, 13, parent, QStringLiteral("muted"));
    auto* field = new QLineEdit(parent);
    field->setObjectName(key);
    field->setAccessibleName(label);
    TextScale::setFont(field, 16);
    caption->setBuddy(field);
    layout->addWidget(caption);
    layout->addWidget(field);
    return field;
}

// Starts hidden, and hidden is what counts as no error: nameMessage() and leaveDaysMessage() go by
// it.
QLabel* errorLine(QVBoxLayout* layout, const QString& key, QWidget* parent)
{
    auto* error = textLabel({}, 12, parent, QStringLiteral("error"));
    error->setObjectName(key);
    error->hide();
    layout->addWidget(error);
    return error;
}

} // namespace

// The order of the steps matters. The dates are copied first because the date fields start from
// them. The texts are filled in once the widgets exist, because a change of the salary runs
// updateSeverance(), which writes to m_severance. setLeft() follows to show or hide the
// termination part.
StaffDialog::StaffDialog(std::optional<StaffMember> existing, Writer writer, QWidget* parent)
    : QDialog(parent), m_existing(std::move(existing)), m_writer(std::move(writer))
{
    setObjectName(QStringLiteral("personel-dialogu"));
    const QString title = m_existing ? QStringLiteral("Personel Düzenle") : QStringLiteral("Yeni Personel");
    setWindowTitle(title);
    setMinimumWidth(360);
    if (m_existing) {
        m_hire = m_existing->hireDate;
        m_birth = m_existing->birthDate;
        m_termination = m_existing->terminationDate;
    }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 12);
    outer->setSpacing(14);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    TextScale::setFont(heading, 20, QFont::DemiBold);
    outer->addWidget(heading);

    ColumnStyle style;
    style.spacing = 6;
    style.margins = QMargins(0, 0, 8, 0);
    style.stretch = 1;
    QVBoxLayout* form = scrollColumn(this, 560, style); // added to `outer`
    // The fields need the scrolled widget as their parent, and the layout knows it as the widget
    // it is installed on.
    QWidget* body = form->parentWidget();

    m_name = captionedLine(form, QStringLiteral("Ad Soyad"), QStringLiteral("personel-ad"), body);
    m_nameError = errorLine(form, QStringLiteral("personel-ad-hatasi"), body);
    form->addSpacing(6);
    m_leaveDays = captionedLine(form, QStringLiteral("Yıllık İzin Hakkı (gün)"), QStringLiteral("personel-izin-hakki"),
                                body);
    m_leaveDays->setInputMethodHints(Qt::ImhDigitsOnly);
    m_leaveDaysError = errorLine(form, QStringLiteral("personel-izin-hakki-hatasi"), body);
    form->addSpacing(6);
    m_phone = captionedLine(form, QStringLiteral("Telefon (opsiyonel)"), QStringLiteral("personel-telefon"), body);
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    form->addSpacing(6);
    m_sgk = captionedLine(form, QStringLiteral("SGK Sicil No (opsiyonel)"), QStringLiteral("personel-sgk"), body);
    form->addSpacing(10);

    m_hireField = new DateField(QStringLiteral("İşe Giriş Tarihi"), staffDayOf(m_hire), body);
    m_hireField->setObjectName(QStringLiteral("personel-giris"));
    connect(m_hireField, &DateField::changed, this, &StaffDialog::setHireDate);
    form->addWidget(m_hireField);
    form->addSpacing(6);
    m_birthField = new DateField(QStringLiteral("Doğum Tarihi (opsiyonel)"), staffDayOf(m_birth), body);
    m_birthField->setObjectName(QStringLiteral("personel-dogum"));
    m_birthField->setBounds(QDate(1930, 1, 1), TrClock::now().date());
    connect(m_birthField, &DateField::changed, this, &StaffDialog::setBirthDate);
    form->addWidget(m_birthField);
    form->addSpacing(6);

    m_salary = captionedLine(form, QStringLiteral("Son Brüt Maaş (TL) — opsiyonel"), QStringLiteral("personel-maas"),
                             body);
    m_salary->setInputMethodHints(Qt::ImhDigitsOnly);
    new TurkishMoneyInputFormatter(m_salary);
    connect(m_salary, &QLineEdit::textChanged, this, &StaffDialog::updateSeverance);
    form->addSpacing(6);

    auto* switchRow = new QWidget(body);
    auto* row = new QHBoxLayout(switchRow);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(12);
    row->addWidget(textLabel(QStringLiteral("İşten çıktı"), 15, switchRow), 1);
    m_left = new ToggleSwitch(switchRow);
    m_left->setObjectName(QStringLiteral("personel-cikti"));
    m_left->setAccessibleName(QStringLiteral("İşten çıktı"));
    // Set before the connect, so that setLeft() cannot run while the termination field and the
    // severance text do not exist yet.
    m_left->setChecked(m_termination.has_value());
    row->addWidget(m_left, 0, Qt::AlignVCenter);
    connect(m_left, &ToggleSwitch::clicked, this, &StaffDialog::setLeft);
    form->addWidget(switchRow);

    m_terminationField = new DateField(QStringLiteral("İşe Çıkış Tarihi"), staffDayOf(m_termination), body);
    m_terminationField->setObjectName(QStringLiteral("personel-cikis"));
    connect(m_terminationField, &DateField::changed, this, &StaffDialog::setTerminationDate);
    form->addWidget(m_terminationField);
    m_severance = textLabel({}, 12, body);
    m_severance->setObjectName(QStringLiteral("personel-tazminat"));
    form->addWidget(m_severance);
    form->addSpacing(6);

    auto* noteCaption = textLabel(QStringLiteral("Not (opsiyonel)"), 13, body, QStringLiteral("muted"));
    m_note = new QPlainTextEdit(body);
    m_note->setObjectName(QStringLiteral("personel-not"));
    m_note->setAccessibleName(QStringLiteral("Not (opsiyonel)"));
    m_note->setTabChangesFocus(true);
    TextScale::setFont(m_note, 16);
    // The height follows the font, which therefore has to be set first: two lines plus a fixed 24
    // pixels.
    m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 2 + 24);
    noteCaption->setBuddy(m_note);
    form->addWidget(noteCaption);
    form->addWidget(m_note);

    // Rounding matters for the salary below: 19.99 times 100 is slightly under 1999 as a double,
    // and cutting it off would lose a kuruş on each edit.
    if (m_existing) {
        m_name->setText(m_existing->fullName);
        m_phone->setText(m_existing->phone.value_or(QString()));
        m_sgk->setText(m_existing->sgkNo.value_or(QString()));
        m_note->setPlainText(m_existing->note.value_or(QString()));
        m_leaveDays->setText(QString::number(m_existing->annualLeaveEntitlementDays));
        if (m_existing->grossSalary)
            m_salary->setText(formatMoneyFromCents(std::llround(*m_existing->grossSalary * 100.0)));
    } else {
        // The same 14 that member() falls back to, so both should change together.
        m_leaveDays->setText(QStringLiteral("14"));
    }

    QHBoxLayout* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = makeTextButton(QStringLiteral("Vazgeç"), this);
    // Push buttons in a QDialog are autoDefault, and Enter in a field could otherwise press this
    // one and drop what was typed.
    cancel->setAutoDefault(false);
    m_save = makeFilledButton(QStringLiteral("Kaydet"), this);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    outer->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &StaffDialog::trySave);

    setLeft(m_termination.has_value());
    // Fits the window it opens over; the form scrolls inside.
    if (parent)
        setMaximumHeight(std::max(320, parent->window()->height() - 40));
    // resize() is held to the maximum height, so the limit has to be set before. Over a window 700
    // pixels high the dialog gets at most 660; over one of 300 the limit stays at 320.
    resize(460, 640);
    m_name->setFocus();
}

// isHidden() asks whether the label itself was hidden, so the answer is right even before the
// dialog is on screen, when isVisible() would be false for each label.
QString StaffDialog::nameMessage() const { return m_nameError->isHidden() ? QString() : m_nameError->text(); }

QString StaffDialog::leaveDaysMessage() const
{
    return m_leaveDaysError->isHidden() ? QString() : m_leaveDaysError->text();
}

// Serves both the date field's signal and calls from code. The field is written only if it
// differs, so that a change coming from the field is not sent back to it.
void StaffDialog::setHireDate(const QDate& day)
{
    m_hire = office::dayStart(day);
    if (m_hireField->value() != day)
        m_hireField->setValue(day);
    updateSeverance();
}

// The birth date has no part in the severance estimate, so there is no update here as in the other
// two date setters.
void StaffDialog::setBirthDate(const QDate& day)
{
    m_birth = office::dayStart(day);
    if (m_birthField->value() != day)
        m_birthField->setValue(day);
}

void StaffDialog::setTerminationDate(const QDate& day)
{
    m_termination = office::dayStart(day);
    if (m_terminationField->value() != day)
        m_terminationField->setValue(day);
    updateSeverance();
}

// Keeps the switch, the date and the visible rows in step, whether called from the switch or from
// code. Turning it off and on again starts with an empty date, so the estimate then asks for one.
void StaffDialog::setLeft(bool left)
{
    if (m_left->isChecked() != left)
        m_left->setChecked(left);
    if (!left) {
        // Turning the switch off forgets the termination date.
        m_termination.reset();
        m_terminationField->setValue(std::nullopt);
    }
    m_terminationField->setVisible(left);
    m_severance->setVisible(left);
    updateSeverance();
}

// Puts the typed values into a throwaway StaffMember, so the estimate comes from the same
// severanceAmount() that the list row uses. It also runs while the label is hidden, which keeps
// the text current for when it appears. Each outcome sets font and style, because the label
// switches between a filled box and plain text.
void StaffDialog::updateSeverance()
{
    const ColorScheme& s = AppTheme::current().scheme;
    StaffMember probe;
    probe.hireDate = m_hire;
    probe.terminationDate = m_termination;
    probe.grossSalary = parseTurkishMoney(m_salary->text());
    const std::optional<double> amount = probe.severanceAmount();
    if (amount) {
        m_severance->setText(QStringLiteral("Yaklaşık kıdem tazminatı: ") + formatMoneyDisplay(*amount)
                             + QStringLiteral("\n(genel gider hesabına dahil edilir)"));
        TextScale::setFont(m_severance, 12, QFont::DemiBold);
        m_severance->setStyleSheet(QStringLiteral("QLabel#personel-tazminat { background: %1; color: %2;"
                                                  " border-radius: 10px; padding: 10px 12px; }")
                                       .arg(rgb(s.primaryContainer), rgb(s.onPrimaryContainer)));
        return;
    }
    // No amount although service days and salary are both above zero is taken as less than a full
    // year. In the other cases a date or the salary is missing or zero, and the text asks for
    // them.
    const std::optional<qint64> days = probe.serviceDays();
    const bool underAYear = days && *days > 0 && probe.grossSalary && *probe.grossSalary > 0;
    m_severance->setText(underAYear
                             ? QStringLiteral("Kıdem tazminatı için en az bir tam yıl hizmet gerekir.")
                             : QStringLiteral("Tazminat hesaplanabilmesi için işe giriş tarihi, çıkış tarihi ve brüt "
                                              "maaş girilmelidir."));
    TextScale::setFont(m_severance, 12);
    m_severance->setStyleSheet(QStringLiteral("QLabel#personel-tazminat { color: %1; }").arg(rgb(s.outline)));
}

StaffMember StaffDialog::member() const
{
    auto orNone = [](const QString& text) {
        const QString t = text.trimmed();
        return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
    };
    // Starts from the existing record, so the id and whatever else the form does not show survive
    // an edit. Optional texts left blank become absent, so clearing the phone removes it.
    StaffMember m = m_existing.value_or(StaffMember{});
    m.fullName = m_name->text().trimmed();
    m.annualLeaveEntitlementDays = leaveDaysOf(m_leaveDays->text()).value_or(14);
    m.phone = orNone(m_phone->text());
    m.sgkNo = orNone(m_sgk->text());
    m.note = orNone(m_note->toPlainText());
    m.hireDate = m_hire;
    m.birthDate = m_birth;
    m.terminationDate = m_left->isChecked() ? m_termination : std::nullopt;
    m.grossSalary = parseTurkishMoney(m_salary->text());
    return m;
}

void StaffDialog::trySave()
{
    // Both fields are checked and marked before the first return, so two mistakes show at the same
    // time; the focus goes to the upper one. An empty text takes away the message of an earlier
    // attempt.
    const std::optional<QString> nameProblem = requiredField(m_name->text());
    const std::optional<QString> daysProblem = leaveDaysOf(m_leaveDays->text()) ? std::nullopt
                                                                                : std::optional<QString>(QStringLiteral(
                                                                                    "Geçerli bir gün sayısı girin"));
    showFieldMessage(m_name, m_nameError, nameProblem.value_or(QString()));
    showFieldMessage(m_leaveDays, m_leaveDaysError, daysProblem.value_or(QString()));
    if (nameProblem) {
        m_name->setFocus();
        return;
    }
    if (daysProblem) {
        m_leaveDays->setFocus();
        return;
    }
    const StaffMember m = member();
    // Without a writer the dialog simply accepts, and the caller can use the saved member.
    if (m_writer && !m_writer(m))
        return; // reported by the writer; everything typed stays
    // Set only after a successful write, so a cancelled or failed dialog leaves it as it was.
    m_saved = m;
    accept();
}

} // namespace rudo
