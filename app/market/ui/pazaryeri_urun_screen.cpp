/*
 * Shows one product's offers and leads from an offer to the firm's page. The constructor builds
 * the fixed parts around an output area, draws the waiting state and starts load() detached; the
 * registry's answer is kept in the state and render() fills the area again, now with cards.
 * Whether the offers are unset, empty or filled decides what render() draws. A card's button
 * starts goToFirm(), which asks the registry for a link and then either explains the sample or
 * opens the browser. Both coroutines can outlive the screen, so they hold a guarded pointer to it.
 */
#include "market/ui/pazaryeri_urun_screen.h"

#include "calculators/ui/calc_screen_parts.h"
#include "core/background_tasks.h"
#include "core/money_format.h"
#include "core/url_launcher.h"
#include "market/market_registry.h"
#include "market/ui/market_sample_views.h"
#include "market/ui/market_ui_parts.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/screen_layout.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace rudo {

namespace {

// Used when the button is made and again by restyle(), so both draw the same icon.
const QString kFirmGlyph = QStringLiteral("open_in_new");

// The key becomes the object name, by which the label can be found in the widget tree.
QLabel* label(const QString& text, double size, QFont::Weight weight, const QString& key, QWidget* parent)
{
    QLabel* l = plainLabel(text, size, parent, weight);
    l->setObjectName(key);
    return l;
}

// Replaces the label's whole style sheet, so it suits labels that carry nothing but a text colour;
// the badge sets its own sheet.
void colour(QLabel* label, const QColor& c) { label->setStyleSheet(QStringLiteral("color: %1;").arg(rgb(c))); }

} // namespace

// The seller, price and button exist from the initialiser list on, while the detail label is made
// in the body. It has to be there before the closing restyle(), which uses it without a null test;
// the badge and the difference label may stay null and are tested.
MarketOfferCard::MarketOfferCard(const MarketOffer& offer, bool cheapest, bool sample, std::optional<double> difference,
                                 QWidget* parent)
    : QFrame(parent), m_cheapest(cheapest), m_outOfStock(!isMarketAvailable(offer.availability)),
      m_seller(label(offer.seller, 15, QFont::Bold, QStringLiteral("market-offer-seller"), this)),
      m_price(label(formatMoneyDisplay(offer.unitPrice), 22, QFont::Black, QStringLiteral("market-offer-price"), this)),
      m_detail(nullptr), m_firm(marketTonalButton(QStringLiteral("Firmaya git"), kFirmGlyph, this))
{
    setObjectName(QStringLiteral("market-offer-") + offer.providerId + QLatin1Char('-') + offer.seller);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 14, 16, 14);
    outer->setSpacing(12);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);

    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    m_seller->setWordWrap(true);
    head->addWidget(m_seller, 0, Qt::AlignVCenter);
    // Without the badge m_badge stays null, which restyle() relies on.
    if (cheapest) {
        m_badge = label(QStringLiteral("EN UCUZ"), 10, QFont::Black, QStringLiteral("market-cheapest"), this);
        m_badge->setWordWrap(false);
        m_badge->setContentsMargins(6, 1, 6, 1);
        m_badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        head->addWidget(m_badge, 0, Qt::AlignVCenter);
    }
    if (sample)
        head->addWidget(new MarketSampleTag(this), 0, Qt::AlignVCenter);
    head->addStretch(1);
    column->addLayout(head);

    m_price->setWordWrap(false);
    column->addWidget(m_price);
    // No value means that there is nothing to compare with, so the label is left out rather than
    // showing a zero.
    if (difference) {
        m_difference = label(QStringLiteral("En ucuzdan ") + formatMoneyDisplay(*difference)
                                 + QStringLiteral(" pahalı"),
                             12.5, QFont::Normal, QStringLiteral("market-offer-diff"), this);
        column->addWidget(m_difference);
    }
    QStringList parts{marketAvailabilityLabel(offer.availability)};
    // A minimum of 0 or 1 is no restriction and is not mentioned; 3 adds "En az 3 adet" between
    // availability and delivery note.
    if (offer.minQty >= 2)
        parts << QStringLiteral("En az ") + QString::number(offer.minQty) + QStringLiteral(" adet");
    if (!offer.deliveryNote.isEmpty())
        parts << offer.deliveryNote;
    m_detail = label(parts.join(QStringLiteral(" · ")), 13, QFont::Normal, QStringLiteral("market-offer-detail"), this);
    column->addWidget(m_detail);
    outer->addLayout(column, 1);

    m_firm->setObjectName(QStringLiteral("market-offer-firm"));
    outer->addWidget(m_firm, 0, Qt::AlignVCenter);
    // Runs last because it colours the labels and the button made above.
    restyle();
}

// Reads the current scheme afresh and sets the colours of the labels and the button again. An
// offer that is out of stock gets a paler price and its detail line in the error colour. The frame
// has no style sheet: paintEvent() looks up the scheme itself, so update() is enough to recolour
// it.
void MarketOfferCard::restyle()
{
    const ColorScheme& s = AppTheme::current().scheme;
    colour(m_seller, s.onSurface);
    if (m_badge)
        m_badge->setStyleSheet(
            QStringLiteral("color: %1; background: %2; border-radius: 4px;").arg(rgb(s.onPrimary), rgb(s.primary)));
    colour(m_price, m_outOfStock ? s.outline : s.onSurface);
    if (m_difference)
        colour(m_difference, s.onSurfaceVariant);
    colour(m_detail, m_outOfStock ? s.error : s.onSurfaceVariant);
    restyleMarketTonalButton(m_firm, kFirmGlyph);
    update();
}

void MarketOfferCard::paintEvent(QPaintEvent*)
{
    const ColorScheme& s = AppTheme::current().scheme;
    const double width = m_cheapest ? 2 : 1;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is drawn half on each side of its path, so the path moves in by half the pen width or
    // the edge would be cut off. For the cheapest card the pen is 2 wide and the inset 1: a card
    // of 300 by 90 gets a path of 298 by 88.
    const QRectF r = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    QPainterPath path;
    path.addRoundedRect(r, 12, 12);
    p.fillPath(path, s.surfaceContainerLow);
    p.setPen(QPen(m_cheapest ? s.primary : s.outlineVariant, width));
    p.drawPath(path);
}

// Explains why the button of a sample offer opens nothing. The OK button accepts the dialog, which
// ends the wait in goToFirm(); the caller deletes the dialog.
SampleOfferDialog::SampleOfferDialog(QWidget* parent)
    : QDialog(parent), m_ok(makeFilledButton(QStringLiteral("Tamam"), this))
{
    setObjectName(QStringLiteral("market-sample-offer-dialog"));
    const QString title = QStringLiteral("Örnek teklif");
    setWindowTitle(title);
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    QLabel* heading = plainLabel(title, 20, this, QFont::Bold);
    heading->setObjectName(QStringLiteral("dialog-title"));
    column->addWidget(heading);
    QLabel* text = plainLabel(
        QStringLiteral("Bu teklif örnek veridir; gidilecek gerçek bir firma sayfası yok. Anlaşmalı "
                       "firma bağlandığında bu düğme ürünün firmadaki sayfasını tarayıcıda açacak; "
                       "sipariş ve ödeme firmanın sitesinde yapılacak."),
        14, this);
    text->setObjectName(QStringLiteral("dialog-text"));
    // With the maximum of 560 set below, this keeps the wrapped text from becoming a narrow column
    // or one very long line.
    text->setMinimumWidth(360);
    column->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok->setObjectName(QStringLiteral("ok"));
    buttons->addWidget(m_ok);
    column->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    setMaximumWidth(560);
}

struct PazaryeriUrunScreen::State {
    MarketProduct product;
    // Not owned: the registry must outlive the screen, since render() and goToFirm() use it long
    // after the constructor.
    MarketRegistry* registry = nullptr;
    // Unset while the answer is awaited, empty when the product has no offers; render() shows the
    // two differently.
    std::optional<std::vector<MarketOffer>> offers;
    // Layout of the part that render() clears and refills; the labels around it stay.
    QVBoxLayout* output = nullptr;
    // Set only while the offers are awaited, otherwise null.
    QProgressBar* progress = nullptr;
    // Key of the look last applied; event() compares against it.
    QString appearance;
};

QString PazaryeriUrunScreen::title() { return QStringLiteral("Ürün teklifleri"); }

// Builds the page from top to bottom, then renders and loads. The order at the end matters:
// render() needs the output layout, and it runs before load() so that the progress bar is in place
// while the answer is awaited.
PazaryeriUrunScreen::PazaryeriUrunScreen(MarketProduct product, MarketRegistry& registry, QWidget* parent)
    : QWidget(parent), d(std::make_unique<State>())
{
    d->product = std::move(product);
    d->registry = &registry;
    setObjectName(QStringLiteral("pazaryeriUrunScreen"));
    setWindowTitle(title());

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(title(), this));
    QVBoxLayout* column = scrollColumn(this, 760, {QMargins(16, 16, 16, 24), Qt::AlignTop, true, 12, 1});
    QWidget* page = column->parentWidget();

    // The banner says that no firm is connected: only while that is true.
    if (registry.onlySample())
        column->addWidget(new MarketSampleBanner(page));
    column->addWidget(label(d->product.name, 22, QFont::Black, QStringLiteral("market-product-name"), page));
    QLabel* subtitle = label(marketProductSubtitle(d->product), 14, QFont::Normal,
                             QStringLiteral("market-product-subtitle"), page);
    subtitle->setProperty("textRole", QStringLiteral("muted"));
    column->addWidget(subtitle);
    QLabel* barcode = label(QStringLiteral("Barkod: ") + d->product.barcode, 13, QFont::Normal,
                            QStringLiteral("market-product-barcode"), page);
    // Lets the barcode be marked and copied with mouse or keyboard.
    barcode->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    barcode->setCursor(Qt::IBeamCursor);
    column->addWidget(barcode);

    // A widget of its own for the offers, so that clearing its layout leaves the product's labels
    // and the note alone.
    auto* output = new QWidget(page);
    d->output = new QVBoxLayout(output);
    d->output->setContentsMargins(0, 8, 0, 0);
    d->output->setSpacing(10);
    column->addWidget(output);

    QLabel* note = textLabel(
        QStringLiteral("RUDO satıcı değildir; sipariş, ödeme ve teslimat firmanın sitesinde yürür. "
                       "Fiyat ve stok firmanın bildirdiği andaki değerdir; kesin fiyat firmanın "
                       "sayfasındadır."),
        12, page, QStringLiteral("muted"));
    note->setObjectName(QStringLiteral("market-offers-note"));
    column->addWidget(note);
    column->addStretch(1);

    d->appearance = calcAppearanceKey();
    render();
    startDetached(load(), QStringLiteral("PazaryeriUrunScreen.load"));
}

PazaryeriUrunScreen::~PazaryeriUrunScreen() = default;

const MarketProduct& PazaryeriUrunScreen::product() const { return d->product; }

const std::optional<std::vector<MarketOffer>>& PazaryeriUrunScreen::offers() const { return d->offers; }

// Fetches the offers once and renders them. The registry pointer and the barcode are copied into
// the coroutine before the wait, because the screen and its state may be destroyed during it.
// After the wait the screen is reached through the guarded pointer alone, and a null there ends
// the coroutine.
QCoro::Task<> PazaryeriUrunScreen::load()
{
    QPointer<PazaryeriUrunScreen> self(this);
    MarketRegistry* registry = d->registry;
    const QString barcode = d->product.barcode;
    QCoro::Task<std::vector<MarketOffer>> call = registry->offers(barcode);
    std::vector<MarketOffer> answer = co_await std::move(call);
    if (!self)
        co_return;
    self->d->offers = std::move(answer);
    self->render();
}

// Rebuilds the output area from the state: a progress bar while the offers are unset, a line of
// text when there are none, else a heading and one card per offer. It can be called again at any
// time, as it clears the area first.
void PazaryeriUrunScreen::render()
{
    clearLayout(d->output);
    // The old bar belonged to the layout just cleared, so its pointer must not be kept.
    d->progress = nullptr;
    QWidget* host = d->output->parentWidget();
    if (!d->offers) {
        d->progress = new QProgressBar(host);
        d->progress->setObjectName(QStringLiteral("market-offers-progress"));
        // A range from 0 to 0 makes Qt show a busy bar without a percentage.
        d->progress->setRange(0, 0);
        d->progress->setTextVisible(false);
        d->progress->setFixedWidth(160);
        d->output->addWidget(d->progress, 0, Qt::AlignHCenter);
        return;
    }
    const std::vector<MarketOffer>& offers = *d->offers;
    if (offers.empty()) {
        QLabel* none = textLabel(QStringLiteral("Bu ürün için şu an teklif yok."), 14, host, QStringLiteral("muted"));
        none->setObjectName(QStringLiteral("market-no-offers"));
        none->setAlignment(Qt::AlignCenter);
        none->setContentsMargins(16, 24, 16, 24);
        d->output->addWidget(none);
        return;
    }
    d->output->addWidget(label(QString::number(offers.size()) + QStringLiteral(" teklif · birim fiyata göre sıralı"),
                               15, QFont::Bold, QStringLiteral("market-offers-heading"), host));
    // The list is taken in the order the registry gave; nothing is sorted here, and the first
    // entry serves as the cheapest.
    const MarketOffer& first = offers.front();
    const bool firstAvailable = isMarketAvailable(first.availability);
    for (std::size_t i = 0; i < offers.size(); ++i) {
        const MarketOffer& offer = offers[i];
        const bool available = isMarketAvailable(offer.availability);
        // An offer whose provider is not found is shown without the sample tag.
        const MarketProvider* provider = d->registry->provider(offer.providerId);
        const bool sample = provider && provider->isSample();
        std::optional<double> difference;
        // A difference is given only between two available offers. With a first offer at 100.00, a
        // second at 112.50 gets 12.50; if the first is out of stock, no card gets a difference or
        // the badge.
        if (i > 0 && available && firstAvailable)
            difference = offer.unitPrice - first.unitPrice;
        auto* card = new MarketOfferCard(offer, i == 0 && available, sample, difference, host);
        // The lambda holds its own copy of the offer, so it does not depend on the vector in the
        // state. With the screen as context, the connection ends when the screen does.
        connect(card->firmButton(), &QPushButton::clicked, this,
                [this, offer] { startDetached(goToFirm(offer), QStringLiteral("PazaryeriUrunScreen.firm")); });
        d->output->addWidget(card);
    }
}

// Takes the offer by value, so the coroutine has its own copy while it waits. Without a link it
// shows the sample dialog and stops, and no click is recorded.
QCoro::Task<> PazaryeriUrunScreen::goToFirm(MarketOffer offer)
{
    QPointer<PazaryeriUrunScreen> self(this);
    const std::optional<QUrl> link = d->registry->outboundLink(offer);
    if (!link) {
        // The dialog can be deleted together with its parent during the wait, so it is held by a
        // guarded pointer and tested before deleteLater().
        QPointer<SampleOfferDialog> dialog = new SampleOfferDialog(dialogParent(this));
        co_await showDialog(dialog);
        if (dialog)
            dialog->deleteLater();
        co_return;
    }
    // Recorded before the browser is asked, so the click counts even when opening fails.
    d->registry->recordClick(offer);
    bool opened = false;
    // An exception from the launcher is treated like a refusal: both end in the message below.
    try {
        opened = UrlLauncher::open(*link);
    } catch (...) {
        opened = false;
    }
    if (!opened && self)
        if (SnackBarHost* host = SnackBarHost::of(self))
            host->showMessage(QStringLiteral("Firma sayfası açılamadı."), SnackBarHost::kDefaultDurationMs);
}

// A change of look recolours the existing cards instead of rendering again, so the offers are
// neither reloaded nor rebuilt.
bool PazaryeriUrunScreen::event(QEvent* event)
{
    const bool result = QWidget::event(event);
    if (marketAppearanceChanged(event, d->appearance)) {
        for (MarketOfferCard* card : findChildren<MarketOfferCard*>())
            card->restyle();
    }
    return result;
}

} // namespace rudo
