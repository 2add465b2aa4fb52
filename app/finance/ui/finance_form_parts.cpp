/*
 * Supplies the building blocks of the finance forms: captioned drop-downs, number choices, money
 * fields, a check box with an explanation, and a bank choice that can add banks. BankChoiceField
 * keeps the banks it read in m_banks, in the same order as the entries of its drop-down, and turns
 * the current index back into a bank through that list. Its owner constructs it and then calls
 * addTo(), which places the field, its check and the add row in the form. Adding a bank pushes the
 * bank list and, after a pick, goes through reloadBanks() again.
 */
#include "finance/ui/finance_form_parts.h"

#include "core/background_tasks.h"
#include "core/money_format.h"
#include "finance/bank_repository.h"
#include "finance/finance_boxes.h"
#include "finance/ui/bank_list_screen.h"
#include "personal/record_box.h"
#include "personal/ui/choice_placeholder.h"
#include "personal/ui/entity_form_scaffold.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"
#include "widgets/turkish_money_input_formatter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace rudo {

// Returns the holder that goes into the form, while the drop-down itself comes back through box,
// which must not be null. The parent chain holder, then combo, owns everything made here.
QWidget* captionedComboBox(const QString& label, const QString& key, QComboBox** box, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* combo = new QComboBox(holder);
    combo->setObjectName(key);
    combo->setAccessibleName(label);
    // The width follows the minimum of 4 characters, not the longest entry, so a long name cannot
    // widen the whole form.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(4);
    TextScale::setFont(combo, 16);
    styleFilledComboBox(combo);
    auto* caption = textLabel(label, 13, holder, QStringLiteral("muted"));
    caption->setBuddy(combo);
    layout->addWidget(caption);
    layout->addWidget(combo);
    *box = combo;
    return holder;
}

void fillNumberChoices(QComboBox* box, int first, int last, int selected, const QString& suffix)
{
    box->clear();
    for (int n = first; n <= last; ++n)
        box->addItem(QString::number(n) + suffix, n);
    // findData() gives -1 for a number outside first … last, which leaves nothing selected. With 1
    // … 3 and the suffix " ay" the entries read "1 ay" to "3 ay"; selecting 2 gives index 1,
    // selecting 5 gives -1.
    box->setCurrentIndex(box->findData(selected));
}

// With nothing selected the data is an invalid QVariant and the result is 0, which a caller cannot
// tell from a real entry 0 if the range includes it.
int chosenNumber(const QComboBox* box) { return box->currentData().toInt(); }

void makeMoneyField(QLineEdit* field, const QString& hint)
{
    field->setPlaceholderText(hint);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    new TurkishMoneyInputFormatter(field);
}

QString moneyFieldText(const std::optional<double>& amount)
{
    if (!amount)
        return {};
    // Rounding matters because a double seldom holds kuruş exactly: 1.15 * 100 comes out just
    // below 115, and a plain cast would give 114 where llround() gives 115.
    return formatMoneyFromCents(static_cast<qint64>(std::llround(*amount * 100.0)));
}

// ---- CheckTile

CheckTile::CheckTile(const QString& title, const QString& subtitle, const QString& key, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_box = new QCheckBox(title, this);
    m_box->setObjectName(key);
    m_box->setCursor(Qt::PointingHandCursor);
    TextScale::setFont(m_box, 15);
    layout->addWidget(m_box);
    auto* line = textLabel(subtitle, 12, this, QStringLiteral("muted"));
    line->setObjectName(key + QStringLiteral("-aciklama"));
    // Under the text, past the box's indicator.
    line->setContentsMargins(style()->pixelMetric(QStyle::PM_IndicatorWidth) + 8, 0, 0, 0);
    layout->addWidget(line);
}

bool CheckTile::isChecked() const { return m_box->isChecked(); }

void CheckTile::setChecked(bool checked) { m_box->setChecked(checked); }

// ---- BankChoiceField

BankChoiceField::BankChoiceField(const std::optional<QString>& selectedId, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(captionedComboBox(QStringLiteral("Banka"), QStringLiteral("banka"), &m_combo, this));
    // Not in this field's layout: addTo() places it under the field's message.
    m_addRow = new QWidget(this);
    // Until addTo() puts it into the form, the row is a child without a layout place and would be
    // drawn over the drop-down.
    m_addRow->hide();
    m_add = makeTextButton(QStringLiteral("Yeni Banka Ekle"), m_addRow);
    m_add->setObjectName(QStringLiteral("yeni-banka-ekle"));
    m_add->setIcon(MaterialIcons::icon(QStringLiteral("add"), AppTheme::current().scheme.primary, 18));
    m_add->setCursor(Qt::PointingHandCursor);
    // In the add button's place while the banks' box is locked.
    m_lockedNote = textLabel(QString(), 12, m_addRow, QStringLiteral("muted"));
    m_lockedNote->setObjectName(QStringLiteral("banka-kilitli"));
    m_lockedNote->hide();
    auto* row = new QHBoxLayout(m_addRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_add);
    row->addWidget(m_lockedNote, 1);
    row->addStretch(1);
    // Has to come after the button and the locked note are made, since reloadBanks() sets the
    // visibility of both.
    reloadBanks(selectedId);
    connect(m_combo, &QComboBox::currentIndexChanged, this, &BankChoiceField::changed);
    connect(m_add, &QPushButton::clicked, this,
            [this] { startDetached(addBank(), QStringLiteral("BankChoiceField.addBank")); });
}

void BankChoiceField::addTo(EntityFormScaffold* form)
{
    // The order of the calls is the order on the form: the drop-down with its message, then the
    // add row. The row was hidden explicitly, so it needs its own show().
    form->addField(this, [this] { return validate(); });
    form->addField(m_addRow);
    m_addRow->show();
}

void BankChoiceField::reloadBanks(const std::optional<QString>& selectId)
{
    m_banks = BankRepository().all();
    // Clearing, filling and selecting would each pass on a change of index. The block lasts to the
    // end of the function, and the one changed() emitted there replaces them; it is this widget's
    // own signal and so is not blocked.
    const QSignalBlocker block(m_combo);
    m_combo->clear();
    // Stays -1, nothing chosen, when no id is given or the bank with that id no longer exists.
    int selected = -1;
    for (std::size_t i = 0; i < m_banks.size(); ++i) {
        m_combo->addItem(m_banks[i].name, m_banks[i].id);
        if (selectId && m_banks[i].id == *selectId)
            selected = static_cast<int>(i);
    }
    m_combo->setCurrentIndex(selected);
    // A locked box reads as no banks and keeps no new one: say whose are missing.
    const QString missing = lockedSourcesText({kBanksBox}, QStringLiteral("bu listede yok"));
    m_lockedNote->setText(missing);
    m_lockedNote->setVisible(!missing.isEmpty());
    m_add->setVisible(missing.isEmpty());
    // An empty list opens on nothing: the field says where a bank comes from.
    setRecordChoicePlaceholder(m_combo, kBanksBox, QStringLiteral("Henüz banka eklenmedi"), m_add,
                               QStringLiteral("Banka seçin"));
    emit changed();
}

std::optional<Bank> BankChoiceField::selected() const
{
    const int i = m_combo->currentIndex();
    // The index is valid for m_banks only because reloadBanks() fills both from the same list in
    // the same order; do not sort or filter one of them alone.
    if (i < 0 || i >= static_cast<int>(m_banks.size()))
        return std::nullopt;
    return m_banks[static_cast<std::size_t>(i)];
}

std::optional<QString> BankChoiceField::validate() const
{
    if (!selected())
        return QStringLiteral("Banka seçin");
    return std::nullopt;
}

QCoro::Task<> BankChoiceField::addBank()
{
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    // The form may be closed while the bank list is open, so the field is checked again after the
    // wait. Without a picked bank the entries and the selection stay as they were.
    QPointer<BankChoiceField> self(this);
    auto* picker = new BankListScreen(true);
    const QVariant result = co_await shell->push(picker);
    if (!self)
        co_return;
    if (const std::optional<Bank> bank = pickedBank(result))
        self->reloadBanks(bank->id);
}

} // namespace rudo
