/*
 * Turns a ref into its share address on the clipboard; a click on the button does this and emits
 * the returned confirmation for others to show.
 */
#include "widgets/share_link_button.h"

#include "core/deep_link.h"

#include <QClipboard>
#include <QGuiApplication>

namespace rudo {

QString copyShareLink(const QString& ref)
{
    QGuiApplication::clipboard()->setText(DeepLink::shareUrl(ref));
    return QStringLiteral("Bağlantı kopyalandı");
}

ShareLinkButton::ShareLinkButton(const QString& ref, QWidget* parent) : QToolButton(parent), m_ref(ref)
{
    setObjectName(QStringLiteral("baglanti-kopyala"));
    setToolTip(QStringLiteral("Bağlantıyı kopyala"));
    QFont icons(QStringLiteral("Material Icons"));
    icons.setPixelSize(22);
    setFont(icons);
    // The icon font draws this word as one glyph, by ligature.
    setText(QStringLiteral("link"));
    setAutoRaise(true);
    connect(this, &QToolButton::clicked, this, [this] { Q_EMIT notice(copyShareLink(m_ref), kNoticeMs); });
}

} // namespace rudo
