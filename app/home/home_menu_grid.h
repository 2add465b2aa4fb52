#pragma once
// The lower half of the home screen: "Bilgi Bankası", one striped card per
// root menu, and "Araçlar", up to thirteen tool cards behind the feature
// switches, four of them with a live count. Nothing is kept: the counts are
// read when the grid is built, and the home screen rebuilds it.
#include "reference/menu_node.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace rudo {

// floor(width / minTileWidth), kept between 3 and 5.
int homeGridColumnsFor(double availableWidth, double minTileWidth);

// A card title at the largest size from maxSize down (in steps of 0.5) whose
// layout at text scale 1.0 takes at most two lines; drawn bold at the app's
// text scale, cut with an ellipsis.
class FitTitle : public QWidget {
    Q_OBJECT
public:
    FitTitle(const QString& title, const QColor& color, double maxSize, double minSize, QWidget* parent = nullptr);

    static constexpr int kMaxLines = 2;
    // The font size for the title in the available width; minSize when none fits.
    static double fittingSize(Qt::LayoutDirection direction, const QString& title, double maxSize,
                              double availableWidth, double minSize);
    // The size chosen for the present width.
    double currentSize() const;
    const QString& title() const { return m_title; }
    // The lines as drawn (the last one elided when the text is cut).
    QStringList drawnLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QColor m_color;
    double m_maxSize;
    double m_minSize;
    // The size found for a width, kept until the width or the text scale changes.
    mutable int m_sizedWidth = -1;
    mutable double m_sizedFactor = 0;
    mutable double m_size = 0;
};

// Cards of one size laid out in rows: homeGridColumnsFor columns, 10 apart,
// tile width (width − (columns − 1) × 10) / columns, 4 of padding each side.
class HomeTileGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 10;
    static constexpr int kPadding = 4;

    HomeTileGrid(double minTileWidth, int tileHeight, QWidget* parent = nullptr);

    void addTile(QWidget* tile);
    int count() const { return static_cast<int>(m_tiles.size()); }
    QWidget* tile(int index) const { return m_tiles[static_cast<std::size_t>(index)]; }
    int columns() const;
    double tileWidth() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    int innerWidth(int width) const { return std::max(0, width - 2 * kPadding); }

    double m_minTileWidth;
    int m_tileHeight;
    std::vector<QWidget*> m_tiles;
};

// A tappable card frame of the home grid.
class HomeCard : public QWidget {
    Q_OBJECT
public:
    explicit HomeCard(QWidget* parent = nullptr);

signals:
    void tapped();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

    bool m_hovered = false;
};

// A root menu's card: a 7-wide stripe down the left edge, the fitted title.
class HomeMenuCard : public HomeCard {
    Q_OBJECT
public:
    HomeMenuCard(const MenuNode& node, QWidget* parent = nullptr);

    const MenuNode& node() const { return m_node; }
    QColor stripeColor() const { return m_stripe; }
    FitTitle* titleView() const { return m_title; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MenuNode m_node;
    QColor m_stripe;
    FitTitle* m_title;
};

// A tool card: the title in the card colour, an optional count line, a chevron.
// While countMissing (why the count is not shown: which sections' records it
// would lack) is set, a lock ("countLock") stands in place of the count line
// and countMissing is the card's tooltip.
class HomeToolCard : public HomeCard {
    Q_OBJECT
public:
    HomeToolCard(const QString& title, const QColor& base, const QString& countLine, const QString& countMissing = {},
                 QWidget* parent = nullptr);

    const QString& title() const { return m_titleText; }
    // Empty when the card has no count line.
    const QString& countLine() const { return m_countLine; }
    // Why the count is not shown, or empty.
    const QString& countMissing() const { return m_countMissing; }
    QColor cardColor() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_titleText;
    QString m_countLine;
    QString m_countMissing;
    QColor m_color;
    QColor m_textColor;
};

class HomeMenuGrid : public QWidget {
    Q_OBJECT
public:
    using OpenMenu = std::function<void(const MenuNode&)>;

    // menus: the published root menus in order; onChanged runs after a counted
    // tool's screen is closed (the home screen reloads).
    HomeMenuGrid(std::vector<MenuNode> menus, OpenMenu onOpenMenu, std::function<void()> onChanged,
                 QWidget* parent = nullptr);

    // Null when the section is not shown.
    HomeTileGrid* menuGrid() const { return m_menuGrid; }
    HomeTileGrid* toolGrid() const { return m_toolGrid; }
    std::vector<HomeToolCard*> toolCards() const;

private:
    void buildTools(QVBoxLayout* column);

    OpenMenu m_onOpenMenu;
    std::function<void()> m_onChanged;
    HomeTileGrid* m_menuGrid = nullptr;
    HomeTileGrid* m_toolGrid = nullptr;
};

} // namespace rudo
