/*
 * Sorts reminders into a flat list of heading and entry rows, and draws those rows as headings and
 * wrapped cards. setEntries keeps the entries as given and builds a second list of rows that point
 * into them by index; data answers a role from the row, and the delegate gets its texts and
 * colours through those roles. sizeHint and paint both measure a card through layout, so the
 * height reserved for a row fits what is drawn in it as long as both see the same width, texts and
 * text scale.
 */
#include "personal_hub/ui/reminder_list_model.h"

#include "widgets/app_theme.h"
#include "widgets/list_card_delegate.h"
#include "widgets/material_icons.h"

#include <QFontMetrics>
#include <QListView>
#include <QPainter>
#include <algorithm>

namespace rudo {
namespace {

constexpr int kHMargin = 8;  // card to row edge
constexpr int kVMargin = 4;  // card to row edge: 8 between cards
constexpr int kPadding = 12; // inside the card
constexpr int kAvatar = 40;  // disc diameter at text scale 1
constexpr int kGlyph = 22;
constexpr int kSpacing = 14; // disc to texts
constexpr int kLineSpacing = 2;
constexpr int kHeadingTop = 14;
constexpr int kHeadingBottom = 6;

QFont titleFont() { return TextScale::font(15, QFont::Bold); }
QFont messageFont() { return TextScale::font(13); }
QFont moduleFont() { return TextScale::font(12); }
QFont headingFont() { return TextScale::font(12, QFont::ExtraBold); }

// Measures text against a box 100000 high, so that only the width limits it. A width below 1 is
// raised to 1, which keeps the box valid while the view is still very narrow.
int wrappedHeight(const QFont& font, const QString& text, int width)
{
    const QFontMetrics fm(font);
    return fm.boundingRect(QRect(0, 0, std::max(width, 1), 100000), Qt::TextWordWrap, text).height();
}

} // namespace

// Rows refer to entries by index, so the two vectors must change together. With urgencies soon,
// overdue, soon the rows become: heading overdue (1), entry 1, heading soon (2), entry 0, entry 2.
// The entries themselves are not reordered.
void ReminderListModel::setEntries(std::vector<ReminderEntry> entries)
{
    // The reset brackets both changes, so views drop their old indexes instead of asking for rows
    // that no longer exist.
    beginResetModel();
    m_entries = std::move(entries);
    m_rows.clear();
    // The order of this list is the order of the groups on screen.
    for (const ReminderUrgency urgency : {ReminderUrgency::overdue, ReminderUrgency::today, ReminderUrgency::soon}) {
        std::vector<int> members;
        for (int i = 0; i < int(m_entries.size()); ++i)
            if (m_entries[i].urgency == urgency)
                members.push_back(i);
        if (members.empty())
            continue;
        m_rows.push_back({-1, urgency, int(members.size())});
        for (int i : members)
            m_rows.push_back({i, urgency, 0});
    }
    endResetModel();
}

int ReminderListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant ReminderListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row& row = m_rows[index.row()];
    // Headings carry entry -1 and must be answered here, before the row is used as an index into
    // m_entries. Roles a heading lacks, such as ReminderId, give an empty value.
    if (row.entry < 0) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return headingText(row.urgency, row.count);
        case IsHeading:
            return true;
        case Color:
            return headingColor(row.urgency);
        default:
            return {};
        }
    }
    const ReminderEntry& e = m_entries[row.entry];
    switch (role) {
    case Qt::DisplayRole:
    case Title:
        return e.subtitle;
    case Qt::AccessibleTextRole:
        return e.subtitle + QLatin1Char('\n') + e.message + QLatin1Char('\n') + e.module;
    case IsHeading:
        return false;
    case Icon:
        return e.icon;
    case Color:
        return e.color;
    case Message:
        return e.message;
    case Module:
        return e.module;
    case ReminderId:
        return e.id;
    default:
        return {};
    }
}

QString ReminderListModel::headingText(ReminderUrgency urgency, int count)
{
    // Indexed by the enum's value, so overdue, today and soon must stay 0, 1 and 2.
    static const QString names[] = {QStringLiteral("Geciken"), QStringLiteral("Bugün"), QStringLiteral("Yaklaşan")};
    return names[int(urgency)] + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')');
}

QColor ReminderListModel::headingColor(ReminderUrgency urgency)
{
    switch (urgency) {
    case ReminderUrgency::overdue:
        return QColor(0xE53935);
    case ReminderUrgency::today:
        return QColor(0xFB8C00);
    case ReminderUrgency::soon:
        break;
    }
    return QColor(0x43A047);
}

// The view becomes the delegate's parent and so deletes it; setItemDelegate alone does not take
// ownership.
ReminderCardDelegate::ReminderCardDelegate(QListView* view) : QStyledItemDelegate(view), m_view(view) {}

int ReminderCardDelegate::rowWidth() const { return m_view->viewport()->width(); }

// Works downwards from the row's top left corner and sets the card's height last, so the height of
// rowRect does not matter. In a row 400 wide at text scale 1 the card spans 8 to 391, the texts
// start at 8 + 12 + 40 + 14 = 74 and wrap at 391 - 12 - 74 = 305.
ReminderCardDelegate::Layout ReminderCardDelegate::layout(const QRect& rowRect, const QModelIndex& index) const
{
    Layout l;
    const double f = TextScale::factor();
    const int avatar = int(kAvatar * f);
    l.card = rowRect.adjusted(kHMargin, kVMargin, -kHMargin, -kVMargin);
    const int textLeft = l.card.left() + kPadding + avatar + kSpacing;
    const int textWidth = std::max(l.card.right() - kPadding - textLeft, 1);
    int y = l.card.top() + kPadding;
    const int titleH = wrappedHeight(titleFont(), index.data(ReminderListModel::Title).toString(), textWidth);
    l.title = QRect(textLeft, y, textWidth, titleH);
    y += titleH + kLineSpacing;
    const int messageH = wrappedHeight(messageFont(), index.data(ReminderListModel::Message).toString(), textWidth);
    l.message = QRect(textLeft, y, textWidth, messageH);
    y += messageH + kLineSpacing;
    const int moduleH = wrappedHeight(moduleFont(), index.data(ReminderListModel::Module).toString(), textWidth);
    l.module = QRect(textLeft, y, textWidth, moduleH);
    const int textBottom = y + moduleH;
    // The disc sets the least height: texts 30 high at scale 1 still give a content of 40 and a
    // card of 64.
    const int contentH = std::max(textBottom - (l.card.top() + kPadding), avatar);
    l.card.setHeight(contentH + 2 * kPadding);
    l.avatar = QRect(l.card.left() + kPadding, l.card.top() + kPadding, avatar, avatar);
    return l;
}

QSize ReminderCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const int width = rowWidth();
    if (index.data(ReminderListModel::IsHeading).toBool())
        return {width, kHeadingTop + QFontMetrics(headingFont()).height() + kHeadingBottom};
    // A height of 0 will do, since layout replaces it; the vertical margins it took off are added
    // back below.
    const Layout l = layout(QRect(0, 0, width, 0), index);
    return {width, l.card.height() + 2 * kVMargin};
}

void ReminderCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::TextAntialiasing);
    if (index.data(ReminderListModel::IsHeading).toBool()) {
        p->setFont(headingFont());
        p->setPen(index.data(ReminderListModel::Color).value<QColor>());
        // Takes off the same top and bottom space that sizeHint added, which leaves the font's
        // height for the text.
        const QRect r = option.rect.adjusted(kHMargin + 4, kHeadingTop, -kHMargin, -kHeadingBottom);
        p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
        p->restore();
        return;
    }
    const ColorScheme& s = AppTheme::current().scheme;
    const Layout l = layout(option.rect, index);
    ListCardDelegate::paintCardBackground(p, l.card, s.surfaceContainerLow, option.state);

    const QColor color = index.data(ReminderListModel::Color).value<QColor>();
    // The disc is a faint copy of the entry's colour; the glyph on it keeps the full colour.
    QColor disc = color;
    disc.setAlphaF(0.18);
    p->setPen(Qt::NoPen);
    p->setBrush(disc);
    p->drawEllipse(l.avatar);
    ListCardDelegate::paintGlyph(p, l.avatar, index.data(ReminderListModel::Icon).toString(),
                                 int(kGlyph * TextScale::factor()), color);

    // The pen was switched off to draw the disc without an outline, so it has to be set again
    // before the texts.
    p->setPen(s.onSurface);
    p->setFont(titleFont());
    p->drawText(l.title, Qt::TextWordWrap, index.data(ReminderListModel::Title).toString());
    p->setFont(messageFont());
    p->drawText(l.message, Qt::TextWordWrap, index.data(ReminderListModel::Message).toString());
    p->setPen(s.onSurfaceVariant);
    p->setFont(moduleFont());
    p->drawText(l.module, Qt::TextWordWrap, index.data(ReminderListModel::Module).toString());
    p->restore();
}

} // namespace rudo
