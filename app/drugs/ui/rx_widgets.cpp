/*
 * Builds cards, chips, severity badges and collapsible groups out of plain Qt widgets. A function
 * that creates a widget gives it the caller's parent, which owns it from then on, and leaves
 * placing it in a layout to the caller. Cards and chips mark their frame with a dynamic property
 * and carry a style sheet that selects on that property. Colours are read from the current theme
 * while a widget is built, so a later theme change needs a rebuild.
 */
#include "drugs/ui/rx_widgets.h"

#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"
#include "widgets/tappable_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace rudo {

void rxStyleCard(QFrame* frame, const QColor& background)
{
    const ColorScheme& s = AppTheme::current().scheme;
    // Set before the style sheet, because a property changed afterwards does not restyle the
    // widget by itself. The selector keeps the border off the card's children: QLabel is a QFrame
    // too, so a bare QFrame rule would outline every label inside.
    frame->setProperty("rxCard", true);
    frame->setStyleSheet(QStringLiteral("QFrame[rxCard=\"true\"] { background: %1; border: 1px solid %2;"
                                        " border-radius: 12px; }")
                             .arg(rgb(background), rgb(s.outlineVariant)));
}

QFrame* rxCard(QWidget* parent, QFrame* frame)
{
    // With an existing frame the parent argument is not used; the frame keeps its own parent and
    // is only restyled.
    QFrame* f = frame ? frame : new QFrame(parent);
    rxStyleCard(f, AppTheme::current().scheme.surfaceContainerLow);
    return f;
}

void rxClearLayout(QLayout* layout)
{
    // takeAt(0) hands over the first item until the layout is empty and returns null. The layout
    // itself stays and can be filled again.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Losing its parent would make the widget a top-level window, so it is hidden first.
            // deleteLater() puts the destruction off to the event loop, which lets a widget's own
            // signal handler, such as a chip's delete click, clear the layout it sits in.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        // A layout item does not own its widget, so it is deleted separately.
        delete item;
    }
}

QFrame* rxNoInteractionDataCard(QWidget* parent)
{
    // The text is fixed and nothing is looked up here: the caller decides when the notice applies.
    QFrame* card = rxCard(parent);
    card->setObjectName(QStringLiteral("interaction-no-data"));
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(14, 12, 14, 12);
    v->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(MaterialIcons::label(QStringLiteral("warning"), 20, QColor(0xE6, 0x4A, 0x19), card), 0,
                    Qt::AlignTop);
    QLabel* title = textLabel(QStringLiteral("Etkileşim verisi yok"), 14, card);
    TextScale::setFont(title, 14, QFont::Bold);
    head->addWidget(title, 1);
    v->addLayout(head);
    v->addWidget(textLabel(QStringLiteral("Uygulamada hiç etkileşim notu yüklü değil, bu yüzden burada sonuç çıkmaması "
                                          "bu ilaçların birlikte güvenli olduğu anlamına gelmez; güncel bir kaynağa "
                                          "(KÜB/SmPC) başvurun. Bu sürümün veri paketlerinde etkileşim notu "
                                          "bulunmuyor."),
                           13.5, card));
    return card;
}

void rxLimitLines(QLabel* label, int lines)
{
    label->setWordWrap(true);
    // The font is measured once, here, so set it before calling. With a line spacing of 18 and two
    // lines the limit is 18 * 2 + 2 = 38 pixels; text beyond that is clipped.
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines + 2);
}

QFrame* rxInputChip(const QString& text, QWidget* parent, std::function<void()> onDelete)
{
    const ColorScheme& s = AppTheme::current().scheme;
    auto* chip = new QFrame(parent);
    chip->setProperty("rxChip", true);
    chip->setStyleSheet(QStringLiteral("QFrame[rxChip=\"true\"] { background: %1; border: 1px solid %2;"
                                       " border-radius: 8px; }")
                            .arg(rgb(s.surfaceContainerHigh), rgb(s.outlineVariant)));
    auto* h = new QHBoxLayout(chip);
    h->setContentsMargins(10, 2, 2, 2);
    h->setSpacing(2);
    QLabel* label = textLabel(text, 13, chip);
    label->setWordWrap(false);
    h->addWidget(label);
    auto* remove = new QToolButton(chip);
    remove->setObjectName(QStringLiteral("rx-chip-delete"));
    remove->setIcon(MaterialIcons::icon(QStringLiteral("cancel"), s.onSurfaceVariant, 18));
    remove->setAutoRaise(true);
    remove->setToolTip(QStringLiteral("Kaldır"));
    remove->setAccessibleName(QStringLiteral("Kaldır: ") + text);
    // The click only calls onDelete; the chip does not remove itself. onDelete must hold a
    // function, as it is called without a check. The chip is the context object, so the connection
    // ends with it.
    QObject::connect(remove, &QToolButton::clicked, chip, [onDelete] { onDelete(); });
    h->addWidget(remove);
    return chip;
}

QLabel* rxSeverityBadge(const QString& code, const QColor& colour, QWidget* parent)
{
    auto* badge = new QLabel(code, parent);
    // Shows the code literally, even if it contained something that looks like markup.
    badge->setTextFormat(Qt::PlainText);
    badge->setAlignment(Qt::AlignCenter);
    TextScale::setFont(badge, 13, QFont::ExtraBold);
    badge->setStyleSheet(QStringLiteral("QLabel { color: white; background: %1; border-radius: 6px;"
                                        " padding: 2px 8px; }")
                             .arg(colour.name()));
    badge->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return badge;
}

RxGroup rxCollapsible(const QString& title, const QString& subtitle, bool open, QWidget* parent,
                      std::function<void(bool)> onToggle)
{
    const ColorScheme& s = AppTheme::current().scheme;
    RxGroup group{rxCard(parent), nullptr, nullptr};
    auto* v = new QVBoxLayout(group.frame);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(4);

    QLabel* arrow = nullptr;
    QWidget* content = nullptr;
    auto* header = new TappableFrame(group.frame);
    header->setAccessibleName(title);
    // The header's "open" property is the group's only record of its state; the tap handler reads
    // it back and flips it.
    header->setProperty("open", open);
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(8, 6, 8, 6);
    h->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    QLabel* titleLabel = textLabel(title, 14, header);
    TextScale::setFont(titleLabel, 14, QFont::ExtraBold);
    titleLabel->setObjectName(QStringLiteral("rx-group-title"));
    texts->addWidget(titleLabel);
    if (!subtitle.isEmpty())
        texts->addWidget(textLabel(subtitle, 12, header, QStringLiteral("muted")));
    h->addLayout(texts, 1);
    arrow = MaterialIcons::label(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), 22,
                                 s.onSurfaceVariant, header);
    h->addWidget(arrow, 0, Qt::AlignVCenter);
    v->addWidget(header);
    group.header = header;

    content = new QWidget(group.frame);
    // The content already has a parent, so showing it here opens no window of its own; it appears
    // together with the group.
    content->setVisible(open);
    v->addWidget(content);
    group.content = content;
    // The captured pointers all belong to the same frame and live as long as the header. onToggle
    // comes last, when the property, the content and the arrow already agree, and receives the new
    // state. It may be empty, and it is not called for the initial state.
    header->setOnTap([header, content, arrow, onToggle] {
        const bool on = !header->property("open").toBool();
        header->setProperty("open", on);
        content->setVisible(on);
        arrow->setPixmap(MaterialIcons::pixmap(on ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), 22,
                                               AppTheme::current().scheme.onSurfaceVariant));
        if (onToggle)
            onToggle(on);
    });
    return group;
}

} // namespace rudo
