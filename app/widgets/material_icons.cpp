/*
 * Turns icon names into pictures by letting the icon font's ligatures shape a whole name into a
 * single glyph. Icons and labels are built from pixmap, which resolves the name, checks that the
 * font has the glyph and paints the name as text. The font is searched for and loaded on first
 * use, and its family and the glyph lookups are remembered for later calls. A missing font or an
 * unknown name gives a transparent pixmap of the requested size, not the name spelled out in
 * letters.
 */
#include "widgets/material_icons.h"

#include <QApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QTextLayout>

#include <optional>

namespace rudo {
namespace {
QStringList& searchDirs()
{
    static QStringList dirs{QStringLiteral("/usr/share/fonts"), QStringLiteral("/usr/local/share/fonts")};
    return dirs;
}

// No value means the font was not looked for yet; an empty string means it was looked for and not
// found or not loaded. That way a failed search is not repeated on each icon.
std::optional<QString>& loadedFamily()
{
    static std::optional<QString> family;
    return family;
}

QString findFontFile()
{
    // Where Debian's package puts it: found without walking the font folders.
    for (const QString& dir : searchDirs()) {
        const QString file = dir + QStringLiteral("/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
        if (QFileInfo::exists(file))
            return file;
    }
    for (const QString& dir : searchDirs()) {
        QDirIterator it(dir, {QStringLiteral("MaterialIcons-Regular.ttf"), QStringLiteral("MaterialIcons-Regular.otf")},
                        QDir::Files, QDirIterator::Subdirectories);
        if (it.hasNext())
            return it.next();
    }
    return {};
}

const QStringList kStyleSuffixes{QStringLiteral("_outlined"), QStringLiteral("_rounded"), QStringLiteral("_sharp")};
} // namespace

void MaterialIcons::setSearchDirs(const QStringList& dirs)
{
    searchDirs() = dirs;
    // Dropping the remembered family makes the next family() call search the new directories.
    loadedFamily().reset();
}

QString MaterialIcons::family()
{
    auto& family = loadedFamily();
    if (!family) {
        family = QString();
        const QString file = findFontFile();
        if (!file.isEmpty()) {
            // The system's fonts are read first: a font added before them loses
            // to the system's copies of its family, the WOFF2 one among them,
            // whose unpacking costs more than the rest of the icons.
            QFontDatabase::families();
            const int id = QFontDatabase::addApplicationFont(file);
            const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
            if (!families.isEmpty())
                family = families.first();
        }
    }
    return *family;
}

QFont MaterialIcons::font(int pixelSize)
{
    QFont f(family());
    f.setPixelSize(pixelSize);
    // Without this, Qt may take characters the icon font lacks from other fonts, and hasGlyph
    // would judge glyphs that are not icons.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

bool MaterialIcons::hasGlyph(const QString& name)
{
    static QHash<QString, bool> cache;
    if (name.isEmpty() || !isAvailable())
        return false;
    const auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    // A known name shapes to a single glyph through the font's ligatures.
    QTextLayout layout(name, font(24));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int glyphs = 0;
    bool valid = true;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (quint32 index : run.glyphIndexes()) {
            ++glyphs;
            // Index 0 is a font's "missing glyph" box, so a lone glyph with that index doesn't
            // count as an icon.
            valid = valid && index != 0;
        }
    }
    const bool found = glyphs == 1 && valid;
    cache.insert(name, found);
    return found;
}

QString MaterialIcons::resolve(const QString& name)
{
    if (hasGlyph(name))
        return name;
    for (const QString& suffix : kStyleSuffixes) {
        if (name.endsWith(suffix)) {
            // With "layers_outlined" the name tried here is "layers".
            const QString base = name.left(name.size() - suffix.size());
            if (hasGlyph(base))
                return base;
        }
    }
    return name;
}

QPixmap MaterialIcons::pixmap(const QString& name, int size, const QColor& color, qreal dpr)
{
    // The pixmap holds device pixels while painting stays in logical ones: size 24 at dpr 2 gives
    // 48 x 48 pixels, still addressed as 0..24 below.
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    const QString glyph = resolve(name);
    if (!hasGlyph(glyph))
        return pm;
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font(size));
    p.setPen(color.isValid() ? color : QApplication::palette().color(QPalette::WindowText));
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph);
    return pm;
}

QIcon MaterialIcons::icon(const QString& name, const QColor& color, int size)
{
    QIcon icon;
    icon.addPixmap(pixmap(name, size, color, 1.0));
    // The second, double-density pixmap lets QIcon stay sharp on high-DPI screens.
    icon.addPixmap(pixmap(name, size, color, 2.0));
    return icon;
}

QLabel* MaterialIcons::label(const QString& name, int size, const QColor& color, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setPixmap(pixmap(name, size, color, l->devicePixelRatioF()));
    l->setFixedSize(size, size);
    l->setAccessibleName(resolve(name));
    return l;
}

} // namespace rudo
