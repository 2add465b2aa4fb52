/*
 * Builds the rows of the settings screens on one base tile, where mouse and keyboard both end in
 * the tapped() signal and m_tappable decides whether they count. The switch tile puts a switch in
 * the trailing slot and turns tapped() into a click on it. The encryption tile is a base tile that
 * cannot be tapped; it works out its text, lock and colour from a report once, at construction.
 * Icons are pictures drawn in a fixed colour, so they are made again whenever name, colour or
 * theme changes.
 */
#include "system/ui/settings_tiles.h"

#include "core/turkish_text.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/press_state.h"
#include "widgets/screen_layout.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace rudo {
namespace {
constexpr int kIconSize = 24;
const QColor kGreen(0x4C, 0xAF, 0x50);
const QColor kDeepOrange(0xFF, 0x57, 0x22);
} // namespace

// --- SettingsTile ------------------------------------------------------------

SettingsTile::SettingsTile(const QString& icon, const QString& title, const QString& subtitle, QWidget* parent)
    : QFrame(parent), m_iconName(icon), m_icon(new QLabel(this)), m_title(new QLabel(title, this)),
      m_subtitle(new QLabel(subtitle, this)), m_row(new QHBoxLayout(this))
{
    setProperty("listTile", true);
    setAttribute(Qt::WA_Hover);
    // The second function reads m_tappable at the moment it is called, so a later setTappable()
    // takes effect without touching the PressState.
    m_press = new PressState(
        this, [this] { emit tapped(); }, [this] { return m_tappable; });
    m_row->setContentsMargins(16, 10, 12, 10);
    m_row->setSpacing(16);
    m_icon->setObjectName(QStringLiteral("tileIcon"));
    m_icon->setFixedSize(kIconSize, kIconSize);
    m_row->addWidget(m_icon, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    m_title->setObjectName(QStringLiteral("tileTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    TextScale::setFont(m_title, 16);
    texts->addWidget(m_title);
    m_subtitle->setObjectName(QStringLiteral("tileSubtitle"));
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setWordWrap(true);
    m_subtitle->setProperty("textRole", QStringLiteral("muted"));
    TextScale::setFont(m_subtitle, 13);
    // A hidden label takes no room in the layout, so a tile without a subtitle shows its title
    // centred on the row.
    m_subtitle->setVisible(!subtitle.isEmpty());
    texts->addWidget(m_subtitle);
    m_row->addLayout(texts, 1);
    refreshIcon();
}

void SettingsTile::setTappable(bool tappable)
{
    // Cursor, keyboard focus and highlight have to change together with the flag. A new tile is
    // not tappable until this is called with true.
    m_tappable = tappable;
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
    update();
}

void SettingsTile::setIconColor(const QColor& color)
{
    // From here on the tile keeps this colour through theme changes; no setter goes back to the
    // theme's colour.
    m_iconColor = color;
    refreshIcon();
}

void SettingsTile::setIcon(const QString& icon)
{
    m_iconName = icon;
    refreshIcon();
}

void SettingsTile::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void SettingsTile::setTrailing(QWidget* trailing)
{
    // The previous view is deleted immediately, so a pointer obtained earlier from trailing() must
    // not be used after this call. Passing null just empties the slot.
    if (m_trailing) {
        m_row->removeWidget(m_trailing);
        delete m_trailing;
    }
    m_trailing = trailing;
    if (m_trailing) {
        m_trailing->setParent(this);
        m_row->addWidget(m_trailing, 0, Qt::AlignVCenter);
        // setParent() hides the widget it moves, so it has to be shown explicitly when the tile is
        // already on screen.
        m_trailing->show();
    }
}

QString SettingsTile::title() const { return m_title->text(); }
QString SettingsTile::subtitle() const { return m_subtitle->text(); }

void SettingsTile::refreshIcon()
{
    const QColor color = m_iconColor.value_or(AppTheme::current().scheme.onSurfaceVariant);
    // The pixel ratio is passed along so that the icon stays sharp: 24 units cover 48 pixels on a
    // screen with ratio 2.
    m_icon->setPixmap(MaterialIcons::pixmap(m_iconName, kIconSize, color, devicePixelRatioF()));
    m_icon->setAccessibleName(MaterialIcons::resolve(m_iconName));
}

void SettingsTile::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // The colour is baked into the pixmap, so an icon in the theme's colour would keep the old one
    // until drawn again. With a colour of its own the redraw gives the same colour.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refreshIcon();
}

void SettingsTile::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    // The highlight goes over the frame's background but under icon and texts, since child widgets
    // are painted after their parent. Pressing takes precedence over hover and focus: 10 percent
    // opacity instead of 6.
    const bool pressed = m_press->isPressed();
    if (!m_tappable || !(m_hovered || pressed || hasFocus()))
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor overlay = AppTheme::current().scheme.onSurface;
    overlay.setAlphaF(pressed ? 0.10 : 0.06);
    p.setPen(Qt::NoPen);
    p.setBrush(overlay);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
}

void SettingsTile::keyPressEvent(QKeyEvent* event)
{
    // Return is the main key and Enter the one on the number pad. A handled key is not passed to
    // the base class, so it stays accepted and does not travel on to the parent; other keys do go
    // to the base class.
    if (m_tappable
        && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        emit tapped();
        return;
    }
    QFrame::keyPressEvent(event);
}

void SettingsTile::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QFrame::enterEvent(event);
}

void SettingsTile::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QFrame::leaveEvent(event);
}

// --- SwitchTile ----------------------------------------------------------------

SwitchTile::SwitchTile(const QString& icon, const QString& title, const QString& subtitle, bool on, QWidget* parent)
    : SettingsTile(icon, title, subtitle, parent), m_switch(new ToggleSwitch)
{
    m_switch->setObjectName(QStringLiteral("tileSwitch"));
    // Sets the starting state without emitting clicked(), so listeners to the user's changes hear
    // nothing of it.
    m_switch->setChecked(on);
    m_switch->setAccessibleName(title);
    // This switch has to stay in the trailing slot: m_switch and toggle() keep pointing at it, and
    // setTrailing() deletes the view it replaces.
    setTrailing(m_switch);
    setTappable(true);
    connect(this, &SettingsTile::tapped, m_switch, [this] {
        if (m_switch->isEnabled())
            m_switch->click();
    });
}

// --- EncryptionStatusTile --------------------------------------------------------

EncryptionStatusTile::Status EncryptionStatusTile::describe(const PersonalBoxesReport& report)
{
    // The plain case returns at once. Otherwise the text is gathered line by line: first how the
    // opened boxes are stored, then one line for each reason that kept boxes locked.
    if (report.keyInUse())
        return {true, QStringLiteral("Açık: kişisel kutular bu cihazda AES ile şifreli saklanıyor (anahtar işletim "
                                     "sistemi anahtar zincirinde). Dışa aktardığınız yedek dosyaları, yedek "
                                     "parolası tanımlıysa AES ile şifrelenir.")};
    // Boxes locked waiting for the key; beside them only the opened ones are plain.
    const bool waiting = !report.lockedFor(BoxLockReason::noKey).isEmpty();
    // The key is in use for every box that opened: none was left plain and
    // none waits for a key; only files that did not open stand apart.
    const bool keyed = report.plain.isEmpty() && !report.encrypted.isEmpty() && !waiting;
    // Why no key is at hand, as the window's notice says it: a keychain that
    // could not be reached, or one that answered without the key.
    QStringList lines;
    // With two plain boxes and one waiting for its key, this line speaks of the opened sections
    // only, and the loop below adds a line that counts the one locked box.
    if (!report.plain.isEmpty())
        lines << sentenceStart(missingKeyCause(report))
                     + (waiting ? QStringLiteral("; açılan kişisel bölümler bu açılışta şifresiz.")
                                : QStringLiteral("; kişisel veriler bu açılışta şifresiz."))
                     + QStringLiteral(" Sonraki açılışta yeniden denenecek.");
    else if (keyed)
        lines << QStringLiteral("Açılan kişisel kutular bu cihazda AES ile şifreli saklanıyor (anahtar işletim sistemi "
                                "anahtar zincirinde).");
    // In the notice's order. A box that did not open for want of a key is the
    // only one spoken of as encrypted; the others are named by their sections
    // and sent to the notice's steps.
    for (const BoxLockReason reason : kBoxLockReasons) {
        const QStringList boxes = report.lockedFor(reason);
        if (boxes.isEmpty())
            continue;
        if (reason == BoxLockReason::noKey)
            lines << QStringLiteral("Şifreli kişisel veriler açılamadı (%1 kutu): %2. Verileriniz silinmedi; bu "
                                    "oturumda boş görünür. %3.")
                         .arg(QString::number(boxes.size()), missingKeyCause(report),
                              sentenceStart(missingKeySteps(report)));
        else
            lines << lockedSectionsLine(boxes, reason);
    }
    // Reached when no box is plain, none opened under a key and the loop found none locked, as
    // with a report that lists no boxes.
    if (lines.isEmpty())
        return {false, QStringLiteral("Bu ortamda şifreleme kullanılmıyor.")};
    // The lock can be closed although some files failed: three encrypted boxes and one damaged
    // file give two lines and a true flag.
    return {keyed, lines.join(QLatin1Char('\n'))};
}

// The report is read once, here; a tile already on screen does not follow later changes.
EncryptionStatusTile::EncryptionStatusTile(QWidget* parent) : EncryptionStatusTile(PersonalBoxes::last(), parent) {}

EncryptionStatusTile::EncryptionStatusTile(const PersonalBoxesReport& report, QWidget* parent)
    : SettingsTile(QStringLiteral("lock"), QStringLiteral("Kişisel veri şifrelemesi"), {}, parent)
{
    setObjectName(QStringLiteral("encryption-status"));
    const Status status = describe(report);
    setIcon(status.closedLock ? QStringLiteral("lock") : QStringLiteral("lock_open"));
    // Green only while every personal box opened under the key.
    setIconColor(report.keyInUse() ? kGreen : kDeepOrange);
    setSubtitle(status.subtitle);
    setTappable(false);
}

void EncryptionStatusTile::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before the base class paints, because a widget can
        // have only one active painter at a time. The tint comes first and so lies beneath the
        // rest.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tint = iconColor().value_or(kDeepOrange);
        tint.setAlphaF(0.10);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        // Inset a little, so the panel stands apart from the rows beside it.
        p.drawRoundedRect(QRectF(rect()).adjusted(0, 2, 0, -2), 12, 12);
    }
    SettingsTile::paintEvent(event);
}

// --- helpers -----------------------------------------------------------------------

QVBoxLayout* settingsListColumn(QWidget* parent, int maxWidth)
{
    return scrollColumn(parent, maxWidth, {QMargins(8, 8, 8, 24), Qt::AlignTop, true, 0, 1});
}

QFrame* settingsDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    // No colour is set here; the property marks the line for the style sheet. It is set before the
    // first display because Qt does not re-evaluate property selectors by itself later.
    line->setProperty("divider", true);
    line->setFixedHeight(1);
    return line;
}

} // namespace rudo
