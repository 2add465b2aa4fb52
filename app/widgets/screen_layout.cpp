#include "widgets/screen_layout.h"

#include "widgets/app_theme.h"
#include "widgets/dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace rudo {

QVBoxLayout* centredColumn(QWidget* parent, int maxWidth, QScrollArea** areaOut)
{
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* canvas = new QWidget(area);
    auto* outer = new QHBoxLayout(canvas);
    outer->setContentsMargins(24, 24, 24, 24);
    auto* column = new QWidget(canvas);
    column->setMaximumWidth(maxWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    outer->addStretch(0);
    outer->addWidget(column, 1, Qt::AlignVCenter);
    outer->addStretch(0);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    area->setWidget(canvas);
    if (auto* parentLayout = parent->layout())
        parentLayout->addWidget(area);
    if (areaOut)
        *areaOut = area;
    return layout;
}

QVBoxLayout* scrollingColumn(QWidget* parent, int maxWidth)
{
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* canvas = new QWidget(area);
    auto* outer = new QHBoxLayout(canvas);
    outer->setContentsMargins(16, 16, 16, 24);
    auto* column = new QWidget(canvas);
    column->setMaximumWidth(maxWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    outer->addStretch(0);
    outer->addWidget(column, 1, Qt::AlignTop);
    outer->addStretch(0);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    area->setWidget(canvas);
    if (auto* box = qobject_cast<QBoxLayout*>(parent->layout()))
        box->addWidget(area, 1);
    else if (parent->layout())
        parent->layout()->addWidget(area);
    return layout;
}

QLabel* textLabel(const QString& text, double size, QWidget* parent, const QString& role)
{
    auto* label = new QLabel(text, parent);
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
    button->setMinimumHeight(48);
    return button;
}

} // namespace rudo
