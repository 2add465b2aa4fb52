/*
 * Builds the panels around the home screen's card grid: counts with notices, reminders, release
 * notes, and the footer with its version chip. The panels read their data in the constructor and
 * keep no link to the stores, so newer data needs a newly built panel. Reminders from locked
 * sources are reported as missing through missingDashboardRemindersText instead of being silently
 * left out. Release notes appear twice: in full in UpdatesPanel, drawn by BulletLines, and
 * shortened in the dialog that a click on the chip opens.
 */
#include "home/home_panels.h"

#include "accounts/auth_controller.h"
#include "accounts/user_access.h"
#include "central/ui/home_central_panels.h"
#include "core/app_version.h"
#include "home/home_header.h"
#include "personal/record_box.h"
#include "personal/reminder_service.h"
#include "personal/ui/home_life_day_banner.h"
#include "reference/code_list_store.h"
#include "reference/content_store.h"
#include "reference/menu_store.h"
#include "system/release_notes.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/material_icons.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <vector>

namespace rudo {
namespace {

const QColor kAmber(0xFF, 0xCA, 0x28);

// A full-width rounded block in the theme's highest surface-container colour.
QWidget* card(const QString& name, QWidget* parent)
{
    // The name serves as object name and as the "#name" selector, which keeps the background and
    // the rounding off the block's children. It therefore has to be usable as a style sheet id.
    // The colour is fixed when the block is built.
    auto* block = new QWidget(parent);
    block->setObjectName(name);
    block->setAttribute(Qt::WA_StyledBackground);
    block->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 12px; }")
                             .arg(name, AppTheme::current().scheme.surfaceContainerHighest.name()));
    return block;
}

QLabel* label(const QString& text, double size, QFont::Weight weight, QWidget* parent, const QColor& color = {})
{
    auto* l = new QLabel(text, parent);
    TextScale::setFont(l, size, weight);
    // Without a valid colour no style sheet is set and the label keeps the palette's text colour.
    // HexArgb carries the alpha along, which the plain colour name would drop.
    if (color.isValid())
        l->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    return l;
}

QWidget* countCell(const QString& glyph, int value, const QString& word, QWidget* parent)
{
    const ColorScheme& s = AppTheme::current().scheme;
    auto* cell = new QWidget(parent);
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // This stretch and the one at the end centre the glyph, number and word in the cell however
    // wide it gets.
    row->addStretch(1);
    row->addWidget(MaterialIcons::label(glyph, 22, s.primary, cell));
    auto* number = label(QString::number(value), 16, QFont::Bold, cell);
    number->setObjectName(QStringLiteral("count-") + word);
    row->addWidget(number);
    row->addWidget(label(word, 11, QFont::Normal, cell, s.onSurfaceVariant));
    row->addStretch(1);
    return cell;
}

QLabel* bulletLines(const QStringList& lines, QWidget* parent)
{
    QStringList bullets;
    bullets.reserve(lines.size());
    for (const QString& line : lines)
        bullets << QStringLiteral("•  ") + line;
    // All lines go into a single label, so a mouse selection can run across several of them. It
    // suits the dialog's short list; BulletLines below handles the long one.
    auto* text = new QLabel(bullets.join(QLatin1Char('\n')), parent);
    text->setObjectName(QStringLiteral("bulletLines"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    TextScale::setFont(text, 12.5);
    return text;
}

// Many wrapped lines, each "•  " and the line, laid out by hand: a word-wrapped
// label of this size takes a noticeable time to measure on every rebuild.
class BulletLines : public QWidget {
public:
    BulletLines(const QStringList& lines, QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("bulletLinesView"));
        for (const QString& line : lines)
            m_lines << QStringLiteral("•  ") + line;
        // Wrapping makes the height depend on the width, so parent layouts have to ask
        // heightForWidth.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        TextScale::setFont(this, 12.5);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Three steps from cheap to costly: the width laid out last, a height remembered for
        // another width, then a full layout. A remembered height leaves m_layouts as they were, so
        // they may belong to a different width than the one just answered.
        if (width == m_width)
            return m_height;
        if (const auto found = m_heights.constFind(width); found != m_heights.constEnd())
            return *found;
        layOut(width);
        return m_height;
    }
    QSize sizeHint() const override { return {400, heightForWidth(400)}; }
    QSize minimumSizeHint() const override { return {100, 0}; }

protected:
    bool event(QEvent* event) override
    {
        // Everything kept was measured with the old font. The width of -1 forces a new layout at
        // the next use, and updateGeometry makes the parent ask for the height again.
        if (event->type() == QEvent::FontChange) {
            m_width = -1;
            m_heights.clear();
            updateGeometry();
        }
        return QWidget::event(event);
    }
    void paintEvent(QPaintEvent* event) override
    {
        // The last layout may have been made for some other width, for instance the 400 of
        // sizeHint, so the lines are brought to the real width before drawing. If they already
        // match, this returns at once.
        layOut(width());
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect visible = event->rect();
        for (const auto& layout : m_layouts) {
            const QRectF box = layout->boundingRect();
            // Skips texts wholly above or below the area to repaint, so scrolling through a long
            // list draws just the part that came into view.
            if (box.bottom() < visible.top() || box.top() > visible.bottom())
                continue;
            // Drawn at the origin because each line already carries its y position within the
            // whole widget.
            layout->draw(&painter, QPointF(0, 0));
        }
    }

private:
    void layOut(int width) const
    {
        // The key is the width alone; the font is covered by event(), which resets m_width when it
        // changes.
        if (width == m_width)
            return;
        m_width = width;
        m_layouts.clear();
        const QFontMetricsF metrics(font());
        const double lineGap = metrics.height() * 0.25;
        double y = 0;
        for (const QString& text : m_lines) {
            auto layout = std::make_unique<QTextLayout>(text, font());
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout->setTextOption(option);
            layout->beginLayout();
            while (true) {
                QTextLine line = layout->createLine();
                if (!line.isValid())
                    break;
                // The width is set first, since the line's height is known only after its text has
                // been fitted. The floor of 10 keeps a very narrow or zero width from being passed
                // on.
                line.setLineWidth(std::max(10, width));
                line.setPosition(QPointF(0, y));
                y += line.height();
            }
            layout->endLayout();
            // A quarter of the font height follows each text, the last one included. If a row and
            // the font are both 20 high, three texts of one row take 3 * (20 + 5) = 75.
            y += lineGap;
            m_layouts.push_back(std::move(layout));
        }
        // Rounded up, so a fraction of a pixel does not cut off the bottom of the last row.
        m_height = static_cast<int>(std::ceil(y));
        m_heights.insert(width, m_height);
    }

    QStringList m_lines;
    // The cache is mutable because heightForWidth is const. m_height and m_layouts belong to
    // m_width, and -1 means that nothing is laid out.
    mutable int m_width = -1;
    mutable int m_height = 0;
    // Held by pointer because a QTextLayout can be neither copied nor moved, which a growing
    // vector would require.
    mutable std::vector<std::unique_ptr<QTextLayout>> m_layouts;
    // Height by width, so a parent that asks about several widths in turn does not cause a new
    // layout every time.
    mutable QHash<int, int> m_heights;
};

// The rounded version label in the footer; a left click on it opens the version dialog.
class Chip : public QWidget {
public:
    explicit Chip(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("versionChip"));
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Son değişiklikler"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 2, 10, 2);
        auto* text = new QLabel(this);
        text->setTextFormat(Qt::RichText);
        text->setText(QStringLiteral("<span style=\"color:#FFFFFF\">sürüm <b>v%1</b></span>").arg(appVersion()));
        TextScale::setFont(text, 11);
        text->setStyleSheet(QStringLiteral("background: transparent;"));
        row->addWidget(text);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // White at 40 of 255, about 16%, so the footer's band shows through. The radius of half
        // the height below makes the ends fully round.
        painter.setBrush(QColor(255, 255, 255, 40));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Acts on release and only inside the chip, so a press can still be called off by dragging
        // away before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            showVersionDialog(this);
    }
};

} // namespace

// Both numbers are read afresh at each call; HomeStatsPanel calls it once and keeps the result in
// m_counts.
HomeCounts readHomeCounts() { return {MenuStore::menuBox()->length(), ContentStore::totalEntries()}; }

HomeStatsPanel::HomeStatsPanel(QWidget* parent) : QWidget(parent), m_counts(readHomeCounts())
{
    setObjectName(QStringLiteral("homeStatsPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new HomeNoticePanel(true, 0, this));
    column->addWidget(new HomeLifeDayBanner(this));
    QWidget* block = card(QStringLiteral("homeCounts"), this);
    auto* row = new QHBoxLayout(block);
    row->setContentsMargins(12, 12, 12, 12);
    // Both cells have stretch 1, so they share the width equally on either side of the divider.
    row->addWidget(countCell(QStringLiteral("folder_copy"), m_counts.titles, QStringLiteral("Başlık"), block), 1);
    auto* divider = new QFrame(block);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedWidth(1);
    divider->setStyleSheet(
        QStringLiteral("background: %1; border: none;").arg(AppTheme::current().scheme.outlineVariant.name()));
    row->addWidget(divider);
    row->addWidget(countCell(QStringLiteral("description"), m_counts.data, QStringLiteral("Veri"), block), 1);
    column->addWidget(block);
    column->addWidget(new HomeDutyPanel(this));
    column->addWidget(new HomeChamberPanel(this));
}

QString missingDashboardRemindersText()
{
    // An empty text means no source is locked and the count is complete. The reminders panel and
    // the reminders tool card both rely on this one test, so they show a number or a lock in the
    // same cases.
    return lockedSourcesText(ReminderService().sourceBoxes(), QStringLiteral("hatırlatmaları bu listede yok"));
}

RemindersInfoPanel::RemindersInfoPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("remindersInfoPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // With the feature off for this login state no reminders are collected and m_missing stays
    // empty, so the panel disappears below instead of mentioning locked sources.
    const bool available = UserAccess::instance().isEnabledFor(AppFeature::personal,
                                                               AuthController::instance().currentUser().has_value());
    const std::vector<ReminderEntry> entries = available ? ReminderService().collectForDashboard()
                                                         : std::vector<ReminderEntry>{};
    m_entries = static_cast<int>(entries.size());
    // A locked box's reminders read as none: the panel says whose it lacks
    // rather than showing fewer, or none, as if that were all.
    if (available)
        m_missing = missingDashboardRemindersText();
    // Hidden only when there is neither an entry nor a missing source. Having no entries while a
    // source is locked still builds the card, as an empty panel would read as having no reminders.
    if (entries.empty() && m_missing.isEmpty()) {
        // The fixed size of zero makes the panel take no room even if it is shown again later; the
        // early return leaves it without any content.
        setFixedSize(0, 0);
        hide();
        return;
    }
    const ColorScheme& s = AppTheme::current().scheme;
    QWidget* block = card(QStringLiteral("remindersCard"), this);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(14, 10, 14, 12);
    column->setSpacing(6);
    auto* title = new QHBoxLayout;
    title->addWidget(label(QStringLiteral("Hatırlatmalar (Dodoz Odiroze/Hayatım)"), 14, QFont::Bold, block), 1);
    if (m_missing.isEmpty()) {
        title->addWidget(label(QString::number(entries.size()), 14, QFont::Bold, block, s.primary));
    } else {
        // A smaller count would pass for the whole: a lock stands in its place.
        QLabel* lock = MaterialIcons::label(QStringLiteral("lock"), 18, s.onSurfaceVariant, block);
        lock->setObjectName(QStringLiteral("remindersLock"));
        lock->setToolTip(QStringLiteral("Hatırlatma sayısı gösterilemiyor."));
        title->addWidget(lock);
    }
    column->addLayout(title);
    // Entries from readable sources are listed even if others are locked; then only the total in
    // the title is withheld.
    for (const ReminderEntry& entry : entries) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(MaterialIcons::label(entry.icon, 18, entry.color, block));
        auto* text = label(entry.message, 13, QFont::Normal, block);
        text->setWordWrap(true);
        line->addWidget(text, 1);
        column->addLayout(line);
    }
    if (!m_missing.isEmpty()) {
        auto* missing = label(m_missing, 12, QFont::Normal, block, s.onSurfaceVariant);
        missing->setObjectName(QStringLiteral("remindersMissing"));
        missing->setWordWrap(true);
        column->addWidget(missing);
    }
    outer->addWidget(block);
}

UpdatesPanel::UpdatesPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("updatesPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget* block = card(QStringLiteral("updatesCard"), this);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(14, 10, 14, 12);
    column->setSpacing(6);
    column->addWidget(label(QStringLiteral("Son Güncellemeler"), 14, QFont::Bold, block));
    const QStringList& lines = releaseNotes();
    m_lines = static_cast<int>(lines.size());
    // The complete list goes in here, hence the view that is laid out by hand rather than the
    // label from bulletLines.
    column->addWidget(new BulletLines(lines, block));
    outer->addWidget(block);
}

VersionFooter::VersionFooter(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("versionFooter"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 5, 12, 5);
    row->setSpacing(8);
    auto* brand = new QLabel(this);
    brand->setTextFormat(Qt::RichText);
    brand->setText(QStringLiteral("<span style=\"color:#FFFFFF\"><b>RUDO</b></span><span style=\"color:%1\">"
                                  "&nbsp;&nbsp;Eczacının Bilgi Rehberi</span>")
                       .arg(kAmber.name()));
    brand->setMinimumWidth(0);
    // An ignored width lets the footer get narrower than the brand text, which is then cut, so the
    // text does not hold the window open. The stretch of 1 gives it the spare room and keeps the
    // chip at the right end.
    brand->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    TextScale::setFont(brand, 11);
    brand->setStyleSheet(QStringLiteral("background: transparent;"));
    row->addWidget(brand, 1);
    m_chip = new Chip(this);
    row->addWidget(m_chip);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void VersionFooter::paintEvent(QPaintEvent*) { paintHomeBand(this); }

void showVersionDialog(QWidget* context)
{
    auto* dialog = new QDialog(dialogParent(context));
    dialog->setObjectName(QStringLiteral("versionDialog"));
    // The dialog is created on the heap and deletes itself when closed, so no caller has to keep
    // or free it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(versionDialogTitle());
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 14);
    column->setSpacing(12);
    auto* title = new QLabel(versionDialogTitle(), dialog);
    title->setObjectName(QStringLiteral("versionTitle"));
    TextScale::setFont(title, 20, QFont::Bold);
    column->addWidget(title);
    auto* scroll = new QScrollArea(dialog);
    // The inner widget follows the width of the scroll area, so the bullet lines wrap there; this
    // is why the horizontal scroll bar can be off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedWidth(560);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(scroll);
    auto* innerColumn = new QVBoxLayout(inner);
    innerColumn->setContentsMargins(0, 0, 8, 0);
    // Takes the first kVersionDialogLines notes from the front of the list; mid() returns the
    // whole list when there are fewer.
    innerColumn->addWidget(bulletLines(releaseNotes().mid(0, kVersionDialogLines), inner));
    // Takes up spare height, so a short list stays at the top instead of being spread out.
    innerColumn->addStretch(1);
    scroll->setWidget(inner);
    scroll->setMinimumHeight(380);
    column->addWidget(scroll, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* close = makeTextButton(QStringLiteral("Kapat"), dialog);
    close->setObjectName(QStringLiteral("version-close"));
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(close);
    column->addLayout(buttons);
    // Comes last: the dialog may be deleted once it has been closed, so it must not be used after
    // this call.
    showDialog(dialog);
}

} // namespace rudo
