/*
 * Shows one loan with its summary, extra payments and installment plan, and lets the user change
 * the last two. The screen holds the loan's id and a copy in m_loan; reload finds the loan in the
 * repository, refills the summary and makes both list models read that copy again. A tap on a
 * row's button goes from the delegate through the model's row mapping to the adapter, whose
 * callback writes to the repository. These writes and the extra payment dialog's result pass
 * through runWrite, which reloads afterwards, so the page is not patched in place.
 */
#include "finance/ui/loan_detail_screen.h"

#include "core/background_tasks.h"
#include "core/money_format.h"
#include "core/tr_date.h"
#include "finance/loan_repository.h"
#include "finance/ui/finance_form_parts.h"
#include "finance/ui/fitted_list_view.h"
#include "personal/ui/date_fields.h"
#include "personal/ui/entity_list_scaffold.h"
#include "personal/ui/record_row_delegate.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/material_icons.h"
#include "widgets/save_error.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace rudo {
namespace {

const QColor kDetailPaidGreen(0x43, 0xA0, 0x47);
constexpr int kDetailMaxWidth = 760;

// Both lists are made here, and the casts elsewhere rely on it: the constructor casts the delegate
// back to RecordRowDelegate and reload casts the view back to FittedListView.
FittedListView* fittedList(QWidget* parent, EntityListModel* model, const QString& key)
{
    auto* view = new FittedListView(parent);
    view->setObjectName(key);
    view->setModel(model);
    view->setItemDelegate(new RecordRowDelegate(view));
    return view;
}

QLabel* sectionHeading(const QString& text, QWidget* parent)
{
    auto* label = textLabel(text, 16, parent);
    TextScale::setFont(label, 16, QFont::Bold);
    return label;
}

// The row's toggle button serves as the delete button: it gets the delete glyph and tooltip, and
// its toggleRequested signal is connected to deleteExtraPayment.
RecordRow extraPaymentRow(const ExtraPayment& p)
{
    RecordRow row;
    row.key = QStringLiteral("kayit-") + p.id;
    row.glyph = QStringLiteral("payments");
    row.title = formatMoneyDisplay(p.amount);
    QString line = formatDateLong(p.date);
    // A missing note and an empty one look the same: the line is then the date alone, without the
    // separator.
    if (p.note && !p.note->isEmpty())
        line += QStringLiteral(" · ") + *p.note;
    row.lines.push_back({line, QColor()});
    row.toggleGlyph = QStringLiteral("delete");
    row.toggleColor = AppTheme::current().scheme.onSurfaceVariant;
    row.toggleTooltip = QStringLiteral("Sil");
    return row;
}

// The key and the title use the installment's own index, not its place in the list, so installment
// 3 reads "3. Taksit" wherever it stands.
RecordRow installmentRow(const LoanInstallment& i)
{
    RecordRow row;
    row.key = QStringLiteral("taksit-") + QString::number(i.index);
    row.leadingCheck = i.isPaid;
    row.struckTitle = i.isPaid;
    // The tooltip names what a tap will do, so it is the opposite of the present state.
    row.toggleTooltip = i.isPaid ? QStringLiteral("Ödenmedi olarak işaretle")
                                 : QStringLiteral("Ödendi olarak işaretle");
    row.title = QString::number(i.index) + QStringLiteral(". Taksit · ") + formatDateLong(i.dueDate);
    row.lines.push_back({QStringLiteral("Tutar: ") + formatMoneyDisplay(i.amount) + QStringLiteral(" (Anapara: ")
                             + formatMoneyDisplay(i.principalPortion) + QStringLiteral(" · Faiz: ")
                             + formatMoneyDisplay(i.interestPortion) + QLatin1Char(')'),
                         QColor()});
    // Being paid and having a payment date are separate facts; a paid installment without a date
    // gets the check and the struck title but not this line.
    if (i.isPaid && i.paidAt)
        row.lines.push_back({QStringLiteral("Ödendi: ") + formatDateLong(*i.paidAt), QColor()});
    return row;
}

// Returns the message to show, or nothing when the amount is usable. Unlike the rent of a lease,
// zero is refused; the negated comparison also refuses NaN.
std::optional<QString> positiveAmount(const QString& text)
{
    const std::optional<double> amount = parseTurkishMoney(text);
    if (!amount || !(*amount > 0))
        return QStringLiteral("Geçerli bir tutar girin");
    return std::nullopt;
}

} // namespace

// Builds the dialog, waits for it and returns the input, or nothing if the user cancels or the
// dialog is destroyed while it is open.
QCoro::Task<std::optional<ExtraPaymentInput>> promptExtraPayment(QWidget* context)
{
    // A QPointer, because the dialog can be deleted during the wait below; it then turns null
    // instead of dangling.
    QPointer<QDialog> d = makeTitledDialog(context, QStringLiteral("Ara Ödeme Ekle"));
    d->setObjectName(QStringLiteral("ara-odeme-dialogu"));
    d->setMinimumWidth(360);
    // The cast is unchecked, so it depends on makeTitledDialog giving the dialog a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(d->layout());

    const QString amountLabel = QStringLiteral("Tutar (TL)");
    auto* amountCaption = textLabel(amountLabel, 13, d, QStringLiteral("muted"));
    auto* amount = new QLineEdit(d);
    amount->setObjectName(QStringLiteral("ara-odeme-tutari"));
    amount->setAccessibleName(amountLabel);
    TextScale::setFont(amount, 16);
    makeMoneyField(amount, QStringLiteral("Örn. 5.000,00"));
    amountCaption->setBuddy(amount);
    auto* error = textLabel({}, 12, d, QStringLiteral("error"));
    error->setObjectName(QStringLiteral("ara-odeme-tutari-hatasi"));
    error->hide();

    // The current moment until the user picks a day.
    auto date = std::make_shared<QDateTime>(TrClock::now());
    auto* dateField = new DateField(QStringLiteral("Ödeme Tarihi"), date->date(), d);
    dateField->setObjectName(QStringLiteral("ara-odeme-tarihi"));
    // The handler holds its own share of the date, so the value lives as long as either the
    // connection or this coroutine needs it. A pick replaces the whole moment: today at 14:30
    // becomes the start of the chosen day, even if that is today again.
    QObject::connect(dateField, &DateField::changed, d, [date](const QDate& picked) { *date = picked.startOfDay(); });

    const QString noteLabel = QStringLiteral("Not (opsiyonel)");
    auto* noteCaption = textLabel(noteLabel, 13, d, QStringLiteral("muted"));
    auto* note = new QLineEdit(d);
    note->setObjectName(QStringLiteral("ara-odeme-notu"));
    note->setAccessibleName(noteLabel);
    TextScale::setFont(note, 16);
    noteCaption->setBuddy(note);

    layout->addWidget(amountCaption);
    layout->addWidget(amount);
    layout->addWidget(error);
    layout->addSpacing(8);
    layout->addWidget(dateField);
    layout->addSpacing(8);
    layout->addWidget(noteCaption);
    layout->addWidget(note);
    QHBoxLayout* row = dialogButtonRow(d);
    auto* cancel = makeTextButton(QStringLiteral("Vazgeç"), d);
    auto* add = makeFilledButton(QStringLiteral("Ekle"), d);
    row->addWidget(cancel);
    row->addWidget(add);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    // With a bad amount the dialog stays open, shows the message and returns the focus to the
    // field, so an accepted dialog implies a positive amount. The dialog is the connection's
    // context, so the raw pointers to it and its children are not used after it is gone.
    QObject::connect(add, &QPushButton::clicked, d, [dialog = d.data(), amount, error] {
        if (const std::optional<QString> problem = positiveAmount(amount->text())) {
            showFieldMessage(amount, error, *problem);
            amount->setFocus();
            return;
        }
        dialog->accept();
    });
    amount->setFocus();
    const int code = co_await showDialog(d);
    std::optional<ExtraPaymentInput> input;
    // The fields are children of the dialog, so they may be read only while it still exists.
    if (d) {
        if (code == QDialog::Accepted) {
            // A note of nothing but spaces counts as no note.
            const QString noteText = note->text().trimmed();
            input = ExtraPaymentInput{parseTurkishMoney(amount->text()).value_or(0.0), *date,
                                      noteText.isEmpty() ? std::nullopt : std::optional<QString>(noteText)};
        }
        // Reached on cancel as well as on accept. The input has been copied out of the fields by
        // now.
        d->deleteLater();
    }
    co_return input;
}

// Builds the empty page only; no loan is read until the first show. The models and lambdas see an
// empty m_loan until then.
LoanDetailScreen::LoanDetailScreen(QString loanId, QWidget* parent) : QWidget(parent), m_id(std::move(loanId))
{
    setObjectName(QStringLiteral("loanDetail"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_appBar = new AppBar(QStringLiteral("Kredi Detayı"), this);
    root->addWidget(m_appBar);
    m_body = new QStackedWidget(this);
    root->addWidget(m_body, 1);

    m_notFound = new QLabel(QStringLiteral("Kayıt bulunamadı (silinmiş olabilir)."), m_body);
    m_notFound->setObjectName(QStringLiteral("kayit-yok"));
    m_notFound->setAlignment(Qt::AlignCenter);
    m_notFound->setWordWrap(true);
    TextScale::setFont(m_notFound, 14);
    // Added first, so this page has index 0 and is current until reload switches. The detail page
    // is added second, and reload selects it by index 1.
    m_body->addWidget(m_notFound);

    auto* page = new QWidget(m_body);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    ColumnStyle style;
    style.margins = QMargins(12, 12, 12, 24);
    style.spacing = 8;
    style.stretch = 1;
    QVBoxLayout* column = scrollColumn(page, kDetailMaxWidth, style);
    m_body->addWidget(page);

    const ColorScheme& s = AppTheme::current().scheme;
    m_summary = new QFrame(page);
    m_summary->setObjectName(QStringLiteral("ozet"));
    m_summary->setStyleSheet(
        QStringLiteral("QFrame#ozet { background: %1; border-radius: 14px; }").arg(rgb(s.surfaceContainerLow)));
    // Left empty here; fillSummary clears and refills this layout on each successful reload.
    m_summaryLayout = new QVBoxLayout(m_summary);
    m_summaryLayout->setContentsMargins(16, 14, 16, 14);
    m_summaryLayout->setSpacing(6);
    column->addWidget(m_summary);
    column->addSpacing(8);

    auto* extrasHead = new QHBoxLayout;
    extrasHead->addWidget(sectionHeading(QStringLiteral("Ara Ödemeler"), page), 1);
    m_addExtra = makeTextButton(QStringLiteral("Ekle"), page);
    m_addExtra->setObjectName(QStringLiteral("ara-odeme-ekle"));
    m_addExtra->setIcon(MaterialIcons::icon(QStringLiteral("add"), s.primary, 18));
    m_addExtra->setCursor(Qt::PointingHandCursor);
    extrasHead->addWidget(m_addExtra);
    column->addLayout(extrasHead);

    EntityListSpec<ExtraPayment> extras;
    // The list has no data of its own: it reads m_loan, so m_loan must be set before the model is
    // reloaded. Without a loan the list is empty.
    extras.load = [this] { return m_loan ? m_loan->extraPayments : std::vector<ExtraPayment>{}; };
    extras.row = extraPaymentRow;
    extras.searchText = [](const ExtraPayment&) { return QString(); };
    extras.label = [](const ExtraPayment& p) { return formatMoneyDisplay(p.amount); };
    // For this list a toggle means deletion, matching the delete glyph that extraPaymentRow puts
    // on the button.
    extras.onToggle = [this](const ExtraPayment& p) {
        if (m_loan)
            LoanRepository().deleteExtraPayment(*m_loan, p.id);
    };
    m_extrasAdapter = entityListAdapter(std::move(extras));
    // The model gets a plain pointer, so the adapter has to outlive it; the destructor sees to
    // that order.
    m_extrasModel = new EntityListModel(m_extrasAdapter.get(), this);
    m_extrasView = fittedList(page, m_extrasModel, QStringLiteral("ara-odemeler"));
    column->addWidget(m_extrasView);
    m_extrasEmpty = textLabel(QStringLiteral("Henüz ara ödeme eklenmedi."), 14, page, QStringLiteral("muted"));
    m_extrasEmpty->setObjectName(QStringLiteral("ara-odeme-yok"));
    m_extrasEmpty->setContentsMargins(8, 4, 8, 4);
    column->addWidget(m_extrasEmpty);
    column->addSpacing(8);

    column->addWidget(sectionHeading(QStringLiteral("Ödeme Planı"), page));
    EntityListSpec<LoanInstallment> plan;
    // Sorts a copy by installment index and leaves the order in m_loan alone. The sort is stable,
    // so installments with equal indexes keep their stored order.
    plan.load = [this] {
        std::vector<LoanInstallment> rows = m_loan ? m_loan->installments : std::vector<LoanInstallment>{};
        std::stable_sort(rows.begin(), rows.end(),
                         [](const LoanInstallment& a, const LoanInstallment& b) { return a.index < b.index; });
        return rows;
    };
    plan.row = installmentRow;
    plan.searchText = [](const LoanInstallment&) { return QString(); };
    plan.label = [](const LoanInstallment& i) { return QString::number(i.index) + QStringLiteral(". Taksit"); };
    // Writes the opposite of the state in the loaded copy, and names the installment by its index,
    // since the sorted row number need not match its stored position.
    plan.onToggle = [this](const LoanInstallment& i) {
        if (m_loan)
            LoanRepository().setInstallmentPaid(*m_loan, i.index, !i.isPaid);
    };
    m_planAdapter = entityListAdapter(std::move(plan));
    m_planModel = new EntityListModel(m_planAdapter.get(), this);
    m_planView = fittedList(page, m_planModel, QStringLiteral("odeme-plani"));
    column->addWidget(m_planView);
    m_planEmpty = textLabel(QStringLiteral("Taksit planı bulunamadı."), 14, page, QStringLiteral("muted"));
    m_planEmpty->setObjectName(QStringLiteral("plan-yok"));
    m_planEmpty->setContentsMargins(8, 4, 8, 4);
    column->addWidget(m_planEmpty);

    // Valid only because fittedList installed these delegates; a different delegate there would
    // make the casts undefined behaviour.
    auto* extrasDelegate = static_cast<RecordRowDelegate*>(m_extrasView->itemDelegate());
    auto* planDelegate = static_cast<RecordRowDelegate*>(m_planView->itemDelegate());
    connect(extrasDelegate, &RecordRowDelegate::toggleRequested, this, &LoanDetailScreen::deleteExtraPayment);
    connect(planDelegate, &RecordRowDelegate::toggleRequested, this, &LoanDetailScreen::toggleInstallment);
    connect(m_addExtra, &QPushButton::clicked, this,
            [this] { startDetached(addExtraPayment(), QStringLiteral("LoanDetailScreen.addExtraPayment")); });
}

// Without these steps the members, adapters included, would be destroyed before the QWidget base
// deletes its children, and the models would be left pointing at freed adapters. The views drop
// their models first, so they do not refer to deleted ones either.
LoanDetailScreen::~LoanDetailScreen()
{
    // The models read the adapters: let them go first.
    m_extrasView->setModel(nullptr);
    m_planView->setModel(nullptr);
    delete m_extrasModel;
    delete m_planModel;
}

// Loads on the first show only. Later shows, such as after returning to the screen, keep what is
// there; runWrite does its own reload.
void LoanDetailScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_loaded)
        reload();
}

// Reads the loan anew and brings every part of the page in line with it. It ends on the detail
// page if the id is found, otherwise on the not-found page.
void LoanDetailScreen::reload()
{
    // Set before the read, so a failed read is not tried again at the next show.
    m_loaded = true;
    // Cleared first, so after a failed read or a deleted loan the screen does not go on with the
    // old copy.
    m_loan.reset();
    try {
        for (Loan& loan : LoanRepository().all())
            if (loan.id == m_id) {
                // The loop variable is a non-const reference, so the match can be moved out of the
                // list instead of copied; the loop stops at once because that element is spent.
                m_loan = std::move(loan);
                break;
            }
    } catch (...) {
        showSaveError(this, exceptionText(std::current_exception()), QStringLiteral("Kayıt okunamadı"));
    }
    // Covers both a missing id and a failed read. The lists are not reloaded here, but the row
    // handlers do nothing while m_loan is empty.
    if (!m_loan) {
        m_appBar->setTitle(QStringLiteral("Kredi Detayı"));
        m_body->setCurrentWidget(m_notFound);
        return;
    }
    m_appBar->setTitle(m_loan->bankNameFallback);
    setWindowTitle(m_loan->bankNameFallback);
    fillSummary();
    // From here the order matters: the models read the new m_loan, their row counts decide between
    // list and empty text, and the views are then refitted to the rows they now have.
    m_extrasModel->reload();
    m_planModel->reload();
    m_extrasView->setVisible(m_extrasModel->rowCount() > 0);
    m_extrasEmpty->setVisible(m_extrasModel->rowCount() == 0);
    m_planView->setVisible(m_planModel->rowCount() > 0);
    m_planEmpty->setVisible(m_planModel->rowCount() == 0);
    static_cast<FittedListView*>(m_extrasView)->refit();
    static_cast<FittedListView*>(m_planView)->refit();
    m_body->setCurrentIndex(1);
}

// Rebuilds the summary from nothing, so rows that depend on the loan come and go without
// bookkeeping. Dereferences m_loan, so it may be called only with a loan loaded.
void LoanDetailScreen::fillSummary()
{
    while (QLayoutItem* item = m_summaryLayout->takeAt(0)) {
        // Hidden at once: a deferred delete may wait for an outer event loop.
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        } else if (QLayout* l = item->layout()) {
            // Deleting a row's layout does not delete the labels in it, so they are taken out one
            // by one; otherwise the old texts would stay behind as children of the frame.
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (QWidget* w = inner->widget()) {
                    w->hide();
                    w->deleteLater();
                }
                delete inner;
            }
        }
        // For a label or the divider this frees only the layout's wrapper, the widget having its
        // own deferred delete. For a row the item is the QHBoxLayout itself, so it must be emptied
        // first.
        delete item;
    }
    const Loan& loan = *m_loan;
    // Each row is a nested layout with the caption at 0 and the value at 1, and the value is named
    // "ozet:" plus its caption. summaryValue depends on both.
    const auto addRow = [this](const QString& label, const QString& value, QFont::Weight weight) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        auto* name = textLabel(label, 14, m_summary, QStringLiteral("muted"));
        auto* shown = textLabel(value, 14, m_summary);
        shown->setObjectName(QStringLiteral("ozet:") + label);
        shown->setWordWrap(false);
        shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        TextScale::setFont(shown, 14, weight);
        row->addWidget(name, 1);
        row->addWidget(shown, 0);
        m_summaryLayout->addLayout(row);
    };
    addRow(QStringLiteral("Ana Para"), formatMoneyDisplay(loan.principalAmount), QFont::Medium);
    addRow(QStringLiteral("Taksit Sayısı"), QString::number(loan.installmentCount), QFont::Medium);
    // Two decimals with a point and the sign in front: 2.5 is shown as "%2.50".
    addRow(QStringLiteral("Aylık Faiz Oranı"),
           QStringLiteral("%") + QString::number(loan.monthlyInterestRatePercent, 'f', 2), QFont::Medium);
    // The disbursement date and the down payment are left out when there is none, so the number of
    // rows varies and callers look them up by caption, not by position.
    if (loan.disbursementDate)
        addRow(QStringLiteral("Krediyi Kullandırma Tarihi"), formatDateLong(*loan.disbursementDate), QFont::Medium);
    addRow(QStringLiteral("İlk Taksit Tarihi"), formatDateLong(loan.firstInstallmentDate), QFont::Medium);
    if (loan.downPaymentAmount > 0)
        addRow(QStringLiteral("Peşin Ödeme"), formatMoneyDisplay(loan.downPaymentAmount), QFont::Medium);
    // Put into the layout directly, not as a row, so summaryValue passes over it.
    auto* divider = new QFrame(m_summary);
    divider->setFrameShape(QFrame::HLine);
    divider->setObjectName(QStringLiteral("ayirac"));
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(rgb(AppTheme::current().scheme.outlineVariant)));
    m_summaryLayout->addWidget(divider);
    addRow(QStringLiteral("Aylık Taksit Tutarı"), formatMoneyDisplay(loan.monthlyPayment()), QFont::Bold);
    // Three paid out of twelve reads "3 / 12". The total is the loan's installmentCount, not the
    // number of rows in the plan.
    addRow(QStringLiteral("Ödenen Taksit"),
           QString::number(loan.paidCount()) + QStringLiteral(" / ") + QString::number(loan.installmentCount),
           QFont::Medium);
    addRow(QStringLiteral("Kalan Borç Bakiyesi"), formatMoneyDisplay(loan.remainingBalance()), QFont::Bold);
    if (loan.isFullyPaid()) {
        auto* done = textLabel(QStringLiteral("Bu kredi tamamen ödenmiştir."), 14, m_summary);
        done->setObjectName(QStringLiteral("ozet-not"));
        TextScale::setFont(done, 14, QFont::Bold);
        setTextColor(done, kDetailPaidGreen);
        m_summaryLayout->addWidget(done);
    }
}

// Walks the layout instead of searching the frame's children, because labels from an earlier fill
// may still await deletion under the same object name. The caption has to match exactly; a row
// that is not shown, such as a zero down payment, gives an empty string.
QString LoanDetailScreen::summaryValue(const QString& label) const
{
    for (int i = 0; i < m_summaryLayout->count(); ++i) {
        QLayout* row = m_summaryLayout->itemAt(i)->layout();
        if (!row || row->count() < 2)
            continue;
        auto* value = qobject_cast<QLabel*>(row->itemAt(1)->widget());
        if (value && value->objectName() == QStringLiteral("ozet:") + label)
            return value->text();
    }
    return {};
}

// The note is a bare label in the layout, not a row, so it is looked for among the direct widgets.
// Empty unless the loan is fully paid.
QString LoanDetailScreen::summaryNote() const
{
    for (int i = 0; i < m_summaryLayout->count(); ++i)
        if (auto* note = qobject_cast<QLabel*>(m_summaryLayout->itemAt(i)->widget());
            note && note->objectName() == QStringLiteral("ozet-not"))
            return note->text();
    return {};
}

// Depends on the page now in front, so it also returns the text before the first reload, when the
// not-found page is still current.
QString LoanDetailScreen::notFoundText() const
{
    return m_body->currentWidget() == m_notFound ? m_notFound->text() : QString();
}

// The write runs to its end before this returns, so lambdas passed here may capture locals by
// reference. The reload then replaces m_loan; references into the old copy must not be used
// afterwards.
void LoanDetailScreen::runWrite(const std::function<void()>& write)
{
    guardedWriteSync(this, write);
    reload(); // done or not, the screen shows what the box holds
}

// Translates the shown row into the adapter's item before writing. The adapter's toggle ends in
// plan.onToggle, which flips the paid state; a stale row number or a missing loan is ignored.
void LoanDetailScreen::toggleInstallment(int row)
{
    if (!m_loan || row < 0 || row >= m_planModel->rowCount())
        return;
    const int item = m_planModel->itemAt(row);
    runWrite([this, item] { m_planAdapter->toggle(item); });
}

// Takes the same path as toggleInstallment, but the toggle of this adapter ends in
// extras.onToggle, which removes the payment.
void LoanDetailScreen::deleteExtraPayment(int row)
{
    if (!m_loan || row < 0 || row >= m_extrasModel->rowCount())
        return;
    const int item = m_extrasModel->itemAt(row);
    runWrite([this, item] { m_extrasAdapter->toggle(item); });
}

QCoro::Task<> LoanDetailScreen::addExtraPayment()
{
    // The screen may be closed while the dialog is open. After the wait everything goes through
    // `self`, since `this` could already be deleted.
    QPointer<LoanDetailScreen> self(this);
    const std::optional<ExtraPaymentInput> input = co_await promptExtraPayment(this);
    // The loan is checked after the wait as well, because a reload in the meantime may have found
    // it gone.
    if (!input || !self || !self->m_loan)
        co_return;
    // Uses the loan as it is now, not as it was when the dialog opened. The repository takes date,
    // note and amount in that order, whereas ExtraPaymentInput is filled with the amount first.
    self->runWrite([&] { LoanRepository().addExtraPayment(*self->m_loan, input->date, input->note, input->amount); });
}

} // namespace rudo
