/*
 * Shows the user the next thing to do for the SGK reconciliation, with a fold-out explanation of
 * the whole procedure. The constructor asks nextStep for the first open step, and its answer
 * decides the colour, icon and texts of the header. The numbered steps below are built at once but
 * stay hidden; the help button and a click on the header both go through toggle(), which shows or
 * hides them.
 */
#include "sgk/ui/sgk_guide_card.h"

#include "sgk/ui/sgk_ui_parts.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/style_helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace rudo {

// The first matching case wins, so the order is the order of work: missing invoices, missing
// payments, missing Medula details, then differences. With 12 invoices, 0 payments and 3
// unbalanced the bank statement is asked for, not the differences; with 5 payments and 2 needing
// Medula the title counts those 2. Nullopt means that nothing is left to do.
std::optional<SgkGuideCard::Step> SgkGuideCard::nextStep(int invoiceCount, int paymentCount, int needingMedula,
                                                         int unbalanced)
{
    if (invoiceCount == 0)
        return Step{QStringLiteral("Faturalarınızı indirin"),
                    QStringLiteral("e-Fatura portalınızdan SGK faturalarının PDF'ini bilgisayara indirin. Tek dosyada "
                                   "birden çok fatura olabilir; hepsi birden okunur."),
                    QStringLiteral("download")};
    // Tested before the two counts below, so differences are not brought up while there is no
    // payment to compare with.
    if (paymentCount == 0)
        return Step{QStringLiteral("Banka ekstrenizi indirin"),
                    QStringLiteral("SGK ödemelerinin göründüğü hesabın ekstresini PDF olarak indirin. Havale "
                                   "açıklamasındaki fatura numarasıyla ödemeler kendiliğinden eşleşir."),
                    QStringLiteral("account_balance")};
    if (needingMedula > 0)
        return Step{QString::number(needingMedula) + QStringLiteral(" fatura için Medula detayı gerekiyor"),
                    QStringLiteral("Bu faturalara ödeme gelmiş ama tutarın doğru olup olmadığı fatura PDF'inden "
                                   "anlaşılamıyor: katılım payının elden/aylıktan ayrımı yalnız Medula'da var. İlgili "
                                   "faturaya dokunup açılan forma girin."),
                    QStringLiteral("help")};
    if (unbalanced > 0)
        return Step{QString::number(unbalanced) + QStringLiteral(" faturada fark var"),
                    QStringLiteral("Beklenen tutarla gelen tutar tutmuyor. Medula'da o faturanın kesinti listesine "
                                   "bakın: vergi borcu mahsubu, reçete kesintisi ya da iade olabilir."),
                    QStringLiteral("error")};
    return std::nullopt;
}

SgkGuideCard::SgkGuideCard(int invoiceCount, int paymentCount, int needingMedula, int unbalanced, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("sgk-rehber"));
    const ColorScheme& s = AppTheme::current().scheme;
    // Worked out once from the counts, which the card's other methods do not look at again.
    // Without a step the card turns to a neutral background, a green check and the "all in place"
    // texts.
    const auto step = nextStep(invoiceCount, paymentCount, needingMedula, unbalanced);
    // Limited to this object name because the labels inside are QFrames too and would otherwise
    // take on the background and rounded corners.
    setStyleSheet(QStringLiteral("QFrame#sgk-rehber { background: %1; border-radius: 12px; }")
                      .arg(rgb(step ? s.primaryContainer : s.surfaceContainerLow)));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 12, 10, 12);
    col->setSpacing(8);

    // The header is a widget of its own so that mouseReleaseEvent can test clicks against its
    // geometry.
    m_header = new QWidget;
    m_header->setCursor(Qt::PointingHandCursor);
    auto* head = new QHBoxLayout(m_header);
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(12);
    head->addWidget(step ? sgkIcon(step->icon, 26, s.primary) : sgkIcon(QStringLiteral("check_circle"), 26, sgkGreen()),
                    0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    m_title = sgkLabel(step ? step->title : QStringLiteral("Her şey yerinde"), 15, QFont::Bold);
    m_title->setObjectName(QStringLiteral("sgk-rehber-baslik"));
    text->addWidget(m_title);
    text->addWidget(sgkLabel(step ? step->text : QStringLiteral("Faturalar, ödemeler ve mutabakat güncel."), 13));
    head->addLayout(text, 1);
    m_toggle = sgkIconButton(QStringLiteral("help_outline"), s.primary, QStringLiteral("Nasıl çalışır?"),
                             QStringLiteral("sgk-rehber-ac"));
    connect(m_toggle, &QToolButton::clicked, this, [this] { toggle(); });
    head->addWidget(m_toggle, 0, Qt::AlignTop);
    col->addWidget(m_header);

    m_steps = new QWidget;
    auto* steps = new QVBoxLayout(m_steps);
    steps->setContentsMargins(0, 0, 6, 0);
    steps->setSpacing(10);
    steps->addWidget(sgkDivider());
    // Plain UTF-8 literals, which is why the loop converts them with fromUtf8. The numbers shown
    // follow the order of this array.
    const std::pair<const char*, const char*> items[] = {
        {"Fatura PDF'i", "e-Fatura portalından indirin. Fatura numarası, dönem, grup, reçete adedi ve tutarların "
                         "tamamı buradan okunur."},
        {"Banka ekstresi", "SGK havaleleri fatura numarası taşır, kendiliğinden eşleşir. Ay sonu katılım payı "
                           "ödemeleri numarasızdır; onları dönem dönem siz işaretlersiniz."},
        {"Medula detayı — yalnız gerekirse",
         "Medula toplu dışa aktarma vermiyor, her fatura tek tek açılıyor. Bu yüzden yalnız farkı kapanmayan "
         "faturada girin. Girmeniz gereken: katılım payının elden/aylıktan ayrımı ve \"Son Ödenecek Tutar\"."},
        {"Vergi kesintiniz var mı?",
         "Kurum ödeme öncesi vergi borcu sorgular ve varsa mahsup eder. Medula'daki "
         "\"Muhasebe Kesinti Listesi\"nde görünür; Medula formunda kesinti bölümüne girin."}};
    int n = 1;
    for (const auto& [title, body] : items) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        auto* number = new QLabel(QString::number(n++));
        number->setAlignment(Qt::AlignCenter);
        // A square whose corner radius is half its side draws as a circle: a side of 24 gets a
        // radius of 12. The side is scaled, so the radius is derived from it and not written as a
        // constant.
        const int d = scaled(24);
        number->setFixedSize(d, d);
        TextScale::setFont(number, 12, QFont::Bold);
        number->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: %3px; }")
                                  .arg(rgb(s.primary), rgb(s.onPrimary))
                                  .arg(d / 2));
        row->addWidget(number, 0, Qt::AlignTop);
        auto* t = new QVBoxLayout;
        t->setSpacing(2);
        t->addWidget(sgkLabel(QString::fromUtf8(title), 14, QFont::Bold));
        t->addWidget(sgkLabel(QString::fromUtf8(body), 13));
        row->addLayout(t, 1);
        steps->addLayout(row);
    }
    steps->addWidget(
        sgkLabel(QStringLiteral("İade edilen reçete tutarı kayıp değildir: iade tamamlanınca ayrıca ödenir. "
                                "Kurum incelemeyi bitirmeden ödediyse tutar avanstır; sonradan kesinti "
                                "çıkarsa yasal faiziyle geri alınır."),
                 11, QFont::Normal, sgkMuted()));
    // Starts folded. toggle() flips m_expanded before it applies it, so the flag has to be false
    // at this point for the first click to open the steps.
    m_steps->setVisible(false);
    col->addWidget(m_steps);
}

QString SgkGuideCard::title() const { return m_title->text(); }

// Visibility, tooltip, accessible name and icon are all set from the one flag, so they cannot
// drift apart. Tooltip and accessible name share a text, so a screen reader announces the same
// action that the tooltip shows.
void SgkGuideCard::toggle()
{
    m_expanded = !m_expanded;
    m_steps->setVisible(m_expanded);
    const QString tip = m_expanded ? QStringLiteral("Kapat") : QStringLiteral("Nasıl çalışır?");
    m_toggle->setToolTip(tip);
    m_toggle->setAccessibleName(tip);
    m_toggle->setIcon(MaterialIcons::icon(m_expanded ? QStringLiteral("expand_less") : QStringLiteral("help_outline"),
                                          AppTheme::current().scheme.primary, scaled(22)));
}

void SgkGuideCard::mouseReleaseEvent(QMouseEvent* event)
{
    // The labels in the header leave mouse events unhandled, so a release on them arrives here, in
    // the card's coordinates, which are also those of the header's geometry. The help button
    // consumes its own clicks, so one click there does not toggle twice. Clicks on the unfolded
    // steps lie outside the header and leave them open.
    if (event->button() == Qt::LeftButton && m_header->geometry().contains(event->position().toPoint()))
        toggle();
    QFrame::mouseReleaseEvent(event);
}

} // namespace rudo
