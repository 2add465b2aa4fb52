/*
 * Shows SGK payments as painted cards under a total and a row of filter chips, or one centred text
 * when there are none. The list view keeps the full sorted set and the chosen kind. Its model gets
 * just the filtered copy, and the delegate reads whole payments back from that model to draw them.
 * New data and chip clicks both end in refresh(), which recomputes the sum, the count, the model
 * and the chips together, so the four cannot drift apart. The widgets must all exist before the
 * first refresh(), so the constructor loads its data last.
 */
#include "sgk/ui/sgk_payment_list_view.h"

#include "core/money_format.h"
#include "core/tr_date.h"
#include "personal/record_box.h"
#include "sgk/sgk_boxes.h"
#include "sgk/ui/sgk_ui_parts.h"
#include "widgets/app_theme.h"
#include "widgets/style_helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace rudo {

// Short wording for chips and rows; sgkPaymentKindText() of the period screen has the longer one.
// The switch has no default, so a compiler with switch warnings on can point out a new kind that
// lacks a text here. Until it gets one, it reads as "Diğer" through the last return.
QString sgkPaymentKindShortText(SgkPaymentKind kind)
{
    switch (kind) {
    case SgkPaymentKind::hizmetBedeli:
        return QStringLiteral("Hizmet bedeli");
    case SgkPaymentKind::receteBedeli:
        return QStringLiteral("Reçete bedeli");
    case SgkPaymentKind::aySonuKatilimPayi:
        return QStringLiteral("Katılım payı");
    case SgkPaymentKind::iadeRecete:
        return QStringLiteral("İade");
    case SgkPaymentKind::kesinOdeme:
        return QStringLiteral("Kesin ödeme");
    case SgkPaymentKind::diger:
        break;
    }
    return QStringLiteral("Diğer");
}

namespace {

// Paints the cards directly, so a long list needs no widget per payment. It takes the record from
// the model by row, because data() hands out the title alone.
class PaymentDelegate : public QStyledItemDelegate {
public:
    PaymentDelegate(SgkPaymentModel* model, QObject* parent) : QStyledItemDelegate(parent), m_model(model) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // Must use the same fonts and gaps as paint(), or lines get cut. With line heights of 20
        // and 16 the row is 76 high, the card 68 and its text area 48, of which the two lines and
        // their gap of 4 take 40.
        return QSize(300, 8 + 10 + QFontMetrics(TextScale::font(14, QFont::Bold)).height() + 4
                              + QFontMetrics(TextScale::font(12)).height() + 10 + 8);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const SgkPayment& pay = m_model->paymentAt(index.row());
        const ColorScheme& s = AppTheme::current().scheme;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // Four pixels off the top and the bottom leave eight between neighbouring cards.
        const QRect card = option.rect.adjusted(0, 4, 0, -4);
        QPainterPath path;
        path.addRoundedRect(card, 12, 12);
        p->fillPath(path, s.surfaceContainerLow);
        const QRect text = card.adjusted(14, 10, -14, -10);
        const QFont bold = TextScale::font(14, QFont::Bold);
        const QFont heavy = TextScale::font(14, QFont::Black);
        const QFont small = TextScale::font(12);
        const QString amount = formatMoneyDisplay(pay.amount);
        // The amount is measured first and gets its full width; the title is cut to what is left
        // after a gap of 8. In a text area 300 wide, an amount of 90 leaves the title 202.
        const int aw = QFontMetrics(heavy).horizontalAdvance(amount);
        p->setFont(heavy);
        p->setPen(sgkGreen());
        p->drawText(QRect(text.right() - aw, text.top(), aw, QFontMetrics(heavy).height()),
                    Qt::AlignRight | Qt::AlignVCenter, amount);
        p->setFont(bold);
        p->setPen(s.onSurface);
        const int tw = text.width() - aw - 8;
        p->drawText(QRect(text.left(), text.top(), tw, QFontMetrics(bold).height()), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(bold).elidedText(SgkPaymentModel::title(pay), Qt::ElideRight, tw));
        p->setFont(small);
        p->setPen(s.onSurfaceVariant);
        const int y = text.top() + QFontMetrics(heavy).height() + 4;
        p->drawText(QRect(text.left(), y, text.width(), QFontMetrics(small).height()), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(small).elidedText(SgkPaymentModel::subtitle(pay), Qt::ElideRight, text.width()));
        // The view uses one painter for its rows, so font, pen and render hint must not leak into
        // the next one.
        p->restore();
    }

private:
    SgkPaymentModel* m_model;
};

} // namespace

// The swap has to happen between the two reset calls: they make attached views drop their old
// indexes and ask for the rows again.
void SgkPaymentModel::setPayments(std::vector<SgkPayment> payments)
{
    beginResetModel();
    m_payments = std::move(payments);
    endResetModel();
}

int SgkPaymentModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_payments.size());
}

QVariant SgkPaymentModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // The delegate draws the text itself, so this is what assistive tools and callers of data()
    // get. Other roles get an empty value.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return title(m_payments[std::size_t(index.row())]);
    return {};
}

// A payment with a missing or empty invoice number is titled by its kind, which its subtitle then
// names as well.
QString SgkPaymentModel::title(const SgkPayment& p)
{
    return p.invoiceNo && !p.invoiceNo->isEmpty() ? *p.invoiceNo : sgkPaymentKindShortText(p.kind);
}

// Date, kind and, when there is one, the receipt number: an "İade" payment with receipt 123 ends
// in "İade · dekont 123".
QString SgkPaymentModel::subtitle(const SgkPayment& p)
{
    QString text = formatDateShort(p.date) + QStringLiteral(" · ") + sgkPaymentKindShortText(p.kind);
    if (p.receiptNo && !p.receiptNo->isEmpty())
        text += QStringLiteral(" · dekont ") + *p.receiptNo;
    return text;
}

SgkPaymentListView::SgkPaymentListView(std::vector<SgkPayment> payments, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SgkPaymentListView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget;
    outer->addWidget(m_stack);

    // A locked box reads as empty: its text says why instead.
    const QString locked = lockedSectionText({kSgkPaymentsBox});
    auto* empty = sgkLabel(
        !locked.isEmpty() ? locked
                          : QStringLiteral("Henüz banka hareketi yok.\n\nBanka ekstresini PDF olarak yükleyerek SGK "
                                           "ödemelerini aktarabilirsiniz (üstteki yükleme simgesi)."),
        14, QFont::Normal, sgkMuted());
    empty->setObjectName(QStringLiteral("sgk-banka-bos"));
    empty->setAlignment(Qt::AlignCenter);
    // Becomes page 0 of the stack and the list page becomes page 1. refresh() switches by these
    // numbers, so the order of the two addWidget calls matters.
    m_stack->addWidget(empty);

    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    auto* box = sgkCard();
    auto* boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(0, 0, 14, 0);
    auto* bar = new QWidget;
    bar->setFixedWidth(4);
    bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(rgb(sgkGreen())));
    boxRow->addWidget(bar);
    auto* boxCol = new QVBoxLayout;
    boxCol->setContentsMargins(8, 10, 0, 10);
    m_sumLabel = sgkLabel(QString(), 12, QFont::Normal, sgkMuted());
    m_sum = sgkLabel(QString(), 20, QFont::Black, sgkGreen());
    boxCol->addWidget(m_sumLabel);
    boxCol->addWidget(m_sum);
    boxRow->addLayout(boxCol, 1);
    m_count = sgkLabel(QString(), 13, QFont::Medium, sgkMuted());
    m_count->setWordWrap(false);
    boxRow->addWidget(m_count);
    col->addWidget(box);

    auto* chipArea = new QScrollArea;
    chipArea->setFrameShape(QFrame::NoFrame);
    chipArea->setWidgetResizable(true);
    chipArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* chipHost = new QWidget;
    m_chipRow = new QHBoxLayout(chipHost);
    m_chipRow->setContentsMargins(0, 0, 0, 0);
    m_chipRow->setSpacing(8);
    // QScrollArea wants the layout in place before the widget is handed over. Chips wider than the
    // view then scroll sideways, within the fixed height set next.
    chipArea->setWidget(chipHost);
    chipArea->setFixedHeight(QFontMetrics(TextScale::font(13)).height() + 24);
    col->addWidget(chipArea);

    m_model = new SgkPaymentModel(this);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("sgk-banka-listesi"));
    m_list->setModel(m_model);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // A view does not own its delegate, so the list is also passed as the parent that deletes it.
    m_list->setItemDelegate(new PaymentDelegate(m_model, m_list));
    col->addWidget(m_list, 1);
    m_stack->addWidget(page);
    // Last on purpose: this runs refresh(), which writes to the labels, the chip row, the model
    // and the stack made above.
    setPayments(std::move(payments));
}

void SgkPaymentListView::setPayments(std::vector<SgkPayment> payments)
{
    m_all = std::move(payments);
    // Stable, so payments of the same date keep the order in which they came.
    std::stable_sort(m_all.begin(), m_all.end(),
                     [](const SgkPayment& a, const SgkPayment& b) { return a.date > b.date; });
    refresh();
}

void SgkPaymentListView::selectKind(std::optional<SgkPaymentKind> kind)
{
    m_kind = kind;
    refresh();
}

void SgkPaymentListView::refresh()
{
    // Decided by all payments, not the filtered ones: a selected kind without payments still shows
    // the list page, where the "Tümü" chip leads back.
    m_stack->setCurrentIndex(m_all.empty() ? 0 : 1);
    std::vector<SgkPayment> listed;
    double sum = 0;
    for (const SgkPayment& p : m_all) {
        if (m_kind && p.kind != *m_kind)
            continue;
        listed.push_back(p);
        sum += p.amount;
    }
    m_sumLabel->setText(m_kind ? QStringLiteral("Seçili türde gelen") : QStringLiteral("Toplam gelen"));
    m_sum->setText(formatMoneyDisplay(sum));
    // The size must be read before the vector is moved into the model on the next line.
    m_count->setText(QString::number(listed.size()) + QStringLiteral(" hareket"));
    m_model->setPayments(std::move(listed));

    // takeAt() passes ownership of the layout item to us, hence the delete. The chip itself goes
    // by deleteLater(), because this may run inside that chip's own clicked signal.
    while (QLayoutItem* item = m_chipRow->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    // Counted over all payments, so the numbers on the chips do not change with the filter. The
    // order is that of first appearance: kinds A, B, A give A (2), then B (1).
    std::vector<std::pair<SgkPaymentKind, int>> kinds;
    for (const SgkPayment& p : m_all) {
        auto it = std::find_if(kinds.begin(), kinds.end(), [&p](const auto& k) { return k.first == p.kind; });
        if (it == kinds.end())
            kinds.emplace_back(p.kind, 1);
        else
            ++it->second;
    }
    const auto chip = [this](const QString& text, bool checked, std::optional<SgkPaymentKind> kind) {
        auto* b = new QToolButton;
        b->setObjectName(QStringLiteral("sgk-tur"));
        b->setText(text);
        // Qt toggles a checkable button on click, even off when it was on. That does not last:
        // selectKind() replaces the whole row, and the new chips take their state from m_kind.
        b->setCheckable(true);
        b->setChecked(checked);
        b->setCursor(Qt::PointingHandCursor);
        const ColorScheme& s = AppTheme::current().scheme;
        b->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 8px; padding: 4px 10px; }"
                                        "QToolButton:checked { background: %2; color: %3; }")
                             .arg(rgb(s.outline), rgb(s.primaryContainer), rgb(s.onPrimaryContainer)));
        connect(b, &QToolButton::clicked, this, [this, kind] { selectKind(kind); });
        m_chipRow->addWidget(b);
    };
    chip(QStringLiteral("Tümü (%1)").arg(m_all.size()), !m_kind, std::nullopt);
    // An empty m_kind equals no kind, so just "Tümü" is checked then.
    for (const auto& [kind, count] : kinds)
        chip(sgkPaymentKindShortText(kind) + QStringLiteral(" (%1)").arg(count), m_kind == kind, kind);
    m_chipRow->addStretch(1);
}

QList<QToolButton*> SgkPaymentListView::chips() const
{
    QList<QToolButton*> out;
    for (int i = 0; i < m_chipRow->count(); ++i)
        if (auto* b = qobject_cast<QToolButton*>(m_chipRow->itemAt(i)->widget()))
            out.append(b);
    return out;
}

QString SgkPaymentListView::summaryLabel() const { return m_sumLabel->text(); }

QString SgkPaymentListView::summaryAmount() const { return m_sum->text(); }

QString SgkPaymentListView::summaryCount() const { return m_count->text(); }

} // namespace rudo
