#include "reference/ui/menu_breadcrumb.h"

#include "reference/menu_repository.h"
#include "reference/menu_stats.h"
#include "widgets/app_theme.h"
#include "widgets/elided_label.h"
#include "widgets/material_icons.h"
#include "widgets/press_state.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <functional>

namespace rudo {
namespace {

constexpr double kStepTextSize = 12;
constexpr int kIconSize = 14;
// A step is never wider than the visible row less this, so that a very long
// current title is cut while still showing whole at the end of the row.
constexpr int kStepWidthReserve = 48;
constexpr int kMinStepWidth = 120;

// One step: an optional icon and the label. A step with an action has a
// rounded ink area; the current step is plain text.
class Step : public QWidget {
public:
    Step(const QString& label, const QString& icon, bool current, std::function<void()> action, QWidget* parent)
        : QWidget(parent), m_action(std::move(action))
    {
        setObjectName(current ? QStringLiteral("breadcrumbCurrent") : QStringLiteral("breadcrumbStep"));
        setAccessibleName(label);
        const ColorScheme& s = AppTheme::current().scheme;
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(6, 4, 6, 4);
        layout->setSpacing(4);
        if (!icon.isEmpty())
            layout->addWidget(MaterialIcons::label(icon, kIconSize, s.primary, this), 0, Qt::AlignVCenter);
        auto* text = new ElidedLabel(label, this);
        TextScale::setFont(text, kStepTextSize, current ? QFont::ExtraBold : QFont::Medium);
        text->setTextColor(current ? s.onSurface : s.primary);
        // The row keeps every label at its full width (up to the cap) and scrolls.
        text->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        layout->addWidget(text);
        if (m_action) {
            setCursor(Qt::PointingHandCursor);
            setFocusPolicy(Qt::StrongFocus);
            m_press = new PressState(this, [this] {
                const auto action = m_action; // the step may go with the page it opens
                action();
            });
        }
    }

    bool isTappable() const { return static_cast<bool>(m_action); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const bool pressed = m_press && m_press->isPressed();
        if (!m_action || !(m_hovered || pressed))
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor ink = AppTheme::current().scheme.primary;
        ink.setAlphaF(pressed ? 0.16 : 0.08);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRoundedRect(rect(), 6, 6);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (m_action
            && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space))
            return m_action();
        QWidget::keyPressEvent(event);
    }
    void enterEvent(QEnterEvent*) override
    {
        m_hovered = true;
        update();
    }
    void leaveEvent(QEvent*) override
    {
        m_hovered = false;
        update();
    }

private:
    std::function<void()> m_action;
    bool m_hovered = false;
    PressState* m_press = nullptr;
};

} // namespace

MenuBreadcrumb::MenuBreadcrumb(const std::optional<QString>& menuId, QWidget* parent)
    : MenuBreadcrumb(menuId, MenuRepository::byId(), parent)
{}

MenuBreadcrumb::MenuBreadcrumb(const std::optional<QString>& menuId, const QHash<QString, MenuNode>& byId,
                               QWidget* parent)
    : QScrollArea(parent), m_path(menuAncestors(menuId, byId))
{
    setObjectName(QStringLiteral("menuBreadcrumb"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (m_path.empty()) {
        hide();
        return;
    }
    // The lower surface tone behind the whole row (the application style makes
    // scroll areas transparent, so this one paints its own viewport).
    const ColorScheme& scheme = AppTheme::current().scheme;
    viewport()->setAutoFillBackground(true);
    viewport()->setStyleSheet(QStringLiteral("background: %1;").arg(scheme.surfaceContainerLow.name(QColor::HexRgb)));
    // A slim bar under the row, shown only when the path is wider than the window.
    horizontalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:horizontal { height: 6px; background: %1; border: none; }"
                       "QScrollBar::handle:horizontal { background: %2; border-radius: 3px; min-width: 24px; }"
                       "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
                       "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }")
            .arg(scheme.surfaceContainerLow.name(QColor::HexRgb), scheme.outlineVariant.name(QColor::HexRgb)));

    m_row = new QWidget;
    m_row->setObjectName(QStringLiteral("breadcrumbRow"));
    m_row->setStyleSheet(QStringLiteral("#breadcrumbRow { background: transparent; }"));
    auto* layout = new QHBoxLayout(m_row);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(0);
    layout->addWidget(new Step(
        QStringLiteral("Ana sayfa"), QStringLiteral("home"), false, [this] { emit homeTapped(); }, m_row));
    const QColor chevronColor = scheme.outline;
    for (size_t i = 0; i < m_path.size(); ++i) {
        auto* chevron = MaterialIcons::label(QStringLiteral("chevron_right"), kIconSize, chevronColor, m_row);
        chevron->setObjectName(QStringLiteral("breadcrumbChevron"));
        layout->addWidget(chevron, 0, Qt::AlignVCenter);
        const bool current = i + 1 == m_path.size();
        std::function<void()> action;
        if (!current)
            action = [this, node = m_path[i]] { emit ancestorTapped(node); };
        layout->addWidget(new Step(m_path[i].title, {}, current, std::move(action), m_row));
    }
    layout->addStretch(1);
    setWidget(m_row);
    viewport()->installEventFilter(this);

    // Keep the end (the current menu) in view whenever the row outgrows the width.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        horizontalScrollBar()->setValue(max);
        fitHeight();
    });
    fitHeight();
}

void MenuBreadcrumb::fitHeight()
{
    if (!m_row)
        return;
    const bool barShown = horizontalScrollBar()->maximum() > 0;
    setFixedHeight(m_row->sizeHint().height() + (barShown ? horizontalScrollBar()->sizeHint().height() : 0));
}

void MenuBreadcrumb::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    if (!m_row)
        return;
    const int cap = std::max(kMinStepWidth, viewport()->width() - kStepWidthReserve);
    for (ElidedLabel* label : m_row->findChildren<ElidedLabel*>())
        label->setMaximumWidth(cap);
}

QSize MenuBreadcrumb::sizeHint() const
{
    if (!m_row)
        return {0, 0};
    return {QScrollArea::sizeHint().width(), m_row->sizeHint().height()};
}

QSize MenuBreadcrumb::minimumSizeHint() const
{
    if (!m_row)
        return {0, 0};
    return {0, m_row->sizeHint().height()};
}

// A vertical wheel turn scrolls the row sideways.
bool MenuBreadcrumb::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->angleDelta().x() == 0 && wheel->angleDelta().y() != 0) {
            QScrollBar* bar = horizontalScrollBar();
            bar->setValue(bar->value() - wheel->angleDelta().y() / 2);
            return true;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

} // namespace rudo
