/*
 * Builds the form for one expense and saves it through ExpenseRepository, as a new record or as an
 * edited copy of m_expense. The category box and m_categories run in parallel: reloadCategories
 * fills both in the same order and selectedCategory maps the index back to a record. The precheck
 * refuses a save without a category or a valid date, and saveExpense relies on that. The date
 * lives in m_date with its time of day, while the date field shows and changes only the day.
 * Adding a category pushes the category list in pick mode and reloads the box with the choice.
 */
#include "finance/ui/expense_form_screen.h"

#include "core/background_tasks.h"
#include "core/money_format.h"
#include "core/tr_date.h"
#include "finance/expense_category_repository.h"
#include "finance/expense_repository.h"
#include "finance/finance_boxes.h"
#include "finance/ui/expense_category_list_screen.h"
#include "finance/ui/finance_form_parts.h"
#include "personal/hub_names.h"
#include "personal/ui/attachment_picker_field.h"
#include "personal/ui/choice_placeholder.h"
#include "personal/ui/date_fields.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace rudo {

// "1.250,00" passes as 1250, while "0", a negative amount and text that does not parse are
// refused. The negated comparison also refuses a value that is not a number.
std::optional<QString> ExpenseFormScreen::validateAmount(const QString& text)
{
    const std::optional<double> amount = parseTurkishMoney(text);
    if (!amount || !(*amount > 0))
        return QStringLiteral("Geçerli bir tutar girin");
    return std::nullopt;
}

ExpenseFormScreen::ExpenseFormScreen(std::optional<Expense> expense, std::optional<QString> preselectedCategoryId,
                                     QWidget* parent)
    : EntityFormScaffold(expense ? QStringLiteral("Masrafı Düzenle") : QStringLiteral("Yeni Masraf"), parent),
      m_expense(std::move(expense))
{
    setObjectName(QStringLiteral("expenseForm"));
    // A new expense starts at the current date and time; an existing one keeps its own until a day
    // is picked.
    m_date = m_expense ? m_expense->date : TrClock::now();

    addField(captionedComboBox(QStringLiteral("Masraf Türü"), QStringLiteral("masraf-turu"), &m_category, this),
             [this]() -> std::optional<QString> {
                 if (!selectedCategory())
                     return QStringLiteral("Masraf türü seçin");
                 return std::nullopt;
             });
    // Keeps long category names from widening the form: the box asks for room for about eight
    // characters rather than for its longest entry.
    m_category->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_category->setMinimumContentsLength(8);
    const ColorScheme& s = AppTheme::current().scheme;
    m_addCategory = makeTextButton(QStringLiteral("Yeni Masraf Türü Ekle"), this);
    m_addCategory->setObjectName(QStringLiteral("yeni-masraf-turu"));
    m_addCategory->setIcon(MaterialIcons::icon(QStringLiteral("add"), s.primary, 18));
    m_addCategory->setCursor(Qt::PointingHandCursor);
    auto* addRow = new QWidget(this);
    auto* addLayout = new QHBoxLayout(addRow);
    addLayout->setContentsMargins(0, 0, 0, 0);
    addLayout->addWidget(m_addCategory);
    addLayout->addStretch(1);
    addField(addRow);
    connect(m_addCategory, &QPushButton::clicked, this,
            [this] { startDetached(addCategory(), QStringLiteral("ExpenseFormScreen.addCategory")); });
    // The expense's own category wins over the preselected one, which serves new expenses and
    // those without a category id. This must follow the creation of the box and the add button, as
    // reloadCategories uses both.
    reloadCategories(m_expense && m_expense->categoryId ? m_expense->categoryId : preselectedCategoryId);

    m_description = addMultilineField(QStringLiteral("Açıklama (opsiyonel)"), QStringLiteral("aciklama"));
    // Room for two lines of text plus 24 pixels for the margins and frame.
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 2 + 24);
    if (m_expense)
        m_description->setPlainText(m_expense->description);

    m_amount = addTextField(QStringLiteral("Tutar (TL)"), QStringLiteral("tutar"), validateAmount);
    makeMoneyField(m_amount, QStringLiteral("Örn. 1.250,00"));
    if (m_expense)
        m_amount->setText(moneyFieldText(m_expense->amount));

    m_dateField = new DateField(QStringLiteral("Tarih"), m_date.date(), this);
    m_dateField->setObjectName(QStringLiteral("tarih"));
    connect(m_dateField, &DateField::changed, this, [this](const QDate& day) {
        // A picked day keeps the time of day the expense had.
        m_date = QDateTime(day, m_date.isValid() ? m_date.time() : QTime(0, 0));
    });
    addField(m_dateField);

    m_include = new CheckTile(QStringLiteral("Genel hesaba dahil et"), includeInTotalNote(),
                              QStringLiteral("genel-hesaba-dahil"), this);
    m_include->setChecked(m_expense && m_expense->includeInTotal);
    addField(m_include);
    m_recurring = new CheckTile(QStringLiteral("Her ay tekrar eden sabit bir gider"),
                                QStringLiteral("Elektrik, su, muhasebeci ücreti gibi — listede rozetle gösterilir"),
                                QStringLiteral("her-ay"), this);
    m_recurring->setChecked(m_expense && m_expense->isRecurring);
    addField(m_recurring);

    auto* heading = textLabel(QStringLiteral("Fiş/Fatura Fotoğrafı (opsiyonel)"), 14, this);
    TextScale::setFont(heading, 14, QFont::DemiBold);
    addField(heading);
    m_attachment = new AttachmentPickerField(QStringLiteral("Görsel/PDF Yükle"),
                                             m_expense ? m_expense->attachment : RecordAttachment{}, false, this);
    m_attachment->setObjectName(QStringLiteral("ek"));
    addField(m_attachment);

    // The category is checked here as well as in the field's validator, because saveExpense
    // dereferences selectedCategory() without a test of its own.
    setPrecheck([this]() -> std::optional<QString> {
        if (!selectedCategory())
            return QStringLiteral("Lütfen masraf türü seçin.");
        if (!m_date.isValid())
            return QStringLiteral("Lütfen tarih seçin.");
        return std::nullopt;
    });
    setOnSave([this] { return saveExpense(); });
}

// The index is a position in m_categories, so the box must not be sorted or given extra entries.
// With nothing chosen the index is -1 and the result is empty.
std::optional<NamedType> ExpenseFormScreen::selectedCategory() const
{
    const int i = m_category->currentIndex();
    if (i < 0 || i >= static_cast<int>(m_categories.size()))
        return std::nullopt;
    return m_categories[static_cast<std::size_t>(i)];
}

// An id that is no longer in the list, such as that of a deleted category, leaves the box without
// a selection, just as no id does.
void ExpenseFormScreen::reloadCategories(const std::optional<QString>& selectId)
{
    m_categories = ExpenseCategoryRepository().all();
    // Clearing and refilling would send index changes for states that are only passing; the box
    // stays silent until this function returns.
    const QSignalBlocker block(m_category);
    m_category->clear();
    int selected = -1;
    for (std::size_t i = 0; i < m_categories.size(); ++i) {
        m_category->addItem(m_categories[i].name);
        if (selectId && m_categories[i].id == *selectId)
            selected = static_cast<int>(i);
    }
    // Needed even when selected is -1: adding the first item to an empty combo box makes it
    // current, and without this call the first category would look chosen.
    m_category->setCurrentIndex(selected);
    setRecordChoicePlaceholder(m_category, kExpenseCategoriesBox, QStringLiteral("Henüz masraf türü eklenmedi"),
                               m_addCategory, QStringLiteral("Masraf türü seçin"));
}

// The function is suspended while the category list is open, and the form may be destroyed in that
// time. The QPointer turns null in that case, so it is checked before any member is touched.
QCoro::Task<> ExpenseFormScreen::addCategory()
{
    QPointer<ExpenseFormScreen> self(this);
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    auto* list = new ExpenseCategoryListScreen(true);
    const QVariant result = co_await shell->push(list);
    if (!self)
        co_return;
    // Leaving the list without a choice skips the reload, so the box keeps its entries and its
    // selection.
    if (const std::optional<NamedType> picked = pickedNamedType(result))
        self->reloadCategories(picked->id);
}

// Reads the inputs once, then either adds a record or updates a copy. Both branches set the same
// eight values, so a new form field has to be added to each of them.
QCoro::Task<> ExpenseFormScreen::saveExpense()
{
    const NamedType category = *selectedCategory();
    // validateAmount has already required an amount above 0, so the 0.0 is only a fallback for
    // text that does not parse.
    const double amount = parseTurkishMoney(m_amount->text()).value_or(0.0);
    // A description of spaces alone counts as empty: in a category named "Elektrik" it is stored
    // as "Elektrik".
    QString description = m_description->toPlainText().trimmed();
    if (description.isEmpty())
        description = category.name;
    const RecordAttachment attachment = m_attachment->value();
    const ExpenseRepository repository;
    QString id;
    if (!m_expense) {
        NewExpense input;
        input.amount = amount;
        input.attachment = attachment;
        input.categoryId = category.id;
        input.categoryName = category.name;
        input.date = m_date;
        input.description = description;
        input.includeInTotal = m_include->isChecked();
        input.isRecurring = m_recurring->isChecked();
        id = repository.add(input).id;
    } else {
        // The copy keeps the id and whatever the form does not edit. After the update it replaces
        // m_expense, so a further save starts from the values just stored.
        Expense e = *m_expense;
        e.amount = amount;
        e.attachment = attachment;
        e.categoryId = category.id;
        e.categoryNameFallback = category.name;
        e.date = m_date;
        e.description = description;
        e.includeInTotal = m_include->isChecked();
        e.isRecurring = m_recurring->isChecked();
        repository.update(e);
        id = e.id;
        *m_expense = e;
    }
    co_return;
}

} // namespace rudo
