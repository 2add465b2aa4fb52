/*
 * Edits one visit of a patient, new or existing, and stores it through PatientRepository. The
 * date, the type, the referral tick and the follow-up go into the working copy m_v as they change,
 * while the measurements and the text fields are read from their widgets when save() runs. save()
 * checks the numbers, asks about unlikely ones through confirmImplausible(), writes the record and
 * closes the page with the result true. A failed check, a refusal or a write error leaves the form
 * open with what was typed.
 */
#include "patients/ui/patient_visit_form_screen.h"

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
#include "widgets/dialogs.h"
#include "widgets/flow_layout.h"
#include "widgets/material_icons.h"
#include "widgets/save_error.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <cmath>

namespace rudo {

namespace {

void section(QVBoxLayout* column, QWidget* host, const QString& title, const QString& hint = {})
{
    auto* label = new QLabel(title, host);
    TextScale::setFont(label, 15, QFont::Bold);
    column->addSpacing(8);
    column->addWidget(label);
    if (!hint.isEmpty())
        column->addWidget(textLabel(hint, 12, host, QStringLiteral("muted")));
}

// The patient's "Diğer" entry is replaced by its free text, if there is one. The visit's own type
// is appended when the patient no longer has it, so an old record keeps its type: types A and
// "Diğer" with the free text X, and a current type B, give A, X, B.
QStringList typeOptions(const Patient& p, const QString& current)
{
    QStringList out;
    for (const QString& t : p.followTypes)
        out << (t == QStringLiteral("Diğer") && !p.followTypeOther.trimmed().isEmpty() ? p.followTypeOther.trimmed()
                                                                                       : t);
    if (!current.isEmpty() && !out.contains(current))
        out << current;
    return out;
}

} // namespace

// The time is dropped before the days are added: a visit on 1 March at 14:30 plus 7 days gives 8
// March.
QDateTime followUpAfter(const QDateTime& visitDate, int days) { return dateOnly(visitDate).addDays(days); }

// Builds the widgets from m_v, so m_v has to be complete first. The constructor parameter visit
// tells whether an existing record is being edited.
PatientVisitFormScreen::PatientVisitFormScreen(Patient patient, std::optional<PatientVisit> visit, QWidget* parent)
    : QWidget(parent), m_patient(std::move(patient)), m_isEdit(visit.has_value())
{
    setObjectName(QStringLiteral("visitForm"));
    PatientActivity::watch(this);
    if (visit) {
        // Works on a copy, so the caller's visit stays as it was if the form is left without
        // saving.
        m_v = visit->copy();
    } else {
        m_v = PatientRepository().newVisit(m_patient.id, QString());
        // A single follow type leaves nothing to choose and is filled in; with several the choice
        // is left to the user.
        if (m_patient.followTypes.size() == 1)
            m_v.type = m_patient.followTypeText();
    }
    const ColorScheme& scheme = AppTheme::current().scheme;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(
        new AppBar(m_isEdit ? QStringLiteral("Takip Kaydını Düzenle") : QStringLiteral("Yeni Takip Kaydı"), this));
    QVBoxLayout* column = scrollColumn(this, 760, {QMargins(16, 8, 16, 24), Qt::AlignTop, true, 6, 1}, &m_scroll);
    // The widget inside the scroll area. The fields are its children, so they scroll along with
    // the page.
    QWidget* host = column->parentWidget();

    auto* who = new QLabel(m_patient.code + QStringLiteral(" · ") + m_patient.fullName(), host);
    TextScale::setFont(who, 15, QFont::Bold);
    column->addWidget(who);
    auto* date = new DateField(QStringLiteral("Görüşme tarihi"), m_v.date.date(), host);
    // From 2000 to tomorrow: on 10 May the latest date accepted is 11 May.
    date->setBounds(QDate(2000, 1, 1), TrClock::now().date().addDays(1));
    connect(date, &DateField::changed, this, [this](const QDate& d) { m_v.date = d.startOfDay(); });
    column->addWidget(date);
    const QStringList options = typeOptions(m_patient, m_v.type);
    // Without options no box is made and m_v.type stays as it is.
    if (!options.isEmpty()) {
        column->addWidget(textLabel(QStringLiteral("Takip türü"), 13, host, QStringLiteral("muted")));
        auto* type = new QComboBox(host);
        type->setObjectName(QStringLiteral("v-type"));
        styleFilledComboBox(type);
        type->addItems(options);
        // addItems() selects the first entry by itself. findText() gives -1 for an unknown type,
        // which clears that selection and keeps the box from showing a type nobody chose. The
        // signal is connected afterwards, so this set-up does not write to m_v.
        type->setCurrentIndex(type->findText(m_v.type));
        connect(type, &QComboBox::currentTextChanged, this, [this](const QString& t) { m_v.type = t; });
        column->addWidget(type);
    }

    section(column, host, QStringLiteral("Ölçümler"),
            QStringLiteral("Yalnızca ölçtüklerinizi doldurun; boş bırakılanlar kaydedilmez."));
    m_gridHost = new QWidget(host);
    m_grid = new QGridLayout(m_gridHost);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(12);
    // The key ties the parts together: the stored value, the field and its error label are looked
    // up by it here, and save() finds them again by the same key.
    for (const PatientMeasurementType& t : patientMeasurementTypes()) {
        const QString key = QString::fromLatin1(t.key);
        auto* cell = new QWidget(m_gridHost);
        auto* cellLayout = new QVBoxLayout(cell);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        cellLayout->setSpacing(2);
        auto* label = textLabel(t.label, 12, cell, QStringLiteral("muted"));
        cellLayout->addWidget(label);
        auto* row = new QHBoxLayout;
        const auto stored = m_v.measurements.find(key);
        // A kind that was not measured shows an empty field and not a 0, which would be saved as a
        // reading.
        auto* edit = new QLineEdit(stored == m_v.measurements.end() ? QString() : formatMeasurement(stored->second),
                                   cell);
        edit->setObjectName(QStringLiteral("m-") + key);
        edit->setAccessibleName(t.label);
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        row->addWidget(edit, 1);
        if (!t.unit.isEmpty())
            row->addWidget(textLabel(t.unit, 12, cell, QStringLiteral("muted")));
        cellLayout->addLayout(row);
        auto* error = textLabel({}, 11, cell, QStringLiteral("error"));
        error->setObjectName(QStringLiteral("m-error-") + key);
        error->hide();
        cellLayout->addWidget(error);
        m_measure[key] = edit;
        m_measureErrors[key] = error;
        // Keeps the kinds' order, from which layoutGrid() works out row and column.
        m_measureCells.push_back(cell);
    }
    column->addWidget(m_gridHost);
    m_gridHost->installEventFilter(this);
    layoutGrid();

    section(column, host, QStringLiteral("Yalnızca eczacı görür"),
            QStringLiteral("Bu alanlar hasta çıktısında yer almaz."));
    // multiline() uses this text as the accessible name and addMulti() shows it as the label, so
    // the two copies should be kept the same.
    m_complaint = multiline(host, QStringLiteral("complaint"), QStringLiteral("Hastanın bildirdiği yakınma / bulgular"),
                            m_v.complaint, 3);
    // Multi-line fields: label and field added in order.
    const auto addMulti = [&](QPlainTextEdit* edit, const QString& label) {
        column->addWidget(textLabel(label, 13, host, QStringLiteral("muted")));
        column->addWidget(edit);
    };
    addMulti(m_complaint, QStringLiteral("Hastanın bildirdiği yakınma / bulgular"));
    m_assessment = multiline(host, QStringLiteral("assessment"),
                             QStringLiteral("Eczacı değerlendirmesi (ilaç sorunları, uyum, etkileşim…)"),
                             m_v.assessment, 3);
    addMulti(m_assessment, QStringLiteral("Eczacı değerlendirmesi (ilaç sorunları, uyum, etkileşim…)"));
    m_internal = multiline(host, QStringLiteral("internal"), QStringLiteral("İç not"), m_v.internalNote, 2);
    addMulti(m_internal, QStringLiteral("İç not"));

    section(column, host, QStringLiteral("Hastaya yazılı öneri"),
            QStringLiteral("Bu metin hasta çıktısında \"Eczacı Önerileri\" başlığıyla yer alır."));
    m_patientNote = multiline(host, QStringLiteral("patientNote"), QStringLiteral("Hastaya verilecek öneriler"),
                              m_v.patientNote, 4);
    addMulti(m_patientNote, QStringLiteral("Hastaya verilecek öneriler"));
    m_referral = new QCheckBox(QStringLiteral("Hekime yönlendirildi"), host);
    m_referral->setObjectName(QStringLiteral("v-referral"));
    m_referral->setChecked(m_v.referral);
    column->addWidget(m_referral);
    m_reasonRow = new QWidget(host);
    auto* reasonLayout = new QVBoxLayout(m_reasonRow);
    reasonLayout->setContentsMargins(0, 0, 0, 0);
    reasonLayout->addWidget(
        textLabel(QStringLiteral("Yönlendirme nedeni (çıktıda yer alır)"), 13, m_reasonRow, QStringLiteral("muted")));
    m_reason = new QLineEdit(m_v.referralReason, m_reasonRow);
    m_reason->setObjectName(QStringLiteral("v-referralReason"));
    reasonLayout->addWidget(m_reason);
    m_reasonRow->setVisible(m_v.referral);
    column->addWidget(m_reasonRow);
    // Unticking hides the reason but keeps its text, so ticking again brings it back. save()
    // stores an empty reason while the box is off.
    connect(m_referral, &QCheckBox::toggled, this, [this](bool on) {
        m_v.referral = on;
        m_reasonRow->setVisible(on);
    });

    section(column, host, QStringLiteral("Sonraki takip"));
    auto* followRow = new QHBoxLayout;
    // A visit without a follow-up opens with an empty date field.
    m_followUp = new DateField(QStringLiteral("Sonraki takip tarihi"),
                               m_v.nextFollowUp ? std::optional<QDate>(m_v.nextFollowUp->date()) : std::nullopt, host);
    // The earlier of yesterday and the stored date, so an older stored date opens.
    QDate first = TrClock::now().date().addDays(-1);
    if (m_v.nextFollowUp && m_v.nextFollowUp->date() < first)
        first = m_v.nextFollowUp->date();
    m_followUp->setBounds(first, TrClock::now().date().addDays(3650));
    connect(m_followUp, &DateField::changed, this, [this](const QDate& d) { setFollowUp(d.startOfDay()); });
    m_clearFollowUp = new QToolButton(host);
    m_clearFollowUp->setObjectName(QStringLiteral("clearFollowUp"));
    m_clearFollowUp->setIcon(MaterialIcons::icon(QStringLiteral("close"), scheme.onSurfaceVariant));
    m_clearFollowUp->setToolTip(QStringLiteral("Takip tarihini kaldır"));
    connect(m_clearFollowUp, &QToolButton::clicked, this, [this] { setFollowUp(std::nullopt); });
    followRow->addWidget(m_followUp, 1);
    followRow->addWidget(m_clearFollowUp);
    column->addLayout(followRow);
    auto* chipHost = new QWidget(host);
    auto* flow = new FlowLayout(chipHost, 8, 8);
    // Plain day counts, not calendar months: "1 ay" from 31 January of a common year gives 2
    // March.
    const std::pair<QString, int> quick[] = {{QStringLiteral("1 hafta"), 7},
                                             {QStringLiteral("2 hafta"), 14},
                                             {QStringLiteral("1 ay"), 30},
                                             {QStringLiteral("3 ay"), 90},
                                             {QStringLiteral("6 ay"), 180}};
    for (const auto& [text, days] : quick) {
        auto* chip = new QPushButton(text, chipHost);
        chip->setObjectName(QStringLiteral("fu-%1").arg(days));
        chip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 8px; padding: 4px 10px; "
                                           "background: transparent; }")
                                .arg(scheme.outline.name()));
        // The lambda outlives the quick array, so it captures a plain copy of the number.
        const int d = days;
        // Counts from the visit date, read at the moment of the click. Changing the visit date
        // later does not move a follow-up that is already set.
        connect(chip, &QPushButton::clicked, this, [this, d] { setFollowUp(followUpAfter(m_v.date, d)); });
        flow->addWidget(chip);
    }
    column->addWidget(chipHost);
    m_followUpText = textLabel({}, 12, host);
    m_followUpText->setObjectName(QStringLiteral("followUpText"));
    column->addWidget(m_followUpText);
    // Brings the button and the text in line with the loaded visit. It has to come after the
    // widgets it touches have been created.
    setFollowUp(m_v.nextFollowUp);

    column->addSpacing(12);
    m_save = themedFilledButton(QStringLiteral("Kaydet"), host);
    m_save->setObjectName(QStringLiteral("save-visit"));
    m_save->setIcon(MaterialIcons::icon(QStringLiteral("check"), scheme.onPrimary));
    connect(m_save, &QPushButton::clicked, this, [this] { startDetached(save(), QStringLiteral("VisitForm.save")); });
    column->addWidget(m_save);
}

// Creates the field without adding it to a layout; the caller places it. The height grows with the
// font: for 3 rows and a line spacing of 18 it lies between 3 * 18 + 14 = 68 and 7 * 18 + 14 = 140
// px.
QPlainTextEdit* PatientVisitFormScreen::multiline(QWidget* host, const QString& key, const QString& label,
                                                  const QString& value, int rows)
{
    auto* edit = new QPlainTextEdit(value, host);
    edit->setObjectName(QStringLiteral("v-") + key);
    edit->setAccessibleName(label);
    // Tab moves on to the next field instead of inserting a tab character.
    edit->setTabChangesFocus(true);
    const int lh = edit->fontMetrics().lineSpacing();
    edit->setMinimumHeight(lh * rows + 14);
    edit->setMaximumHeight(lh * (rows + 4) + 14);
    return edit;
}

// The one path for the date field, the quick chips and the clear button, so that m_v, the field,
// the button and the text cannot drift apart. Without a date the text is merely hidden and keeps
// its old content.
void PatientVisitFormScreen::setFollowUp(std::optional<QDateTime> date)
{
    m_v.nextFollowUp = date;
    m_followUp->setValue(date ? std::optional<QDate>(date->date()) : std::nullopt);
    m_clearFollowUp->setVisible(date.has_value());
    m_followUpText->setVisible(date.has_value());
    if (date)
        m_followUpText->setText(QStringLiteral("Takip: ") + formatDateLong(*date));
}

bool PatientVisitFormScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The grid follows the width it is given.
    if (watched == m_gridHost && event->type() == QEvent::Resize)
        layoutGrid();
    return QWidget::eventFilter(watched, event);
}

void PatientVisitFormScreen::layoutGrid()
{
    // While the grid has no width of its own the screen's is used, less 32 for the 16 px column
    // margins on both sides.
    const int columns = gridColumns(m_gridHost->width() > 0 ? m_gridHost->width() : width() - 32);
    // Resize events come in quick succession, and the cells have to move only when the column
    // count changes.
    if (columns == m_columns)
        return;
    m_columns = columns;
    // Takes the cells out of the grid without deleting them, so they can be placed anew. With 3
    // columns the cell at index 4 goes to row 4 / 3 = 1, column 4 % 3 = 1; with 2 columns it goes
    // to row 2, column 0.
    for (QWidget* cell : m_measureCells)
        m_grid->removeWidget(cell);
    // Top-aligned: a cell that shows a message under its field grows downwards
    // and leaves the fields of its row in line.
    for (size_t i = 0; i < m_measureCells.size(); ++i)
        m_grid->addWidget(m_measureCells[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns,
                          Qt::AlignTop);
    // Goes through three columns whatever the current count: after a change from 3 to 2 the third
    // would otherwise keep its stretch and take up empty width.
    for (int c = 0; c < 3; ++c)
        m_grid->setColumnStretch(c, c < columns ? 1 : 0);
}

// Gives true just for "Yine de kaydet". The vector is held by value for the length of the wait,
// but its pointers lead to the measurement kinds, which must stay in place until the dialog is
// closed.
QCoro::Task<bool>
PatientVisitFormScreen::confirmImplausible(std::vector<std::pair<const PatientMeasurementType*, double>> values)
{
    QPointer<QDialog> dialog = makeTitledDialog(this, QStringLiteral("Ölçümü kontrol edin"));
    dialog->setObjectName(QStringLiteral("implausibleDialog"));
    dialog->setMinimumWidth(440);
    auto* content = new QLabel(implausibleMeasurementQuestion(values), dialog);
    content->setObjectName(QStringLiteral("dialogContent"));
    // Keeps Qt from reading the question as rich text, so a "<" in it is shown as it is.
    content->setTextFormat(Qt::PlainText);
    content->setWordWrap(true);
    dialog->layout()->addWidget(content);
    QHBoxLayout* row = dialogButtonRow(dialog);
    QPushButton* saveAnyway = makeOutlinedButton(QStringLiteral("Yine de kaydet"), dialog);
    saveAnyway->setObjectName(QStringLiteral("implausible-save"));
    // Correcting is the default: Enter or closing the dialog goes back to the form.
    QPushButton* fix = makeFilledButton(QStringLiteral("Geri dön ve düzelt"), dialog);
    fix->setObjectName(QStringLiteral("implausible-fix"));
    row->addWidget(saveAnyway);
    row->addWidget(fix);
    connect(fix, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(saveAnyway, &QPushButton::clicked, dialog, &QDialog::accept);
    // Ends the wait below when the form is destroyed with the question open.
    connect(this, &QObject::destroyed, dialog, &QDialog::reject);
    const int code = co_await showDialog(dialog);
    // The dialog may have been deleted during the wait, in which case nothing is left to clean up.
    if (dialog)
        dialog->deleteLater();
    co_return code == QDialog::Accepted;
}

// Runs in stages: check every measurement field, compare the blood pressures, ask about unlikely
// values, then write. The first two return before m_saving is set, so a corrected form can be
// saved again at once.
QCoro::Task<> PatientVisitFormScreen::save()
{
    // Stops a second run while the question is open, since the button is not disabled until after
    // the answer.
    if (m_saving)
        co_return;
    bool ok = true;
    std::map<QString, double> values;
    // The values outside their kinds' plausible ranges, in the kinds' order.
    std::vector<std::pair<const PatientMeasurementType*, double>> implausible;
    // Does not stop at the first bad field, so that each of them gets its message in one go.
    for (const PatientMeasurementType& t : patientMeasurementTypes()) {
        const QString key = QString::fromLatin1(t.key);
        const QString text = m_measure[key]->text();
        QString error;
        // A blank field is neither an error nor a value: it stays out of values.
        if (!text.trimmed().isEmpty()) {
            const std::optional<double> value = parseMeasurement(text);
            // The order matters, as the value may be read only once it is known to exist. NaN is
            // not below 0 and would pass the second test, so isfinite() is needed as well. Zero is
            // accepted.
            if (!value || *value < 0 || !std::isfinite(*value)) {
                error = QStringLiteral("Geçerli sayı girin");
            } else {
                values[key] = *value;
                // An unlikely value is kept in values and does not clear ok; it leads to a
                // question, not a refusal.
                if (!isPlausibleMeasurement(t, *value))
                    implausible.emplace_back(&t, *value);
            }
        }
        // Called for valid fields too, where the empty text removes a message from an earlier
        // attempt.
        showFieldMessage(m_measure[key], m_measureErrors[key], error);
        ok = ok && error.isEmpty();
    }
    // A diastolic pressure at or above the systolic one is no reading: said at
    // the diastolic field, which is brought into view to be corrected.
    if (isDiastolicNotBelowSystolic(values)) {
        // Comes after the loop, which would otherwise wipe this message when it reaches the same
        // field. "dia" must be among the kinds' keys, as no field would be found under it
        // otherwise.
        QLineEdit* diastolic = m_measure[QStringLiteral("dia")];
        showFieldMessage(diastolic, m_measureErrors[QStringLiteral("dia")],
                         QStringLiteral("Sistolik tansiyondan düşük olmalı"));
        // When another field is wrong as well, the view and the focus stay where they are.
        if (ok) {
            m_scroll->ensureWidgetVisible(diastolic);
            diastolic->setFocus(Qt::OtherFocusReason);
        }
        ok = false;
    }
    if (!ok)
        co_return;
    // From here on, a return that leaves the form open has to reset this flag, or saving would
    // stay blocked.
    m_saving = true;
    if (!implausible.empty()) {
        QPointer<PatientVisitFormScreen> self(this);
        const bool saveAnyway = co_await confirmImplausible(implausible);
        // The page can be closed while the question is open; its members must not be touched then.
        if (!self)
            co_return;
        if (!saveAnyway) {
            // Back to the first such value, as typed, to correct it.
            m_saving = false;
            // The values were collected in the kinds' order, so the front one is the first in the
            // form.
            QLineEdit* edit = m_measure[QString::fromLatin1(implausible.front().first->key)];
            m_scroll->ensureWidgetVisible(edit);
            edit->setFocus(Qt::OtherFocusReason);
            edit->selectAll();
            co_return;
        }
    }
    m_save->setEnabled(false);
    // The changes go into a second copy, and m_v takes them over after the write has succeeded. A
    // failed write leaves m_v as it was.
    PatientVisit v = m_v;
    // Replaces the whole set, so a measurement whose field was emptied disappears from the record.
    v.measurements = values;
    v.complaint = m_complaint->toPlainText().trimmed();
    v.assessment = m_assessment->toPlainText().trimmed();
    v.patientNote = m_patientNote->toPlainText().trimmed();
    v.internalNote = m_internal->toPlainText().trimmed();
    v.referralReason = v.referral ? m_reason->text().trimmed() : QString();
    try {
        PatientRepository().saveVisit(v);
    } catch (...) {
        // The form is made usable again before the message appears, so the user can retry with the
        // fields unchanged.
        const QString text = exceptionText(std::current_exception());
        UsageService::instance().recordError(text, std::nullopt, QStringLiteral("PatientVisitFormScreen.save"));
        m_saving = false;
        m_save->setEnabled(true);
        showSaveError(this, maskHomeDir(text));
        co_return;
    }
    m_v = v;
    // Hands true to whoever pushed the page. It is the last step because the page may be destroyed
    // by it.
    AppShell::popPageOf(this, true);
}

} // namespace rudo
