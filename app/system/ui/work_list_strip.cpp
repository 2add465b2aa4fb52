/*
 * Draws the card from three pieces of state: the parsed list, the expanded flag and the set of
 * ticked plain texts. Each change to them ends in redraw, which discards the card and builds a new
 * one, so no row or button is updated in place. The list comes from setList or, failing that, from
 * the asset at the first show. Taps in the rows come back through toggle and copyItem, and copying
 * leaves the state as it was.
 */
#include "system/ui/work_list_strip.h"

#include "core/asset_store.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/snack_bar.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace rudo {
namespace {

constexpr int kNoticeMs = 2000;

// Pieces at odd positions are the bold ones: "Fix", "now", "please" gives only "now" bold tags.
// Each piece is escaped before the tags are added, so a "<" in the item's text is shown and not
// read as markup.
QString richItemText(const WorkItem& item)
{
    const QStringList pieces = item.pieces();
    QString out;
    for (int i = 0; i < pieces.size(); ++i) {
        const QString escaped = pieces[i].toHtmlEscaped();
        out += (i % 2 == 1) ? QStringLiteral("<b>") + escaped + QStringLiteral("</b>") : escaped;
    }
    return out;
}

// A row that reports a left-button release through a callback. It does not call the base handler,
// which would ignore the event and pass it up, so a tap on a row does not also reach the strip's
// own release handler.
class ItemLine : public QWidget {
public:
    ItemLine(std::function<void()> onTap, QWidget* parent) : QWidget(parent), m_onTap(std::move(onTap)) {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

WorkListStrip::WorkListStrip(QWidget* parent) : QWidget(parent), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("workListStrip"));
    m_column->setContentsMargins(0, 0, 0, 0);
    redraw();
}

void WorkListStrip::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // One attempt per strip: the flag is set before the read, so a missing asset is not looked for
    // again at each show. A list handed over earlier through setList is kept.
    if (m_loadTried || m_list)
        return;
    m_loadTried = true;
    // A missing or unreadable asset leaves the strip hidden.
    if (const std::optional<QByteArray> bytes = AssetStore::read(kWorkListAsset))
        setList(parseWorkList(QString::fromUtf8(*bytes)));
}

// The ticks are left alone, so an item of the new list whose plain text was already ticked appears
// ticked.
void WorkListStrip::setList(WorkList list)
{
    m_list = std::move(list);
    redraw();
}

void WorkListStrip::setExpanded(bool expanded)
{
    m_expanded = expanded;
    redraw();
}

// An item is identified by its plain text, so two items with the same text are ticked and unticked
// together.
void WorkListStrip::toggle(const WorkItem& item)
{
    const QString plain = item.plain();
    if (m_selected.contains(plain))
        m_selected.remove(plain);
    else
        m_selected.insert(plain);
    redraw();
}

void WorkListStrip::selectAll()
{
    // Without a list there is nothing to add; texts already in the set are not added twice.
    if (m_list)
        for (const WorkSection& section : m_list->sections)
            for (const WorkItem& item : section.items)
                m_selected.insert(item.plain());
    redraw();
}

void WorkListStrip::clearSelection()
{
    m_selected.clear();
    redraw();
}

QString WorkListStrip::copySelected()
{
    // The set has no order of its own, so the list is walked and the ticked items are picked out
    // in the order they are shown.
    std::vector<WorkItem> chosen;
    if (m_list)
        for (const WorkSection& section : m_list->sections)
            for (const WorkItem& item : section.items)
                if (m_selected.contains(item.plain()))
                    chosen.push_back(item);
    QGuiApplication::clipboard()->setText(workItemsClipboardText(chosen));
    const QString notice = QString::number(m_selected.size()) + QStringLiteral(" madde kopyalandı.");
    // Outside a snack bar host the message is not shown, but the caller still gets the notice.
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->showMessage(notice, kNoticeMs);
    return notice;
}

QString WorkListStrip::copyItem(const WorkItem& item)
{
    QGuiApplication::clipboard()->setText(workItemsClipboardText({item}));
    const QString notice = QStringLiteral("Madde kopyalandı.");
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->showMessage(notice, kNoticeMs);
    return notice;
}

// Releases that the labels and the card ignore travel up to here with their position mapped to the
// strip. A release at y 39 toggles the card, one at y 40 does not.
void WorkListStrip::mouseReleaseEvent(QMouseEvent* event)
{
    // The header line (the top of the strip) expands or collapses it.
    if (event->button() == Qt::LeftButton && event->position().y() < 40)
        setExpanded(!m_expanded);
    QWidget::mouseReleaseEvent(event);
}

// Rebuilds the whole card from the current state. It must be called after every change to the
// list, the flag or the selection, since the widgets hold only a snapshot of them.
void WorkListStrip::redraw()
{
    if (m_body) {
        // redraw often runs inside a click from a button or row of this very card, so deleting at
        // once would destroy the sender during its own signal. Deletion waits for the event loop,
        // and hiding keeps the old card from showing next to the new one until then.
        m_body->hide();
        m_body->deleteLater();
        m_body = nullptr;
    }
    // With no list or no open items the strip takes no height and m_body stays null.
    if (!m_list || m_list->open() == 0) {
        setFixedHeight(0);
        return;
    }
    // setFixedHeight(0) fixed both the minimum and the maximum, so both are released here;
    // otherwise a list that arrives later would stay squeezed to nothing.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    const ColorScheme& s = AppTheme::current().scheme;
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("workListCard"));
    m_body->setAttribute(Qt::WA_StyledBackground);
    // The selector names the card alone, so the labels and buttons inside do not inherit its
    // background and rounded corners.
    m_body->setStyleSheet(
        QStringLiteral("#workListCard { background: %1; border-radius: 12px; }").arg(s.surfaceContainerHighest.name()));
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(12, 8, 12, 10);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->addWidget(MaterialIcons::label(QStringLiteral("checklist"), 20, s.primary, m_body));
    auto* title = new QLabel(QStringLiteral("<b>İş Listesi</b>  ") + QString::number(m_list->open())
                                 + QStringLiteral(" açık madde"),
                             m_body);
    title->setObjectName(QStringLiteral("workListTitle"));
    header->addWidget(title);
    if (const int decisions = m_list->decisions(); decisions > 0) {
        auto* pill = new QLabel(QString::number(decisions) + QStringLiteral(" karar bekliyor"), m_body);
        pill->setObjectName(QStringLiteral("workListDecisions"));
        TextScale::setFont(pill, 11, QFont::Bold);
        pill->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 1px 8px;")
                                .arg(s.errorContainer.name(), s.onErrorContainer.name()));
        header->addWidget(pill);
    }
    header->addStretch(1);
    header->addWidget(MaterialIcons::label(m_expanded ? QStringLiteral("remove") : QStringLiteral("add"), 20,
                                           s.onSurfaceVariant, m_body));
    column->addLayout(header);

    if (!m_expanded) {
        // Collapsed, the sections shrink to one line of titles and item counts, such as "A: 3 · B:
        // 2".
        QStringList parts;
        for (const WorkSection& section : m_list->sections)
            parts << section.title + QStringLiteral(": ") + QString::number(section.items.size());
        auto* summary = new QLabel(parts.join(QStringLiteral(" · ")), m_body);
        summary->setObjectName(QStringLiteral("workListSummary"));
        summary->setWordWrap(true);
        column->addWidget(summary);
    } else {
        auto* buttons = new QHBoxLayout;
        auto* copy = new QPushButton(MaterialIcons::icon(QStringLiteral("content_copy"), s.primary, 18),
                                     m_selected.isEmpty()
                                         ? QStringLiteral("Seçilenleri kopyala")
                                         : QStringLiteral("Seçilenleri kopyala (%1)").arg(m_selected.size()),
                                     m_body);
        copy->setObjectName(QStringLiteral("workListCopy"));
        // The label shows the number of ticks only when there are some; without them the button is
        // disabled, so a click cannot replace the clipboard with an empty selection.
        copy->setEnabled(!m_selected.isEmpty());
        connect(copy, &QPushButton::clicked, this, [this] { copySelected(); });
        buttons->addWidget(copy);
        auto* all = new QPushButton(QStringLiteral("Tümünü seç"), m_body);
        connect(all, &QPushButton::clicked, this, &WorkListStrip::selectAll);
        buttons->addWidget(all);
        if (!m_selected.isEmpty()) {
            auto* none = new QPushButton(QStringLiteral("Seçimi temizle"), m_body);
            connect(none, &QPushButton::clicked, this, &WorkListStrip::clearSelection);
            buttons->addWidget(none);
        }
        buttons->addStretch(1);
        column->addLayout(buttons);
        for (const WorkSection& section : m_list->sections) {
            auto* heading = new QLabel(section.title + QStringLiteral(" · ") + QString::number(section.items.size()),
                                       m_body);
            TextScale::setFont(heading, 13, QFont::Bold);
            heading->setStyleSheet(QStringLiteral("color: %1;").arg(s.primary.name()));
            column->addWidget(heading);
            for (const WorkItem& item : section.items) {
                // The handlers hold their own copy of the item. A reference into m_list could
                // dangle once setList replaces the list while the old row still waits for
                // deletion.
                auto* line = new ItemLine([this, item] { toggle(item); }, m_body);
                auto* row = new QHBoxLayout(line);
                row->setContentsMargins(0, 0, 0, 0);
                auto* box = new QCheckBox(line);
                box->setChecked(m_selected.contains(item.plain()));
                // The box handles its own release, so the row's tap does not fire as well and one
                // click toggles once. The tick is set before this connection and clicked reports
                // user clicks only, so building the row does not change the selection.
                connect(box, &QCheckBox::clicked, this, [this, item] { toggle(item); });
                row->addWidget(box);
                if (item.isDecision())
                    row->addWidget(MaterialIcons::label(QStringLiteral("help_outline"), 16, s.error, line));
                auto* text = new QLabel(richItemText(item), line);
                // Set outright and not left to detection, so escaped characters are decoded even
                // in an item without a bold piece.
                text->setTextFormat(Qt::RichText);
                text->setWordWrap(true);
                // The stretch gives the text all spare width, which keeps the copy buttons lined
                // up at the right edge.
                row->addWidget(text, 1);
                auto* copyOne = new QToolButton(line);
                copyOne->setAutoRaise(true);
                copyOne->setToolTip(QStringLiteral("Yalnız bu maddeyi kopyala"));
                copyOne->setIcon(MaterialIcons::icon(QStringLiteral("content_copy"), s.onSurfaceVariant, 16));
                connect(copyOne, &QToolButton::clicked, this, [this, item] { copyItem(item); });
                row->addWidget(copyOne);
                column->addWidget(line);
            }
        }
        auto* note = new QLabel(QStringLiteral("Geçici liste. Yapılan iş bir sonraki güncellemede listeden kalkar."),
                                m_body);
        TextScale::setFont(note, 11);
        column->addWidget(note);
    }
    m_column->addWidget(m_body);
}

} // namespace rudo
