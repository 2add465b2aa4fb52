/*
 * Shows the expense categories as tappable cards with their totals and leads on to the category
 * detail, category list and new expense screens. The constructor builds the fixed frame and leaves
 * the card area empty; reload() reads the repositories into m_categories and m_overview and builds
 * the cards from them. The first show event triggers that read, and the open… coroutines repeat it
 * once the pushed screen is done, so the totals follow changes made there. The PDF export reads
 * the expenses afresh instead of using the held overview.
 */
#include "finance/ui/expense_list_screen.h"

#include "core/app_errors.h"
#include "core/background_tasks.h"
#include "core/money_format.h"
#include "core/tr_date.h"
#include "finance/expense_category_repository.h"
#include "finance/finance_boxes.h"
#include "finance/ui/expense_category_detail_screen.h"
#include "finance/ui/expense_category_list_screen.h"
#include "finance/ui/expense_form_screen.h"
#include "finance/ui/finance_pdf_export.h"
#include "pdf/pdf_export.h"
#include "personal/record_box.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/elided_label.h"
#include "widgets/material_icons.h"
#include "widgets/save_error.h"
#include "widgets/screen_layout.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"
#include "widgets/tappable_frame.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace rudo {
namespace {

// Shared by the scroll column and the add button, so the button in the foot does not grow wider
// than the cards above it.
constexpr int kMaxWidth = 760;

} // namespace

ExpenseListScreen::ExpenseListScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("expenseList"));
    const ColorScheme& s = AppTheme::current().scheme;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_appBar = new AppBar(QStringLiteral("Masraf İşlemleri"), this);
    root->addWidget(m_appBar);
    m_export = appBarGlyphButton(QStringLiteral("picture_as_pdf"), QStringLiteral("PDF Dışa Aktar"),
                                 QStringLiteral("pdf-disa-aktar"), this);
    m_categoriesButton = appBarGlyphButton(QStringLiteral("category"), QStringLiteral("Masraf Türü Listesi"),
                                           QStringLiteral("masraf-turu-listesi"), this);
    m_appBar->addAction(m_export);
    m_appBar->addAction(m_categoriesButton);

    ColumnStyle style;
    style.margins = QMargins(12, 12, 12, 12);
    style.spacing = 6;
    style.stretch = 1;
    QVBoxLayout* column = scrollColumn(this, kMaxWidth, style);
    m_banner = textLabel(QString(), 15, this);
    m_banner->setObjectName(QStringLiteral("dahil-toplam"));
    // The banner text has bold tags around the amount, so rich text is set outright instead of
    // being detected; values put into the text have to be escaped, as reload() does.
    m_banner->setTextFormat(Qt::RichText);
    // The selector repeats the object name set above: change both together or the banner loses its
    // look.
    m_banner->setStyleSheet(QStringLiteral("QLabel#dahil-toplam { background: %1; color: %2; border-radius: 12px;"
                                           " padding: 12px 14px; }")
                                .arg(rgb(s.primaryContainer), rgb(s.onPrimaryContainer)));
    // Hidden, like the empty label below, until reload() has read the data that decides whether it
    // shows.
    m_banner->hide();
    column->addWidget(m_banner);
    m_empty = textLabel(QStringLiteral("Henüz masraf türü yok."), 15, this, QStringLiteral("muted"));
    m_empty->setObjectName(QStringLiteral("masraf-turu-yok"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->hide();
    column->addWidget(m_empty);
    m_cardsHost = new QWidget(this);
    m_cards = new QVBoxLayout(m_cardsHost);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(6);
    column->addWidget(m_cardsHost);

    auto* foot = new QWidget(this);
    auto* footLayout = new QHBoxLayout(foot);
    footLayout->setContentsMargins(12, 8, 12, 12);
    m_add = themedFilledButton(QStringLiteral("Yeni Masraf Ekle"), foot);
    m_add->setProperty("key", QStringLiteral("yeni-masraf-ekle")); // the object name carries the filled look
    m_add->setIcon(MaterialIcons::icon(QStringLiteral("add"), s.onPrimary, 20));
    m_add->setMaximumWidth(kMaxWidth);
    footLayout->addWidget(m_add);
    root->addWidget(foot);

    // A clicked slot cannot await a coroutine, so the three actions hand their tasks to
    // startDetached() together with a name for each.
    connect(m_export, &QToolButton::clicked, this,
            [this] { startDetached(exportPdf(), QStringLiteral("ExpenseListScreen.exportPdf")); });
    connect(m_categoriesButton, &QToolButton::clicked, this,
            [this] { startDetached(openCategories(), QStringLiteral("ExpenseListScreen.categories")); });
    connect(m_add, &QPushButton::clicked, this,
            [this] { startDetached(openNewExpense(), QStringLiteral("ExpenseListScreen.add")); });
}

void ExpenseListScreen::showEvent(QShowEvent* event)
{
    // Only the first show loads: m_loaded is also set when reload() was called before the widget
    // became visible, so the data is not read twice. Later refreshes come from the open…
    // coroutines.
    QWidget::showEvent(event);
    if (!m_loaded)
        reload();
}

QList<QWidget*> ExpenseListScreen::cards() const
{
    // Read from the layout, not from the children of m_cardsHost, so cards that reload() has taken
    // out but that still await deletion are not listed.
    QList<QWidget*> list;
    for (int i = 0; i < m_cards->count(); ++i)
        if (QWidget* w = m_cards->itemAt(i)->widget())
            list << w;
    return list;
}

void ExpenseListScreen::reload()
{
    // Set before reading starts, so a failed read counts as loaded too and the next show event
    // does not repeat it.
    m_loaded = true;
    while (QLayoutItem* item = m_cards->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Deletion waits for the event loop, since the click handling of a card may still be
            // running further up the call stack; hiding makes the old card vanish at once.
            w->hide();
            w->deleteLater();
        }
        // takeAt() passes ownership of the layout item to the caller, and deleting the item does
        // not delete its widget.
        delete item;
    }
    // Emptied first, so that a failing read leaves no categories or totals of the previous load on
    // the screen.
    m_categories.clear();
    m_overview = {};
    try {
        // The categories come first because overview() needs the ids that still exist. If
        // overview() throws, the categories already read keep their cards, with amounts of 0.
        m_categories = ExpenseCategoryRepository().all();
        QSet<QString> ids;
        for (const NamedType& c : m_categories)
            ids.insert(c.id);
        m_overview = ExpenseRepository().overview(ids);
    } catch (...) {
        showSaveError(this, exceptionText(std::current_exception()), QStringLiteral("Kayıt okunamadı"));
    }
    m_banner->setVisible(m_overview.includedTotal > 0);
    m_banner->setText(QStringLiteral("Genel hesaba dahil edilen giderler toplamı: <b>")
                      + formatMoneyDisplay(m_overview.includedTotal).toHtmlEscaped() + QStringLiteral("</b>"));
    // A locked box reads as empty: say why, above what the other box still shows.
    const QString locked = lockedSectionText({kExpenseCategoriesBox, kExpensesBox});
    m_empty->setText(locked.isEmpty() ? QStringLiteral("Henüz masraf türü yok.") : locked);
    // Two cases show this label: no categories at all, or a locked box, in which case it can stand
    // above cards that were still readable.
    m_empty->setVisible(m_categories.empty() || !locked.isEmpty());
    m_add->setVisible(locked.isEmpty());
    // value() gives 0 for a category that has no entry in monthTotals, so a category without
    // expenses still gets its card.
    for (const NamedType& c : m_categories)
        m_cards->addWidget(categoryCard(QStringLiteral("kategori-") + c.id, c.name, QStringLiteral("Bu ay"),
                                        m_overview.monthTotals.value(c.id), c));
    if (!m_overview.uncategorized.empty()) {
        // This sum is made here from the list itself: two expenses of 120.50 and 80 give the
        // subtitle "2 kayıt" and an amount of 200.50.
        double total = 0;
        for (const Expense& e : m_overview.uncategorized)
            total += e.amount;
        m_cards->addWidget(categoryCard(
            QStringLiteral("turu-silinmis"), ExpenseCategoryDetailScreen::uncategorizedTitle(),
            QString::number(m_overview.uncategorized.size()) + QStringLiteral(" kayıt"), total, std::nullopt));
    }
}

// The optional category decides both the icon and what a tap opens; nullopt stands for the card of
// expenses whose category is gone. The click handler holds its own copy, so it does not depend on
// m_categories, which reload() clears.
QWidget* ExpenseListScreen::categoryCard(const QString& key, const QString& title, const QString& subtitle,
                                         double amount, std::optional<NamedType> category)
{
    const ColorScheme& s = AppTheme::current().scheme;
    auto* card = new TappableFrame(m_cardsHost, [this, category] {
        startDetached(openCategory(category), QStringLiteral("ExpenseListScreen.category"));
    });
    card->setObjectName(key);
    card->setAccessibleName(title);
    // Selecting by object name keeps the background and radius off the labels inside, since QLabel
    // is a QFrame as well. Both values go into a single arg() call, so a percent sign within key
    // is not taken for a placeholder.
    card->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; }").arg(key, rgb(s.surfaceContainerLow)));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    auto* icon = new QLabel(card);
    icon->setPixmap(
        MaterialIcons::icon(category ? QStringLiteral("receipt_long") : QStringLiteral("help_outline"), s.primary, 24)
            .pixmap(24, 24));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new ElidedLabel(title, card);
    name->setObjectName(QStringLiteral("ad"));
    TextScale::setFont(name, 15, QFont::DemiBold);
    auto* sub = textLabel(subtitle, 12, card, QStringLiteral("muted"));
    texts->addWidget(name);
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    auto* value = new ElidedLabel(formatMoneyDisplay(amount), card);
    value->setObjectName(QStringLiteral("tutar"));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The cap keeps a long amount from squeezing the name, whose column takes the remaining width
    // through its stretch of 1.
    value->setMaximumWidth(150);
    TextScale::setFont(value, 15, QFont::Bold);
    // Zero and negative amounts take the outline colour, so only categories with spending stand
    // out.
    setTextColor(value, amount > 0 ? s.primary : s.outline);
    row->addWidget(value);
    return card;
}

QCoro::Task<> ExpenseListScreen::openCategory(std::optional<NamedType> category)
{
    // This screen may be destroyed while the detail is open; the guarded pointer is then null and
    // the reload is skipped. After the co_await, members are reached only through self.
    QPointer<ExpenseListScreen> self(this);
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    auto* detail = new ExpenseCategoryDetailScreen(std::move(category));
    co_await shell->push(detail);
    if (self)
        self->reload();
}

QCoro::Task<> ExpenseListScreen::openCategories()
{
    QPointer<ExpenseListScreen> self(this);
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    auto* list = new ExpenseCategoryListScreen(false);
    co_await shell->push(list);
    if (self)
        self->reload();
}

QCoro::Task<> ExpenseListScreen::openNewExpense()
{
    // Guarded as in openCategory(). The reload runs whether or not an expense was added, because
    // the result of push() is not looked at.
    QPointer<ExpenseListScreen> self(this);
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    auto* form = new ExpenseFormScreen;
    co_await shell->push(form);
    if (self)
        self->reload();
}

QByteArray ExpenseListScreen::buildExpensePdf(const std::vector<Expense>& expenses, const QDateTime& today)
{
    // The expenses and the time are passed in rather than read here, so the table can be built
    // from a given list and moment.
    return buildTablePdf(expenseTableHeads(), expenseTableRows(expenses),
                         QStringLiteral("Oluşturulma: ") + formatDateLong(today), QStringLiteral("Masraf İşlemleri"));
}

QCoro::Task<> ExpenseListScreen::exportPdf()
{
    // The lambda runs inside the try block of exportFinancePdf(), so a failure while reading the
    // expenses is reported like a failed save. It captures nothing and so does not rely on this
    // screen staying alive.
    return exportFinancePdf(
        this, [] { return buildExpensePdf(ExpenseRepository().all(), TrClock::now()); },
        QStringLiteral("masraf_islemleri.pdf"));
}

} // namespace rudo
