#pragma once
// Material icons by glyph name, drawn with the Material Icons ligature font of
// the system (a text run of the glyph name shapes to the icon). Names with the
// style suffixes "_outlined", "_rounded" and "_sharp" fall back to the base glyph
// when the font has no glyph of their own.
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QLabel;
class QWidget;

namespace rudo {

class MaterialIcons {
public:
    // The loaded font family, or empty when the font file cannot be found.
    static QString family();
    static bool isAvailable() { return !family().isEmpty(); }
    // Whether the font has a glyph for exactly this name (no fallback).
    static bool hasGlyph(const QString& name);
    // The name to draw: the name itself, or its base name without a style
    // suffix when only that exists; the name unchanged when neither exists.
    static QString resolve(const QString& name);
    // The icon font at the given pixel size.
    static QFont font(int pixelSize);

    // The glyph drawn in the colour (the palette's text colour when invalid).
    static QPixmap pixmap(const QString& name, int size = 24, const QColor& color = {}, qreal dpr = 1.0);
    static QIcon icon(const QString& name, const QColor& color = {}, int size = 24);
    // A label that shows the glyph (the ligature font draws the name as the icon).
    static QLabel* label(const QString& name, int size = 24, const QColor& color = {}, QWidget* parent = nullptr);

    // Directories searched for the font file (tests may point it elsewhere).
    static void setSearchDirs(const QStringList& dirs);
};

} // namespace rudo
