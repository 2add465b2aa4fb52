/*
 * Builds the lower half of the home screen as two grids of tappable cards: one card per menu node,
 * and one per tool that the feature switches allow. The HomeMenuGrid constructor makes the menu
 * cards, then buildTools asks toolTable for the visible tools with their counts. Both kinds of
 * card derive from HomeCard, which turns mouse and keyboard input into tapped(); a menu tap runs
 * the caller's callback, a tool tap runs openTool. FitTitle picks its font size from the width
 * HomeTileGrid gives its card. Login state and counts are read once during the build, so a change
 * shows only in a new grid.
 */
#include "home/home_menu_grid.h"

#include "widgets/press_state.h"

#include "accounts/auth_controller.h"
#include "accounts/user_access.h"
#include "calculators/ui/hesaplamalar_screen.h"
#include "drugs/recall_watcher.h"
#include "drugs/ui/interaction_checker_screen.h"
#include "drugs/ui/paid_drugs_screen.h"
#include "drugs/ui/prescription_check_screen.h"
#include "home/home_panels.h"
#include "office/expiry_repository.h"
#include "patients/patient_repository.h"
#include "personal/reminder_service.h"
#include "reference/ui/menu_node_visual.h"
#include "reference/ui/placeholder_page.h"
#include "system/usage_service.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/menu_visual.h"
#include "widgets/page_builders.h"
#include "widgets/page_keys.h"
#include "widgets/section_header.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace rudo {
namespace {

// The minimum widths only steer the column count. As there are at least three columns, tiles do
// get narrower: an inner width of 500 gives 500 / 190 = 2, raised to 3, and menu tiles of (500 -
// 20) / 3 = 160.
constexpr double kMenuMinTile = 190;
constexpr int kMenuTileHeight = 84;
constexpr double kToolMinTile = 140;
constexpr int kToolTileHeight = 50;
// Step of the title size search, in points. 0.5 is exact in binary, so repeated subtraction lands
// precisely on a minimum such as 9.5 and that size is tried as well.
constexpr double kSizeStep = 0.5;
constexpr double kLineHeight = 1.2;

// The one font for measuring and drawing titles, so weight and letter spacing agree in both. With
// atScaleOne the app's text scale is divided out again, which makes the chosen size independent of
// the user's scale; a factor of 0 is skipped to avoid dividing by it.
QFont titleFont(double size, bool atScaleOne)
{
    QFont font = TextScale::font(size, QFont::Bold);
    if (atScaleOne && TextScale::factor() > 0)
        font.setPointSizeF(font.pointSizeF() / TextScale::factor());
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.1);
    return font;
}

// Result of layOut. lastStart indexes the untrimmed title, so drawnLines can take everything from
// the last kept line onwards; exceeded means that at least one more line would have been needed.
struct TitleLines {
    QStringList lines;
    int lastStart = 0; // where the last shown line starts in the title
    bool exceeded = false;
};

// The title broken into lines at the width (words kept whole where they fit).
TitleLines layOut(const QString& title, const QFont& font, double width, Qt::LayoutDirection direction, int maxLines)
{
    TitleLines out;
    QTextLayout layout(title, font);
    QTextOption option;
    // Breaks between words first and inside a word only when that word alone is wider than the
    // line, so a long single word still wraps instead of running out of the tile.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width has to be set before the line's start and length are read, because that call
        // decides how much text the line takes. The floor of 1 covers a widget without a width
        // yet, where the callers pass -1.
        line.setLineWidth(std::max(1.0, width));
        // Checked after a further line was created, so a title filling exactly maxLines is not
        // counted as exceeded. With two lines allowed, the third valid line sets the flag and is
        // not stored.
        if (out.lines.size() == maxLines) {
            out.exceeded = true;
            break;
        }
        out.lines << title.mid(line.textStart(), line.textLength()).trimmed();
        out.lastStart = line.textStart();
    }
    layout.endLayout();
    return out;
}

// Mixes two colours channel by channel: opacity 0 gives under, 1 gives over. The alpha of both
// inputs is ignored and the result is opaque. White under black at 0.04 becomes 0.96 per channel,
// about 245 of 255.
QColor blend(const QColor& under, const QColor& over, double opacity)
{
    return QColor::fromRgbF(under.redF() + (over.redF() - under.redF()) * opacity,
                            under.greenF() + (over.greenF() - under.greenF()) * opacity,
                            under.blueF() + (over.blueF() - under.blueF()) * opacity);
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

} // namespace

// A width of 800 with a minimum of 190 gives 4.21, so 4 columns; 1200 gives 6, cut to 5. A minimum
// of zero or less yields 5 without dividing. The result is at least 3, so callers may divide by
// it.
int homeGridColumnsFor(double availableWidth, double minTileWidth)
{
    const int columns = minTileWidth > 0 ? static_cast<int>(std::floor(availableWidth / minTileWidth)) : 5;
    return std::clamp(columns, 3, 5);
}

// ---------------------------------------------------------------- FitTitle

FitTitle::FitTitle(const QString& title, const QColor& color, double maxSize, double minSize, QWidget* parent)
    : QWidget(parent), m_title(title), m_color(color), m_maxSize(maxSize), m_minSize(minSize)
{
    // Lets presses pass through to the card underneath; otherwise the title, which covers most of
    // the card, would take them and the card would not see the tap.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAccessibleName(title);
}

double FitTitle::fittingSize(Qt::LayoutDirection direction, const QString& title, double maxSize, double availableWidth,
                             double minSize)
{
    // Tries sizes from large to small and stops at the first that fits. For a menu card that is
    // 12.5, 12, 11.5 and so on to 9.5. The width less 1 matches the one drawnLines uses, so
    // measuring and drawing break lines under the same limit.
    for (double size = maxSize; size >= minSize; size -= kSizeStep) {
        if (!layOut(title, titleFont(size, true), availableWidth - 1, direction, kMaxLines).exceeded)
            return size;
    }
    // Reached when even the smallest size needs more than two lines; drawnLines then cuts the text
    // with an ellipsis.
    return minSize;
}

double FitTitle::currentSize() const
{
    // The search lays the title out up to seven times for a menu card, so its result is kept per
    // width and text scale. The title and the size limits are fixed at construction and need no
    // check. The initial width of -1 forces the first search.
    if (m_sizedWidth != width() || m_sizedFactor != TextScale::factor()) {
        m_size = fittingSize(layoutDirection(), m_title, m_maxSize, width(), m_minSize);
        m_sizedWidth = width();
        m_sizedFactor = TextScale::factor();
    }
    return m_size;
}

QStringList FitTitle::drawnLines() const
{
    // The size was chosen at scale 1, but the lines are broken here at the app's real scale. With
    // enlarged text a title that fitted the search can therefore need a third line and end up cut.
    const QFont font = titleFont(currentSize(), false);
    const TitleLines laid = layOut(m_title, font, width() - 1, layoutDirection(), kMaxLines);
    QStringList lines = laid.lines;
    if (laid.exceeded && !lines.isEmpty()) {
        // The last line carries the rest of the title, cut with an ellipsis.
        const QString rest = m_title.mid(laid.lastStart).trimmed();
        // Elides from the start of the last kept line through to the end of the title. Eliding the
        // stored line alone would add no ellipsis, because that line already fits the width.
        lines.last() = QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width() - 1);
    }
    return lines;
}

QSize FitTitle::sizeHint() const
{
    // Asks for the height of two lines at the largest size, so the hint does not depend on the
    // current width or on the size found for it.
    const QFontMetricsF metrics(titleFont(m_maxSize, false));
    return {120, static_cast<int>(std::ceil(metrics.height() * kLineHeight * kMaxLines))};
}

// Kept tiny so the title's hints do not widen or heighten the card; the grid sets the tile size
// and the title adapts to it.
QSize FitTitle::minimumSizeHint() const { return {10, 10}; }

void FitTitle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = titleFont(currentSize(), false);
    painter.setFont(font);
    painter.setPen(m_color);
    const QStringList lines = drawnLines();
    const QFontMetricsF metrics(font);
    // Takes the larger of the font's own height and 1.2 times its pixel size. At 96 dpi a 12.5
    // point font is 16.67 pixels, which gives at least 20 per line.
    const double lineHeight = std::max(metrics.height(), font.pointSizeF() * logicalDpiY() / 72.0 * kLineHeight);
    const double total = lineHeight * static_cast<double>(lines.size());
    // Centres the block of lines. When it is taller than the widget the offset stays 0, so the
    // overflow is lost at the bottom and the first line remains visible.
    double y = std::max(0.0, (height() - total) / 2);
    for (const QString& line : lines) {
        painter.drawText(QRectF(0, y, width(), lineHeight), Qt::AlignVCenter | Qt::AlignLeading, line);
        y += lineHeight;
    }
}

// ---------------------------------------------------------------- HomeTileGrid

HomeTileGrid::HomeTileGrid(double minTileWidth, int tileHeight, QWidget* parent)
    : QWidget(parent), m_minTileWidth(minTileWidth), m_tileHeight(tileHeight)
{
    // Makes parent layouts ask heightForWidth; the number of rows, and so the height, depends on
    // the width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void HomeTileGrid::addTile(QWidget* tile)
{
    // The grid becomes the Qt parent and deletes the tile with itself. The list holds plain
    // pointers, so a tile must not be deleted while the grid still lives.
    tile->setParent(this);
    m_tiles.push_back(tile);
    // Qt does not show a child added to an already visible parent by itself, so it is shown here.
    tile->show();
    place();
    // One more tile can open a new row, so the parent layout has to ask for the height again.
    updateGeometry();
}

int HomeTileGrid::columns() const { return homeGridColumnsFor(innerWidth(width()), m_minTileWidth); }

double HomeTileGrid::tileWidth() const
{
    const int n = columns();
    // At a width of 808 the inner width is 800, which makes 4 menu columns of (800 - 30) / 4 =
    // 192.5 each. The fraction is kept here and rounded in place().
    return (innerWidth(width()) - (n - 1) * kGap) / static_cast<double>(n);
}

int HomeTileGrid::heightForWidth(int width) const
{
    // Works from the width passed in, not from width(), since layouts ask about widths the grid
    // does not have yet. Thirteen tool tiles in 5 columns need (13 + 4) / 5 = 3 rows, so 3 * 50 +
    // 2 * 10 = 170. An empty grid has height 0, without a negative gap.
    const int n = homeGridColumnsFor(innerWidth(width), m_minTileWidth);
    const int rows = (count() + n - 1) / n;
    return rows == 0 ? 0 : rows * m_tileHeight + (rows - 1) * kGap;
}

QSize HomeTileGrid::sizeHint() const { return {600, heightForWidth(600)}; }

QSize HomeTileGrid::minimumSizeHint() const { return {0, 0}; }

void HomeTileGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void HomeTileGrid::place()
{
    const int n = columns();
    const double w = tileWidth();
    for (int i = 0; i < count(); ++i) {
        const int row = i / n;
        const int col = i % n;
        // Both edges are rounded from the exact position instead of rounding the width once, so
        // errors do not add up across a row. With tiles of 192.5 the edges are 4 to 197, 207 to
        // 399, 409 to 602 and 612 to 804: widths differ by one pixel, the gaps stay 10 and the
        // last edge meets the padding.
        const double x = kPadding + col * (w + kGap);
        const int left = static_cast<int>(std::round(x));
        const int right = static_cast<int>(std::round(x + w));
        m_tiles[static_cast<std::size_t>(i)]->setGeometry(left, row * (m_tileHeight + kGap), right - left,
                                                          m_tileHeight);
    }
}

// ---------------------------------------------------------------- cards

HomeCard::HomeCard(QWidget* parent) : QWidget(parent)
{
    // Press and release: a tap when released inside (see PressState).
    new PressState(this, [this] { emit tapped(); });
    setCursor(Qt::PointingHandCursor);
    // Reachable with the Tab key, while a click does not move the focus to the card.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

void HomeCard::keyPressEvent(QKeyEvent* event)
{
    // Space, Return and Enter emit the same signal as a tap, so connected code need not tell them
    // apart. Other keys go to the base class, which leaves them for the parent.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit tapped();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HomeCard::enterEvent(QEnterEvent* event)
{
    // Only the flag changes here; the paintEvent of each derived card reads it to tint its fill,
    // hence the update().
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void HomeCard::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

HomeMenuCard::HomeMenuCard(const MenuNode& node, QWidget* parent) : HomeCard(parent), m_node(node)
{
    setObjectName(QStringLiteral("homeMenu-") + node.id);
    setAccessibleName(node.title);
    const ColorScheme& s = AppTheme::current().scheme;
    // A node without a colour of its own takes the theme's primary. The stripe and title colours
    // are fixed now, while the fill and outline are read from the theme at each paint.
    m_stripe = vividStripe(colorForNode(node).value_or(s.primary));
    m_title = new FitTitle(node.title, s.onSurface, 12.5, 9.5, this);
    auto* layout = new QVBoxLayout(this);
    // The left margin is the 7 wide stripe plus 10 of space; it has to follow if the stripe width
    // in paintEvent changes.
    layout->setContentsMargins(7 + 10, 6, 12, 6);
    layout->addWidget(m_title);
}

void HomeMenuCard::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = AppTheme::current();
    const ColorScheme& s = theme.scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Fades what this painter draws: fill, stripe and outline. The title is a child widget with
    // its own painter and keeps its full colour.
    if (!m_node.isPublished)
        painter.setOpacity(0.55);
    // Half a pixel inwards on each side, so the 1 wide outline covers whole pixels and is not cut
    // at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 12, 12);
    QColor fill = theme.isDark() ? s.surfaceContainerLow : s.surface;
    if (m_hovered)
        fill = blend(fill, theme.isDark() ? Qt::white : Qt::black, 0.04);
    painter.fillPath(shape, fill);
    // The clip gives the square stripe the card's rounded corners. It is undone before the
    // outline, since half of the pen's width lies outside the shape and would be clipped away.
    painter.save();
    painter.setClipPath(shape);
    painter.fillRect(QRectF(box.left(), box.top(), 7, box.height()), m_stripe);
    painter.restore();
    painter.setPen(QPen(withAlpha(s.outlineVariant, 0.6), 1));
    painter.drawPath(shape);
}

HomeToolCard::HomeToolCard(const QString& title, const QColor& base, const QString& countLine,
                           const QString& countMissing, QWidget* parent)
    : HomeCard(parent), m_titleText(title), m_countLine(countMissing.isEmpty() ? countLine : QString()),
      m_countMissing(countMissing), m_color(vividStripe(base))
{
    // countMissing wins over countLine: the initialiser list drops the line when both are given,
    // so countLine() cannot report a number that the card does not show.
    setObjectName(QStringLiteral("homeTool-") + title);
    setAccessibleName(title);
    const AppTheme& theme = AppTheme::current();
    // On a dark theme the text colour is moved 45% towards white; a channel of 0.2 becomes 0.2 +
    // 0.8 * 0.45 = 0.56.
    m_textColor = theme.isDark() ? blend(m_color, Qt::white, 0.45) : m_color;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 3, 4, 3);
    row->setSpacing(2);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    texts->addWidget(new FitTitle(title, m_textColor, 11.5, 9, this), 1);
    if (!m_countMissing.isEmpty()) {
        // A smaller count would pass for the whole: a lock stands in its place.
        const int size = QFontMetrics(TextScale::font(9, QFont::Black)).height();
        // The lock is as high as a line in the count's font, so it takes about the same room in
        // the column as the count would.
        QLabel* lock = MaterialIcons::label(QStringLiteral("lock"), size, m_textColor, this);
        lock->setObjectName(QStringLiteral("countLock"));
        lock->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(lock, 0, Qt::AlignLeft);
        setToolTip(m_countMissing);
    } else if (!m_countLine.isEmpty()) {
        auto* count = new QLabel(m_countLine, this);
        count->setObjectName(QStringLiteral("countLine"));
        QFont font = TextScale::font(9, QFont::Black);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        count->setFont(font);
        count->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(m_textColor.name()));
        count->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(count);
    }
    row->addLayout(texts, 1);
    QLabel* chevron = MaterialIcons::label(QStringLiteral("chevron_right"), 18, withAlpha(m_textColor, 0.7), this);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron, 0, Qt::AlignVCenter);
}

void HomeToolCard::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = AppTheme::current();
    const ColorScheme& s = theme.scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 12, 12);
    // The dark fill mixes 14% of the card colour into the surface; the light one is plain white
    // whatever the scheme's surface is.
    QColor fill = theme.isDark() ? blend(s.surfaceContainerLow, m_color, 0.14) : QColor(Qt::white);
    if (m_hovered)
        fill = blend(fill, m_color, 0.06);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(theme.isDark() ? withAlpha(m_color, 0.35) : withAlpha(s.outlineVariant, 0.6), 1));
    painter.drawPath(shape);
}

// ---------------------------------------------------------------- the grid

namespace {

// What the count line of a card counts.
enum class CardCount { none, recalls, expiry, followUps, reminders };

// One row of the tool table. toolTable fills in the count texts for shown cards, and buildTools
// copies build and reloadOnReturn into the tap handler.
struct ToolSpec {
    QString title;
    QColor base;
    std::vector<AppFeature> features; // any one enabled shows the card
    std::function<QWidget*()> build;
    CardCount count = CardCount::none;
    QString countLine;
    QString countMissing; // why the count is not shown
    bool reloadOnReturn = false;
};

// Below 1 the result is empty, which leaves the card without a count line rather than showing a
// zero. The text brings its own leading space: 3 gives "3 TAKİP GELDİ".
QString countText(int n, const char* text) { return n >= 1 ? QString::number(n) + QString::fromUtf8(text) : QString(); }

// A screen not built yet: a placeholder page under the card's title.
std::function<QWidget*()> placeholder(const QString& title)
{
    return [title] {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("placeholder-") + title);
        buildPlaceholderPage(page, title);
        return page;
    };
}

std::vector<ToolSpec> toolTable(bool loggedIn)
{
    const UserAccess& access = UserAccess::instance();
    // A feature is judged for the given login state, so the same switches can yield different
    // cards before and after a login.
    auto on = [&](AppFeature f) { return access.isEnabledFor(f, loggedIn); };
    std::vector<ToolSpec> all;
    // `key` names the page the shell registers for the card (its placeholder
    // while none is registered). The card given back is to be set at once: the
    // next add may move it.
    auto add = [&](const char* title, QRgb rgb, std::vector<AppFeature> features, bool reload, QLatin1String key = {}) {
        ToolSpec spec;
        spec.title = QString::fromUtf8(title);
        spec.base = QColor::fromRgb(rgb);
        spec.features = std::move(features);
        // A card without a key starts with the placeholder; the entries below that have no key
        // replace it through the returned pointer.
        spec.build = key.isEmpty() ? placeholder(spec.title) : pageByKey(key, placeholder(spec.title));
        spec.reloadOnReturn = reload;
        all.push_back(std::move(spec));
        return &all.back();
    };
    add("HESAPLAMALAR", 0xFF1565C0, {AppFeature::calculators}, false)->build = [] { return new HesaplamalarScreen; };
    add("İLAÇ VERİTABANI", 0xFF6A1B9A, {AppFeature::drugDb}, false)->build = [] {
        return new PaidDrugsScreen(std::nullopt, std::nullopt, PaidDrugFilter{}, QString());
    };
    add("ETKİLEŞİM DENETLEYİCİ", 0xFFC62828, {AppFeature::interactions}, false)->build = [] {
        return new InteractionCheckerScreen;
    };
    // Any of three features shows this card, but its count belongs to announcements alone. With
    // just the news enabled the card appears without a count.
    add("GÜNDEM", 0xFF00838F, {AppFeature::announcements, AppFeature::chambers, AppFeature::news}, true,
        PageKey::GundemScreen)
        ->count = CardCount::recalls;
    add("NÖBETÇİ ECZANELER", 0xFF283593, {AppFeature::dutyPharmacy}, false, PageKey::DutyPharmacyScreen);
    add("BÖLGE ECZACI ODALARI", 0xFF5D4037, {AppFeature::chambers}, false, PageKey::ChambersScreen);
    add("REÇETE KONTROL ASİSTANI", 0xFF2E7D32, {AppFeature::prescriptionCheck}, false)->build = [] {
        return new PrescriptionCheckScreen;
    };
    add("SKT / STOK TAKİBİ", 0xFFB71C1C, {AppFeature::expiry}, true, PageKey::ExpiryScreen)->count = CardCount::expiry;
    add("ETKİNLİK TAKVİMİ", 0xFFEF6C00, {AppFeature::events}, false, PageKey::EventsScreen);
    add("PAZAR", 0xFF00695C, {AppFeature::market}, false, PageKey::PazarHubScreen);
    add("ÖNERİLER VE İSTEKLER", 0xFFD81B60, {AppFeature::suggestions}, false, PageKey::SuggestionsScreen);
    add("HASTA TAKİP ASİSTANI", 0xFF00838F, {AppFeature::patientTracking}, true, PageKey::PatientGateScreen)->count =
        CardCount::followUps;
    add("DODOZ ODIROZE / HAYATIM", 0xFF5E35B1, {AppFeature::personal}, true, PageKey::DodozOdirozeHayatimHubScreen)
        ->count = CardCount::reminders;

    std::vector<ToolSpec> shown;
    for (ToolSpec& card : all) {
        if (!std::any_of(card.features.begin(), card.features.end(), on))
            continue;
        // Counts are read only for the cards that are shown.
        switch (card.count) {
        case CardCount::none:
            break;
        case CardCount::recalls:
            if (on(AppFeature::announcements))
                card.countLine = countText(RecallWatcher::instance().unreadCount(), " YENİ GERİ ÇEKME");
            break;
        case CardCount::expiry: {
            const ExpiryCounts counts = ExpiryRepository().counts(QDateTime::currentDateTime());
            // Expired and soon expiring items are added up: 2 expired and 3 within 30 give "5 SKT
            // YAKLAŞAN/DOLMUŞ".
            card.countLine = countText(counts.expired + counts.within30, " SKT YAKLAŞAN/DOLMUŞ");
            break;
        }
        case CardCount::followUps:
            card.countLine = countText(PatientRepository::dueFollowUpCount(), " TAKİP GELDİ");
            break;
        case CardCount::reminders: {
            // A locked box's reminders read as none: no smaller count.
            const QString missing = missingDashboardRemindersText();
            if (missing.isEmpty())
                card.countLine = countText(ReminderService().activeCount(), " HATIRLATMA");
            else
                card.countMissing = QStringLiteral("Hatırlatmalar\n") + missing;
            break;
        }
        }
        shown.push_back(std::move(card));
    }
    return shown;
}

// Records the module use, pushes the tool's screen and, for a counted tool,
// asks the home screen to reload once it is closed.
QCoro::Task<> openTool(QPointer<QWidget> context, QString title, std::function<QWidget*()> build, bool reload,
                       std::function<void()> onChanged)
{
    // Recorded before the shell is looked up, so a tap counts as a use even when no screen can be
    // opened.
    UsageService::instance().recordModule(QStringLiteral("modul:") + title);
    AppShell* shell = context ? AppShell::of(context) : nullptr;
    if (!shell)
        co_return;
    // The shell may be destroyed while the screen is open, so it is checked again after the wait.
    // Parameters are taken by value for the same reason: they live in the coroutine, not in the
    // caller or the grid.
    QPointer<AppShell> guard(shell);
    co_await shell->push(build());
    if (reload && guard && onChanged)
        onChanged();
}

} // namespace

HomeMenuGrid::HomeMenuGrid(std::vector<MenuNode> menus, OpenMenu onOpenMenu, std::function<void()> onChanged,
                           QWidget* parent)
    : QWidget(parent), m_onOpenMenu(std::move(onOpenMenu)), m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("homeMenuGrid"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (!menus.empty()) {
        column->addWidget(new SectionHeader(QStringLiteral("Bilgi Bankası"), this));
        m_menuGrid = new HomeTileGrid(kMenuMinTile, kMenuTileHeight, this);
        m_menuGrid->setObjectName(QStringLiteral("homeMenuTiles"));
        for (const MenuNode& node : menus) {
            auto* card = new HomeMenuCard(node, m_menuGrid);
            // The node is captured by copy, because menus is gone once the constructor returns.
            // With `this` as context the connection ends together with the grid.
            connect(card, &HomeCard::tapped, this, [this, node] {
                if (m_onOpenMenu)
                    m_onOpenMenu(node);
            });
            m_menuGrid->addTile(card);
        }
        column->addWidget(m_menuGrid);
    }
    buildTools(column);
}

void HomeMenuGrid::buildTools(QVBoxLayout* column)
{
    std::vector<ToolSpec> tools = toolTable(AuthController::instance().currentUser().has_value());
    // With no tool enabled the heading is left out too and m_toolGrid stays null, which
    // toolCards() checks for.
    if (tools.empty())
        return;
    if (m_menuGrid)
        column->addSpacing(6);
    column->addWidget(new SectionHeader(QStringLiteral("Araçlar"), this));
    m_toolGrid = new HomeTileGrid(kToolMinTile, kToolTileHeight, this);
    m_toolGrid->setObjectName(QStringLiteral("homeToolTiles"));
    for (ToolSpec& spec : tools) {
        auto* card = new HomeToolCard(spec.title, spec.base, spec.countLine, spec.countMissing, m_toolGrid);
        // The table is local to this method, so the handler keeps copies of what it needs;
        // m_onChanged is read from the grid at the time of the tap.
        connect(card, &HomeCard::tapped, this,
                [this, title = spec.title, build = spec.build, reload = spec.reloadOnReturn] {
                    openTool(QPointer<QWidget>(this), title, build, reload, m_onChanged);
                });
        m_toolGrid->addTile(card);
    }
    column->addWidget(m_toolGrid);
}

std::vector<HomeToolCard*> HomeMenuGrid::toolCards() const
{
    std::vector<HomeToolCard*> out;
    // The cast relies on the tool grid holding nothing but HomeToolCard, as buildTools fills it.
    // Another kind of tile added there would make it invalid.
    if (m_toolGrid)
        for (int i = 0; i < m_toolGrid->count(); ++i)
            out.push_back(static_cast<HomeToolCard*>(m_toolGrid->tile(i)));
    return out;
}

} // namespace rudo
