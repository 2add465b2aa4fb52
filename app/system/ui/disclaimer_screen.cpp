/*
 * Shows the liability notice either as a gate to be accepted or as a page to read. The constructor
 * argument decides: with a callback the back button is off and an accept button appears, without
 * one the page has only the text. Accepting stores the acceptance first and calls the callback
 * only after that succeeded, so a failed save keeps the user here. The paragraphs are laid out
 * once during construction, while the icon is redrawn when the palette or style changes.
 */
#include "system/ui/disclaimer_screen.h"

#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "system/disclaimer.h"
#include "system/personal_boxes.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/save_error.h"
#include "widgets/screen_layout.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace rudo {

// Built anew on each call because the fourth paragraph depends on unencryptedClause(): the result
// can differ before and after the personal boxes are opened. The clause brings its own leading
// space and the text after it starts with a semicolon, so the sentence also reads correctly when
// the clause is empty.
QStringList DisclaimerScreen::paragraphs()
{
    return {
        QStringLiteral("RUDO, eczacılar için hazırlanmış bir mesleki referans ve kayıt uygulamasıdır. İçerdiği "
                       "bilgiler (ilaç etkileşimleri, doz ve laboratuvar bilgileri, mevzuat özetleri, "
                       "hesaplayıcılar) bilgilendirme amaçlıdır; klinik karar, tıbbi tavsiye ya da hukuki görüş "
                       "yerine geçmez."),
        QStringLiteral("Her içerik kaynağıyla birlikte sunulur ve doğrulama durumu (resmî, derleme, doğrulanmadı, "
                       "taslak) kartında gösterilir. Nihai karar için güncel prospektüs, resmî mevzuat metni ve "
                       "hekimle iş birliği esastır. Mevzuat ve listeler (SUT, EK-4 vb.) sık değişir; uygulama "
                       "içindeki tarihi kontrol ediniz."),
        QStringLiteral("Hesaplayıcılar (doz, beslenme, büyüme eğrisi, majistral vb.) girilen değerlere göre referans "
                       "sonuç üretir; sonuçlar hastaya uygulanmadan önce mesleki değerlendirmeden geçirilmelidir."),
        QStringLiteral("Kişisel modüllerde (Dodoz Odiroze / Hayatım) girdiğiniz veriler yalnız bu cihazda, şifreli "
                       "saklanır")
            + unencryptedClause()
            + QStringLiteral("; hasta ve mali kayıt içeren yedekler parolasız alınamaz. Uygulama geliştiricileri bu "
                             "verilere erişemez. Yedeklerinizi güvenli bir yerde tutmak sizin sorumluluğunuzdadır."),
        QStringLiteral("Uygulamadaki bilgilerin kullanımından doğacak sonuçlardan kullanıcı sorumludur. Hatalı ya da "
                       "güncelliğini yitirmiş bir içerik fark ederseniz lütfen içerik kartındaki \"Geri bildirim\" "
                       "ile bildiriniz."),
    };
}

// An absent onAccepted means reading only. A present one that holds an empty function still makes
// the screen a gate, but accepting then calls nothing.
DisclaimerScreen::DisclaimerScreen(std::optional<std::function<void()>> onAccepted, QWidget* parent)
    : QWidget(parent), m_onAccepted(std::move(onAccepted))
{
    setObjectName(QStringLiteral("disclaimerScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_appBar = new AppBar(QStringLiteral("Kullanım Koşulları"), this);
    // While acceptance is pending, the app bar must offer no way around the accept button.
    m_appBar->setBackEnabled(!m_onAccepted.has_value());
    root->addWidget(m_appBar);

    QVBoxLayout* column = centredColumn(this, 720);
    QWidget* host = column->parentWidget();

    auto* headingRow = new QHBoxLayout;
    headingRow->setSpacing(12);
    m_icon = new QLabel(host);
    headingRow->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto* heading = textLabel(QStringLiteral("Sorumluluk bildirimi"), 20, host);
    heading->setObjectName(QStringLiteral("heading"));
    TextScale::setFont(heading, 20, QFont::DemiBold);
    headingRow->addWidget(heading, 1, Qt::AlignVCenter);
    column->addLayout(headingRow);
    column->addSpacing(16);

    for (const QString& text : paragraphs()) {
        auto* paragraph = new QLabel(host);
        paragraph->setObjectName(QStringLiteral("paragraph"));
        paragraph->setWordWrap(true);
        paragraph->setTextFormat(Qt::RichText);
        // The line height needs rich text, so the plain paragraph is escaped first; otherwise a
        // "<" or "&" in it would be read as markup. The "%;" after 145 is no placeholder, so arg()
        // fills only %1.
        paragraph->setText(QStringLiteral("<p style=\"line-height: 145%;\">%1</p>").arg(text.toHtmlEscaped()));
        // Gives assistive tools the plain paragraph without the markup.
        paragraph->setAccessibleDescription(text);
        paragraph->setTextInteractionFlags(Qt::TextSelectableByMouse);
        TextScale::setFont(paragraph, 14);
        column->addWidget(paragraph);
        column->addSpacing(6);
    }
    column->addSpacing(8);
    auto* version = textLabel(QStringLiteral("Metin sürümü %1").arg(kDisclaimerVersion), 12, host,
                              QStringLiteral("muted"));
    version->setObjectName(QStringLiteral("version"));
    column->addWidget(version);

    // The accept button is created only for the gate, so m_accept must not be used on the reading
    // page.
    if (m_onAccepted) {
        column->addSpacing(24);
        m_accept = themedFilledButton(QStringLiteral("Okudum, kabul ediyorum"), host);
        TextScale::setFont(m_accept, 15, QFont::DemiBold);
        connect(m_accept, &QPushButton::clicked, this, &DisclaimerScreen::accept);
        column->addWidget(m_accept);
    }
    refreshIcons();
}

void DisclaimerScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refreshIcons();
}

// The pixmap has its colour and pixel ratio fixed when it is made, so a theme change needs a new
// one. The constructor calls this too, as the label starts empty.
void DisclaimerScreen::refreshIcons()
{
    m_icon->setPixmap(MaterialIcons::pixmap(QStringLiteral("info_outline"), 28, AppTheme::current().scheme.primary,
                                            devicePixelRatioF()));
}

// Storing comes before the callback so that whoever is called can rely on the acceptance being on
// record.
void DisclaimerScreen::accept()
{
    try {
        markDisclaimerAccepted();
    } catch (...) {
        // The acceptance is asked again until it can be stored.
        showSaveError(this, maskHomeDir(exceptionText(std::current_exception())));
        // Skips the callback; the screen stays open and the button can be pressed again.
        return;
    }
    // Both checks are needed: the first for an absent optional, the second because calling an
    // empty std::function throws.
    if (m_onAccepted && *m_onAccepted)
        (*m_onAccepted)();
}

} // namespace rudo
