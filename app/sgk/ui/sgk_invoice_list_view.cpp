/*
 * Shows invoices as painted cards under two totals boxes and a three-way filter. The view keeps
 * the full set in m_all; setRows rebuilds the totals from it, and refresh copies the rows that
 * pass the filter into the model. The delegate reads those rows back through rowAt to paint them,
 * to place tooltips and to route clicks, which go through its two callbacks to the view's own
 * actions and so to the host. refresh also stamps the delegate with the current time, so the cards
 * of one pass count their late days from the same moment.
 */
#include "sgk/ui/sgk_invoice_list_view.h"

#include "core/money_format.h"
#include "core/tr_date.h"
#include "sgk/ui/sgk_ui_parts.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/segment_selector.h"
#include "widgets/style_helpers.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QToolTip>
#include <QVBoxLayout>

namespace rudo {

// The last enumerator leaves the switch by break, so the final return covers it and any value
// outside the enum. Without a default label, a compiler that checks switches can point out an
// enumerator added later.
QString sgkStatusText(SgkInvoiceStatus status)
{
    switch (status) {
    case SgkInvoiceStatus::awaiting:
        return QStringLiteral("Bekliyor");
    case SgkInvoiceStatus::overdue:
        return QStringLiteral("Gecikti");
    case SgkInvoiceStatus::settled:
        return QStringLiteral("Tahsil edildi");
    case SgkInvoiceStatus::paidNoMedula:
        return QStringLiteral("Ödendi · Medula girilmedi");
    case SgkInvoiceStatus::paidUnreconciled:
        break;
    }
    return QStringLiteral("Ödendi · fark var");
}

// Built like sgkStatusText, with the final return for paidUnreconciled. paint uses the colour for
// both the amount and the chip, so the two match on a card.
QColor sgkStatusColor(SgkInvoiceStatus status)
{
    switch (status) {
    case SgkInvoiceStatus::awaiting:
        return sgkPrimary();
    case SgkInvoiceStatus::overdue:
        return sgkError();
    case SgkInvoiceStatus::settled:
        return sgkGreen();
    case SgkInvoiceStatus::paidNoMedula:
        return sgkMuted();
    case SgkInvoiceStatus::paidUnreconciled:
        break;
    }
    return sgkOrange();
}

// Whether the row is still receivable is tested first, so a paid row reads "ödendi" even if it has
// an expected date. The time comes in as a parameter, which keeps the result a function of its
// inputs.
SgkInvoiceRowTexts sgkInvoiceRowTexts(const SgkInvoiceRow& row, const QDateTime& now)
{
    SgkInvoiceRowTexts t;
    t.periodAndGroup = row.invoice().periodLabel() + QStringLiteral(" · ") + row.invoice().groupLabel();
    if (!row.isReceivable())
        t.afterStatus = QStringLiteral("ödendi");
    else if (row.expectedDate)
        t.afterStatus = QStringLiteral("beklenen: ") + formatDateShort(row.expectedDate->startOfDay());
    else
        t.afterStatus = QStringLiteral("beklenen: dönem bilinmiyor");
    // A count of 12 gives "12 gün"; 0 or less leaves the text empty, which paint takes as the sign
    // to draw nothing there.
    if (const qint64 days = row.overdueDays(now); days > 0)
        t.daysLate = QString::number(days) + QStringLiteral(" gün");
    return t;
}

namespace {

// An id that is present but empty counts as no attachment.
bool hasAttachment(const SgkInvoice& i) { return i.attachmentFileId && !i.attachmentFileId->isEmpty(); }

// Serves both helpEvent and the model's ToolTipRole, so the two give the same words.
QString documentTooltip(const SgkInvoice& i)
{
    if (i.attachmentName)
        return QStringLiteral("Belgeyi aç: ") + *i.attachmentName;
    return QStringLiteral("Belge ekle (PDF, Excel, ekran görüntüsü)");
}

// Paints one invoice card; reads the row through the model.
class InvoiceRowDelegate : public QStyledItemDelegate {
public:
    // The view is the parent, which ends the delegate's life with it, and also the way to the
    // model, looked up anew on each call.
    explicit InvoiceRowDelegate(SgkInvoiceListView* view) : QStyledItemDelegate(view), m_view(view) {}

    // A scaled square near the card's right edge, centred vertically. With a side of 36, a right
    // edge of 399 and a centre at y 50, it starts at x 355 and y 32. Painting, clicks, tooltips
    // and the view's documentRect all use it, so the active area stays where the icon is drawn.
    static QRect documentRect(const QRect& card)
    {
        const int s = scaled(36);
        return QRect(card.right() - s - 8, card.center().y() - s / 2, s, s);
    }
    // Taking 4 px off the top and bottom leaves a gap of 8 px between neighbouring cards. The gap
    // still belongs to the list item, so editorEvent has to test the card itself.
    static QRect cardRect(const QRect& item) { return item.adjusted(0, 4, 0, -4); }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        const QFontMetrics big(TextScale::font(15, QFont::Bold));
        const QFontMetrics small(TextScale::font(12));
        // Adds up the vertical steps of paint and has to change with them: the first 8 is the gap
        // cardRect takes off, 4 and 6 are the spaces between lines, the rest is padding and room
        // for the chip. With line heights of 20 and 16 the sum is 8 + 12 + 20 + 4 + 16 + 6 + 16 +
        // 8 + 12 = 102.
        return QSize(300, 8 + 12 + big.height() + 4 + small.height() + 6 + small.height() + 8 + 12);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A reference is enough here because nothing in paint replaces the model's rows; it would
        // dangle after the next setRows.
        const SgkInvoiceRow& row = m_view->model()->rowAt(index.row());
        const SgkInvoice& inv = row.invoice();
        const SgkInvoiceRowTexts texts = sgkInvoiceRowTexts(row, m_now);
        const ColorScheme& s = AppTheme::current().scheme;
        // The view paints its items with one painter, so pen, font and render hint must be put
        // back by the restore at the end.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect card = cardRect(option.rect);
        QPainterPath path;
        path.addRoundedRect(card, 12, 12);
        p->fillPath(path, option.state & QStyle::State_MouseOver ? s.surfaceContainer : s.surfaceContainerLow);

        const QColor color = sgkStatusColor(row.status);
        const QRect doc = documentRect(card);
        // The right side stays free for the button: with a 36 px square that is 56 px, made up of
        // the square, 8 px after it and about 12 px before it.
        const QRect text = card.adjusted(14, 10, -(doc.width() + 20), -10);
        const QFont bold = TextScale::font(15, QFont::Bold);
        const QFont heavy = TextScale::font(15, QFont::Black);
        const QFont small = TextScale::font(12);
        const QFont chipFont = TextScale::font(11, QFont::Bold);
        int y = text.top();
        // Line 1: number and amount.
        const QString amount = formatMoneyDisplay(row.amount());
        p->setFont(heavy);
        // The amount is measured first and drawn in full; the invoice number gets what is left
        // less 8 px and is elided. With 330 px of text width and an amount of 90, the number has
        // 232.
        const int amountWidth = QFontMetrics(heavy).horizontalAdvance(amount);
        p->setPen(color);
        p->drawText(QRect(text.right() - amountWidth, y, amountWidth, QFontMetrics(heavy).height()),
                    Qt::AlignRight | Qt::AlignVCenter, amount);
        p->setFont(bold);
        p->setPen(s.onSurface);
        p->drawText(QRect(text.left(), y, text.width() - amountWidth - 8, QFontMetrics(bold).height()),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(bold).elidedText(inv.invoiceNo, Qt::ElideRight, text.width() - amountWidth - 8));
        y += QFontMetrics(heavy).height() + 4;
        // Line 2: period and group.
        p->setFont(small);
        p->setPen(s.onSurfaceVariant);
        const QString& second = texts.periodAndGroup;
        p->drawText(QRect(text.left(), y, text.width(), QFontMetrics(small).height()), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(small).elidedText(second, Qt::ElideRight, text.width()));
        y += QFontMetrics(small).height() + 6;
        // Line 3: chip, expected date or "ödendi", days late.
        const QString chip = sgkStatusText(row.status);
        const QFontMetrics cm(chipFont);
        // The chip is sized from its own text, with 8 px on either side and 2 above and below; a
        // corner radius of half its height rounds the ends fully.
        const QRect chipRect(text.left(), y, cm.horizontalAdvance(chip) + 16, cm.height() + 4);
        QPainterPath chipPath;
        chipPath.addRoundedRect(chipRect, chipRect.height() / 2.0, chipRect.height() / 2.0);
        // The fill and border are copies with lower alpha, so the status colour itself stays
        // opaque for the chip's text.
        QColor fill = color;
        fill.setAlphaF(0.12f);
        QColor border = color;
        border.setAlphaF(0.45f);
        p->fillPath(chipPath, fill);
        p->setPen(QPen(border, 1));
        p->drawPath(chipPath);
        p->setFont(chipFont);
        p->setPen(color);
        p->drawText(chipRect, Qt::AlignCenter, chip);
        int x = chipRect.right() + 8;
        p->setFont(small);
        const QString& after = texts.afterStatus;
        p->setPen(row.isReceivable() ? s.onSurface : s.onSurfaceVariant);
        const int afterWidth = QFontMetrics(small).horizontalAdvance(after);
        p->drawText(QRect(x, chipRect.top(), afterWidth + 2, chipRect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    after);
        // The rectangle above is 2 px wider than the text, so this step leaves 8 px before the
        // days late.
        x += afterWidth + 10;
        if (!texts.daysLate.isEmpty()) {
            const QFont boldSmall = TextScale::font(12, QFont::Bold);
            p->setFont(boldSmall);
            p->setPen(sgkError());
            p->drawText(QRect(x, chipRect.top(), text.right() - x, chipRect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                        texts.daysLate);
        }
        // The document button.
        const bool attached = hasAttachment(inv);
        // The icon is rendered for the screen's pixel ratio to stay sharp; a painter without a
        // device counts as ratio 1.
        const QPixmap icon = MaterialIcons::pixmap(
            attached ? QStringLiteral("description") : QStringLiteral("attach_file"), scaled(22),
            attached ? s.primary : s.onSurfaceVariant, p->device() ? p->device()->devicePixelRatioF() : 1.0);
        // The pixmap holds physical pixels, so its logical size is needed for centring: 44 pixels
        // at ratio 2 take up 22.
        const QSize is = icon.deviceIndependentSize().toSize();
        p->drawPixmap(QRect(doc.center() - QPoint(is.width() / 2, is.height() / 2), is), icon);
        p->restore();
    }

    // Acts on the release of the left button inside the card; other events, and clicks in the gap
    // between cards, return false and are left to the view. The button's square is tested before
    // the rest of the card, since it lies within it.
    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton)
            return false;
        const QRect card = cardRect(option.rect);
        if (!card.contains(me->position().toPoint()))
            return false;
        // Copied on purpose, unlike in paint: the callback reaches the host, which may call
        // setRows before it returns and so destroy the model's row.
        const SgkInvoiceRow row = m_view->model()->rowAt(index.row());
        if (documentRect(card).contains(me->position().toPoint()))
            m_onDocument(row);
        else
            m_onEdit(row);
        return true;
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        // Outside the button the base class takes over and asks the model for its ToolTipRole.
        if (event->type() == QEvent::ToolTip && documentRect(cardRect(option.rect)).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), documentTooltip(m_view->model()->rowAt(index.row()).invoice()),
                               view);
            return true;
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

    // Set by refresh; the late days on screen count up to this moment until the next refresh.
    QDateTime m_now;
    // editorEvent calls these two without a check, so both must be set before the list gets
    // events.
    SgkInvoiceListView::Action m_onEdit;
    SgkInvoiceListView::Action m_onDocument;

private:
    SgkInvoiceListView* m_view;
};

// Builds one card with a coloured bar, a caption, the sum and the count; a non-empty extra adds a
// line in the error colour. The caller has to put the box into a layout, which gives it a parent.
QWidget* totalBox(const QString& label, double sum, const QString& count, const QColor& accent,
                  const QString& extra = {})
{
    auto* box = sgkCard();
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 12, 0);
    auto* bar = new QWidget;
    bar->setFixedWidth(4);
    bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(rgb(accent)));
    row->addWidget(bar);
    auto* col = new QVBoxLayout;
    col->setContentsMargins(8, 10, 0, 10);
    col->setSpacing(2);
    col->addWidget(sgkLabel(label, 12, QFont::Normal, sgkMuted()));
    auto* sumLabel = sgkLabel(formatMoneyDisplay(sum), 20, QFont::Black, accent);
    sumLabel->setWordWrap(false);
    col->addWidget(sumLabel);
    col->addWidget(sgkLabel(count, 12, QFont::Normal, sgkMuted()));
    if (!extra.isEmpty())
        col->addWidget(sgkLabel(extra, 12, QFont::Bold, sgkError()));
    row->addLayout(col, 1);
    return box;
}

} // namespace

// The reset pair makes attached views drop their old indexes and ask for the count again.
// References obtained from rowAt end here.
void SgkInvoiceRowModel::setRows(std::vector<SgkInvoiceRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int SgkInvoiceRowModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent asks for the children of a row, and a flat list has none.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant SgkInvoiceRowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const SgkInvoice& i = m_rows[std::size_t(index.row())].invoice();
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return i.invoiceNo;
    // Invoice number 123 gives the key "fatura-ek-123".
    if (role == KeyRole)
        return QStringLiteral("fatura-ek-") + i.invoiceNo;
    if (role == Qt::ToolTipRole)
        return documentTooltip(i);
    return {};
}

SgkInvoiceListView::SgkInvoiceListView(std::vector<SgkInvoiceRow> rows, Action onEdit, Action onDocument,
                                       QWidget* parent)
    : QWidget(parent), m_onEdit(std::move(onEdit)), m_onDocument(std::move(onDocument))
{
    setObjectName(QStringLiteral("SgkInvoiceListView"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    m_header = new QVBoxLayout;
    col->addLayout(m_header);
    // The segment's index is cast straight to SgkInvoiceFilter, so the labels must keep the order
    // of the enum: 0 all, 1 receivable, 2 received.
    m_segments = new SegmentSelector(
        {{QStringLiteral("Tümü")}, {QStringLiteral("Alınacak")}, {QStringLiteral("Alınan")}}, 0,
        [this](int i) { setFilter(SgkInvoiceFilter(i)); });
    m_segments->setObjectName(QStringLiteral("sgk-fatura-filtre"));
    col->addWidget(m_segments);
    m_stack = new QStackedWidget;
    m_model = new SgkInvoiceRowModel(this);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("sgk-fatura-listesi"));
    m_list->setModel(m_model);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // setItemDelegate does not take ownership, so the delegate lives as a child of the view. Its
    // callbacks look up the host's actions at click time and ignore an empty one.
    auto* delegate = new InvoiceRowDelegate(this);
    delegate->m_onEdit = [this](const SgkInvoiceRow& r) {
        if (m_onEdit)
            m_onEdit(r);
    };
    delegate->m_onDocument = [this](const SgkInvoiceRow& r) {
        if (m_onDocument)
            m_onDocument(r);
    };
    m_list->setItemDelegate(delegate);
    m_stack->addWidget(m_list);
    m_empty = sgkLabel(QString(), 14, QFont::Normal, sgkMuted());
    m_empty->setObjectName(QStringLiteral("sgk-fatura-bos"));
    m_empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_empty->setContentsMargins(0, 32, 0, 0);
    m_stack->addWidget(m_empty);
    col->addWidget(m_stack, 1);
    // Has to come last, since refresh uses the segments' siblings built above: the delegate, the
    // model, the stack and the empty label.
    setRows(std::move(rows));
}

void SgkInvoiceListView::setRows(std::vector<SgkInvoiceRow> rows)
{
    m_all = std::move(rows);
    // Null on the first call. deleteLater keeps the old boxes alive until control is back in the
    // event loop, so events still under way do not meet a destroyed widget.
    if (m_boxes)
        m_boxes->deleteLater();
    // Totals come from the full set, so changing the filter does not alter them.
    const SgkInvoiceTotals t = SgkInvoiceTotals::of(m_all);
    m_boxes = new QWidget;
    m_boxes->setObjectName(QStringLiteral("sgk-toplamlar"));
    auto* row = new QHBoxLayout(m_boxes);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* receivable = totalBox(QStringLiteral("Alınacak"), t.receivableAmount,
                                QString::number(t.receivableCount) + QStringLiteral(" fatura"), sgkPrimary(),
                                t.overdueCount > 0 ? QString::number(t.overdueCount) + QStringLiteral(" fatura gecikti")
                                                   : QString());
    receivable->setObjectName(QStringLiteral("sgk-alinacak"));
    auto* received = totalBox(QStringLiteral("Alınan"), t.receivedAmount,
                              QString::number(t.receivedCount) + QStringLiteral(" fatura"), sgkGreen());
    received->setObjectName(QStringLiteral("sgk-alinan"));
    row->addWidget(receivable, 1);
    row->addWidget(received, 1);
    m_header->addWidget(m_boxes);
    refresh();
}

// Reached from a click on a segment and from code alike; setSelected keeps the selector in step in
// the second case.
void SgkInvoiceListView::setFilter(SgkInvoiceFilter filter)
{
    m_filter = filter;
    m_segments->setSelected(int(filter));
    refresh();
}

void SgkInvoiceListView::refresh()
{
    std::vector<SgkInvoiceRow> shown;
    for (const SgkInvoiceRow& r : m_all) {
        // Both conditions test isReceivable, so a row belongs to exactly one of the two narrower
        // filters.
        if (m_filter == SgkInvoiceFilter::receivable && !r.isReceivable())
            continue;
        if (m_filter == SgkInvoiceFilter::received && r.isReceivable())
            continue;
        shown.push_back(r);
    }
    // The cast holds because the constructor installs this delegate type; another delegate on the
    // list would break it.
    static_cast<InvoiceRowDelegate*>(m_list->itemDelegate())->m_now = TrClock::now();
    m_model->setRows(std::move(shown));
    m_empty->setText(m_filter == SgkInvoiceFilter::receivable
                         ? QStringLiteral("Bekleyen fatura yok — hepsi tahsil edilmiş.")
                         : QStringLiteral("Bu görünümde fatura yok."));
    // The cast gives both branches a common type, as QListView and QLabel pointers do not convert
    // to each other.
    m_stack->setCurrentWidget(m_model->rowCount() > 0 ? static_cast<QWidget*>(m_list) : m_empty);
}

// Applies the same two steps as paint to the item's place in the viewport, so the result moves
// with scrolling. A row out of range has an empty item rectangle, and the result then marks no
// real button.
QRect SgkInvoiceListView::documentRect(int row) const
{
    const QRect item = m_list->visualRect(m_model->index(row));
    return InvoiceRowDelegate::documentRect(InvoiceRowDelegate::cardRect(item));
}

// Asks the stack rather than the label, because refresh sets the label's text even while rows are
// shown.
QString SgkInvoiceListView::emptyText() const
{
    return m_stack->currentWidget() == m_empty ? m_empty->text() : QString();
}

} // namespace rudo
