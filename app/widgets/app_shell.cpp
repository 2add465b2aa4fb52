/*
 * Shows a stack of pages under a notice strip and hands each pushed page's result to whoever
 * awaits it. m_entries holds the order of the pages and their pending results, while the stacked
 * widget only displays them, so the two must change together. Pages leave either through
 * removeEntry(), when the shell drops them, or through onPageDestroyed(), when something else
 * deletes them. Both take the entry out and show the new top before completing its result.
 */
#include "widgets/app_shell.h"
#include "widgets/widget_host.h"

#include "widgets/material_icons.h"
#include "widgets/snack_bar.h"
#include "widgets/wrapping_label.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace rudo {

AppShell::AppShell(QWidget* parent)
    : QWidget(parent), m_noticeBar(new QWidget(this)), m_noticeText(new WrappingLabel(m_noticeBar)),
      m_stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("appShell"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_noticeBar->setObjectName(QStringLiteral("persistentNotice"));
    // Its colours come from the theme's style sheet, so they follow dark mode.
    m_noticeBar->setAttribute(Qt::WA_StyledBackground);
    auto* noticeLayout = new QHBoxLayout(m_noticeBar);
    noticeLayout->setContentsMargins(16, 8, 16, 8);
    noticeLayout->addWidget(MaterialIcons::label(QStringLiteral("warning_amber"), 20, QColor(0xE6, 0x51, 0x00)), 0,
                            Qt::AlignTop);
    m_noticeText->setWordWrap(true);
    m_noticeText->setTextFormat(Qt::PlainText);
    m_noticeText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* noticeColumn = new QVBoxLayout;
    noticeColumn->setSpacing(2);
    noticeColumn->addWidget(m_noticeText);
    m_noticeDetailToggle = new QToolButton(m_noticeBar);
    m_noticeDetailToggle->setObjectName(QStringLiteral("persistentNoticeDetailToggle"));
    m_noticeDetailToggle->setText(QStringLiteral("Teknik ayrıntı"));
    m_noticeDetailToggle->setCheckable(true);
    m_noticeDetailToggle->setAutoRaise(true);
    m_noticeDetailToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_noticeDetailToggle->setArrowType(Qt::RightArrow);
    noticeColumn->addWidget(m_noticeDetailToggle, 0, Qt::AlignLeft);
    m_noticeDetail = new WrappingLabel(m_noticeBar);
    m_noticeDetail->setObjectName(QStringLiteral("persistentNoticeDetail"));
    m_noticeDetail->setWordWrap(true);
    m_noticeDetail->setTextFormat(Qt::PlainText);
    m_noticeDetail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_noticeDetail->hide();
    noticeColumn->addWidget(m_noticeDetail);
    noticeLayout->addLayout(noticeColumn, 1);
    connect(m_noticeDetailToggle, &QToolButton::toggled, this, [this](bool open) {
        m_noticeDetailToggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_noticeDetail->setVisible(open);
    });
    // Stays hidden until setPersistentNotice() gets a text.
    m_noticeBar->hide();

    layout->addWidget(m_noticeBar);
    layout->addWidget(m_stack, 1);
    m_snackBars = new SnackBarHost(this);

    auto* back = new QShortcut(QKeySequence(QKeySequence::Back), this);
    // At the root pop() refuses, so the shortcut then does nothing.
    connect(back, &QShortcut::activated, this, [this] { pop(); });
}

AppShell::~AppShell()
{
    // Whoever still waits on a page learns that it is gone.
    auto entries = std::move(m_entries);
    m_entries.clear();
    for (auto& e : entries) {
        // Pages still parented to the shell are deleted by the base class destructor, when
        // m_entries no longer exists. Their destroyed signal must not reach the shell then.
        if (e.page)
            disconnect(e.page, &QObject::destroyed, this, &AppShell::onPageDestroyed);
        e.result.complete(QVariant());
    }
}

void AppShell::setRoot(QWidget* page)
{
    // Empties the stack from the top down, root included. The new page must not be one already on
    // the stack, because removeEntry() schedules its pages for deletion.
    while (!m_entries.empty())
        removeEntry(m_entries.size() - 1, QVariant());
    m_entries.push_back({page, {}});
    connect(page, &QObject::destroyed, this, &AppShell::onPageDestroyed);
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    emit stackChanged();
}

// An ordinary function, not a coroutine: the page is already on screen when it returns, even if
// the caller never awaits the task.
QCoro::Task<QVariant> AppShell::push(QWidget* page)
{
    Entry entry{page, {}};
    // Taken before the entry is moved into the vector, as the local entry is not usable
    // afterwards.
    auto future = entry.result.future();
    // Recorded before setCurrentWidget(), whose show event makes an AppBar in the page ask
    // canPop() and currentPage().
    m_entries.push_back(std::move(entry));
    connect(page, &QObject::destroyed, this, &AppShell::onPageDestroyed);
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    page->setFocus();
    emit stackChanged();
    return future;
}

bool AppShell::pop(const QVariant& result)
{
    if (!canPop())
        return false;
    removeEntry(m_entries.size() - 1, result);
    emit stackChanged();
    return true;
}

void AppShell::popToRoot()
{
    if (!canPop())
        return;
    while (canPop())
        removeEntry(m_entries.size() - 1, QVariant());
    emit stackChanged();
}

bool AppShell::popPageOf(QWidget* context, const QVariant& result)
{
    AppShell* shell = of(context);
    if (!shell || !shell->canPop())
        return false;
    QWidget* top = shell->currentPage();
    // Only a widget in the top page may pop. A late call from a covered page returns false instead
    // of closing the page above it.
    if (!top || !(context == top || top->isAncestorOf(context)))
        return false;
    return shell->pop(result);
}

QWidget* AppShell::currentPage() const { return m_entries.empty() ? nullptr : m_entries.back().page.data(); }

void AppShell::setPersistentNotice(const QString& text, const QString& detail)
{
    m_noticeText->setText(text);
    m_noticeDetail->setText(detail);
    // Collapses the detail through the toggled handler, so a new notice does not open with the old
    // one's expanded state.
    m_noticeDetailToggle->setChecked(false);
    m_noticeDetailToggle->setVisible(!detail.isEmpty());
    m_noticeBar->setVisible(!text.isEmpty());
}

// isHidden() tells whether the strip itself was hidden, so a notice set before the window is shown
// is still reported.
QString AppShell::persistentNotice() const { return m_noticeBar->isHidden() ? QString() : m_noticeText->text(); }

AppShell* AppShell::of(QWidget* context)
{
    // The search starts at the widget itself and climbs by hostWidget(). A null context skips the
    // loop and gives nullptr.
    for (QWidget* w = context; w; w = hostWidget(w)) {
        if (auto* shell = qobject_cast<AppShell*>(w))
            return shell;
    }
    return nullptr;
}

QCoro::Task<> AppShell::pushThen(QWidget* from, std::function<QWidget*()> build, std::function<void()> onClosed)
{
    AppShell* shell = of(from);
    if (!shell || !build)
        co_return;
    QWidget* page = build();
    // The page may stay open for long, and `from` can be deleted meanwhile. After the await only
    // this guarded pointer is consulted.
    QPointer<QWidget> self(from);
    // Resumes however the page goes away, popped or destroyed, so onClosed does not tell a result
    // from a cancellation.
    co_await shell->push(page);
    if (self && onClosed)
        onClosed();
}

void AppShell::removeEntry(std::size_t index, const QVariant& result)
{
    // Taken out before the widgets are touched, so currentPage() below already names the page
    // underneath.
    Entry entry = std::move(m_entries[index]);
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(index));
    if (QWidget* page = entry.page.data()) {
        disconnect(page, &QObject::destroyed, this, &AppShell::onPageDestroyed);
        m_stack->removeWidget(page);
        page->hide();
        // Deletion is deferred because the pop often comes from a button inside this very page,
        // whose click handler must still return.
        page->deleteLater();
    }
    if (QWidget* top = currentPage())
        m_stack->setCurrentWidget(top);
    // Completed last, when the stack and the visible page agree again. The callers emit
    // stackChanged afterwards.
    entry.result.complete(result);
}

void AppShell::onPageDestroyed(QObject* page)
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        // Qt clears QPointers before it emits destroyed, so the vanished page normally shows up as
        // a null entry. The raw pointer is only compared, never dereferenced. The entry may lie at
        // any depth, not just on top.
        if (m_entries[i].page.isNull() || m_entries[i].page.data() == page) {
            Entry entry = std::move(m_entries[i]);
            m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
            if (QWidget* top = currentPage())
                m_stack->setCurrentWidget(top);
            entry.result.complete(QVariant());
            emit stackChanged();
            return;
        }
    }
}

} // namespace rudo
