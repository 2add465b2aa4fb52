/*
 * Assembles the common widgets of the screens, with scrollColumn as the base: centredColumn and
 * scrollingColumn only pass it different margins, alignment and stretch. Callers fill the returned
 * layout with their rows, for example through centredHeading, whose labels are made by textLabel.
 * The widgets are owned by the parent they are given.
 */
#include "widgets/screen_layout.h"

#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/wrapping_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace rudo {

QVBoxLayout* scrollColumn(QWidget* parent, int maxWidth, const ColumnStyle& style, QScrollArea** areaOut)
{
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* canvas = new QWidget(area);
    auto* outer = new QHBoxLayout(canvas);
    outer->setContentsMargins(style.margins);
    auto* column = new QWidget(canvas);
    column->setMaximumWidth(maxWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The column has stretch 1 and the spacers 0, so the column grows first and the spacers share
    // only what its maximum width leaves over. With 952 available and a maximum of 600, each side
    // gets 176. Without spacers the column stays at the leading edge.
    if (style.centred)
        outer->addStretch(0);
    outer->addWidget(column, 1, style.alignment);
    if (style.centred)
        outer->addStretch(0);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(style.spacing);
    area->setWidget(canvas);
    // Only a box layout can take a stretch. Another kind of layout, or a negative stretch, gets a
    // plain addWidget, and with no layout at all the area is merely a child of parent, which the
    // caller has to place.
    auto* box = qobject_cast<QBoxLayout*>(parent->layout());
    if (box && style.stretch >= 0)
        box->addWidget(area, style.stretch);
    else if (parent->layout())
        parent->layout()->addWidget(area);
    if (areaOut)
        *areaOut = area;
    return layout;
}

QVBoxLayout* centredColumn(QWidget* parent, int maxWidth, QScrollArea** areaOut)
{
    // The fields left out keep their defaults: centred, no spacing, and added without a stretch.
    return scrollColumn(parent, maxWidth, {QMargins(24, 24, 24, 24), Qt::AlignVCenter}, areaOut);
}

QVBoxLayout* scrollingColumn(QWidget* parent, int maxWidth)
{
    return scrollColumn(parent, maxWidth, {QMargins(16, 16, 16, 24), Qt::AlignTop, true, 0, 1});
}

QLabel* centredHeading(QVBoxLayout* column, const QString& title, double size, QFont::Weight weight)
{
    // The widget that carries the layout, so the labels get the same parent the layout would give
    // them.
    QWidget* host = column->parentWidget();
    auto* icon = new QLabel(host);
    icon->setAlignment(Qt::AlignHCenter);
    column->addWidget(icon);
    column->addSpacing(12);
    auto* label = textLabel(title, size, host);
    label->setObjectName(QStringLiteral("title"));
    TextScale::setFont(label, size, weight);
    label->setAlignment(Qt::AlignHCenter);
    column->addWidget(label);
    return icon;
}

QLabel* textLabel(const QString& text, double size, QWidget* parent, const QString& role)
{
    auto* label = new WrappingLabel(text, parent);
    // Text is shown literally, even when it contains markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    TextScale::setFont(label, size);
    if (!role.isEmpty())
        label->setProperty("textRole", role);
    return label;
}

QPushButton* themedFilledButton(const QString& text, QWidget* parent)
{
    QPushButton* button = makeFilledButton(text, parent);
    // The application style sheet gives filled buttons the theme's look.
    button->setStyleSheet(QString());
    // A minimum rather than a fixed height, so a larger font can still make the button taller.
    button->setMinimumHeight(48);
    return button;
}

} // namespace rudo

namespace rudo {

QListView* cardListView(QWidget* parent, const QString& objectName)
{
    auto* list = new QListView(parent);
    list->setObjectName(objectName);
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Lays the rows out again on each resize, since the height of a row may depend on the width.
    list->setResizeMode(QListView::Adjust);
    list->setUniformItemSizes(false);
    // Delivers mouse moves with no button held, which hover effects on the rows depend on.
    list->setMouseTracking(true);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->viewport()->setAutoFillBackground(false);
    list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    return list;
}

} // namespace rudo
