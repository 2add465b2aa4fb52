/*
 * Builds the membership form, stores the new member on submit and logs them in. Text fields are
 * read straight from their widgets, while dates, faculty, province, district and question index
 * live in members updated by the pickers and drop-downs; registration() joins both into one record
 * for submit(). Messages are keyed by field: setErrors() fills a map, showErrors() spreads it over
 * the labels that addErrorLabel() registered, and forgetError() drops an entry once its field
 * changes. The place lists arrive later through loadGeo(), and coroutines hold a QPointer because
 * the page may go while they are suspended.
 */
#include "accounts/ui/register_screen.h"

#include "accounts/auth_controller.h"
#include "accounts/ui/faculty_picker_dialog.h"
#include "accounts/ui/tap_field.h"
#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "core/tr_date.h"
#include "system/usage_service.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/input_watch.h"
#include "widgets/material_icons.h"
#include "widgets/save_error.h"
#include "widgets/screen_layout.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoro/QCoroTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QVBoxLayout>

#include <chrono>

namespace rudo {
namespace {
const QString kRegisterShow = QStringLiteral("Şifreyi göster");
const QString kRegisterHide = QStringLiteral("Şifreyi gizle");
const QString kSubmit = QStringLiteral("Üye Ol");
const QString kPrivacy = QStringLiteral(
    "Ad, soyad, doğum tarihi ve yeri, e-posta, mezuniyet ve eczane bilgileriniz üyeliğinizi oluşturmak ve "
    "hesabınızı yönetmek amacıyla bu cihazda saklanır. Şifreniz ve hatırlatma cevabınız geri döndürülemez "
    "biçimde (hash) saklanır. Bilgilerinizin silinmesini yöneticiden talep edebilirsiniz.");
const QString kConsent = QStringLiteral(
    "Aydınlatma metnini okudum, kişisel verilerimin bu şekilde işlenmesini onaylıyorum.");
// The earliest day both date pickers offer; the latest is today.
const QDate kFirstPickableDay(1920, 1, 1);

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = textLabel(text, 16, parent);
    TextScale::setFont(label, 16, QFont::Bold);
    return label;
}

// A drop-down whose value too long for the width ends in "…" (the open list
// shows it whole).
class DropDown : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    // Draws the frame and arrow first, then the label with a shortened text. The shortening
    // touches the style option alone, so currentText() still returns the full value that the
    // choose methods and the tooltip rely on.
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect text = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        option.currentText = option.fontMetrics.elidedText(option.currentText, Qt::ElideRight, text.width());
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

// A drop-down in the application's look that may shrink below its longest
// entry (the list still shows it whole).
QComboBox* dropDown(const QString& key, const QString& label, QWidget* parent)
{
    auto* box = new DropDown(parent);
    box->setObjectName(QStringLiteral("f-") + key);
    box->setAccessibleName(label);
    // With this policy the preferred width follows the minimum of eight characters instead of the
    // longest entry, so a long question cannot force the column wider.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(8);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    box->setMaxVisibleItems(14);
    // The painted text may be cut, so the tooltip carries the whole value. The box is its own
    // connection context, which ends the connection together with it.
    QObject::connect(box, &QComboBox::currentTextChanged, box, [box](const QString& text) { box->setToolTip(text); });
    TextScale::setFont(box, 16);
    styleFilledComboBox(box);
    return box;
}
} // namespace

// The order matters: the drop-down is filled from this list, so a chosen index is a position in
// it. The index equal to size(), 6 with the present entries, stands for the member's own question,
// so that entry must stay directly after these.
const QStringList& RegisterScreen::hintQuestions()
{
    static const QStringList questions{
        QStringLiteral("İlk evcil hayvanınızın adı nedir?"),
        QStringLiteral("İlkokul öğretmeninizin soyadı nedir?"),
        QStringLiteral("Annenizin kızlık soyadı nedir?"),
        QStringLiteral("Çocukluğunuzun geçtiği sokağın adı nedir?"),
        QStringLiteral("İlk çalıştığınız eczanenin adı nedir?"),
        QStringLiteral("En sevdiğiniz kitabın adı nedir?"),
    };
    return questions;
}

// Where a date picker opens: at the date chosen before, else on 1 June yearsBack years ago, and
// not later than today. On 10 March 2026, yearsBack 5 gives 1 June 2021, while yearsBack 0 would
// give 1 June 2026 and is pulled back to 10 March.
QDate RegisterScreen::initialPickerDate(const std::optional<QDate>& chosen, int yearsBack)
{
    const QDate today = TrClock::now().date();
    const QDate initial = chosen ? *chosen : QDate(today.year() - yearsBack, 6, 1);
    return initial > today ? today : initial;
}

RegisterScreen::RegisterScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("registerScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(kSubmit, this));
    QVBoxLayout* column = centredColumn(this, 560);
    // The widgets are created as children of the column's own widget, not of the screen, so that
    // they share the parent the layout places them in.
    QWidget* host = column->parentWidget();

    column->addWidget(heading(QStringLiteral("Kişisel bilgiler"), host));
    column->addSpacing(12);
    m_firstName = addTextField(column, QStringLiteral("firstName"), QStringLiteral("Adı"));
    m_lastName = addTextField(column, QStringLiteral("lastName"), QStringLiteral("Soyadı"));
    addCaption(column, QStringLiteral("Doğum tarihi"));
    m_birthField = new TapField(QStringLiteral("calendar_today"), 18, host);
    m_birthField->setObjectName(QStringLiteral("f-birthDate"));
    m_birthField->setAccessibleName(QStringLiteral("Doğum tarihi"));
    // The pickers are coroutines and a click handler cannot await them, so they are started
    // detached under a name.
    connect(m_birthField, &TapField::clicked, this,
            [this] { startDetached(pickBirthDate(), QStringLiteral("RegisterScreen.pickBirthDate")); });
    column->addWidget(m_birthField);
    addErrorLabel(column, QStringLiteral("birthDate"), QStringLiteral("e-birthDate"), m_birthField);
    m_birthPlace = addTextField(column, QStringLiteral("birthPlace"), QStringLiteral("Doğum yeri"));
    m_email = addTextField(column, QStringLiteral("email"), QStringLiteral("E-posta adresi (giriş için kullanılır)"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);

    column->addSpacing(12);
    column->addWidget(heading(QStringLiteral("Mesleki bilgiler"), host));
    column->addSpacing(12);
    addCaption(column, QStringLiteral("Mezuniyet tarihi"));
    m_graduationField = new TapField(QStringLiteral("calendar_today"), 18, host);
    m_graduationField->setObjectName(QStringLiteral("f-graduationDate"));
    m_graduationField->setAccessibleName(QStringLiteral("Mezuniyet tarihi"));
    connect(m_graduationField, &TapField::clicked, this,
            [this] { startDetached(pickGraduationDate(), QStringLiteral("RegisterScreen.pickGraduationDate")); });
    column->addWidget(m_graduationField);
    addErrorLabel(column, QStringLiteral("graduationDate"), QStringLiteral("e-graduationDate"), m_graduationField);
    addCaption(column, QStringLiteral("Mezun olduğu fakülte"));
    m_facultyField = new TapField(QStringLiteral("arrow_drop_down"), 24, host);
    m_facultyField->setObjectName(QStringLiteral("f-faculty"));
    m_facultyField->setAccessibleName(QStringLiteral("Mezun olduğu fakülte"));
    m_facultyField->setText(QStringLiteral("Listeden seçin"));
    connect(m_facultyField, &TapField::clicked, this,
            [this] { startDetached(pickFaculty(), QStringLiteral("RegisterScreen.pickFaculty")); });
    column->addWidget(m_facultyField);
    addErrorLabel(column, QStringLiteral("faculty"), QStringLiteral("e-faculty"), m_facultyField);
    m_pharmacyName = addTextField(column, QStringLiteral("pharmacyName"), QStringLiteral("Eczane adı"));
    m_gln = addTextField(column, QStringLiteral("gln"), QStringLiteral("GLN numarası (13 haneli)"));
    m_gln->setMaxLength(13);
    m_gln->setInputMethodHints(Qt::ImhPreferNumbers);
    addCaption(column, QStringLiteral("İl"));
    m_provinceBox = dropDown(QStringLiteral("province"), QStringLiteral("İl"), host);
    connect(m_provinceBox, &QComboBox::currentIndexChanged, this, &RegisterScreen::chooseProvince);
    column->addWidget(m_provinceBox);
    addErrorLabel(column, QStringLiteral("province"), QStringLiteral("e-province"), m_provinceBox);
    addCaption(column, QStringLiteral("İlçe"));
    // The key ends in a dash because chooseProvince() later renames the box with the province
    // appended, for instance "f-district-" followed by the province's name.
    m_districtBox = dropDown(QStringLiteral("district-"), QStringLiteral("İlçe"), host);
    connect(m_districtBox, &QComboBox::currentIndexChanged, this, &RegisterScreen::chooseDistrict);
    column->addWidget(m_districtBox);
    addErrorLabel(column, QStringLiteral("district"), QStringLiteral("e-district"), m_districtBox);

    column->addSpacing(12);
    column->addWidget(heading(QStringLiteral("Hesap ve şifre"), host));
    column->addSpacing(12);
    m_password = addTextField(column, QStringLiteral("password"),
                              QStringLiteral("Şifre (en az 8 karakter, harf ve rakam)"));
    m_reveal = m_password->addAction(QIcon(), QLineEdit::TrailingPosition);
    m_reveal->setObjectName(QStringLiteral("revealPassword"));
    connect(m_reveal, &QAction::triggered, this, &RegisterScreen::toggleObscured);
    m_password2 = addTextField(column, QStringLiteral("password2"), QStringLiteral("Şifre (tekrar)"));

    column->addSpacing(12);
    column->addWidget(heading(QStringLiteral("Şifre hatırlatma"), host));
    column->addSpacing(12);
    addCaption(column, QStringLiteral("Şifre hatırlatma sorusu"));
    m_questionBox = dropDown(QStringLiteral("hintQuestion"), QStringLiteral("Şifre hatırlatma sorusu"), host);
    m_questionBox->addItems(hintQuestions());
    m_questionBox->addItem(kOwnQuestion);
    // Filling an empty combo box selects its first entry by itself; -1 takes that back so the
    // member has to choose. The signal is connected after this, because chooseQuestion() uses
    // m_ownRow and the question's error label, which are created further down.
    m_questionBox->setCurrentIndex(-1);
    connect(m_questionBox, &QComboBox::currentIndexChanged, this, &RegisterScreen::chooseQuestion);
    column->addWidget(m_questionBox);
    m_questionError = addErrorLabel(column, QStringLiteral("hintQuestion"), QStringLiteral("e-hintQuestion"),
                                    m_questionBox);
    m_ownRow = new QWidget(host);
    auto* own = new QVBoxLayout(m_ownRow);
    own->setContentsMargins(0, 0, 0, 0);
    own->setSpacing(0);
    // Shares the key "hintQuestion" with the drop-down, since both fill the same value of the
    // record. One message therefore reaches two labels, and showErrors() settles which of them is
    // seen.
    m_ownQuestion = addTextField(own, QStringLiteral("hintQuestion"), QStringLiteral("Kendi sorunuz"));
    // addTextField() registers its error label last, so back() is the own question's label only
    // directly after that call. It is renamed because the drop-down's label already bears
    // "e-hintQuestion".
    m_ownQuestionError = m_errorLabels.back().label;
    m_ownQuestionError->setObjectName(QStringLiteral("e-hintQuestion-own"));
    m_ownRow->hide();
    column->addWidget(m_ownRow);
    m_hintAnswer = addTextField(column, QStringLiteral("hintAnswer"), QStringLiteral("Şifre hatırlatma cevabı"));
    m_hint = addTextField(column, QStringLiteral("hint"),
                          QStringLiteral("Şifre hatırlatma ipucu (şifrenizi içermemeli)"));

    column->addSpacing(8);
    auto* card = new QFrame(host);
    card->setProperty("card", true);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(16, 14, 16, 14);
    auto* privacy = new QLabel(card);
    privacy->setObjectName(QStringLiteral("privacyNotice"));
    privacy->setProperty("textRole", QStringLiteral("muted"));
    privacy->setWordWrap(true);
    privacy->setTextFormat(Qt::RichText);
    // Rich text is used for the line height; escaping keeps characters of the notice from being
    // read as markup. The accessible description below gets the plain text without tags.
    privacy->setText(QStringLiteral("<p style=\"line-height: 140%;\">%1</p>").arg(kPrivacy.toHtmlEscaped()));
    privacy->setAccessibleDescription(kPrivacy);
    TextScale::setFont(privacy, 12.5);
    cardLayout->addWidget(privacy);
    column->addWidget(card);
    column->addSpacing(12);

    auto* consentRow = new QHBoxLayout;
    consentRow->setSpacing(8);
    m_consent = new QCheckBox(host);
    m_consent->setObjectName(QStringLiteral("f-consent"));
    m_consent->setAccessibleName(kConsent);
    consentRow->addWidget(m_consent, 0, Qt::AlignTop);
    auto* consentText = new QVBoxLayout;
    consentText->setSpacing(2);
    m_consentText = textLabel(kConsent, 14, host);
    m_consentText->setObjectName(QStringLiteral("consentText"));
    m_consentText->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so eventFilter() watches for the mouse release on the text.
    m_consentText->installEventFilter(this);
    consentText->addWidget(m_consentText);
    addErrorLabel(consentText, QStringLiteral("consent"), QStringLiteral("e-consent"), m_consent);
    // Ticked by the box or by its text.
    connect(m_consent, &QCheckBox::toggled, this, [this] { forgetError(QStringLiteral("consent")); });
    // Changing a drop-down drops its message. Text fields get the same in addTextField(), and the
    // date and faculty fields call forgetError() after a successful pick.
    for (auto [box, key] :
         {std::pair{m_provinceBox, QStringLiteral("province")}, std::pair{m_districtBox, QStringLiteral("district")},
          std::pair{m_questionBox, QStringLiteral("hintQuestion")}})
        onInputChanged(box, this, [this, key] { forgetError(key); });
    consentRow->addLayout(consentText, 1);
    column->addLayout(consentRow);
    column->addSpacing(20);

    m_submit = themedFilledButton(kSubmit, host);
    TextScale::setFont(m_submit, 15, QFont::DemiBold);
    connect(m_submit, &QPushButton::clicked, this,
            [this] { startDetached(submit(), QStringLiteral("RegisterScreen.submit")); });
    column->addWidget(m_submit);

    // toggleObscured() flips the flag, so starting from false ends in the hidden state and sets
    // echo mode, tooltip, text and icon in one pass.
    m_obscured = false;
    toggleObscured(); // hidden at first
    showDates();
    // A failure to load is recorded as an uncaught error; the lists stay empty
    // and the province rule keeps the form from passing.
    startDetached(loadGeo(), QStringLiteral("RegisterScreen.loadGeo"));
}

QWidget* RegisterScreen::addCaption(QVBoxLayout* layout, const QString& label)
{
    // A layout not yet attached to a widget has no parent widget; the screen then serves as the
    // parent for the time being.
    auto* caption = textLabel(label, 13, layout->parentWidget() ? layout->parentWidget() : this,
                              QStringLiteral("muted"));
    layout->addWidget(caption);
    layout->addSpacing(4);
    return caption;
}

// Adds caption, field and error label in that order and ties them by key: the field is named "f-"
// plus key, the label "e-" plus key, and typing drops the message stored under key. The key must
// match the one used in the validation errors, or the message finds no label.
QLineEdit* RegisterScreen::addTextField(QVBoxLayout* layout, const QString& key, const QString& label)
{
    QWidget* parent = layout->parentWidget() ? layout->parentWidget() : this;
    // The cast holds because addCaption() creates its widget with textLabel(), whose result is
    // used as a QLabel; the label type is needed for setBuddy().
    auto* caption = static_cast<QLabel*>(addCaption(layout, label));
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("f-") + key);
    edit->setAccessibleName(label);
    TextScale::setFont(edit, 16);
    caption->setBuddy(edit);
    layout->addWidget(edit);
    addErrorLabel(layout, key, QStringLiteral("e-") + key, edit);
    onInputChanged(edit, this, [this, key] { forgetError(key); });
    return edit;
}

QLabel* RegisterScreen::addErrorLabel(QVBoxLayout* layout, const QString& key, const QString& name, QWidget* field)
{
    // The consent text's layout is still unattached when its error label is added, so the label
    // starts under the screen and moves to the right widget once the layout is nested.
    QWidget* parent = layout->parentWidget() ? layout->parentWidget() : this;
    auto* error = textLabel({}, 12, parent, QStringLiteral("error"));
    error->setObjectName(name);
    error->setContentsMargins(12, 4, 0, 0);
    error->hide();
    layout->addWidget(error);
    layout->addSpacing(12);
    // Later messages are found through this list alone. Several entries may share a key, and field
    // is the widget that is marked when the label shows.
    m_errorLabels.push_back({key, error, field});
    return error;
}

// Takes a snapshot of the form. Dates not picked stay without a value, while a missing faculty,
// province or district becomes an empty string. The repeated password is not part of the record;
// submit() compares it itself.
MemberRegistration RegisterScreen::registration() const
{
    MemberRegistration r;
    r.firstName = m_firstName->text();
    r.lastName = m_lastName->text();
    r.birthDate = m_birthDate;
    r.birthPlace = m_birthPlace->text();
    r.email = m_email->text();
    r.graduationDate = m_graduationDate;
    r.faculty = m_faculty.value_or(QString());
    r.pharmacyName = m_pharmacyName->text();
    r.gln = m_gln->text();
    r.province = m_province.value_or(QString());
    r.district = m_district.value_or(QString());
    r.password = m_password->text();
    const QStringList& questions = hintQuestions();
    // With six prepared questions, index 6 takes the typed question, 0 to 5 take the list entry,
    // and -1 leaves hintQuestion as the record was created.
    if (m_question == questions.size())
        r.hintQuestion = m_ownQuestion->text();
    else if (m_question >= 0)
        r.hintQuestion = questions.at(m_question);
    r.hintAnswer = m_hintAnswer->text();
    r.hint = m_hint->text();
    r.consent = m_consent->isChecked();
    return r;
}

QCoro::Task<> RegisterScreen::loadGeo()
{
    // The page may be closed while the places load; the pointer turns null then and the result is
    // dropped instead of being written into a destroyed object.
    QPointer<RegisterScreen> self(this);
    TrGeo geo = co_await TrGeo::load();
    if (!self)
        co_return;
    m_geo = std::move(geo);
    fillProvinces();
}

void RegisterScreen::fillProvinces()
{
    {
        // Adding entries to the empty box selects the first one. Unblocked, that would run
        // chooseProvince() and overwrite m_province before the lookup below can restore it.
        const QSignalBlocker block(m_provinceBox);
        m_provinceBox->clear();
        if (m_geo)
            m_provinceBox->addItems(m_geo->provinces());
        const int index = m_province ? m_provinceBox->findText(*m_province, Qt::MatchExactly) : -1;
        m_provinceBox->setCurrentIndex(index);
    }
    // The signals were blocked, so the district list is brought in line by one direct call, also
    // when the index is -1.
    chooseProvince(m_provinceBox->currentIndex());
}

// Takes over the province and rebuilds the district list for it. Choosing another province clears
// the district; being called again with the same one, as fillProvinces() may do, keeps it and
// selects it again by its text.
void RegisterScreen::chooseProvince(int index)
{
    const std::optional<QString> province = index >= 0 ? std::optional<QString>(m_provinceBox->itemText(index))
                                                       : std::nullopt;
    // The district list starts afresh for every province, without a value.
    if (province != m_province)
        m_district.reset();
    m_province = province;
    // Clearing and refilling would otherwise call chooseDistrict() with passing indexes and
    // overwrite m_district before the last line reads it.
    const QSignalBlocker block(m_districtBox);
    m_districtBox->clear();
    m_districtBox->setObjectName(QStringLiteral("f-district-") + m_province.value_or(QString()));
    if (m_geo)
        m_districtBox->addItems(m_geo->districts(m_province));
    m_districtBox->setCurrentIndex(m_district ? m_districtBox->findText(*m_district, Qt::MatchExactly) : -1);
}

void RegisterScreen::chooseDistrict(int index)
{
    // An index of -1 means no selection and clears the district, which registration() then reports
    // as an empty string.
    m_district = index >= 0 ? std::optional<QString>(m_districtBox->itemText(index)) : std::nullopt;
}

void RegisterScreen::chooseQuestion(int index)
{
    m_question = index;
    m_ownRow->setVisible(index == hintQuestions().size());
    // The messages have not changed, but the one for the question may have to move between the
    // drop-down and the own question's field.
    showErrors();
}

QCoro::Task<> RegisterScreen::pickBirthDate() { return pickDate(true); }

QCoro::Task<> RegisterScreen::pickGraduationDate() { return pickDate(false); }

// Serves both dates; birth selects the member to write, the title, the error key and the starting
// point, 30 years back for a birth and 5 for a graduation when nothing was chosen yet.
QCoro::Task<> RegisterScreen::pickDate(bool birth)
{
    QPointer<RegisterScreen> self(this);
    const std::optional<QDate> current = birth ? m_birthDate : m_graduationDate;
    const QDate initial = initialPickerDate(current, birth ? 30 : 5);
    const QString help = birth ? QStringLiteral("Doğum tarihi") : QStringLiteral("Mezuniyet tarihi");
    // The namespace is needed because the member function of the same name hides the free one.
    // Closing the picker without a date leaves the earlier choice and its message as they were.
    const std::optional<QDate> picked = co_await rudo::pickDate(this, initial, kFirstPickableDay, TrClock::now().date(),
                                                                help);
    if (!self || !picked)
        co_return;
    (birth ? m_birthDate : m_graduationDate) = *picked;
    showDates();
    forgetError(birth ? QStringLiteral("birthDate") : QStringLiteral("graduationDate"));
}

QCoro::Task<> RegisterScreen::pickFaculty()
{
    // Guards the time the dialog is open. Without a choice the faculty and the field's text stay
    // unchanged, so both keep showing the same value.
    QPointer<RegisterScreen> self(this);
    const std::optional<QString> chosen = co_await FacultyPickerDialog::pick(this, m_faculty);
    if (!self || !chosen)
        co_return;
    m_faculty = *chosen;
    m_facultyField->setText(*chosen);
    forgetError(QStringLiteral("faculty"));
}

void RegisterScreen::showDates()
{
    const auto text = [](const std::optional<QDate>& date) {
        // The formatter takes a date with a time, so midnight is added; a missing date shows the
        // prompt "Seçin" instead.
        return date ? formatDateShort(QDateTime(*date, QTime(0, 0))) : QStringLiteral("Seçin");
    };
    m_birthField->setText(text(m_birthDate));
    m_graduationField->setText(text(m_graduationDate));
}

// Validates, registers, logs in and closes the page, in that order. Refused input returns with
// messages under the fields, and a storage failure returns with a notice, both before the login.
// After the suspension the page is touched only behind a check of self.
QCoro::Task<> RegisterScreen::submit()
{
    // Stops a second run while the first is suspended, which could otherwise register the same
    // member twice.
    if (m_busy)
        co_return;
    // Read once before the suspension, so that what was validated is exactly what gets registered
    // and used for the login, even if the fields are edited or the page goes meanwhile.
    const MemberRegistration record = registration();
    DistrictCheck districtCheck;
    // The lambda owns a copy of the place data and does not refer to the page, so it stays usable
    // after the page is destroyed. Until the data has loaded, the check is left empty.
    if (m_geo)
        districtCheck = [geo = *m_geo](const QString& province, const QString& district) {
            return geo.isValid(province, district);
        };
    QPointer<RegisterScreen> self(this);
    std::optional<QString> failure;
    try {
        FieldErrors found = UserRepository().validateRegistration(record, districtCheck);
        // Added to the other findings rather than checked first, so the member sees a mismatch
        // together with the rest in one go.
        if (m_password->text() != m_password2->text())
            found.emplace_back(QStringLiteral("password2"), QStringLiteral("Şifreler eşleşmiyor."));
        if (!found.empty()) {
            setErrors(found);
            co_return;
        }
        // Removes messages of an earlier attempt before the work begins.
        setErrors({});
        setBusy(true);
        // Let the busy state show before the password is hashed.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!self)
            co_return;
        UserRepository().registerMember(record, districtCheck);
    } catch (const MemberRegistrationException& refused) {
        // Registration can still refuse a record that passed the check above; its errors are shown
        // like those of the validation and the button is enabled again.
        if (self) {
            setErrors(refused.errors());
            setBusy(false);
        }
        co_return;
    } catch (...) {
        // The text is kept and handled after the try block, where recording does not depend on the
        // page but the message on screen does.
        failure = exceptionText(std::current_exception());
    }
    if (failure) {
        // A storage failure is recorded and shown; every field keeps its text.
        UsageService::instance().recordError(*failure, std::nullopt, QStringLiteral("RegisterScreen.submit"));
        if (self) {
            setBusy(false);
            showSaveError(this, maskHomeDir(*failure));
        }
        co_return;
    }

    // The notice goes to the window's host, which stays when the page goes.
    QPointer<SnackBarHost> notices = SnackBarHost::of(this);
    // Runs with the record instead of the fields. A failure is only recorded, so the welcome
    // notice and the closing of the page follow in either case.
    try {
        AuthController::instance().login(record.email, record.password);
    } catch (...) {
        // The account is stored; a failed login leaves the member to log in by hand.
        UsageService::instance().recordError(exceptionText(std::current_exception()), std::nullopt,
                                             QStringLiteral("RegisterScreen.login"));
    }
    if (notices)
        notices->showMessage(QStringLiteral("Üyeliğiniz oluşturuldu. Hoş geldiniz!"));
    if (!self)
        co_return;
    setBusy(false);
    AppShell::popPageOf(this, true);
}

void RegisterScreen::setBusy(bool busy)
{
    // The flag guards submit() against being entered again by other callers, and the disabled
    // button shows the state. Each path that leaves submit() after turning it on turns it off if
    // the page still exists.
    m_busy = busy;
    m_submit->setEnabled(!busy);
}

void RegisterScreen::setErrors(const FieldErrors& errors)
{
    m_errors.clear();
    for (const auto& [key, message] : errors) {
        // The first message for a key wins. Given two entries for "password", the field shows the
        // first, and the second appears only if a later submit reports it at the front.
        if (!m_errors.contains(key))
            m_errors.insert(key, message);
    }
    showErrors();
}

// Brings all registered labels and field marks in line with m_errors. A key without an entry
// yields an empty text, which hides the label and removes the mark, so calling this repeatedly is
// harmless.
void RegisterScreen::showErrors()
{
    const bool ownQuestion = m_question == hintQuestions().size();
    for (const auto& [key, label, field] : m_errorLabels) {
        const QString message = m_errors.value(key);
        label->setText(message);
        // The drop-down shows no message while the own question is chosen: the
        // question's message goes under "Kendi sorunuz" then.
        const bool hiddenHere = (label == m_questionError && ownQuestion);
        // With the own question chosen, a "hintQuestion" message marks the typed field and leaves
        // the drop-down unmarked. With a prepared question, the own field's label is switched on
        // too but stays unseen inside its hidden row.
        const bool shown = !message.isEmpty() && !hiddenHere;
        label->setVisible(shown);
        setFieldError(field, shown);
    }
}

void RegisterScreen::forgetError(const QString& key)
{
    // remove() tells whether a message existed, so ordinary typing in a field without one does not
    // refresh the whole form.
    if (m_errors.remove(key))
        showErrors();
}

// Switches both password fields together, so the repeat is not readable while the first is hidden
// or the reverse. The tooltip and text name the action that the next click performs.
void RegisterScreen::toggleObscured()
{
    m_obscured = !m_obscured;
    const auto mode = m_obscured ? QLineEdit::Password : QLineEdit::Normal;
    m_password->setEchoMode(mode);
    m_password2->setEchoMode(mode);
    m_reveal->setToolTip(m_obscured ? kRegisterShow : kRegisterHide);
    m_reveal->setText(m_obscured ? kRegisterShow : kRegisterHide);
    refreshIcons();
}

void RegisterScreen::refreshIcons()
{
    // A crossed-out eye while the passwords are hidden.
    m_reveal->setIcon(MaterialIcons::icon(m_obscured ? QStringLiteral("visibility_off") : QStringLiteral("visibility"),
                                          AppTheme::current().scheme.onSurfaceVariant));
}

void RegisterScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The icon is made with a colour taken from the current theme, so it has to be made anew when
    // the palette changes.
    if (event->type() == QEvent::PaletteChange)
        refreshIcons();
}

bool RegisterScreen::eventFilter(QObject* watched, QEvent* event)
{
    // A tap on the consent text toggles the box, as on the box itself.
    if (watched == m_consentText && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_consent->isEnabled()) {
        // Toggling goes through the box's own signal, which also drops the consent message.
        // Returning true consumes the release; other buttons and a disabled box fall through to
        // the default handling.
        m_consent->toggle();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace rudo
