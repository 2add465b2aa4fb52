/*
 * Lets the user enter a new investment or edit an existing one. The constructor builds the fields
 * and fills them from the optional record, whose presence decides between adding and updating. The
 * scaffold gets saveInvestment() as its save action, which reads the fields back and hands the
 * result to the repository. The kind is kept in m_kind, apart from the combo box, because the box
 * offers fewer kinds than a record may have. Amounts left alone by the user keep their stored
 * precision and valuation date.
 */
#include "finance/ui/investment_form_screen.h"

#include "core/money_format.h"
#include "core/tr_date.h"
#include "finance/investment_repository.h"
#include "finance/ui/finance_form_parts.h"
#include "personal/ui/date_fields.h"
#include "widgets/app_theme.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"
#include "widgets/toggle_switch.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace rudo {
namespace {

// The position in this array is also the index in the combo box. The limit 3 in formIndexOf() and
// pickKind() and the fallback index 2 depend on its length and order, so change them together.
constexpr InvestmentKind kFormKinds[] = {InvestmentKind::tasinmaz, InvestmentKind::mevduat, InvestmentKind::diger};

// A line edit with a unit ("TL") shown inside it at the right.
class SuffixLineEdit : public QLineEdit {
public:
    SuffixLineEdit(const QString& suffix, QWidget* parent) : QLineEdit(parent), m_suffix(new QLabel(suffix, this))
    {
        m_suffix->setObjectName(QStringLiteral("birim"));
        // Clicks on the unit pass through to the line edit, so they place the cursor as anywhere
        // else in the field.
        m_suffix->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_suffix->setProperty("role", QStringLiteral("muted"));
        place();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLineEdit::resizeEvent(event);
        place();
    }
    // A new font changes the width of the unit, so the margin and the position have to be worked
    // out again.
    void changeEvent(QEvent* event) override
    {
        QLineEdit::changeEvent(event);
        if (event->type() == QEvent::FontChange) {
            m_suffix->setFont(font());
            place();
        }
    }

private:
    // Fits the unit to the current font, reserves its width and centres it vertically. It runs on
    // creation, on resize and on a font change, since the result depends on both size and font.
    void place()
    {
        m_suffix->setFont(font());
        m_suffix->adjustSize();
        const int gap = 10;
        // Keeps typed text from running under the unit: a label 20 pixels wide gives a right
        // margin of 30, and the label starts 30 pixels from the right edge.
        setTextMargins(0, 0, m_suffix->width() + gap, 0);
        m_suffix->move(width() - m_suffix->width() - gap, (height() - m_suffix->height()) / 2);
    }

    QLabel* m_suffix;
};

int formIndexOf(InvestmentKind kind)
{
    for (int i = 0; i < 3; ++i)
        if (kFormKinds[i] == kind)
            return i;
    return 2; // every other kind shows as "Diğer"
}

// Compares whole kuruş, as the exact doubles may differ after a trip through the text field:
// 1234.567 and 1234.57 both round to 123457 and count as equal.
bool sameKurus(double a, double b) { return std::llround(a * 100.0) == std::llround(b * 100.0); }

// Text of nothing but spaces becomes no value, so an optional field left blank is stored as absent
// and not as an empty string.
std::optional<QString> investmentTrimmedOrNone(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

} // namespace

// Returns the message to show, or nothing when the title is acceptable. A title made only of
// spaces is refused.
std::optional<QString> InvestmentFormScreen::validateTitle(const QString& text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Ad boş bırakılamaz.");
    return std::nullopt;
}

// One text field serves all kinds, and only its caption changes: a place for tasinmaz, a bank for
// mevduat, a description for the rest.
QString InvestmentFormScreen::locationLabel(InvestmentKind kind)
{
    if (kind == InvestmentKind::tasinmaz)
        return QStringLiteral("Konum / ada-parsel");
    if (kind == InvestmentKind::mevduat)
        return QStringLiteral("Banka / hesap");
    return QStringLiteral("Açıklama");
}

// The base class reads the parameter for the title before it is moved into m_investment. From then
// on only the member may be used, as the initialiser of m_kind does.
InvestmentFormScreen::InvestmentFormScreen(std::optional<Investment> investment, QWidget* parent)
    : EntityFormScaffold(investment ? QStringLiteral("Varlığı Düzenle") : QStringLiteral("Varlık Ekle"), parent),
      m_investment(std::move(investment)), m_kind(m_investment ? m_investment->kind : InvestmentKind::tasinmaz)
{
    setObjectName(QStringLiteral("investmentForm"));
    setSaveLabel(m_investment ? QStringLiteral("Kaydet") : QStringLiteral("Ekle"));

    addField(captionedComboBox(QStringLiteral("Tür"), QStringLiteral("tur"), &m_kindBox, this));
    for (const InvestmentKind k : kFormKinds)
        m_kindBox->addItem(investmentKindLabel(k));
    // Shows the nearest entry without touching m_kind. A kind that is not offered appears as the
    // last entry and is still saved as what it was.
    m_kindBox->setCurrentIndex(formIndexOf(m_kind));
    // Only a pick by the user changes the kind: a share stays a share otherwise.
    connect(m_kindBox, &QComboBox::activated, this, &InvestmentFormScreen::pickKind);

    m_title = addTextField(QStringLiteral("Adı"), QStringLiteral("adi"), validateTitle);
    m_title->setPlaceholderText(QStringLiteral("Çamlık'taki daire"));

    m_location = addTextField(locationLabel(m_kind), QStringLiteral("konum"));
    // addTextField() returns just the edit, so its caption is found as the label that has the edit
    // as its buddy. pickKind() needs it to change the text.
    for (QLabel* label : findChildren<QLabel*>())
        if (label->buddy() == m_location)
            m_locationCaption = label;

    QLabel* heading = plainLabel(QStringLiteral("Değer"), 16, this, QFont::Bold);
    heading->setObjectName(QStringLiteral("deger-basligi"));
    addField(heading);
    m_purchase = addMoneyField(QStringLiteral("Alış bedeli"), QStringLiteral("alis-bedeli"), {});
    m_purchaseDate = new DateField(QStringLiteral("Alış tarihi"),
                                   m_investment && m_investment->purchaseDate
                                       ? std::optional<QDate>(m_investment->purchaseDate->date())
                                       : std::nullopt,
                                   this);
    m_purchaseDate->setObjectName(QStringLiteral("alis-tarihi"));
    addField(m_purchaseDate);
    m_current = addMoneyField(QStringLiteral("Bugünkü tahmini değer"), QStringLiteral("guncel-deger"),
                              QStringLiteral("Boş bırakılırsa alış bedeli kullanılır"));
    m_income = addMoneyField(QStringLiteral("Aylık gelir (kira vb.)"), QStringLiteral("aylik-gelir"),
                             QStringLiteral("Varsa; net değere değil nakit akışına girer"));

    auto* switchRow = new QWidget(this);
    auto* row = new QHBoxLayout(switchRow);
    row->setContentsMargins(0, 0, 0, 0);
    const QString switchText = QStringLiteral("Net değer tablosuna dahil et");
    row->addWidget(plainLabel(switchText, 15, switchRow), 1);
    m_include = new ToggleSwitch(switchRow);
    m_include->setObjectName(QStringLiteral("net-degere-dahil"));
    m_include->setAccessibleName(switchText);
    // A new asset counts towards the net worth unless the user switches it off.
    m_include->setChecked(m_investment ? m_investment->includeInNetWorth : true);
    row->addWidget(m_include, 0, Qt::AlignVCenter);
    addField(switchRow);

    m_note = addMultilineField(QStringLiteral("Not"), QStringLiteral("not"));

    if (m_investment) {
        m_title->setText(m_investment->title);
        m_location->setText(m_investment->location.value_or(QString()));
        m_purchase->setText(moneyFieldText(m_investment->purchaseAmount));
        m_current->setText(moneyFieldText(m_investment->currentAmount));
        m_income->setText(moneyFieldText(m_investment->monthlyIncome));
        m_note->setPlainText(m_investment->note.value_or(QString()));
    }
    setOnSave([this] { return saveInvestment(); });
}

// Builds caption, edit and optional help as one block, so the scaffold treats them as a single
// field. The key becomes the object name of the edit, and an empty help text adds no label.
QLineEdit* InvestmentFormScreen::addMoneyField(const QString& label, const QString& key, const QString& help)
{
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* edit = new SuffixLineEdit(QStringLiteral("TL"), box);
    edit->setObjectName(key);
    edit->setAccessibleName(label);
    TextScale::setFont(edit, 16);
    makeMoneyField(edit, QString());
    QLabel* caption = textLabel(label, 13, box, QStringLiteral("muted"));
    caption->setBuddy(edit);
    layout->addWidget(caption);
    layout->addWidget(edit);
    if (!help.isEmpty())
        layout->addWidget(textLabel(help, 12, box, QStringLiteral("muted")));
    addField(box);
    return edit;
}

void InvestmentFormScreen::pickKind(int index)
{
    // Guards the array access below against the -1 a combo box uses for no selection and against
    // an index past the three kinds.
    if (index < 0 || index >= 3)
        return;
    m_kind = kFormKinds[index];
    if (m_locationCaption)
        m_locationCaption->setText(locationLabel(m_kind));
    // The spoken name is set apart from the visible caption, so both have to change with the kind.
    m_location->setAccessibleName(locationLabel(m_kind));
}

// Runs on save and takes one of two paths: without a record it fills a NewInvestment and adds it,
// otherwise it changes a copy of the record and updates that.
QCoro::Task<> InvestmentFormScreen::saveInvestment()
{
    const std::optional<double> purchase = parseTurkishMoney(m_purchase->text());
    const std::optional<double> current = parseTurkishMoney(m_current->text());
    const std::optional<double> income = parseTurkishMoney(m_income->text());
    const std::optional<QString> location = investmentTrimmedOrNone(m_location->text());
    const std::optional<QString> note = investmentTrimmedOrNone(m_note->toPlainText());
    const InvestmentRepository repository;
    if (!m_investment) {
        NewInvestment input;
        input.kind = m_kind;
        input.title = m_title->text();
        input.location = location;
        if (const std::optional<QDate> day = m_purchaseDate->value())
            input.purchaseDate = day->startOfDay();
        input.purchaseAmount = purchase;
        input.currentAmount = current;
        input.monthlyIncome = income;
        input.includeInNetWorth = m_include->isChecked();
        input.note = note;
        repository.add(input);
        co_return;
    }
    // Starting from a copy keeps whatever the form has no field for, such as the id. m_investment
    // stays as loaded, and the comparison of the amounts below relies on that.
    Investment i = *m_investment;
    i.kind = m_kind;
    i.title = m_title->text().trimmed();
    i.location = location;
    const std::optional<QDate> day = m_purchaseDate->value();
    // An emptied field clears the date. A date-time already on the chosen day is kept with its
    // time of day; only another day replaces it, with the start of that day.
    if (!day)
        i.purchaseDate.reset();
    else if (!i.purchaseDate || i.purchaseDate->date() != *day)
        i.purchaseDate = day->startOfDay();
    i.purchaseAmount = purchase;
    // The field shows the stored value rounded to the kuruş: the same text
    // means the user left it alone, so amount and valuation date stay.
    const bool untouched = current && m_investment->currentAmount
                               ? sameKurus(*current, *m_investment->currentAmount)
                               : current.has_value() == m_investment->currentAmount.has_value();
    // A stored 1000.004 and a field that reads 1000.00 both give 100000 kuruş, so the stored value
    // and its date remain; 1000.01 gives 100001 and replaces them. If only one side has a value it
    // counts as a change, and if neither has one it does not.
    if (!untouched) {
        i.currentAmount = current;
        // The valuation date goes with the amount: a new amount is dated now, and a cleared one
        // loses its date.
        i.valuedAt = current ? std::optional<QDateTime>(TrClock::now()) : std::nullopt;
    }
    i.monthlyIncome = income;
    i.includeInNetWorth = m_include->isChecked();
    i.note = note;
    repository.update(i);
}

} // namespace rudo
