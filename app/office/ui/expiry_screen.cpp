/*
 * Shows the expiry register as a filtered list with count tiles, a search field and a history
 * switch. Tiles, search and switch change the filter state and call rebuild, which refreshes the
 * cached register, asks it for the matching item indexes and gives both to the model. The view
 * turns clicks and keys into row signals; the delegate draws the rows and supplies the rectangles
 * for hit testing. Editing and resolving are coroutines that wait for a page or a dialog, and
 * after a successful write the screen rebuilds. Rows are recomputed often, so actions that wait
 * carry a record or its id.
 */
#include "office/ui/expiry_screen.h"

#include "core/background_tasks.h"
#include "core/tr_date.h"
#include "office/office_boxes.h"
#include "office/ui/expiry_form_screen.h"
#include "personal/record_box.h"
#include "system/ui/settings_tiles.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/material_icons.h"
#include "widgets/save_error.h"
#include "widgets/screen_layout.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"
#include "widgets/wrapped_text_height.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace rudo {

namespace {

constexpr int kMaxWidth = 900;
// Row geometry: the card inside its row, the badge, the menu button.
constexpr int kRowHMargin = 12;
constexpr int kRowVMargin = 4;
constexpr int kPadH = 14;
constexpr int kPadV = 10;
constexpr int kBadgeRadius = 20;
constexpr int kGap = 14;
constexpr int kMenuSize = 40;
constexpr int kLineGap = 3;

// Travels in the same action data as the resolution keys, so no resolution key may have this
// value.
const QString kMenuDelete = QStringLiteral("sil");

QFont nameFont() { return TextScale::font(15, QFont::Bold); }
QFont subtitleFont() { return TextScale::font(12.5); }

// --- the rows

class ExpiryRowDelegate : public QStyledItemDelegate {
public:
    // The view is kept because the row width comes from its viewport, and because the focus ink
    // depends on whether the view has the focus.
    explicit ExpiryRowDelegate(QListView* view) : QStyledItemDelegate(view), m_view(view) {}

    // Forgets the fonts' measures (after a change of the fonts).
    void forgetFonts() { m_names.reset(); }

    // The texts' column of a row: between the badge and the menu button.
    static QRect textRect(const QRect& card, bool hasMenu)
    {
        // For a row 400 wide the card spans x 12 to 387. The text starts at 12 + 14 + 40 + 14 = 80
        // and ends at 387 - 14 - 47 = 326 with a menu button, or at 373 without one.
        const int left = card.left() + kPadH + 2 * kBadgeRadius + kGap;
        const int right = card.right() - kPadH - (hasMenu ? kMenuSize + kGap / 2 : 0);
        // On a very narrow card the right edge would fall left of the text's start; the maximum
        // keeps a usable width there.
        return QRect(QPoint(left, card.top() + kPadV), QPoint(std::max(left + 40, right), card.bottom() - kPadV));
    }
    static QRect cardRect(const QRect& row)
    {
        return row.adjusted(kRowHMargin, kRowVMargin, -kRowHMargin, -kRowVMargin);
    }
    static QRect menuRect(const QRect& row)
    {
        const QRect card = cardRect(row);
        // QRect's right edge is inclusive, hence the + 1. In a row 400 wide the button covers x
        // 341 to 380, which is 7 pixels inside the card's edge.
        return {card.right() - kPadH / 2 - kMenuSize + 1, card.center().y() - kMenuSize / 2, kMenuSize, kMenuSize};
    }

    // Measuring wrapped text is the costly part of a layout, so the model is asked first for a
    // height kept for this item at this width. A fresh measurement is handed back to it at the
    // end.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // The floor of 200 gives the texts a sensible width to wrap in while the viewport is still
        // tiny.
        const int width = std::max(200, m_view->viewport()->width());
        const auto* model = qobject_cast<const ExpiryListModel*>(index.model());
        if (model) {
            const int kept = model->keptHeight(index.row(), width);
            // A negative answer means that no height is kept for this width; the row is then
            // measured.
            if (kept >= 0)
                return {width, kept};
        }
        // The height of 1000 is a filler, since just the width of the resulting rectangle is used.
        const QRect text = textRect(cardRect(QRect(0, 0, width, 1000)),
                                    index.data(ExpiryListModel::HasMenuRole).toBool());
        // The measures belong to fonts at one text scale. They are rebuilt at the first use, after
        // forgetFonts, and when the scale factor has changed.
        if (!m_names || m_scale != TextScale::factor()) {
            m_names.emplace(nameFont());
            m_subtitles.emplace(subtitleFont());
            m_scale = TextScale::factor();
        }
        const int nameHeight = m_names->of(index.data(Qt::DisplayRole).toString(), text.width());
        const int subHeight = m_subtitles->of(index.data(ExpiryListModel::SubtitleRole).toString(), text.width());
        // The tallest of the text block, the badge and the menu button decides. With a name of 20
        // and a second line of 17 pixels the block is 20 + 3 + 17 = 40, and the row becomes 40 +
        // 20 + 8 = 68.
        const int content = std::max({nameHeight + kLineGap + subHeight, 2 * kBadgeRadius, kMenuSize});
        const int height = content + 2 * kPadV + 2 * kRowVMargin;
        if (model)
            model->keepHeight(index.row(), width, height);
        return {width, height};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ColorScheme& s = AppTheme::current().scheme;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect card = cardRect(option.rect);
        p->setPen(Qt::NoPen);
        p->setBrush(s.surfaceContainerLow);
        p->drawRoundedRect(QRectF(card), 12, 12);
        // The menu role doubles as the mark of a history row: such rows get no menu glyph, no
        // hover or focus ink, and a wider text column.
        const bool history = !index.data(ExpiryListModel::HasMenuRole).toBool();
        if (!history && (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus))) {
            QColor ink = s.onSurface;
            // The stronger ink needs the focus on the view as well as on the row, which sets the
            // keyboard's row apart from a hovered one.
            ink.setAlphaF(option.state & QStyle::State_HasFocus && m_view->hasFocus() ? 0.10 : 0.05);
            p->setBrush(ink);
            p->drawRoundedRect(QRectF(card), 12, 12);
        }

        // The badge: the level's colour on a disc of it at 18 %.
        const QColor color = index.data(ExpiryListModel::ColorRole).value<QColor>();
        const QRect disc(card.left() + kPadH, card.center().y() - kBadgeRadius, 2 * kBadgeRadius, 2 * kBadgeRadius);
        QColor discColor = color;
        discColor.setAlphaF(0.18);
        p->setBrush(discColor);
        p->drawEllipse(disc);
        p->setFont(MaterialIcons::font(scaled(20)));
        p->setPen(color);
        p->drawText(disc, Qt::AlignCenter, MaterialIcons::resolve(index.data(ExpiryListModel::IconRole).toString()));

        // The name and the second line, centred as a block.
        const QRect text = textRect(card, !history);
        const QString name = index.data(Qt::DisplayRole).toString();
        const QString subtitle = index.data(ExpiryListModel::SubtitleRole).toString();
        // Wraps at the same column width that sizeHint used, so the lines break as they were
        // measured. The height of 1 << 20 just means no limit.
        const QRect nameBox =
            QFontMetrics(nameFont()).boundingRect(QRect(0, 0, text.width(), 1 << 20), Qt::TextWordWrap, name);
        const QRect subBox =
            QFontMetrics(subtitleFont()).boundingRect(QRect(0, 0, text.width(), 1 << 20), Qt::TextWordWrap, subtitle);
        const int block = nameBox.height() + kLineGap + subBox.height();
        // A block lower than the column is centred; a taller one starts at the top and does not
        // move up out of the card.
        const int top = text.top() + std::max(0, (text.height() - block) / 2);
        p->setFont(nameFont());
        p->setPen(s.onSurface);
        p->drawText(QRect(text.left(), top, text.width(), nameBox.height()), Qt::TextWordWrap | Qt::AlignLeft, name);
        p->setFont(subtitleFont());
        p->setPen(s.onSurfaceVariant);
        p->drawText(QRect(text.left(), top + nameBox.height() + kLineGap, text.width(), subBox.height()),
                    Qt::TextWordWrap | Qt::AlignLeft, subtitle);

        // The menu button is paint and not a widget. Clicks on it are recognised in
        // ExpiryRowView::mouseReleaseEvent with the same menuRect, so both must keep using that
        // function.
        if (!history) {
            p->setFont(MaterialIcons::font(scaled(22)));
            p->setPen(s.onSurfaceVariant);
            p->drawText(menuRect(option.rect), Qt::AlignCenter, MaterialIcons::resolve(QStringLiteral("more_vert")));
        }
        p->restore();
    }

private:
    QListView* m_view;
    // Mutable because sizeHint is const and fills these on demand. They are optional so that they
    // can be dropped and built again with new fonts.
    mutable std::optional<WrappedTextHeight> m_names;
    mutable std::optional<WrappedTextHeight> m_subtitles;
    mutable double m_scale = 0;
};

} // namespace

// --- a tile of the numbers

class ExpiryStatTile : public QWidget {
public:
    // A clickable tile painted by hand: it takes the focus by Tab or click, and its count label is
    // named after the key with "-count" appended.
    ExpiryStatTile(const QString& key, const QString& label, const QColor& color, QWidget* parent)
        : QWidget(parent), m_color(color)
    {
        setObjectName(key);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(label);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(8, 10, 8, 10);
        column->setSpacing(2);
        m_count = new QLabel(QStringLiteral("0"), this);
        m_count->setObjectName(key + QStringLiteral("-count"));
        m_count->setAlignment(Qt::AlignCenter);
        TextScale::setFont(m_count, 22, QFont::ExtraBold);
        setTextColor(m_count, color);
        column->addWidget(m_count);
        auto* text = new QLabel(label, this);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        TextScale::setFont(text, 11.5);
        column->addWidget(text);
    }

    void setCount(int count) { m_count->setText(QString::number(count)); }
    void setMarked(bool marked)
    {
        // The mark exists just in the painting, so a repaint has to be requested.
        m_marked = marked;
        update();
    }
    bool isMarked() const { return m_marked; }
    // May be empty; the mouse and key handlers test it before calling.
    std::function<void()> onTap;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_color;
        fill.setAlphaF(m_marked ? 0.28 : 0.12);
        p.setBrush(fill);
        if (m_marked)
            p.setPen(QPen(m_color, 1.5));
        else
            p.setPen(Qt::NoPen);
        // The inset of 0.75 is half the 1.5 pen, so the border of a marked tile lies fully inside
        // the widget and is not cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
        if (hasFocus()) {
            p.setPen(QPen(AppTheme::current().scheme.primary, 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), 10, 10);
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Acts on release inside the tile, so dragging off it before letting go cancels the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            && onTap) {
            // Handled keys stop here; without a handler, and for other keys, the base class
            // decides.
            onTap();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    QColor m_color;
    QLabel* m_count;
    bool m_marked = false;
};

QColor expiryLevelColor(ExpiryLevel level)
{
    switch (level) {
    case ExpiryLevel::expired:
        return QColor(0xD3, 0x2F, 0x2F);
    case ExpiryLevel::within30:
        return QColor(0xF4, 0x51, 0x1E);
    case ExpiryLevel::within90:
        return QColor(0xFF, 0x8F, 0x00);
    case ExpiryLevel::ok:
        return QColor(0x38, 0x8E, 0x3C);
    }
    // Reached just for a value outside the enum. Leaving out a default case lets the compiler warn
    // when a new level has no colour.
    return QColor(0x38, 0x8E, 0x3C);
}

// --- model

void ExpiryListModel::setRows(std::shared_ptr<const ExpiryRegister> data, std::vector<int> rows, bool history,
                              const QDateTime& now)
{
    // Compares the register by pointer, before data is moved from. The same register and the same
    // side mean that an index in rows still names the same item.
    const bool sameSide = data == m_data && history == m_history;
    if (sameSide && rows == m_rows) {
        m_now = now; // the same day: the register would be another one otherwise
        return;
    }
    beginResetModel();
    // Heights are kept per item and not per row, so they outlive a new filter or search: when the
    // rows shrink from {0, 1, 2} to {2}, row 0 finds the height of item 2. Another register or the
    // other side gives the indexes a new meaning, so the heights must go.
    if (!sameSide)
        m_heights.clear();
    // The model holds its own share of the register, so the items behind its rows stay alive even
    // after the cache has moved on to a newer one.
    m_data = std::move(data);
    m_rows = std::move(rows);
    m_history = history;
    m_now = now;
    endResetModel();
}

// Searches the shown rows, so the answer is -1 for a record that is gone and also for one hidden
// by the filter.
int ExpiryListModel::rowOf(const QString& id) const
{
    for (int row = 0; row < rowCount(); ++row)
        if (itemAt(row).id == id)
            return row;
    return -1;
}

int ExpiryListModel::keptHeight(int row, int width) const { return m_heights.at(size_t(m_rows[size_t(row)]), width); }

void ExpiryListModel::keepHeight(int row, int width, int height) const
{
    // Passes the number of items on the current side, not of shown rows, because the item index
    // can be larger than the row count.
    m_heights.keep(size_t(m_rows[size_t(row)]), m_data->items(m_history).size(), width, height);
}

void ExpiryListModel::forgetHeights() const { m_heights.clear(); }

// A valid parent is a row, and rows of a flat list have no children.
int ExpiryListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

// Builds the second line from parts and leaves out an empty lot or location. An item for March
// 2027 with 2 pieces, lot AB1 and location "Raf 3" gives "SKT 03/2027", the time left, "2 adet",
// "Lot AB1" and "Raf 3", joined by middle dots.
QString ExpiryListModel::subtitleOf(const ExpiryItem& item, bool history, const QDateTime& now)
{
    QStringList parts{QStringLiteral("SKT ") + pad2(item.month) + QLatin1Char('/') + QString::number(item.year)};
    if (history) {
        // A reason outside the table (never written by this program) shows as stored.
        const QString reason = item.resolution.value_or(QString());
        // A resolved item without a resolution time shows the date it was added.
        parts << expiryResolutionLabel(reason).value_or(reason) + QStringLiteral(" · ")
                     + formatDateShort(item.resolvedAt.value_or(item.addedAt));
    } else {
        parts << expiryLeftText(item.daysLeft(now));
    }
    parts << QString::number(item.quantity) + QStringLiteral(" adet");
    if (!item.lot.isEmpty())
        parts << QStringLiteral("Lot ") + item.lot;
    if (!item.location.isEmpty())
        parts << item.location;
    return parts.join(QStringLiteral(" · "));
}

QVariant ExpiryListModel::data(const QModelIndex& index, int role) const
{
    // The row check comes before itemAt, which needs an index within the rows.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ExpiryItem& item = itemAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return item.name;
    case KeyRole:
        return QStringLiteral("exp-") + item.id;
    case MenuKeyRole:
        return m_history ? QString() : QStringLiteral("exp-menu-") + item.id;
    case IdRole:
        return item.id;
    case SubtitleRole:
        return subtitleOf(item, m_history, m_now);
    case IconRole:
        return m_history ? QStringLiteral("inventory_2") : QStringLiteral("event_busy");
    case ColorRole:
        // The level is worked out for the time given to setRows, so the colour agrees with the
        // texts and does not drift between two rebuilds.
        return expiryLevelColor(item.level(m_now));
    case HasMenuRole:
        return !m_history;
    case Qt::AccessibleTextRole:
        return item.name + QStringLiteral(", ") + subtitleOf(item, m_history, m_now);
    default:
        return {};
    }
}

// --- view

ExpiryRowView::ExpiryRowView(QWidget* parent) : QListView(parent)
{
    // The view owns its delegate. event later casts it back to ExpiryRowDelegate without a check,
    // so no other delegate type may be installed.
    setItemDelegate(new ExpiryRowDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setResizeMode(QListView::Adjust);
    // Rows differ in height with their wrapped lines, so the view must not take the first row's
    // size for the others.
    setUniformItemSizes(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    // Mouse moves without a pressed button are needed for the hover ink in the delegate's paint.
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
}

QRect ExpiryRowView::menuRectOf(int row) const
{
    // The result is in viewport coordinates, like visualRect, so a caller maps it from the
    // viewport and not from the view.
    return ExpiryRowDelegate::menuRect(visualRect(model()->index(row, 0)));
}

// Shrinks the viewport from below, which leaves a strip for the floating button so that it does
// not cover the last row when scrolled to the end.
void ExpiryRowView::setBottomRoom(int pixels) { setViewportMargins(0, 0, 0, pixels); }

void ExpiryRowView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Remembers the pressed row for the release. The persistent index becomes invalid if the model
    // is reset in between, so such a release does not count as a tap on whatever row is there now.
    m_pressed = event->button() == Qt::LeftButton ? QPersistentModelIndex(index) : QPersistentModelIndex();
    QListView::mousePressEvent(event);
}

void ExpiryRowView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    // Press and release must hit the same row with the left button; sliding to another row is no
    // tap.
    const bool tap = event->button() == Qt::LeftButton && index.isValid() && index == m_pressed;
    m_pressed = QPersistentModelIndex();
    QListView::mouseReleaseEvent(event);
    // The row is larger than its card, so clicks in the margins around the card are ignored.
    if (!tap || !ExpiryRowDelegate::cardRect(visualRect(index)).contains(pos))
        return;
    // Menu or row, not both: a click on the dots does not also open the form. History rows have no
    // menu, so the whole card counts as the row.
    if (index.data(ExpiryListModel::HasMenuRole).toBool()
        && ExpiryRowDelegate::menuRect(visualRect(index)).contains(pos))
        emit menuTapped(index.row());
    else
        emit rowTapped(index.row());
}

void ExpiryRowView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            emit rowTapped(current.row());
            return;
        case Qt::Key_Menu:
            // Sent for history rows too; openRowMenu turns those away.
            emit menuTapped(current.row());
            return;
        default:
            break;
        }
    }
    QListView::keyPressEvent(event);
}

bool ExpiryRowView::event(QEvent* event)
{
    // Row heights follow the text scale and the width (wrapped lines).
    if (event->type() == QEvent::ApplicationFontChange || event->type() == QEvent::FontChange) {
        // The heights and the delegate's font measures are both out of date after a font change.
        // Dropping one alone would lay the rows out with old numbers.
        if (auto* rows = qobject_cast<ExpiryListModel*>(model()))
            rows->forgetHeights();
        static_cast<ExpiryRowDelegate*>(itemDelegate())->forgetFonts();
        scheduleDelayedItemsLayout();
    } else if (event->type() == QEvent::Resize) {
        scheduleDelayedItemsLayout();
    }
    return QListView::event(event);
}

bool ExpiryRowView::viewportEvent(QEvent* event)
{
    // The scroll bar coming or going narrows or widens the rows without a
    // resize of the view itself.
    if (event->type() == QEvent::Resize) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        // A change of height alone does not rewrap the texts, so it needs no new layout here.
        if (resize->size().width() != resize->oldSize().width())
            scheduleDelayedItemsLayout();
    }
    return QListView::viewportEvent(event);
}

// --- screen

ExpiryScreen::ExpiryScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("expiryScreen"));
    setWindowTitle(QStringLiteral("SKT / Stok Takibi"));
    const ColorScheme& s = AppTheme::current().scheme;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* bar = new AppBar(QStringLiteral("SKT / Stok Takibi"), this);
    QToolButton* copy = appBarGlyphButton(QStringLiteral("content_copy"), QStringLiteral("Listeyi kopyala"),
                                          QStringLiteral("exp-copy"), bar);
    connect(copy, &QToolButton::clicked, this, &ExpiryScreen::copyList);
    bar->addAction(copy);
    root->addWidget(bar);

    // The head: tiles, total, search, history switch; at most kMaxWidth, centred.
    auto* headRow = new QHBoxLayout;
    headRow->setContentsMargins(0, 0, 0, 0);
    auto* head = new QWidget(this);
    head->setMaximumWidth(kMaxWidth);
    headRow->addWidget(head);
    root->addLayout(headRow);
    auto* column = new QVBoxLayout(head);
    column->setContentsMargins(12, 12, 12, 4);
    column->setSpacing(8);

    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    // The order expired, 30, 90 is repeated in rebuild, where counts and marks are assigned by
    // position. A reordering has to be made in both places.
    const struct {
        const char* key;
        const char* label;
        ExpiryLevel level;
        ExpiryFilter filter;
    } specs[] = {{"stat-expired", "SKT dolmuş", ExpiryLevel::expired, ExpiryFilter::expired},
                 {"stat-30", "30 gün içinde", ExpiryLevel::within30, ExpiryFilter::soon30},
                 {"stat-90", "90 gün içinde", ExpiryLevel::within90, ExpiryFilter::soon90}};
    for (int i = 0; i < 3; ++i) {
        m_tiles[i] = new ExpiryStatTile(QString::fromUtf8(specs[i].key), QString::fromUtf8(specs[i].label),
                                        expiryLevelColor(specs[i].level), head);
        // Copied into a local so that the handler holds its own value; specs ends with the
        // constructor.
        const ExpiryFilter filter = specs[i].filter;
        m_tiles[i]->onTap = [this, filter] { tapTile(filter); };
        tiles->addWidget(m_tiles[i], 1);
    }
    column->addLayout(tiles);

    m_total = textLabel({}, 12, head, QStringLiteral("muted"));
    m_total->setObjectName(QStringLiteral("exp-total"));
    column->addWidget(m_total);

    m_search = new QLineEdit(head);
    m_search->setObjectName(QStringLiteral("exp-search"));
    m_search->setPlaceholderText(QStringLiteral("Ürün, lot, barkod veya raf ara"));
    m_search->setAccessibleName(QStringLiteral("Ürün, lot, barkod veya raf ara"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(MaterialIcons::icon(QStringLiteral("search"), s.onSurfaceVariant), QLineEdit::LeadingPosition);
    TextScale::setFont(m_search, 14);
    // Runs rebuild at each change of the text. rebuild uses the model and the list, which are
    // created further down, so the search text must not be set before they exist.
    connect(m_search, &QLineEdit::textChanged, this, &ExpiryScreen::rebuild);
    column->addWidget(m_search);

    m_historySwitch = new SwitchTile(QStringLiteral("history"), QStringLiteral("Stoktan çıkanları göster (geçmiş)"), {},
                                     false, head);
    m_historySwitch->toggle()->setObjectName(QStringLiteral("exp-history"));
    m_historySwitch->layout()->setContentsMargins(4, 0, 4, 0);
    // Listens to clicked and not toggled, so the setChecked in rebuild does not come back here as
    // a user action.
    connect(m_historySwitch->toggle(), &QAbstractButton::clicked, this, [this](bool on) { setHistory(on); });
    column->addWidget(m_historySwitch);

    // The body: the rows (or the empty text), the footer note below them.
    auto* bodyRow = new QHBoxLayout;
    bodyRow->setContentsMargins(0, 0, 0, 0);
    auto* bodyHost = new QWidget(this);
    bodyHost->setMaximumWidth(kMaxWidth);
    bodyRow->addWidget(bodyHost);
    root->addLayout(bodyRow, 1);
    auto* bodyColumn = new QVBoxLayout(bodyHost);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);

    m_body = new QStackedWidget(bodyHost);
    m_model = new ExpiryListModel(this);
    m_list = new ExpiryRowView(m_body);
    m_list->setObjectName(QStringLiteral("exp-list"));
    m_list->setModel(m_model);
    connect(m_list, &ExpiryRowView::rowTapped, this, [this](int row) {
        if (m_model->history() || row < 0 || row >= m_model->rowCount())
            return;
        // edit takes the item by value, so the coroutine works on its own copy while the model may
        // be reset.
        startDetached(edit(m_model->itemAt(row)), QStringLiteral("ExpiryScreen.edit"));
    });
    connect(m_list, &ExpiryRowView::menuTapped, this, &ExpiryScreen::openRowMenu);
    m_body->addWidget(m_list);
    m_empty = new QLabel(m_body);
    m_empty->setObjectName(QStringLiteral("exp-empty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setContentsMargins(32, 24, 32, 24);
    m_empty->setProperty("textRole", QStringLiteral("muted"));
    TextScale::setFont(m_empty, 14);
    m_body->addWidget(m_empty);
    bodyColumn->addWidget(m_body, 1);

    auto* footer = textLabel(QStringLiteral("SKT \"AA/YYYY\" olarak girilir ve o ayın son gününe kadar geçerli "
                                            "sayılır. Bu liste yalnızca sizin bilginiz içindir; ürünün gerçek "
                                            "etiketi esastır."),
                             12, bodyHost, QStringLiteral("muted"));
    footer->setObjectName(QStringLiteral("exp-footer"));
    footer->setTextFormat(Qt::RichText);
    // The line height can be set just through rich text, so the plain text is read back, escaped
    // and wrapped; the escaping turns its quotation marks into entities.
    footer->setText(QStringLiteral("<div style=\"line-height: 135%;\">%1</div>").arg(footer->text().toHtmlEscaped()));
    footer->setContentsMargins(16, 6, 16, 10);
    bodyColumn->addWidget(footer);

    // The floating "Ürün ekle" over the foot of the rows.
    m_add = new QPushButton(QStringLiteral("Ürün ekle"), m_body);
    m_add->setObjectName(QStringLiteral("exp-add"));
    m_add->setIcon(MaterialIcons::icon(QStringLiteral("add"), s.onPrimaryContainer, 22));
    m_add->setCursor(Qt::PointingHandCursor);
    TextScale::setFont(m_add, 14, QFont::DemiBold);
    m_add->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 16px;"
                       " padding: 14px 20px; }"
                       "QPushButton:hover { background: %3; }")
            .arg(s.primaryContainer.name(), s.onPrimaryContainer.name(), s.primaryContainer.darker(108).name()));
    connect(m_add, &QPushButton::clicked, this,
            [this] { startDetached(edit(std::nullopt), QStringLiteral("ExpiryScreen.add")); });
    m_body->installEventFilter(this);

    // Comes last because it touches the tiles, switch, model, list, empty label and button made
    // above.
    rebuild();
}

QString ExpiryScreen::emptyText() const { return m_body->currentWidget() == m_empty ? m_empty->text() : QString(); }

bool ExpiryScreen::eventFilter(QObject* watched, QEvent* event)
{
    // A layout request is included because the button's own size can change, for instance with its
    // font, while the body keeps its size.
    if (watched == m_body && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        placeAddButton();
    return QWidget::eventFilter(watched, event);
}

void ExpiryScreen::placeAddButton()
{
    m_add->adjustSize();
    // In a body of 800 by 500, a button of 140 by 48 goes to x 800 - 140 - 16 = 644 and y 500 - 48
    // - 12 = 440, and the list keeps 48 + 16 = 64 pixels free below.
    const QSize size = m_add->sizeHint();
    m_add->setGeometry(m_body->width() - size.width() - 16, m_body->height() - size.height() - 12, size.width(),
                       size.height());
    m_add->raise();
    m_list->setBottomRoom(size.height() + 16);
}

void ExpiryScreen::rebuild()
{
    // One time serves the refresh and the rows, so the counts, colours and remaining days on the
    // screen belong to the same moment.
    const QDateTime now = TrClock::now();
    m_cache.refresh(now);
    const std::shared_ptr<const ExpiryRegister>& data = m_cache.data();
    const ExpiryCounts& counts = data->counts;
    m_tiles[0]->setCount(counts.expired);
    m_tiles[1]->setCount(counts.within30);
    m_tiles[2]->setCount(counts.within90);
    const ExpiryFilter marks[] = {ExpiryFilter::expired, ExpiryFilter::soon30, ExpiryFilter::soon90};
    // The history side is not filtered by a tile's mark on screen, so no tile looks selected while
    // it is shown.
    for (int i = 0; i < 3; ++i)
        m_tiles[i]->setMarked(!m_history && m_filter == marks[i]);
    m_total->setText(QStringLiteral("Stokta ") + QString::number(counts.items) + QStringLiteral(" kayıt · ")
                     + QString::number(counts.units) + QStringLiteral(" adet"));
    m_historySwitch->toggle()->setChecked(m_history);
    // The register returns indexes into its items for the filter, side and search text; the model
    // keeps these next to the register they belong to.
    m_model->setRows(data, data->rows(m_filter, m_history, m_search->text()), m_history, now);
    // A locked box reads as empty: say why and offer no product that could not be kept.
    const QString locked = lockedSectionText({kExpiryBox});
    m_add->setVisible(locked.isEmpty());
    if (m_model->rowCount() > 0) {
        m_body->setCurrentWidget(m_list);
    } else {
        // The reason for a locked box comes first, because the other two texts would claim that
        // nothing is stored.
        m_empty->setText(!locked.isEmpty() ? locked
                         : m_history       ? QStringLiteral("Geçmiş kayıt yok.")
                                           : QStringLiteral("Gösterilecek kayıt yok."));
        m_body->setCurrentWidget(m_empty);
    }
    // Changing the current page can bring that page to the front, which would cover the button.
    m_add->raise();
}

void ExpiryScreen::tapTile(ExpiryFilter filter)
{
    // A tile counts items in stock, so a tap leaves the history. Tapping the tile of the current
    // filter drops the filter: 30 days, tapped again, gives the full list.
    m_history = false;
    m_filter = m_filter == filter ? ExpiryFilter::all : filter;
    rebuild();
}

void ExpiryScreen::setHistory(bool on)
{
    m_history = on;
    rebuild();
}

void ExpiryScreen::copyList()
{
    // The text comes from the repository and not from the model, so the tile filter and the search
    // do not narrow what is copied.
    const QString text = ExpiryRepository().summaryText(TrClock::now());
    QGuiApplication::clipboard()->setText(text);
    // Without a host the message is skipped; the text is on the clipboard by then.
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->showMessage(QStringLiteral("Stok listesi kopyalandı."), 4000);
}

void ExpiryScreen::openRowMenu(int row)
{
    if (m_model->history() || row < 0 || row >= m_model->rowCount())
        return;
    // The id is remembered and not the row, because the list may be rebuilt while the menu is open
    // and the row could then name another record.
    const QString id = m_model->itemAt(row).id;
    if (m_menu)
        m_menu->close();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("exp-menu-") + id);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const auto& [key, label] : expiryResolutionReasons()) {
        QAction* a = menu->addAction(label);
        a->setData(key);
    }
    QAction* del = menu->addAction(QStringLiteral("Kaydı sil"));
    del->setData(kMenuDelete);
    connect(menu, &QMenu::triggered, this,
            [this, id](QAction* action) { runMenuValue(id, action->data().toString()); });
    m_menu = menu;
    const QRect area = m_list->menuRectOf(row);
    // popup returns at once and the choice arrives later through the triggered signal, so nothing
    // after this line may expect a result.
    menu->popup(m_list->viewport()->mapToGlobal(area.bottomLeft()));
}

void ExpiryScreen::runMenuValue(const QString& id, const QString& value)
{
    // Looks the record up again; if it has meanwhile left the shown rows, the choice is dropped.
    const int row = m_model->rowOf(id);
    if (row < 0)
        return;
    if (value == kMenuDelete) {
        deleteRecord(id);
        return;
    }
    startDetached(resolveRecord(m_model->itemAt(row), value), QStringLiteral("ExpiryScreen.resolve"));
}

void ExpiryScreen::deleteRecord(const QString& id)
{
    // The list is rebuilt just after a successful removal; on failure it stays as it was.
    if (guardedWriteSync(
            this, [id] { ExpiryRepository().remove(id); }, QStringLiteral("Silinemedi")))
        rebuild();
}

// Takes the item and the reason by value. A coroutine's reference parameters could dangle across
// the wait, while copies live in its frame.
QCoro::Task<> ExpiryScreen::resolveRecord(ExpiryItem item, QString reason)
{
    QPointer<ExpiryScreen> self(this);
    const QString label = expiryResolutionLabel(reason).value_or(reason);
    // A QPointer, because the dialog belongs to its parent and can be destroyed with it during the
    // wait.
    QPointer<QDialog> d = new QDialog(dialogParent(this));
    d->setObjectName(QStringLiteral("exp-resolve-dialog"));
    d->setWindowTitle(label + QLatin1Char('?'));
    d->setMinimumWidth(360);
    auto* layout = new QVBoxLayout(d);
    layout->setContentsMargins(24, 20, 24, 12);
    layout->setSpacing(14);
    auto* title = plainLabel(label + QLatin1Char('?'), 18, d, QFont::DemiBold);
    title->setObjectName(QStringLiteral("dialogTitle"));
    layout->addWidget(title);
    auto* content = plainLabel(QLatin1Char('"') + item.name + QStringLiteral("\" (") + QString::number(item.quantity)
                                   + QStringLiteral(" adet) stoktan çıkarılır; geçmişte görünür."),
                               14, d);
    content->setObjectName(QStringLiteral("dialogContent"));
    // As plain text, a product name containing markup is shown as typed and not interpreted.
    content->setTextFormat(Qt::PlainText);
    layout->addWidget(content);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* cancel = makeTextButton(QStringLiteral("Vazgeç"), d);
    QPushButton* confirm = makeFilledButton(QStringLiteral("Onayla"), d);
    confirm->setObjectName(QStringLiteral("exp-confirm"));
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, d, &QDialog::accept);
    const int code = co_await showDialog(d);
    // Deleted by hand, since the parent would otherwise keep the closed dialog until its own end.
    if (d)
        d->deleteLater();
    // Writes nothing unless the user confirmed and the screen still exists.
    if (code != QDialog::Accepted || !self)
        co_return;
    const QString id = item.id;
    if (guardedWriteSync(self, [id, reason] { ExpiryRepository().resolve(id, reason); }))
        self->rebuild();
}

// No item means a new record. The coroutine ends early without a shell, before the form is
// created, so no form is left without an owner.
QCoro::Task<> ExpiryScreen::edit(std::optional<ExpiryItem> item)
{
    QPointer<ExpiryScreen> self(this);
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    const QDateTime now = TrClock::now();
    auto* form = new ExpiryFormScreen(item, now);
    const QVariant result = co_await shell->push(form);
    if (!self)
        co_return;
    // A form closed without a save gives no true value, and the list is then left alone.
    if (result.toBool())
        self->rebuild();
}

} // namespace rudo
