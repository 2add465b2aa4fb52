/*
 * Builds one patient's page from the repository and runs the actions offered on it. rebuild makes
 * the whole content anew, and the actions that change something call it afterwards; deletePatient
 * closes the page instead. Each action reads the patient or the visits again by m_id, so it works
 * on the stored state and not on what the page last drew. The actions that wait for a form or a
 * dialog check a QPointer before they touch the screen again.
 */
#include "patients/ui/patient_detail_screen.h"

#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "core/tr_date.h"
#include "notes/ui/note_pdf_print.h"
#include "patients/patient_boxes.h"
#include "patients/patient_lock_repository.h"
#include "patients/patient_pdf.h"
#include "patients/patient_repository.h"
#include "patients/ui/patient_activity.h"
#include "patients/ui/patient_form_screen.h"
#include "patients/ui/patient_visit_form_screen.h"
#include "personal/record_box.h"
#include "reference/document_store.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/delete_confirm.h"
#include "widgets/dialogs.h"
#include "widgets/file_dialogs.h"
#include "widgets/flow_layout.h"
#include "widgets/material_icons.h"
#include "widgets/save_error.h"
#include "widgets/screen_layout.h"
#include "widgets/snack_bar.h"

#include <QBoxLayout>
#include <QCursor>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace rudo {

namespace {

// Returns a frame that the caller still has to place, and hands out its layout through body.
// rebuild uses one body variable for all cards, so whatever is added after a call lands in the
// newest card.
QFrame* card(QWidget* parent, const QString& title, QVBoxLayout** body, const QColor& fill)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("detailCard"));
    // The selector names the frame. A plain QFrame rule would also reach the labels inside,
    // because QLabel is a QFrame.
    frame->setStyleSheet(QStringLiteral("QFrame#detailCard { background: %1; border-radius: 12px; }").arg(fill.name()));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(6);
    if (!title.isEmpty()) {
        auto* heading = new QLabel(title, frame);
        TextScale::setFont(heading, 15, QFont::Bold);
        layout->addWidget(heading);
    }
    *body = layout;
    return frame;
}

// Adds one row of label and value. A value that is blank or only spaces adds nothing, so callers
// can pass optional fields without testing them.
void kv(QVBoxLayout* layout, const QString& label, const QString& value, QWidget* parent)
{
    if (value.trimmed().isEmpty())
        return;
    auto* row = new QHBoxLayout;
    auto* l = textLabel(label, 14, parent, QStringLiteral("muted"));
    // The fixed width makes the values of all rows start at the same x.
    l->setFixedWidth(128);
    l->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    row->addWidget(l, 0, Qt::AlignTop);
    auto* v = textLabel(value, 14, parent);
    // Lets the user select a value, such as the phone number, and copy it.
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(v, 1, Qt::AlignTop);
    layout->addLayout(row);
}

// Joins the measurements, the referral and the patient note into one line. A visit with none of
// them gives an empty string, and rebuild then leaves the line out.
QString visitSubtitle(const PatientVisit& v)
{
    QStringList parts;
    // Goes by the list of types and not by the map, so the measurements have the same order in
    // every visit.
    for (const PatientMeasurementType& t : patientMeasurementTypes()) {
        const auto it = v.measurements.find(QString::fromLatin1(t.key));
        if (it != v.measurements.end())
            parts << t.shortLabel + QLatin1Char(' ') + formatMeasurement(it->second);
    }
    if (v.referral)
        parts << QStringLiteral("Hekime yönlendirildi");
    if (!v.patientNote.trimmed().isEmpty())
        parts << v.patientNote.trimmed();
    return parts.join(QStringLiteral(" · "));
}

} // namespace

// Only sets up the empty layout; the content comes from rebuild, which needs that layout to be
// there already.
PatientDetailScreen::PatientDetailScreen(QString patientId, QWidget* parent)
    : QWidget(parent), m_id(std::move(patientId))
{
    setObjectName(QStringLiteral("patientDetail"));
    // The watcher makes itself a child of this page, so its pointer need not be kept.
    PatientActivity::watch(this);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    rebuild();
}

// Replaces the whole content with one built from a new read. Everything below hangs under
// m_content, so dropping that one widget removes the old page with its connections.
void PatientDetailScreen::rebuild()
{
    if (m_content) {
        layout()->removeWidget(m_content);
        // Not deleted directly: toggleActive comes here from a menu opened by a button of the old
        // content, while that button's click is still being handled.
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    auto* page = new QVBoxLayout(m_content);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    layout()->addWidget(m_content);

    const PatientRepository repo;
    std::optional<Patient> found;
    std::vector<PatientVisit> visits;
    try {
        // The visits are read only for a patient that exists.
        found = repo.byId(m_id);
        if (found)
            visits = repo.visitsOf(m_id);
    } catch (...) {
        // If either read fails the patient counts as not found, so the page never shows a patient
        // with half of the data.
        found.reset();
    }
    if (!found) {
        auto* none = new QLabel(QStringLiteral("Hasta bulunamadı."), m_content);
        none->setObjectName(QStringLiteral("notFound"));
        none->setAlignment(Qt::AlignCenter);
        TextScale::setFont(none, 15);
        page->addWidget(none, 1);
        // Stops with just the message: no bar, no buttons and so no action for a patient that
        // could not be read.
        return;
    }
    const Patient& p = *found;
    const ColorScheme& scheme = AppTheme::current().scheme;
    auto* bar = new AppBar(p.code, m_content);
    QToolButton* editButton = appBarGlyphButton(QStringLiteral("edit"), QStringLiteral("Düzenle"),
                                                QStringLiteral("edit-patient"), bar);
    connect(editButton, &QToolButton::clicked, this,
            [this] { startDetached(edit(), QStringLiteral("PatientDetail.edit")); });
    bar->addAction(editButton);
    QToolButton* more = appBarGlyphButton(QStringLiteral("more_vert"), QStringLiteral("Diğer"), QStringLiteral("more"),
                                          bar);
    connect(more, &QToolButton::clicked, this, &PatientDetailScreen::showMenu);
    bar->addAction(more);
    page->addWidget(bar);

    QVBoxLayout* column = scrollColumn(m_content, 760, {QMargins(16, 12, 16, 24), Qt::AlignTop, true, 12, 1});
    QWidget* host = column->parentWidget();
    // Taken once, so the age and the follow-up check use the same day even around midnight.
    const QDateTime now = TrClock::now();

    // Set anew by each call of card below; the lines after a call fill that card.
    QVBoxLayout* body = nullptr;
    column->addWidget(card(host, {}, &body, scheme.primaryContainer));
    auto* name = new QLabel(p.fullName(), host);
    name->setObjectName(QStringLiteral("fullName"));
    TextScale::setFont(name, 20, QFont::Black);
    body->addWidget(name);
    // Optional parts are simply left out: an active patient with no known age and no gender shows
    // only the code. "Pasif" is added for an inactive one, while the active state is not
    // mentioned.
    QStringList line{p.code};
    if (const auto age = p.ageOn(now.date()))
        line << QStringLiteral("%1 yaş").arg(*age);
    if (!p.gender.isEmpty())
        line << p.gender;
    if (!p.active)
        line << QStringLiteral("Pasif");
    body->addWidget(textLabel(line.join(QStringLiteral(" · ")), 14, host));
    if (!p.followTypeText().isEmpty()) {
        auto* follow = textLabel(QStringLiteral("Takip: ") + p.followTypeText(), 14, host);
        TextScale::setFont(follow, 14, QFont::DemiBold);
        body->addWidget(follow);
    }
    if (p.nextFollowUp) {
        // Compares days, not times: a follow-up set for 16:00 today is already due at 09:00, and
        // one for tomorrow is not.
        const bool due = p.nextFollowUp->date() <= now.date();
        auto* next = new QLabel(QStringLiteral("Sonraki takip: ") + formatDateLong(*p.nextFollowUp)
                                    + (due ? QStringLiteral(" (geldi/gecikti)") : QString()),
                                host);
        next->setObjectName(QStringLiteral("nextFollowUp"));
        next->setWordWrap(true);
        TextScale::setFont(next, 14, QFont::Black);
        if (due)
            next->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.error.name()));
        body->addWidget(next);
    }

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto* addVisitButton = themedFilledButton(QStringLiteral("Yeni takip kaydı"), host);
    addVisitButton->setObjectName(QStringLiteral("add-visit"));
    // The theme's outlined button beside the filled one; the name gives the look, the key tells it apart.
    auto* printButton = new QPushButton(QStringLiteral("Hasta çıktısı"), host);
    printButton->setObjectName(QStringLiteral("outlinedButton"));
    printButton->setProperty("key", QStringLiteral("print-patient"));
    printButton->setAutoDefault(false);
    // Gives the outlined button at least the height the filled one asks for, so the pair lines up.
    printButton->setMinimumHeight(addVisitButton->sizeHint().height());
    buttons->addWidget(addVisitButton, 1);
    buttons->addWidget(printButton, 1);
    column->addLayout(buttons);
    connect(addVisitButton, &QPushButton::clicked, this,
            [this] { startDetached(addVisit(std::nullopt), QStringLiteral("PatientDetail.addVisit")); });
    // A locked visits box reads as empty and keeps no new visit.
    const QString visitsLocked = lockedSectionText({kPatientVisitsBox});
    // An empty text means the box is open. The same text later takes the count out of the heading
    // and stands in place of the visits.
    addVisitButton->setVisible(visitsLocked.isEmpty());
    connect(printButton, &QPushButton::clicked, this,
            [this] { startDetached(print(std::nullopt), QStringLiteral("PatientDetail.print")); });

    const QColor cardFill = scheme.surfaceContainerLow;
    column->addWidget(card(host, QStringLiteral("Sağlık bilgileri"), &body, cardFill));
    // Fields left blank add no row here, so the card may hold fewer lines than there are calls.
    kv(body, QStringLiteral("Alerjiler"), p.allergies, host);
    kv(body, QStringLiteral("Kronik hastalıklar"), p.conditions, host);
    kv(body, QStringLiteral("Gebelik / emzirme"), p.pregnancy, host);
    // Where the health fields would stand: what was not entered (the phone
    // and the consent below are not health information).
    if (p.allergies.trimmed().isEmpty() && p.conditions.trimmed().isEmpty() && p.pregnancy.trimmed().isEmpty()) {
        // The condition trims the same three fields as kv does, so this line appears exactly when
        // none of their rows was added. A field added to one place belongs in the other too.
        auto* none = textLabel(QStringLiteral("Alerji, kronik hastalık ve gebelik/emzirme bilgisi girilmedi."), 14,
                               host, QStringLiteral("muted"));
        none->setObjectName(QStringLiteral("noHealthInfo"));
        body->addWidget(none);
    }
    kv(body, QStringLiteral("Telefon"), p.phone, host);
    // A missing consent is spelled out, so this row does not drop out like an empty field would.
    kv(body, QStringLiteral("KVKK rızası"), p.consentAt ? formatDateShort(*p.consentAt) : QStringLiteral("Alınmadı"),
       host);

    if (!p.notes.trimmed().isEmpty()) {
        column->addWidget(card(host, QStringLiteral("Notlar (yalnızca siz görürsünüz)"), &body, cardFill));
        body->addWidget(textLabel(p.notes, 14, host));
    }

    // Unlike the notes, this card is there even without content, so that "no medication" can be
    // read as a statement.
    column->addWidget(card(host, QStringLiteral("İlaçlar"), &body, cardFill));
    if (p.medications.empty())
        body->addWidget(textLabel(QStringLiteral("İlaç kaydı yok."), 14, host, QStringLiteral("muted")));
    for (const PatientMedication& m : p.medications) {
        // The name always leads and only the filled parts follow, for example "5 mg" and a note in
        // brackets: "Ad · 5 mg · (tok)".
        QStringList parts{m.name};
        if (!m.dose.isEmpty())
            parts << m.dose;
        if (!m.schedule.isEmpty())
            parts << m.schedule;
        if (!m.note.isEmpty())
            parts << QStringLiteral("(") + m.note + QLatin1Char(')');
        body->addWidget(textLabel(parts.join(QStringLiteral(" · ")), 14, host));
    }

    // Picks one value for each type from the first visit that has it, so visitsOf must list the
    // newest visit first for these to be the latest. If the first visit holds only type A and the
    // second holds A and B, then A comes from the first and B from the second.
    QStringList latest;
    for (const PatientMeasurementType& t : patientMeasurementTypes()) {
        for (const PatientVisit& v : visits) {
            const auto it = v.measurements.find(QString::fromLatin1(t.key));
            if (it == v.measurements.end())
                continue;
            // Each value carries its own date, because neighbouring chips can come from different
            // visits. A type without a unit gets no trailing space.
            latest << t.label + QStringLiteral(": ") + formatMeasurement(it->second)
                          + (t.unit.isEmpty() ? QString() : QLatin1Char(' ') + t.unit) + QStringLiteral(" · ")
                          + formatDateShort(v.date);
            // Older visits must not add a second chip for the same type.
            break;
        }
    }
    // No measurement in any visit means no card at all, not an empty one.
    if (!latest.isEmpty()) {
        column->addWidget(card(host, QStringLiteral("Son ölçümler"), &body, cardFill));
        auto* chipHost = new QWidget(host);
        auto* flow = new FlowLayout(chipHost, 8, 8);
        for (const QString& text : latest) {
            auto* chip = new QLabel(text, chipHost);
            chip->setObjectName(QStringLiteral("measurementChip"));
            chip->setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; border-radius: 8px; padding: 3px 8px; }")
                                    .arg(scheme.outlineVariant.name()));
            TextScale::setFont(chip, 12);
            flow->addWidget(chip);
        }
        body->addWidget(chipHost);
    }

    // A locked box counts nothing: no count is shown for it.
    column->addWidget(card(host,
                           visitsLocked.isEmpty() ? QStringLiteral("Takip kayıtları (%1)").arg(visits.size())
                                                  : QStringLiteral("Takip kayıtları"),
                           &body, cardFill));
    // A locked box also reads as no visits, so this is tested first; otherwise the page would
    // claim that there are no records yet.
    if (!visitsLocked.isEmpty()) {
        auto* locked = textLabel(visitsLocked, 14, host, QStringLiteral("muted"));
        locked->setObjectName(QStringLiteral("visitsLocked"));
        body->addWidget(locked);
    } else if (visits.empty()) {
        body->addWidget(textLabel(QStringLiteral("Henüz takip kaydı yok."), 14, host, QStringLiteral("muted")));
    }
    for (const PatientVisit& v : visits) {
        auto* row = new QFrame(host);
        // The id makes the row's name unique, while the title and the menu button inside use the
        // same names in every row.
        row->setObjectName(QStringLiteral("visit-") + v.id);
        row->setCursor(Qt::PointingHandCursor);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 4, 0, 4);
        auto* texts = new QVBoxLayout;
        // The title is a button made to look like text; it opens the visit for editing. A visit
        // without a type shows only its date.
        auto* title = new QPushButton(
            formatDateShort(v.date) + (v.type.isEmpty() ? QString() : QStringLiteral(" · ") + v.type), row);
        title->setObjectName(QStringLiteral("visitTitle"));
        title->setFlat(true);
        title->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; padding: 0; }"));
        TextScale::setFont(title, 14, QFont::Bold);
        texts->addWidget(title);
        const QString subtitle = visitSubtitle(v);
        if (!subtitle.isEmpty()) {
            auto* sub = textLabel(subtitle, 13, row, QStringLiteral("muted"));
            // Room for two lines: with a line spacing of 17 the label gets at most 36 pixels, and
            // a longer note is cut off.
            sub->setMaximumHeight(sub->fontMetrics().lineSpacing() * 2 + 2);
            texts->addWidget(sub);
        }
        rowLayout->addLayout(texts, 1);
        auto* menuButton = new QToolButton(row);
        menuButton->setObjectName(QStringLiteral("visitMenu"));
        menuButton->setIcon(MaterialIcons::icon(QStringLiteral("more_vert"), scheme.onSurfaceVariant));
        menuButton->setToolTip(QStringLiteral("Diğer"));
        menuButton->setAutoRaise(true);
        rowLayout->addWidget(menuButton);
        body->addWidget(row);
        // v refers to the local list, which is gone when rebuild returns. The handlers run later
        // and need their own copy of the id.
        const QString id = v.id;
        connect(title, &QPushButton::clicked, this,
                [this, id] { startDetached(addVisit(id), QStringLiteral("PatientDetail.editVisit")); });
        connect(menuButton, &QToolButton::clicked, this, [this, id, menuButton] {
            QMenu menu(this);
            QAction* printVisit = menu.addAction(QStringLiteral("Bu görüşmenin çıktısı"));
            QAction* del = menu.addAction(QStringLiteral("Sil"));
            // Opens at the lower left corner of the button, unlike the page's menu, which opens at
            // the pointer.
            QAction* chosen = menu.exec(menuButton->mapToGlobal(QPoint(0, menuButton->height())));
            if (chosen == printVisit)
                startDetached(print(id), QStringLiteral("PatientDetail.printVisit"));
            else if (chosen == del)
                startDetached(deleteVisit(id), QStringLiteral("PatientDetail.deleteVisit"));
        });
    }
    column->addSpacing(24);
}

// Reads the patient first, because the wording of the first entry depends on the stored active
// state. If the patient is missing or cannot be read, no menu opens.
void PatientDetailScreen::showMenu()
{
    std::optional<Patient> p;
    try {
        p = PatientRepository().byId(m_id);
    } catch (...) {
    }
    if (!p)
        return;
    QMenu menu(this);
    QAction* active = menu.addAction(p->active ? QStringLiteral("Pasife al (takip bitti)")
                                               : QStringLiteral("Yeniden aktif yap"));
    QAction* del = menu.addAction(QStringLiteral("Hastayı sil"));
    // Null when the menu is closed without a choice, so nothing starts.
    QAction* chosen = menu.exec(QCursor::pos());
    if (chosen == active)
        startDetached(toggleActive(), QStringLiteral("PatientDetail.toggleActive"));
    else if (chosen == del)
        startDetached(deletePatient(), QStringLiteral("PatientDetail.delete"));
}

// Opens the form with the stored record and waits until its page is left.
QCoro::Task<> PatientDetailScreen::edit()
{
    QPointer<PatientDetailScreen> self(this);
    AppShell* shell = AppShell::of(this);
    std::optional<Patient> p = PatientRepository().byId(m_id);
    if (!shell || !p)
        co_return;
    // Created only after the checks above, so no form is left without an owner when there is no
    // shell.
    auto* form = new PatientFormScreen(p);
    const QVariant result = co_await shell->push(form);
    // An invalid result leaves the page as it is; any valid one, whatever it holds, draws it
    // again. The screen may have been closed during the wait.
    if (self && result.isValid())
        rebuild();
}

// Contains no wait, so the screen cannot vanish midway and no QPointer is needed. The closing
// co_return is what makes this function a coroutine.
QCoro::Task<> PatientDetailScreen::toggleActive()
{
    const QString id = m_id;
    guardedWriteSync(this, [id] {
        const PatientRepository repo;
        // The record is read inside the write, so the flip starts from the stored state. A patient
        // deleted meanwhile is left alone.
        std::optional<Patient> p = repo.byId(id);
        if (!p)
            return;
        p->active = !p->active;
        repo.update(*p);
    });
    // Runs whether or not the write went through, so the page shows the stored state either way.
    rebuild();
    co_return;
}

// Asks first, naming the patient by code and full name, then deletes and closes the page.
QCoro::Task<> PatientDetailScreen::deletePatient()
{
    QPointer<PatientDetailScreen> self(this);
    std::optional<Patient> p = PatientRepository().byId(m_id);
    if (!p)
        co_return;
    const QString nameText = p->code + QStringLiteral(" · ") + p->fullName();
    const std::optional<QString> extra = QStringLiteral(
        "Tüm takip kayıtları da kalıcı olarak silinir. Bu işlem geri alınamaz.");
    const QString title = QStringLiteral("Silinsin mi?");
    const bool yes = co_await showDeleteConfirm(this, nameText, title, extra);
    if (!yes || !self)
        co_return;
    const QString id = m_id;
    // The page closes only after a write that reports success; otherwise it stays with the patient
    // still on it.
    if (guardedWriteSync(this, [id] { PatientRepository().remove(id); }))
        AppShell::popPageOf(this);
}

// Without an id the form opens for a new visit, with one for the visit that has it.
QCoro::Task<> PatientDetailScreen::addVisit(std::optional<QString> visitId)
{
    QPointer<PatientDetailScreen> self(this);
    AppShell* shell = AppShell::of(this);
    const PatientRepository repo;
    std::optional<Patient> p = repo.byId(m_id);
    if (!shell || !p)
        co_return;
    std::optional<PatientVisit> visit;
    if (visitId)
        for (const PatientVisit& v : repo.visitsOf(m_id))
            if (v.id == *visitId)
                visit = v;
    auto* form = new PatientVisitFormScreen(*p, visit);
    const QVariant result = co_await shell->push(form);
    // Only a true result draws the page again; leaving the form without one changes nothing here.
    if (self && result.toBool())
        rebuild();
}

// Looks the visit up again by its id, so the dialog names the stored date and a visit that is
// already gone asks nothing.
QCoro::Task<> PatientDetailScreen::deleteVisit(QString visitId)
{
    QPointer<PatientDetailScreen> self(this);
    std::optional<PatientVisit> visit;
    for (const PatientVisit& v : PatientRepository().visitsOf(m_id))
        if (v.id == visitId)
            visit = v;
    if (!visit)
        co_return;
    QPointer<QDialog> dialog = makeTitledDialog(this, QStringLiteral("Takip kaydını sil"));
    dialog->setObjectName(QStringLiteral("deleteVisitDialog"));
    dialog->layout()->addWidget(
        new QLabel(formatDateShort(visit->date) + QStringLiteral(" tarihli kayıt silinecek."), dialog));
    QHBoxLayout* row = dialogButtonRow(dialog);
    QPushButton* cancel = makeTextButton(QStringLiteral("Vazgeç"), dialog);
    QPushButton* del = makeFilledButton(QStringLiteral("Sil"), dialog);
    row->addWidget(cancel);
    row->addWidget(del);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(del, &QPushButton::clicked, dialog, &QDialog::accept);
    // If the screen goes while the question is open, the dialog is rejected and the wait below
    // ends.
    connect(this, &QObject::destroyed, dialog, &QDialog::reject);
    const int code = co_await showDialog(dialog);
    // The dialog is a child of the screen and can be gone already, so it is tested apart from the
    // answer.
    if (dialog)
        dialog->deleteLater();
    if (code != QDialog::Accepted || !self)
        co_return;
    // The delete call takes the whole visit and not only its id; the lambda holds its own plain
    // copy.
    const PatientVisit v = *visit;
    guardedWriteSync(this, [v] { PatientRepository().deleteVisit(v); });
    rebuild();
}

// Asks for the names to print and for the kind of output, then makes the PDF. Without an id it is
// the summary, with one it is about that visit.
QCoro::Task<> PatientDetailScreen::print(std::optional<QString> visitId)
{
    QPointer<PatientDetailScreen> self(this);
    const PatientRepository repo;
    std::optional<Patient> p = repo.byId(m_id);
    if (!p)
        co_return;
    std::optional<PatientVisit> visit;
    if (visitId)
        for (const PatientVisit& v : repo.visitsOf(m_id))
            if (v.id == *visitId)
                visit = v;
    // Also supplies the two names used last, which fill the fields below.
    const PatientLockRepository lock;
    QPointer<QDialog> dialog = makeTitledDialog(
        this, visit ? QStringLiteral("Hasta Çıktısı (") + formatDateShort(visit->date) + QStringLiteral(" görüşmesi)")
                    : QStringLiteral("Hasta Çıktısı (özet)"));
    dialog->setObjectName(QStringLiteral("printDialog"));
    dialog->setMinimumWidth(380);
    auto* layout = static_cast<QVBoxLayout*>(dialog->layout());
    auto* info = new QLabel(
        QStringLiteral("Çıktıda: hasta bilgileri, ilaç listesi, ölçüm geçmişi, eczacı önerileri, "
                       "sonraki takip ve imza alanı yer alır. İç notlar, yakınma/bulgu kayıtları ve "
                       "eczacı değerlendirmesi ÇIKTIYA GİRMEZ."),
        dialog);
    info->setWordWrap(true);
    TextScale::setFont(info, 13);
    layout->addWidget(info);
    layout->addWidget(new QLabel(QStringLiteral("Eczane adı"), dialog));
    auto* pharmacy = new QLineEdit(lock.pharmacyName(), dialog);
    pharmacy->setObjectName(QStringLiteral("print-pharmacy"));
    layout->addWidget(pharmacy);
    layout->addWidget(new QLabel(QStringLiteral("Eczacı adı soyadı"), dialog));
    auto* pharmacist = new QLineEdit(lock.pharmacistName(), dialog);
    pharmacist->setObjectName(QStringLiteral("print-pharmacist"));
    layout->addWidget(pharmacist);
    QHBoxLayout* row = dialogButtonRow(dialog);
    QPushButton* cancel = makeTextButton(QStringLiteral("Vazgeç"), dialog);
    QPushButton* share = makeOutlinedButton(QStringLiteral("PDF paylaş"), dialog);
    share->setObjectName(QStringLiteral("print-share"));
    QPushButton* printButton = makeFilledButton(QStringLiteral("Yazdır"), dialog);
    printButton->setObjectName(QStringLiteral("print-print"));
    row->addWidget(cancel);
    row->addWidget(share);
    row->addWidget(printButton);
    // Both handlers write to this local by reference. That works because the coroutine is only
    // suspended while the dialog is open, so the variable stays alive.
    QString choice;
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(share, &QPushButton::clicked, dialog, [&choice, dialog] {
        choice = QStringLiteral("share");
        dialog->accept();
    });
    connect(printButton, &QPushButton::clicked, dialog, [&choice, dialog] {
        choice = QStringLiteral("print");
        dialog->accept();
    });
    connect(this, &QObject::destroyed, dialog, &QDialog::reject);
    const int code = co_await showDialog(dialog);
    if (!dialog)
        co_return;
    // The fields belong to the dialog, so their texts are taken before it is handed over for
    // deletion.
    const QString pharmacyName = pharmacy->text();
    const QString pharmacistName = pharmacist->text();
    dialog->deleteLater();
    // An accept that did not come from one of the two buttons leaves choice empty, and nothing is
    // made.
    if (code != QDialog::Accepted || !self || choice.isEmpty())
        co_return;
    // Kept only after a confirmed dialog, so names typed before a cancel do not become the next
    // defaults.
    guardedWriteSync(this, [&] { lock.setPrintDefaults(pharmacyName, pharmacistName); });
    try {
        // Read after the dialog and passed on in full, even when the output is for one visit.
        const std::vector<PatientVisit> visits = repo.visitsOf(m_id);
        const QByteArray bytes = patientReportPdf(
            buildPatientReportData(*p, visits, visit, pharmacistName, pharmacyName));
        // Built from the patient's code, so the patient's name does not appear in the file name.
        const QString name = patientReportFileName(safeFileName(p->code));
        if (choice == QStringLiteral("print")) {
            co_await printNotePdf(this, bytes, name);
        } else {
            // Here "share" means saving the file through a dialog, with the same bytes and name as
            // the printed output.
            SaveFileRequest request;
            request.suggestedName = name;
            request.bytes = bytes;
            request.mimeType = QStringLiteral("application/pdf");
            request.dialogTitle = QStringLiteral("PDF paylaş");
            co_await saveFileWithDialog(request);
        }
    } catch (...) {
        // The failure can come after one of the waits in the block above, when the screen may
        // already be gone; then nothing is shown. The error text goes through maskHomeDir before
        // the user sees it.
        if (self)
            showSaveError(self, maskHomeDir(exceptionText(std::current_exception())),
                          QStringLiteral("Çıktı hazırlanamadı"));
    }
}

} // namespace rudo
