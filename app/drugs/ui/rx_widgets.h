#pragma once
// Small pieces of the prescription check and the related-information panel:
// cards, input chips, collapsible groups and the severity badge.
#include <QColor>
#include <QFrame>
#include <QString>

#include <functional>

class QLabel;
class QLayout;

namespace rudo {

class TappableFrame;

// A rounded, outlined card (frame may be given to style an existing one).
QFrame* rxCard(QWidget* parent, QFrame* frame = nullptr);
void rxStyleCard(QFrame* frame, const QColor& background);
void rxClearLayout(QLayout* layout);
// Caps a word-wrapped label at that many lines.
void rxLimitLines(QLabel* label, int lines);
// A chip showing text with a delete button.
QFrame* rxInputChip(const QString& text, QWidget* parent, std::function<void()> onDelete);
// The one-letter severity code in white, extra bold, on a box of that colour.
QLabel* rxSeverityBadge(const QString& code, const QColor& colour, QWidget* parent);

// The notice shown in place of an empty interaction result while no
// interaction rule is loaded at all (an empty result then proves nothing);
// no data pack of this version brings interaction notes.
QFrame* rxNoInteractionDataCard(QWidget* parent);

struct RxGroup {
    QFrame* frame;         // the whole group
    TappableFrame* header; // a tap opens or closes; property "open"
    QWidget* content;      // shown while open; the caller lays it out
};
// A collapsible group: a header button with title (bold) and an optional
// subtitle line, and a content area below.
RxGroup rxCollapsible(const QString& title, const QString& subtitle, bool open, QWidget* parent,
                      std::function<void(bool)> onToggle);

} // namespace rudo
