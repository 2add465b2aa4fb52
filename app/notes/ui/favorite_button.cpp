#include "notes/ui/favorite_button.h"

#include "core/storage_error.h"
#include "system/nav_history.h"
#include "widgets/material_icons.h"
#include "widgets/save_error.h"
#include "widgets/snack_bar.h"

namespace rudo {
namespace {
const QColor kFavoriteAmber(0xFF, 0xC1, 0x07);
} // namespace

FavoriteButton::FavoriteButton(const QString& ref, QWidget* parent) : QToolButton(parent), m_ref(ref)
{
    setObjectName(QStringLiteral("favoriButonu"));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    // The ligature font draws the glyph name as the icon in the text colour, so
    // the outlined star follows the colour of the bar it sits on.
    setFont(MaterialIcons::font(24));
    try {
        m_fav = appNavHistory().isFavorite(m_ref);
    } catch (const StorageError&) {
        m_fav = false; // the settings box is closed only outside a started app
    }
    showState();
    connect(this, &QToolButton::clicked, this, &FavoriteButton::toggle);
}

void FavoriteButton::showState()
{
    setText(MaterialIcons::resolve(m_fav ? QStringLiteral("star") : QStringLiteral("star_border")));
    setToolTip(m_fav ? QStringLiteral("Favorilerden çıkar") : QStringLiteral("Favorilere ekle"));
    setStyleSheet(m_fav ? QStringLiteral("QToolButton { color: %1; }").arg(kFavoriteAmber.name(QColor::HexRgb))
                        : QString());
}

void FavoriteButton::toggle()
{
    bool now = m_fav;
    const bool saved = guardedWriteSync(
        this, [&] { now = appNavHistory().toggleFavorite(m_ref); }, QStringLiteral("Favori kaydedilemedi"));
    if (!saved)
        return;
    m_fav = now;
    showState();
    if (SnackBarHost* host = SnackBarHost::of(this)) {
        host->showMessage(m_fav ? QStringLiteral("Favorilere eklendi") : QStringLiteral("Favorilerden çıkarıldı"),
                          kNoticeMs);
    }
}

} // namespace rudo
