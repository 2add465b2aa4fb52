#pragma once
// Building blocks of the summary screens ("Hayat Durumu", "Eczane Durumu"):
// wrapping labels, rounded panels, and a section panel headed by its title and
// total (a TappableFrame when it opens something).
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QString>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace rudo {

// A word-wrapped label at that text size; an invalid colour keeps the palette's.
QLabel* wrappedLabel(const QString& text, double size, QWidget* parent, QFont::Weight weight = QFont::Normal,
                     const QColor& color = {});

// Gives the frame (a new one when null) the object name and the rounded
// low-container background.
QFrame* roundedPanel(QWidget* parent, const QString& key, QFrame* frame = nullptr);

// A rounded panel with a header row: the title and the total ("<key>-toplam")
// in the section's colour, and a chevron when onTap is set (the panel is then
// tappable). The panel's column, for the caller's lines, is put in *column.
QFrame* sectionPanel(QWidget* parent, const QString& key, const QString& title, double total, const QColor& color,
                     std::function<void()> onTap, QVBoxLayout** column);

} // namespace rudo
