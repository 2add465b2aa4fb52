/*
 * Builds the patient form in code and turns its contents into one repository write. The screen
 * works on its own record, m_p. Combo boxes, the date field and the follow-type chips write to m_p
 * as soon as they change, while text fields, medication cards and the consent box are only read
 * when save() runs. save() checks the three required fields, merges both sources into a local copy
 * and calls add or update. m_p takes over that copy, and the page closes, only after the write
 * succeeds.
 */
#include "patients/ui/patient_form_screen.h"

#include "core/app_errors.h"
#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "core/tr_date.h"
#include "patients/patient_repository.h"
#include "patients/ui/patient_activity.h"
#include "personal/ui/date_fields.h"
#include "system/usage_service.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/check_row.h"
#include "widgets/flow_layout.h"
#include "widgets/material_icons.h"
#include "widgets/save_error.h"
#include "widgets/screen_layout.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace rudo {

namespace {

// Adds a section title with 8 extra pixels above it, so the title sits visually with the fields
// that follow.
QLabel* heading(QVBoxLayout* column, QWidget* host, const QString& text)
{
    auto* label = new QLabel(text, host);
    TextScale::setFont(label, 15, QFont::Bold);
    column->addSpacing(8);
    column->addWidget(label);
    return label;
}

} // namespace

// Whether a patient was passed in decides the mode once: m_isEdit picks the title here and update
// or add in save(). Widgets are created in visual order, and each is filled from m_p before its
// signal is connected, so loading the form doesn't count as a user change.
PatientFormScreen::PatientFormScreen(std::optional<Patient> patient, QWidget* parent)
    : QWidget(parent), m_isEdit(patient.has_value())
{
    setObjectName(QStringLiteral("patientForm"));
    PatientActivity::watch(this);
    // Must come before any field is built, because each one takes its starting value from m_p. A
    // new record also comes from the repository, so its preset values show up in the form.
    m_p = patient ? patient->copy() : PatientRepository().newPatient();
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(m_isEdit ? QStringLiteral("Hastayı Düzenle") : QStringLiteral("Yeni Hasta"), this));
    // scrollColumn also hands back the scroll area through m_scroll, which save() needs to bring
    // an invalid field into view.
    QVBoxLayout* column = scrollColumn(this, 640, {QMargins(16, 8, 16, 24), Qt::AlignTop, true, 6, 1}, &m_scroll);
    QWidget* host = column->parentWidget();
    const ColorScheme& scheme = AppTheme::current().scheme;

    heading(column, host, QStringLiteral("Kimlik"));
    m_code = line(column, QStringLiteral("code"), QStringLiteral("Hasta ID"), m_p.code);
    m_codeError = errorUnder(column, QStringLiteral("codeError"));
    m_first = line(column, QStringLiteral("first"), QStringLiteral("Adı"), m_p.firstName);
    m_firstError = errorUnder(column, QStringLiteral("firstError"));
    m_last = line(column, QStringLiteral("last"), QStringLiteral("Soyadı"), m_p.lastName);
    m_lastError = errorUnder(column, QStringLiteral("lastError"));
    // The record holds a date with time but the field handles only dates. The time is dropped
    // here, and a changed date is stored as the start of that day. Without a change m_p.birthDate
    // keeps its original value.
    auto* birth = new DateField(QStringLiteral("Doğum tarihi"),
                                m_p.birthDate ? std::optional<QDate>(m_p.birthDate->date()) : std::nullopt, host);
    // Allows dates from 1 January 1900 up to the current day, so a birth date can't lie in the
    // future.
    birth->setBounds(QDate(1900, 1, 1), TrClock::now().date());
    connect(birth, &DateField::changed, this, [this](const QDate& d) { m_p.birthDate = d.startOfDay(); });
    column->addWidget(birth);
    column->addWidget(textLabel(QStringLiteral("Cinsiyet"), 13, host, QStringLiteral("muted")));
    auto* gender = new QComboBox(host);
    gender->setObjectName(QStringLiteral("f-gender"));
    styleFilledComboBox(gender);
    gender->addItems({QStringLiteral("Kadın"), QStringLiteral("Erkek")});
    // Filling an empty combo box selects its first item, so the index is always set explicitly.
    // With an empty or unlisted gender findText gives -1 and nothing is selected. This has to stay
    // ahead of the connect below, or the automatic selection would be written into m_p.
    gender->setCurrentIndex(gender->findText(m_p.gender));
    connect(gender, &QComboBox::currentTextChanged, this, [this](const QString& t) { m_p.gender = t; });
    column->addWidget(gender);
    m_phone = line(column, QStringLiteral("phone"), QStringLiteral("Telefon"), m_p.phone);
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);

    heading(column, host, QStringLiteral("Takip türü"));
    auto* chipHost = new QWidget(host);
    auto* flow = new FlowLayout(chipHost, 8, 8);
    for (const QString& type : patientFollowTypes()) {
        auto* chip = new QPushButton(type, chipHost);
        chip->setObjectName(QStringLiteral("follow-") + type);
        chip->setCheckable(true);
        // Set before the toggled handler is connected: that handler uses m_otherRow, which is
        // created only after this loop.
        chip->setChecked(m_p.followTypes.contains(type));
        chip->setStyleSheet(
            QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 8px; padding: 4px 10px; "
                           "background: transparent; } QPushButton:checked { background: %2; color: %3; }")
                .arg(scheme.outline.name(), scheme.primaryContainer.name(), scheme.onPrimaryContainer.name()));
        connect(chip, &QPushButton::toggled, this, [this, type](bool on) {
            // Removing first keeps a type from being listed twice. Switching a chip on appends it,
            // so the list follows the order of selection: with A and B stored, turning A off and
            // on again gives B, A.
            m_p.followTypes.removeAll(type);
            if (on)
                m_p.followTypes << type;
            // Only the row's visibility changes here. Text typed in it survives switching the chip
            // off and on again; save() decides whether it is stored.
            if (type == QStringLiteral("Diğer"))
                m_otherRow->setVisible(on);
        });
        flow->addWidget(chip);
    }
    column->addWidget(chipHost);
    m_otherRow = new QWidget(host);
    auto* otherLayout = new QVBoxLayout(m_otherRow);
    otherLayout->setContentsMargins(0, 0, 0, 0);
    // Passing otherLayout makes the label and the input children of m_otherRow, so both hide and
    // show with it.
    m_other = line(otherLayout, QStringLiteral("other"), QStringLiteral("Diğer takip türü (açıklayın)"),
                   m_p.followTypeOther);
    // The chip handler reacts only to later toggles, so the starting visibility has to be set from
    // the record.
    m_otherRow->setVisible(m_p.followTypes.contains(QStringLiteral("Diğer")));
    column->addWidget(m_otherRow);

    heading(column, host, QStringLiteral("Sağlık bilgileri"));
    m_allergies = lines(column, QStringLiteral("allergies"), QStringLiteral("Alerjiler (ilaç, gıda…)"), m_p.allergies,
                        2);
    m_conditions = lines(column, QStringLiteral("conditions"), QStringLiteral("Kronik hastalıklar / tanılar"),
                         m_p.conditions, 2);
    column->addWidget(textLabel(QStringLiteral("Gebelik / emzirme durumu"), 13, host, QStringLiteral("muted")));
    auto* pregnancyRow = new QHBoxLayout;
    auto* pregnancy = new QComboBox(host);
    pregnancy->setObjectName(QStringLiteral("f-pregnancy"));
    styleFilledComboBox(pregnancy);
    pregnancy->addItems({QStringLiteral("Gebe"), QStringLiteral("Emziriyor")});
    pregnancy->setCurrentIndex(pregnancy->findText(m_p.pregnancy));
    auto* clearPregnancy = new QToolButton(host);
    clearPregnancy->setObjectName(QStringLiteral("f-pregnancy-clear"));
    clearPregnancy->setIcon(MaterialIcons::icon(QStringLiteral("close"), scheme.onSurfaceVariant));
    clearPregnancy->setToolTip(QStringLiteral("Temizle"));
    clearPregnancy->setVisible(!m_p.pregnancy.isEmpty());
    // Selecting index -1 makes the combo box report an empty text, so this one handler serves
    // choosing and clearing: it stores the value and shows the clear button only while there is
    // something to clear.
    connect(pregnancy, &QComboBox::currentTextChanged, this, [this, clearPregnancy](const QString& t) {
        m_p.pregnancy = t;
        clearPregnancy->setVisible(!t.isEmpty());
    });
    connect(clearPregnancy, &QToolButton::clicked, pregnancy, [pregnancy] { pregnancy->setCurrentIndex(-1); });
    pregnancyRow->addWidget(pregnancy, 1);
    pregnancyRow->addWidget(clearPregnancy);
    column->addLayout(pregnancyRow);

    heading(column, host, QStringLiteral("Kullandığı ilaçlar"));
    auto* medHost = new QWidget(host);
    // Has to exist before the first addMedication call, which finds the parent for its card
    // through this layout.
    m_medLayout = new QVBoxLayout(medHost);
    m_medLayout->setContentsMargins(0, 0, 0, 0);
    m_medLayout->setSpacing(8);
    column->addWidget(medHost);
    for (const PatientMedication& m : m_p.medications)
        addMedication(m);
    auto* addMed = new QPushButton(MaterialIcons::icon(QStringLiteral("add"), scheme.primary),
                                   QStringLiteral("İlaç ekle"), host);
    addMed->setObjectName(QStringLiteral("add-med"));
    addMed->setFlat(true);
    // The lambda drops the button's checked argument and calls addMedication with its default,
    // which adds a blank card.
    connect(addMed, &QPushButton::clicked, this, [this] { addMedication(); });
    column->addWidget(addMed, 0, Qt::AlignLeft);

    heading(column, host, QStringLiteral("Notlar"));
    m_notes = lines(column, QStringLiteral("notes"),
                    QStringLiteral("Notlar (yalnızca siz görürsünüz, hasta çıktısında yer almaz)"), m_p.notes, 3);

    heading(column, host, QStringLiteral("Kişisel verilerin korunması"));
    // The long line wraps beside its box at any text size.
    column->addWidget(checkRow(QStringLiteral("KVKK aydınlatma metni okutuldu; sağlık verilerinin takip amacıyla "
                                              "işlenmesi için açık rıza alındı"),
                               QStringLiteral("f-consent"), &m_consent, host, TextScale::kBodySize));
    // The tick mirrors whether a consent time is stored. Toggling it changes nothing in m_p;
    // save() turns it back into a time or none.
    m_consent->setChecked(m_p.consentAt.has_value());
    column->addWidget(textLabel(m_p.consentAt ? QStringLiteral("Rıza tarihi: ") + formatDateShort(*m_p.consentAt)
                                              : QStringLiteral("Sağlık verisi özel nitelikli kişisel veridir; hastanın "
                                                               "açık rızası gerekir."),
                                12, host, QStringLiteral("muted")));
    column->addSpacing(12);
    m_save = themedFilledButton(QStringLiteral("Kaydet"), host);
    m_save->setObjectName(QStringLiteral("save-patient"));
    m_save->setIcon(MaterialIcons::icon(QStringLiteral("check"), scheme.onPrimary));
    connect(m_save, &QPushButton::clicked, this, [this] { startDetached(save(), QStringLiteral("PatientForm.save")); });
    column->addWidget(m_save);
}

// Adds a caption and a one-line input, and returns the input so that save() can read it. Both
// become children of the widget that owns the layout, or of the screen if the layout has no owner
// yet. The key gets the prefix "f-" to form the object name.
QLineEdit* PatientFormScreen::line(QVBoxLayout* column, const QString& key, const QString& label, const QString& value)
{
    QWidget* host = column->parentWidget() ? column->parentWidget() : this;
    column->addWidget(textLabel(label, 13, host, QStringLiteral("muted")));
    auto* edit = new QLineEdit(value, host);
    edit->setObjectName(QStringLiteral("f-") + key);
    edit->setAccessibleName(label);
    column->addWidget(edit);
    return edit;
}

QPlainTextEdit* PatientFormScreen::lines(QVBoxLayout* column, const QString& key, const QString& label,
                                         const QString& value, int rows)
{
    QWidget* host = column->parentWidget();
    column->addWidget(textLabel(label, 13, host, QStringLiteral("muted")));
    auto* edit = new QPlainTextEdit(value, host);
    edit->setObjectName(QStringLiteral("f-") + key);
    edit->setAccessibleName(label);
    // Tab moves on to the next field instead of inserting a tab character, so the form stays
    // usable by keyboard.
    edit->setTabChangesFocus(true);
    // The height follows the font: room for the given rows at least and three more at most, plus
    // 14 pixels. With a line spacing of 18 and 2 rows that is 50 to 104 pixels.
    const int lh = edit->fontMetrics().lineSpacing();
    edit->setMinimumHeight(lh * rows + 14);
    edit->setMaximumHeight(lh * (rows + 3) + 14);
    column->addWidget(edit);
    return edit;
}

// Creates the message label for the field just added, so it must be called straight after line()
// for that field. While hidden it takes no room in the column.
QLabel* PatientFormScreen::errorUnder(QVBoxLayout* column, const QString& key)
{
    auto* label = textLabel({}, 12, column->parentWidget(), QStringLiteral("error"));
    label->setObjectName(key);
    label->hide();
    column->addWidget(label);
    return label;
}

// Adds one medication card and records its inputs in m_meds. Cards and entries are both appended,
// so the list order matches the screen. Nothing is written to m_p.medications; save() rebuilds
// that list from the inputs.
void PatientFormScreen::addMedication(const PatientMedication& med)
{
    auto* card = new QFrame(m_medLayout->parentWidget());
    card->setObjectName(QStringLiteral("medCard"));
    card->setStyleSheet(QStringLiteral("QFrame#medCard { border: 1px solid %1; border-radius: 10px; }")
                            .arg(AppTheme::current().scheme.outlineVariant.name()));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(10, 8, 10, 8);
    auto* first = new QHBoxLayout;
    auto* name = new QLineEdit(med.name, card);
    name->setPlaceholderText(QStringLiteral("İlaç adı"));
    name->setAccessibleName(QStringLiteral("İlaç adı"));
    auto* remove = new QToolButton(card);
    remove->setIcon(MaterialIcons::icon(QStringLiteral("delete"), AppTheme::current().scheme.onSurfaceVariant));
    remove->setToolTip(QStringLiteral("İlacı sil"));
    remove->setObjectName(QStringLiteral("med-delete"));
    first->addWidget(name, 1);
    first->addWidget(remove);
    layout->addLayout(first);
    auto* second = new QHBoxLayout;
    auto* dose = new QLineEdit(med.dose, card);
    dose->setPlaceholderText(QStringLiteral("Doz"));
    auto* schedule = new QLineEdit(med.schedule, card);
    schedule->setPlaceholderText(QStringLiteral("Nasıl / ne zaman"));
    second->addWidget(dose, 1);
    second->addWidget(schedule, 2);
    layout->addLayout(second);
    auto* note = new QLineEdit(med.note, card);
    note->setPlaceholderText(QStringLiteral("Not"));
    layout->addWidget(note);
    m_medLayout->addWidget(card);
    m_meds.push_back({card, name, dose, schedule, note});
    // The entry is found by its card pointer, since a position remembered at creation would be
    // wrong once an earlier card is removed.
    connect(remove, &QToolButton::clicked, this, [this, card] {
        for (auto it = m_meds.begin(); it != m_meds.end(); ++it) {
            if (it->card == card) {
                // The entry must go along with its card, because save() reads through these raw
                // pointers. Erasing invalidates the iterator, hence the immediate break.
                m_meds.erase(it);
                break;
            }
        }
        // The clicked button is a child of this card and is still emitting its signal, so deletion
        // waits for the event loop.
        card->deleteLater();
        renumberMeds();
    });
    renumberMeds();
}

// Keeps the name inputs numbered from 0 without gaps, in screen order. After the middle one of
// three cards is deleted, med-name-2 becomes med-name-1.
void PatientFormScreen::renumberMeds()
{
    for (size_t i = 0; i < m_meds.size(); ++i)
        m_meds[i].name->setObjectName(QStringLiteral("med-name-%1").arg(i));
}

QCoro::Task<> PatientFormScreen::save()
{
    // Ignores a second call while a save is under way. The flag stays set after a successful save,
    // so a closing page can't store the record twice.
    if (m_saving)
        co_return;
    const PatientRepository repo;
    const QString code = m_code->text().trimmed();
    QString codeError;
    // The blank test comes first, so the repository is asked only about a real code. The code is
    // already trimmed, so spaces alone count as missing.
    if (code.isEmpty())
        codeError = QStringLiteral("Hasta ID zorunlu");
    else if (repo.codeExists(code, m_p.id))
        codeError = QStringLiteral("Bu Hasta ID zaten kullanılıyor");
    const QString firstError = m_first->text().trimmed().isEmpty() ? QStringLiteral("Ad zorunlu") : QString();
    const QString lastError = m_last->text().trimmed().isEmpty() ? QStringLiteral("Soyad zorunlu") : QString();
    // All three are updated on each attempt, also with an empty text, so a message from an earlier
    // attempt is replaced.
    showFieldMessage(m_code, m_codeError, codeError);
    showFieldMessage(m_first, m_firstError, firstError);
    showFieldMessage(m_last, m_lastError, lastError);
    // Picks the topmost invalid field in form order: with a valid code and both names blank, it is
    // m_first.
    QLineEdit* firstInvalid = !codeError.isEmpty()    ? m_code
                              : !firstError.isEmpty() ? m_first
                              : !lastError.isEmpty()  ? m_last
                                                      : nullptr;
    if (firstInvalid) {
        // "Kaydet" is at the foot of the form: the first field with a message
        // comes into view, its message under it, and takes the focus. The
        // messages just shown are laid out first so that its place is known.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        m_scroll->ensureWidgetVisible(firstInvalid);
        firstInvalid->setFocus(Qt::OtherFocusReason);
        co_return;
    }
    // Set only once validation has passed, so the return above has nothing to undo. Each catch
    // branch below has to reset both the flag and the button, or the form could not be saved
    // again.
    m_saving = true;
    m_save->setEnabled(false);
    // Changes go into a copy, so m_p stays as it was if the write fails. Gender, birth date,
    // follow types and pregnancy are already current in m_p and come along with it.
    Patient p = m_p;
    p.code = code;
    p.firstName = m_first->text().trimmed();
    p.lastName = m_last->text().trimmed();
    p.phone = m_phone->text().trimmed();
    p.allergies = m_allergies->toPlainText().trimmed();
    p.conditions = m_conditions->toPlainText().trimmed();
    p.notes = m_notes->toPlainText().trimmed();
    // The explanation is kept only while "Diğer" is selected; text left in the hidden row is
    // stored as empty.
    p.followTypeOther = p.followTypes.contains(QStringLiteral("Diğer")) ? m_other->text().trimmed() : QString();
    p.medications.clear();
    for (const MedEntry& e : m_meds) {
        // The values must follow the member order of PatientMedication. Trimming happens before
        // the empty test, so a card holding only spaces is dropped.
        PatientMedication m{e.name->text().trimmed(), e.dose->text().trimmed(), e.schedule->text().trimmed(),
                            e.note->text().trimmed()};
        if (!m.isEmpty())
            p.medications.push_back(m);
    }
    // An existing consent time is never overwritten, so later edits keep the original moment.
    // Unticking and saving removes it, and ticking in a later edit stamps a new time. Unticking
    // and ticking again before saving keeps the old time, as m_p still holds it.
    if (m_consent->isChecked()) {
        if (!p.consentAt)
            p.consentAt = TrClock::now();
    } else {
        p.consentAt.reset();
    }
    try {
        if (m_isEdit)
            repo.update(p);
        else
            repo.add(p);
    } catch (const ArgumentError& e) {
        // An ArgumentError carries a message for the user, so it is shown as it is and not
        // recorded as an error. The page stays open with the input intact.
        m_saving = false;
        m_save->setEnabled(true);
        if (SnackBarHost* host = SnackBarHost::of(this))
            host->showMessage(e.message());
        co_return;
    } catch (...) {
        // Any other failure: reported, the input kept and "Kaydet" enabled again.
        const QString text = exceptionText(std::current_exception());
        UsageService::instance().recordError(text, std::nullopt, QStringLiteral("PatientFormScreen.save"));
        m_saving = false;
        m_save->setEnabled(true);
        showSaveError(this, maskHomeDir(text));
        co_return;
    }
    // Done only after the write, so workingCopy() reflects what was stored. The id handed to the
    // closing page comes from the local copy.
    m_p = p;
    AppShell::popPageOf(this, p.id);
}

} // namespace rudo
