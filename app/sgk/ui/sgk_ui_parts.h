#pragma once
// Colours and small pieces shared by the SGK screens.
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QString>

class QLabel;
class QToolButton;

namespace rudo {

// Money collected or an invoice in balance.
QColor sgkGreen();
// Missing Medula detail, a paid invoice with a difference, warnings.
QColor sgkOrange();
QColor sgkError();
QColor sgkPrimary();
QColor sgkMuted();

// A rounded card on the low container tone (or tinted with `fill` when given).
QFrame* sgkCard(QWidget* parent = nullptr, const QColor& fill = {});
// A label at the Material size and weight, in the colour when given.
QLabel* sgkLabel(const QString& text, double size, QFont::Weight weight = QFont::Normal, const QColor& color = {},
                 QWidget* parent = nullptr);
// A Material icon in the colour.
QLabel* sgkIcon(const QString& glyph, int size, const QColor& color, QWidget* parent = nullptr);
// A flat icon button (document, paper clip) with its tooltip and key.
QToolButton* sgkIconButton(const QString& glyph, const QColor& color, const QString& tooltip, const QString& key,
                           QWidget* parent = nullptr);
// A thin horizontal line.
QFrame* sgkDivider(QWidget* parent = nullptr);

} // namespace rudo
