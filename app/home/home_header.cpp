/*
 * Builds the band at the top of the home screen: user, brand, search field, action tiles and a
 * running clock. HomeHeader creates these five pieces once and moves them between a single row and
 * a three-line frame as its width changes; gatherPieces must rescue them before the old frame is
 * deleted. HomeHeader and HomeHeaderActions both listen to AuthController, one to update the name,
 * the other to rebuild its tiles when the login state flips. The search tile reaches the field
 * through the shared HomeSearchFocus object. Dialogs and pushed screens are coroutines, so objects
 * used after a wait are held by guarded pointers.
 */
#include "home/home_header.h"

#include "accounts/auth_controller.h"
#include "accounts/ui/confirm_dialogs.h"
#include "backup/ui/backup_settings_screen.h"
#include "central/ui/feedback_screen.h"
#include "core/service_registry.h"
#include "core/tr_date.h"
#include "home/new_password_dialog.h"
#include "home/settings_screen.h"
#include "system/ui/theme_mode_button.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/elided_label.h"
#include "widgets/header_icon_box.h"
#include "widgets/material_icons.h"
#include "widgets/scaled_box.h"
#include "widgets/snack_bar.h"
#include "widgets/widget_host.h"

#include <QAction>
#include <QDialog>
#include <QFontDatabase>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace rudo {
namespace {

const QColor kBandLeft(0x1E, 0x34, 0x63);
const QColor kBandRight(0x2C, 0x4A, 0x8A);
const QColor kClock(0xFF, 0xD1, 0x66);
const QColor kBrandAccent(0xFF, 0xCA, 0x28);
const QColor kTileIcon(0x14, 0x18, 0x1E);
const QColor kLogout(0xC9, 0x3A, 0x36);
constexpr int kTileIconSize = 18;

QLabel* whiteLabel(const QString& text, double size, QFont::Weight weight, QWidget* parent, bool italic = false,
                   double alpha = 1.0)
{
    auto* label = new QLabel(text, parent);
    QFont font = TextScale::font(size, weight);
    font.setItalic(italic);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: rgba(255,255,255,%1); background: transparent;").arg(alpha));
    return label;
}

QFont clockFont(double size, QFont::Weight weight)
{
    // The system's fixed-pitch face: every digit has the same width.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Only the point size is taken from the scaled font; using that font itself would lose the
    // fixed-pitch family.
    const QFont scaled = TextScale::font(size, weight);
    font.setPointSizeF(scaled.pointSizeF());
    font.setWeight(weight);
    return font;
}

} // namespace

// The day is not padded, unlike the parts of the clock: the fifth of a month starts with "5", not
// "05".
QString headerDateText(const QDateTime& time)
{
    const QDate d = time.date();
    return QStringLiteral("%1 %2 %3 · %4")
        .arg(d.day())
        .arg(trMonthName(d.month()))
        .arg(d.year())
        .arg(trWeekdayName(time));
}

QString clockHoursMinutes(const QDateTime& time)
{
    return pad2(time.time().hour()) + QStringLiteral(":") + pad2(time.time().minute());
}

// Carries its own leading colon, so that the seconds can stand in a smaller label and still join
// the hours and minutes without a separator.
QString clockSeconds(const QDateTime& time) { return QStringLiteral(":") + pad2(time.time().second()); }

// ---------------------------------------------------------------- focus handle

HomeSearchFocus::HomeSearchFocus() { setObjectName(QStringLiteral("ana-ekran-arama")); }

// A later call replaces the field, so the most recently built header receives the focus requests.
void HomeSearchFocus::attach(QLineEdit* field) { m_field = field; }

// Climbs from the field outwards through hostWidget, focusing each graphics view on the way, and
// focuses the field itself last. Does nothing while no field is attached.
void HomeSearchFocus::requestFocus()
{
    if (!m_field)
        return;
    // A field drawn through a scaled view gets keys only while that view has the focus.
    for (QWidget* w = m_field; w; w = hostWidget(w))
        if (auto* view = qobject_cast<QGraphicsView*>(w))
            view->setFocus(Qt::ShortcutFocusReason);
    m_field->setFocus(Qt::ShortcutFocusReason);
}

// The header attaches its field here and the search tile asks here for focus, so neither needs a
// pointer to the other.
HomeSearchFocus& homeSearchFocus()
{
    static RegisteredService<HomeSearchFocus> service(QStringLiteral("HomeSearchFocus"));
    return service.get([] { return new HomeSearchFocus; });
}

// ---------------------------------------------------------------- clock

HeaderClock::HeaderClock(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("headerClock"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* line = new QHBoxLayout;
    line->setSpacing(0);
    m_hoursMinutes = new QLabel(this);
    m_hoursMinutes->setFont(clockFont(24, QFont::Bold));
    m_seconds = new QLabel(this);
    m_seconds->setFont(clockFont(14, QFont::Bold));
    m_date = new QLabel(this);
    m_date->setFont(TextScale::font(11, QFont::DemiBold));
    for (QLabel* label : {m_hoursMinutes, m_seconds, m_date})
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(kClock.name()));
    // The stretch pushes the time to the right edge, in line with the right-aligned date below.
    line->addStretch(1);
    // Both parts of the time stand on the text baseline.
    line->addWidget(m_hoursMinutes, 0, Qt::AlignBaseline);
    line->addWidget(m_seconds, 0, Qt::AlignBaseline);
    column->addLayout(line);
    column->addWidget(m_date, 0, Qt::AlignRight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&m_timer, &QTimer::timeout, this, &HeaderClock::tick);
    m_timer.start(1000);
    // The first timeout comes a second after the start; without this call the labels would be
    // empty until then.
    tick();
}

void HeaderClock::tick()
{
    // One reading serves all three labels. Separate readings could straddle a minute or midnight
    // and show parts of two different moments.
    const QDateTime now = TrClock::now();
    m_hoursMinutes->setText(clockHoursMinutes(now));
    m_seconds->setText(clockSeconds(now));
    m_date->setText(headerDateText(now));
}

// Joins what the labels show rather than reading the clock again: "14:05" and ":09" give
// "14:05:09".
QString HeaderClock::timeText() const { return m_hoursMinutes->text() + m_seconds->text(); }

QString HeaderClock::dateText() const { return m_date->text(); }

// ---------------------------------------------------------------- actions

HomeHeaderActions::HomeHeaderActions(std::function<void()> refresh, std::function<void()> help, QWidget* parent)
    : QWidget(parent), m_refresh(std::move(refresh)), m_help(std::move(help)), m_row(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("homeHeaderActions"));
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(6);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&AuthController::instance(), &AuthController::changed, this, &HomeHeaderActions::refresh);
    rebuild();
}

void HomeHeaderActions::refresh()
{
    // Compares with the state the tiles were built for, so a change that leaves someone logged in,
    // such as a new display name, keeps the existing tiles.
    if (m_builtLoggedIn != AuthController::instance().currentUser().has_value())
        rebuild();
}

// Empties the row and builds it again for the current login state. Pointers to tiles obtained
// earlier must not be kept across this call.
void HomeHeaderActions::rebuild()
{
    // takeAt passes ownership of the layout item to the caller, hence the delete below; spacings
    // are items without a widget.
    while (QLayoutItem* item = m_row->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            // The rebuild can follow from an action that one of these tiles started, so the widget
            // is deleted later from the event loop. Hiding it first takes it off the screen at
            // once.
            w->deleteLater();
        }
        delete item;
    }
    const bool loggedIn = AuthController::instance().currentUser().has_value();
    // Remembered for the comparison in refresh; it has to match the tiles added below.
    m_builtLoggedIn = loggedIn;
    // Appends one tile to the row, so the order of the calls is the order on screen. The object
    // name is derived from the glyph: "search" becomes "tile-search".
    auto tile = [this](const char* glyph, const QString& tooltip, std::function<void()> onTap,
                       std::optional<QColor> background = std::nullopt, QColor color = kTileIcon) {
        auto* box = new HeaderIconBox(MaterialIcons::label(QString::fromLatin1(glyph), kTileIconSize, color), tooltip,
                                      std::move(onTap), background, this);
        box->setObjectName(QStringLiteral("tile-") + QString::fromLatin1(glyph));
        m_row->addWidget(box);
    };
    // Callbacks that need this object go through the guarded pointer and do nothing once it is
    // gone. The search callback uses the shared focus object instead.
    QPointer<HomeHeaderActions> self(this);
    tile("search", QStringLiteral("Ara"), [] { homeSearchFocus().requestFocus(); });
    tile("refresh", QStringLiteral("Yenile — bütün verileri yeniden yükler"), [self] {
        if (self && self->m_refresh)
            self->m_refresh();
    });
    m_row->addWidget(new ThemeModeButton(this));
    m_row->addSpacing(8);
    tile("settings", QStringLiteral("Ayarlar ve Yetkilendirme"), [self] {
        if (self)
            self->pushScreen(new SettingsScreen);
    });
    // Changing the password needs a current user, so this tile, like backup and logout below,
    // exists only while someone is logged in.
    if (loggedIn)
        tile("vpn_key", QStringLiteral("Şifre ve hesap güvenliği"), [self] {
            if (self)
                showChangeOwnPasswordDialog(self);
        });
    tile("mail_outline", QStringLiteral("Geri Bildirimler"), [self] {
        if (self)
            self->pushScreen(new FeedbackScreen);
    });
    tile("help_outline", QStringLiteral("Yardım ve SSS"), [self] {
        if (self && self->m_help)
            self->m_help();
    });
    if (loggedIn) {
        tile("backup", QStringLiteral("Yedekleme ve Eski Versiyona Dön"), [self] {
            if (self)
                self->pushScreen(new BackupSettingsScreen);
        });
        tile(
            "power_settings_new", QStringLiteral("Programdan çıkış (oturumu kapat)"),
            [self] {
                if (self)
                    self->confirmLogout();
            },
            kLogout, Qt::white);
    }
}

// Returns one entry per button in row order and skips spacings. A theme button that is not a
// HeaderIconBox adds an empty string, which keeps the positions aligned. Logged out the list has
// six entries; logged in it has nine, with password, backup and logout.
QStringList HomeHeaderActions::tileTooltips() const
{
    QStringList out;
    for (int i = 0; i < m_row->count(); ++i) {
        QWidget* w = m_row->itemAt(i)->widget();
        if (!w)
            continue;
        if (auto* box = qobject_cast<HeaderIconBox*>(w))
            out << box->toolTip();
        else if (qobject_cast<ThemeModeButton*>(w))
            out << QString();
    }
    return out;
}

// Finds a tile by its exact tooltip and returns the first match, or null, for instance for the
// password tile while logged out. The pointer is good until the next rebuild.
HeaderIconBox* HomeHeaderActions::tile(const QString& tooltip) const
{
    for (int i = 0; i < m_row->count(); ++i)
        if (auto* box = qobject_cast<HeaderIconBox*>(m_row->itemAt(i)->widget()))
            if (box->toolTip() == tooltip)
                return box;
    return nullptr;
}

// Takes over the page from the caller: it goes to the shell, or is deleted here when there is no
// shell to show it.
QCoro::Task<> HomeHeaderActions::pushScreen(QWidget* page)
{
    AppShell* shell = AppShell::of(this);
    if (!shell) {
        delete page;
        co_return;
    }
    // The header may be destroyed while the pushed screen is open, so it is checked after the
    // wait. The refresh then picks up a login state that changed meanwhile and is a no-op
    // otherwise.
    QPointer<HomeHeaderActions> self(this);
    co_await shell->push(page);
    if (self)
        self->refresh();
}

// Asks first and logs out only when the dialog is accepted. Cancel and the Escape key both reject
// it and leave the session as it is.
QCoro::Task<> HomeHeaderActions::confirmLogout()
{
    auto* dialog = new QDialog(dialogParent(this));
    dialog->setObjectName(QStringLiteral("logoutDialog"));
    dialog->setWindowTitle(QStringLiteral("Programdan çıkılsın mı?"));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Programdan çıkılsın mı?"), dialog);
    title->setFont(TextScale::font(20, QFont::Bold));
    column->addWidget(title);
    auto* text = new QLabel(QStringLiteral("Oturumunuz kapanır; yeniden girmek için kullanıcı adı ve şifre gerekir. "
                                           "Kaydedilmemiş bir işiniz varsa önce kaydedin."),
                            dialog);
    text->setWordWrap(true);
    text->setMinimumWidth(340);
    column->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* cancel = makeTextButton(QStringLiteral("Vazgeç"), dialog);
    cancel->setObjectName(QStringLiteral("logout-cancel"));
    QPushButton* confirm = makeFilledButton(QStringLiteral("Evet, çık"), dialog);
    confirm->setObjectName(QStringLiteral("logout-confirm"));
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    const int result = co_await showDialog(dialog);
    // From here on nothing uses this object, only the dialog and the controller, so no guarded
    // pointer is needed after the wait.
    dialog->deleteLater();
    if (result == QDialog::Accepted)
        AuthController::instance().logout();
}

// ---------------------------------------------------------------- header

HomeHeader::HomeHeader(std::function<void()> refresh, std::function<void()> help, QWidget* parent)
    : QWidget(parent), m_root(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("homeHeader"));
    m_root->setContentsMargins(kSideMargin, 10, kSideMargin, 10);
    m_root->setSpacing(8);
    // Has to run before refreshUser, because buildIdentity creates the name label that refreshUser
    // fills.
    m_identity = buildIdentity();
    m_brand = buildBrand();

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(QStringLiteral("Ara... (tüm uygulamada)"));
    m_search->setMinimumWidth(160);
    m_search->setMaximumWidth(460);
    m_search->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    TextScale::setFont(m_search, 14);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: #14181E; border: none;"
                                           " border-radius: 10px; padding: 6px 6px; }"));
    m_searchIcon = m_search->addAction(MaterialIcons::icon(QStringLiteral("search"), QColor(0x5A, 0x61, 0x6E), 20),
                                       QLineEdit::LeadingPosition);
    m_clear = m_search->addAction(MaterialIcons::icon(QStringLiteral("close"), QColor(0x5A, 0x61, 0x6E), 18),
                                  QLineEdit::TrailingPosition);
    m_clear->setObjectName(QStringLiteral("searchClear"));
    m_clear->setToolTip(QStringLiteral("Temizle"));
    m_clear->setVisible(false);
    connect(m_clear, &QAction::triggered, m_search, &QLineEdit::clear);
    homeSearchFocus().attach(m_search);

    m_actions = new HomeHeaderActions(std::move(refresh), std::move(help), this);
    m_clock = new HeaderClock(this);
    // The pieces stay hidden until relayout has placed them; it shows them again itself. The casts
    // give the list a single element type.
    for (QWidget* piece : {m_identity, m_brand, static_cast<QWidget*>(m_search), static_cast<QWidget*>(m_actions),
                           static_cast<QWidget*>(m_clock)})
        piece->hide();

    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&AuthController::instance(), &AuthController::changed, this, &HomeHeader::refreshUser);
    refreshUser();
    // Starts with the single row because the final width is not known yet; applyWidth corrects the
    // choice after the first show or resize.
    relayout(Layout::row);
}

QWidget* HomeHeader::buildIdentity()
{
    auto* block = new QWidget(this);
    block->setObjectName(QStringLiteral("headerIdentity"));
    block->setMaximumWidth(230);
    auto* row = new QHBoxLayout(block);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* badge = new QLabel(block);
    badge->setFixedSize(34, 34);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(MaterialIcons::pixmap(QStringLiteral("local_pharmacy"), 22, kBandLeft, devicePixelRatioF()));
    badge->setStyleSheet(QStringLiteral("background: white; border-radius: 8px;"));
    row->addWidget(badge, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(whiteLabel(QStringLiteral("Hoşgeldiniz"), 15, QFont::Bold, block));
    auto* name = new ElidedLabel(QString(), block);
    QFont font = TextScale::font(12, QFont::Bold);
    font.setItalic(true);
    name->setFont(font);
    name->setTextColor(Qt::white);
    name->setObjectName(QStringLiteral("headerUserName"));
    // Kept as a member because refreshUser changes the text and visibility later, while the rest
    // of the block stays fixed.
    m_userName = name;
    texts->addWidget(name);
    row->addLayout(texts, 1);
    return block;
}

QWidget* HomeHeader::buildBrand()
{
    auto* block = new QWidget(this);
    block->setObjectName(QStringLiteral("headerBrand"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* name = new QLabel(block);
    name->setObjectName(QStringLiteral("brandName"));
    QFont font = TextScale::font(28, QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    name->setFont(font);
    name->setTextFormat(Qt::RichText);
    // Rich text lets one label carry two colours, so the halves of the name share a font, a
    // baseline and the letter spacing.
    name->setText(QStringLiteral("<span style=\"color:#FFFFFF\">RU</span><span style=\"color:%1\">DO</span>")
                      .arg(kBrandAccent.name()));
    name->setStyleSheet(QStringLiteral("background: transparent;"));
    column->addWidget(name, 0, Qt::AlignHCenter);
    column->addWidget(whiteLabel(QStringLiteral("Eczacının Bilgi Rehberi"), 11, QFont::Normal, block, true, 0.75), 0,
                      Qt::AlignHCenter);
    block->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return block;
}

// Without a user the label is emptied and hidden, so no stale name remains and the greeting stands
// alone.
void HomeHeader::refreshUser()
{
    const auto& user = AuthController::instance().currentUser();
    m_userName->setText(user ? user->displayName() : QString());
    m_userName->setVisible(user.has_value());
}

// Expects the width without the side margins. Both limits belong to the wider layout: exactly
// kNarrowBelow gives scaledRow, and exactly kRowWidth gives row.
HomeHeader::Layout HomeHeader::layoutFor(int innerWidth)
{
    if (innerWidth < kNarrowBelow)
        return Layout::threeLines;
    return innerWidth < kRowWidth ? Layout::scaledRow : Layout::row;
}

// The three-line frame has no row box, so the scale there is reported as 1.0.
double HomeHeader::rowScale() const { return m_rowBox ? m_rowBox->scale() : 1.0; }

void HomeHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // While hidden, the work is postponed to the event loop and visibility is checked again there.
    // If the header is still hidden, showEvent schedules the same step later.
    if (!isVisible()) {
        // Rebuilt once shown: views made while the header is being shown draw nothing.
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                applyWidth();
        });
        return;
    }
    applyWidth();
}

// Chooses the layout for the current width but rebuilds only when crossing between one row and
// three lines.
void HomeHeader::applyWidth()
{
    const Layout wanted = layoutFor(width() - 2 * kSideMargin);
    const bool narrowNow = m_mode == Layout::threeLines;
    const bool narrowWanted = wanted == Layout::threeLines;
    if (narrowNow != narrowWanted)
        relayout(wanted);
    // row and scaledRow share one widget tree, whose box does the scaling. Going from row to
    // scaledRow therefore changes just this value and keeps the pieces in place.
    m_mode = wanted;
}

void HomeHeader::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A show need not bring a resize, so the width is applied here too, one event-loop pass later.
    // With this as the timer's context the call is dropped if the header is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            applyWidth();
    });
}

// Call it from the widget's own paintEvent, since Qt allows painting on a widget only there. The
// gradient spans the current width, so both end colours stay at the edges at every size.
void paintHomeBand(QWidget* widget)
{
    QPainter painter(widget);
    QLinearGradient gradient(0, 0, widget->width(), 0);
    gradient.setColorAt(0, kBandLeft);
    gradient.setColorAt(1, kBandRight);
    painter.fillRect(widget->rect(), gradient);
}

void HomeHeader::paintEvent(QPaintEvent*) { paintHomeBand(this); }

// Takes the five pieces out of the current layout (they stay hidden children
// of the header) and deletes what the layout built around them.
void HomeHeader::gatherPieces()
{
    // On the first relayout there is no frame yet and the pieces are already children of the
    // header.
    if (!m_frame)
        return;
    std::vector<QWidget*> taken;
    // findChildren returns descendants only, so in the single-row layout, where the frame itself
    // is the scaled box, it is added by hand.
    QList<ScaledBox*> boxes = m_frame->findChildren<ScaledBox*>();
    if (auto* self = qobject_cast<ScaledBox*>(m_frame))
        boxes.prepend(self);
    // In the single row this yields the row container; in three lines it yields the clock and the
    // actions.
    for (ScaledBox* box : boxes)
        if (QWidget* content = box->takeContent())
            taken.push_back(content);
    // Must come before the deletions below: a deleted widget takes its children with it, and the
    // pieces are still inside the old containers.
    for (QWidget* piece : {m_identity, m_brand, static_cast<QWidget*>(m_search), static_cast<QWidget*>(m_actions),
                           static_cast<QWidget*>(m_clock)}) {
        piece->hide();
        piece->setParent(this);
    }
    // Deletes the row container that a box has released. The pieces now have the header as parent
    // and so are spared; the clock and the actions are also excluded by name.
    for (QWidget* w : taken)
        if (w->parent() == nullptr && w != m_actions && w != m_clock)
            delete w;
    m_root->removeWidget(m_frame);
    delete m_frame;
    m_frame = nullptr;
    // In the single row this points to the frame just deleted; clearing it keeps rowScale from
    // reading a dead object.
    m_rowBox = nullptr;
}

void HomeHeader::relayout(Layout mode)
{
    gatherPieces();
    // Set before the new frame is built, so a resize arriving meanwhile compares with the new
    // layout and not the old one.
    m_mode = mode;
    if (mode != Layout::threeLines) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("headerRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        line->addWidget(m_identity, 0, Qt::AlignVCenter);
        line->addSpacing(22);
        line->addWidget(m_brand, 0, Qt::AlignVCenter);
        line->addSpacing(22);
        // The stretches around the field share free width with it as 1:4:1. Of 300 pixels the
        // field gets 200 and each side 50; the field stops growing at its maximum of 460.
        line->addStretch(1);
        line->addWidget(m_search, 4, Qt::AlignVCenter);
        line->addStretch(1);
        line->addSpacing(16);
        line->addWidget(m_actions, 0, Qt::AlignVCenter);
        line->addSpacing(6);
        line->addWidget(m_clock, 0, Qt::AlignVCenter);
        m_rowBox = new ScaledBox(row, kRowWidth, true, this);
        m_rowBox->setObjectName(QStringLiteral("headerRowBox"));
        // Both members name the same box here: one is the frame to remove later, the other gives
        // rowScale its scale.
        m_frame = m_rowBox;
    } else {
        // Three lines: user and clock, then the actions, then brand and search. The clock and the
        // actions each get their own scaled box, which gatherPieces has to empty again.
        auto* frame = new QWidget(this);
        frame->setObjectName(QStringLiteral("headerLines"));
        auto* column = new QVBoxLayout(frame);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        auto* first = new QHBoxLayout;
        first->addWidget(m_identity, 0, Qt::AlignVCenter);
        auto* clockBox = new ScaledBox(m_clock, 0, false, frame);
        clockBox->setObjectName(QStringLiteral("headerClockBox"));
        clockBox->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        first->addWidget(clockBox, 1, Qt::AlignVCenter);
        column->addLayout(first);
        auto* actionsBox = new ScaledBox(m_actions, 0, false, frame);
        actionsBox->setObjectName(QStringLiteral("headerActionsBox"));
        column->addWidget(actionsBox);
        auto* third = new QHBoxLayout;
        third->setSpacing(12);
        third->addWidget(m_brand, 0, Qt::AlignVCenter);
        third->addWidget(m_search, 1, Qt::AlignVCenter);
        column->addLayout(third);
        m_frame = frame;
    }
    // A widget hidden explicitly stays hidden when its parent appears, so each piece needs its own
    // show after gatherPieces or the constructor hid it.
    for (QWidget* piece : {m_identity, m_brand, static_cast<QWidget*>(m_search), static_cast<QWidget*>(m_actions),
                           static_cast<QWidget*>(m_clock)})
        piece->show();
    m_root->addWidget(m_frame);
    m_frame->show();
}

// ---------------------------------------------------------------- own password

QCoro::Task<> showChangeOwnPasswordDialog(QWidget* context)
{
    // A copy, so that the id used for the second dialog does not depend on the controller's state
    // after the waits.
    const std::optional<AppUser> user = AuthController::instance().currentUser();
    if (!user)
        co_return;
    // The context can disappear during either dialog, so it is checked after each wait before it
    // is used again.
    QPointer<QWidget> guard(context);
    const bool confirmed = co_await confirmOwnPassword(
        context, QStringLiteral("Şifrenizi değiştirmek için önce mevcut şifrenizi girin."),
        QStringLiteral("Şifre Değiştir"));
    // A cancelled or failed confirmation ends here, before the dialog for the new password is
    // created.
    if (!confirmed || !guard)
        co_return;
    auto* dialog = new NewPasswordDialog(user->id, dialogParent(guard));
    const int result = co_await showDialog(dialog);
    dialog->deleteLater();
    // The message appears only after an accepted dialog, and only if the context still exists and
    // has a snack bar host; the dialog's outcome does not depend on it.
    if (result == QDialog::Accepted && guard)
        if (SnackBarHost* host = SnackBarHost::of(guard))
            host->showMessage(QStringLiteral("Şifreniz değiştirildi."));
}

} // namespace rudo
