/*
 * Builds the price card of one drug from the price repository: retail price, market status, a
 * notice on the data's origin or age, margins, price chain, unit price and a comparison with
 * equivalents. The constructor does all the work once, from top to bottom, and the helpers above
 * it each return one finished widget for it to place. Without a price for the barcode the card
 * hides itself and stays empty. Parts whose data is missing are left out one by one, so the rest
 * of the card still appears.
 */
#include "drugs/ui/drug_price_section.h"

#include "core/money_format.h"
#include "drugs/drug_price_repository.h"
#include "drugs/ui/rx_widgets.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace rudo {
namespace {

// QColor ignores the alpha byte of such a number, so both colours are opaque; the tinted
// backgrounds get their alpha through rgba().
const QColor kGreen(0xFF388E3C);
const QColor kOrange(0xFFEF6C00);

QLabel* text(const QString& value, double size, QWidget* parent, QFont::Weight weight = QFont::Normal,
             const QColor& colour = {})
{
    // A default QColor is invalid, so leaving the colour out keeps the one plainLabel() gave.
    QLabel* label = plainLabel(value, size, parent, weight);
    if (colour.isValid())
        setTextColor(label, colour);
    return label;
}

// The market status pill.
QWidget* piyasaRozeti(MarketStatus status, QWidget* parent)
{
    const ColorScheme& s = AppTheme::current().scheme;
    // The outline colour and the question mark stay for any status that is neither available nor
    // unavailable.
    QColor colour = s.outline;
    QString icon = QStringLiteral("help_outline");
    if (status == MarketStatus::available) {
        colour = kGreen;
        icon = QStringLiteral("check_circle_outline");
    } else if (status == MarketStatus::unavailable) {
        colour = s.error;
        icon = QStringLiteral("remove_shopping_cart");
    }
    auto* pill = new QFrame(parent);
    pill->setObjectName(QStringLiteral("piyasa-") + marketStatusName(status));
    // The selector names this very frame. QLabel is a QFrame too, so a bare QFrame rule would also
    // paint the background behind the icon and the text.
    pill->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 10px; }")
                            .arg(pill->objectName(), rgba(colour, 0.12)));
    auto* h = new QHBoxLayout(pill);
    h->setContentsMargins(8, 3, 10, 3);
    h->setSpacing(4);
    h->addWidget(MaterialIcons::label(icon, 14, colour, pill));
    QLabel* label = text(marketStatusLabel(status), 11, pill, QFont::Bold, colour);
    label->setWordWrap(false);
    h->addWidget(label);
    return pill;
}

// An info icon and the text in that colour.
QWidget* uyari(const QString& message, const QColor& colour, QWidget* parent)
{
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("fiyat-uyari"));
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    // Aligned to the top so that the icon stays beside the first line when the message wraps.
    h->addWidget(MaterialIcons::label(QStringLiteral("info_outline"), 16, colour, w), 0, Qt::AlignTop);
    h->addWidget(text(message, 11.5, w, QFont::Normal, colour), 1);
    return w;
}

// One column of the margins box.
QWidget* pay(const QString& label, double percent, double amount, const QColor& colour, bool emphasis, QWidget* parent)
{
    const ColorScheme& s = AppTheme::current().scheme;
    auto* w = new QWidget(parent);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(1);
    v->addWidget(text(label, 11, w, QFont::Normal, s.onSurfaceVariant));
    // One decimal with the sign in front, as Turkish writes it: 25 becomes "%25.0".
    v->addWidget(
        text(QStringLiteral("%") + QString::number(percent, 'f', 1), emphasis ? 19 : 15, w, QFont::ExtraBold, colour));
    v->addWidget(text(formatMoneyDisplay(amount), 11, w, QFont::Normal, s.onSurfaceVariant));
    return w;
}

// The decree margins box; nothing without both margins.
QWidget* karSatiri(const DrugPrice& price, QWidget* parent)
{
    const auto pharmacy = price.pharmacyMarginPercent();
    const auto depot = price.depotMarginPercent();
    // Both shares are needed to fill the two columns. The caller tests for null and then adds no
    // box.
    if (!pharmacy || !depot)
        return nullptr;
    const ColorScheme& s = AppTheme::current().scheme;
    const int bracket = price.priceBracket();
    // Bracket 1 is green, 2 is orange, and every other value takes the error colour. The frame,
    // the heading and the pharmacist's share all use it.
    const QColor colour = bracket == 1 ? kGreen : bracket == 2 ? kOrange : s.error;
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("kar-oranlari"));
    box->setStyleSheet(QStringLiteral("QFrame#kar-oranlari { background: %1; border: 1px solid %2;"
                                      " border-radius: 10px; }")
                           .arg(rgba(colour, 0.08), rgba(colour, 0.35)));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(12, 10, 12, 10);
    v->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(MaterialIcons::label(QStringLiteral("percent"), 16, colour, box));
    head->addWidget(
        text(QStringLiteral("Kararname kâr oranları · %1. dilim").arg(bracket), 11.5, box, QFont::ExtraBold, colour),
        1);
    v->addLayout(head);
    auto* cols = new QHBoxLayout;
    cols->setSpacing(12);
    // Each amount is the step between two neighbouring prices of the chain: with f 100, d 109 and
    // e 136.25, the pharmacist's is 27.25 and the depot's 9.
    cols->addWidget(pay(QStringLiteral("Eczacı payı"), *pharmacy, price.e - price.d, colour, true, box), 1);
    cols->addWidget(pay(QStringLiteral("Depocu payı"), *depot, price.d - price.f, s.onSurfaceVariant, false, box), 1);
    v->addLayout(cols);
    return box;
}

// One row of the price chain.
QWidget* zincirSatiri(const QString& label, double amount, QWidget* parent)
{
    const ColorScheme& s = AppTheme::current().scheme;
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    h->addWidget(text(label, 12.5, w, QFont::Normal, s.onSurfaceVariant), 1);
    QLabel* value = text(formatMoneyDisplay(amount), 12.5, w, QFont::DemiBold);
    value->setWordWrap(false);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    h->addWidget(value);
    return w;
}

// One row of the equivalent-price comparison.
QWidget* esdegerSatiri(const EquivalentPriceRow& row, bool own, bool perUnit, QWidget* parent)
{
    const ColorScheme& s = AppTheme::current().scheme;
    // Per unit, a row is expensive above +0.5 percent: 0.6 is, 0.4 is not, and a row without a
    // unit difference never is. Otherwise a positive box difference decides.
    const bool expensive = perUnit ? (row.unitDiffPercent && *row.unitDiffPercent > 0.5) : row.boxDiff > 0;
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("esdeger-") + row.barcode);
    w->setProperty("expensive", expensive);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 2, 0, 2);
    h->setSpacing(8);
    const int slot = scaled(18);
    // The mark needs a box that costs no more and a row that is not expensive. A box 3 TL cheaper
    // but 2 percent dearer per unit gets none when units are compared.
    if (row.boxDiff <= 0 && !expensive) {
        QLabel* mark = MaterialIcons::label(QStringLiteral("savings"), 18, kGreen, w);
        mark->setObjectName(QStringLiteral("tasarruf"));
        mark->setFixedWidth(slot);
        h->addWidget(mark, 0, Qt::AlignTop);
    } else {
        // An empty widget of the mark's width keeps the names of all rows in one column.
        auto* empty = new QWidget(w);
        empty->setFixedWidth(slot);
        h->addWidget(empty);
    }
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    QLabel* name = text(row.name, 12.5, w, own ? QFont::ExtraBold : QFont::Normal);
    rxLimitLines(name, 2);
    names->addWidget(name);
    if (row.price.m != MarketStatus::available)
        names->addWidget(text(marketStatusLabel(row.price.m), 10.5, w, QFont::Normal, s.error));
    h->addLayout(names, 1);
    auto* right = new QVBoxLayout;
    right->setSpacing(1);
    QLabel* price = text(formatMoneyDisplay(row.price.p), 12.5, w, QFont::Bold);
    price->setWordWrap(false);
    price->setAlignment(Qt::AlignRight);
    right->addWidget(price);
    // Differences under half a percent either way are left out, as they would round to 0.
    if (row.unitDiffPercent && std::abs(*row.unitDiffPercent) >= 0.5) {
        const double diff = *row.unitDiffPercent;
        // The plus is added by hand because number() writes only the minus: 12.6 gives "+%13
        // birim" and -7.4 gives "%-7 birim".
        QLabel* percent = text((diff > 0 ? QStringLiteral("+") : QString()) + QStringLiteral("%")
                                   + QString::number(std::llround(diff)) + QStringLiteral(" birim"),
                               10.5, w, QFont::Bold, expensive ? s.error : kGreen);
        percent->setObjectName(QStringLiteral("birim-fark"));
        percent->setWordWrap(false);
        percent->setAlignment(Qt::AlignRight);
        right->addWidget(percent);
    }
    h->addLayout(right);
    return w;
}

} // namespace

DrugPriceSection::DrugPriceSection(const PaidDrug& drug, const std::vector<PaidDrug>& equivalents, QWidget* parent)
    : QFrame(parent)
{
    const DrugPriceRepository& repo = DrugPriceRepository::instance();
    const std::optional<DrugPrice> price = repo.forBarcode(drug.barcode);
    // Returns before any layout or child is made, and m_hasPrice is not set on this path.
    if (!price) {
        hide();
        return;
    }
    m_hasPrice = true;
    setObjectName(QStringLiteral("ilac-fiyat"));
    rxCard(nullptr, this);
    const ColorScheme& s = AppTheme::current().scheme;
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 14, 16, 14);
    v->setSpacing(10);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* retail = new QVBoxLayout;
    retail->setSpacing(0);
    retail->addWidget(text(QStringLiteral("Perakende satış fiyatı"), 12, this, QFont::Normal, s.onSurfaceVariant));
    QLabel* amount = text(formatMoneyDisplay(price->p), 22, this, QFont::ExtraBold);
    amount->setObjectName(QStringLiteral("perakende"));
    // Lets the user select the price with the mouse and copy it.
    amount->setTextInteractionFlags(Qt::TextSelectableByMouse);
    retail->addWidget(amount);
    retail->addWidget(text(QStringLiteral("KDV dahil"), 11, this, QFont::Normal, s.onSurfaceVariant));
    top->addLayout(retail, 1);
    top->addWidget(piyasaRozeti(price->m, this), 0, Qt::AlignBottom);
    v->addLayout(top);

    // At most one notice appears. A computed price is announced first, and its age is then not
    // mentioned; without meta data there is no notice.
    if (const auto& meta = repo.meta()) {
        if (meta->computed)
            v->addWidget(uyari(QStringLiteral("Bu fiyat kararnameye göre HESAPLANDI, resmî listeden gelmedi. "
                                              "Yeni fiyat listesi yüklendiğinde doğrulanacak."),
                               kOrange, this));
        else if (meta->isStale())
            v->addWidget(uyari(QStringLiteral("Fiyat listeniz %1 günlük. Liste her cuma yayımlanıyor.")
                                   .arg(meta->ageInDays().value_or(0)),
                               s.onSurfaceVariant, this));
    }
    if (QWidget* margins = karSatiri(*price, this))
        v->addWidget(margins);

    auto* chain = new QVBoxLayout;
    chain->setSpacing(3);
    chain->addWidget(zincirSatiri(QStringLiteral("Firma satış fiyatı (KDV hariç)"), price->f, this));
    chain->addWidget(zincirSatiri(QStringLiteral("Depocu satış fiyatı (KDV hariç)"), price->d, this));
    chain->addWidget(zincirSatiri(QStringLiteral("Eczacı satış fiyatı (KDV hariç)"), price->e, this));
    v->addLayout(chain);

    // Four decimals, since the price of a single unit can be a small fraction. A unit price of
    // 1.25 with su "TABLET" reads "1.2500 TL / tablet"; a blank su falls back to "birim".
    if (const auto unit = price->unitPrice()) {
        const QString su = price->su.trimmed().isEmpty() ? QStringLiteral("birim") : price->su.toLower();
        QLabel* line = text(QStringLiteral("Birim başına: ") + QString::number(*unit, 'f', 4) + QStringLiteral(" TL / ")
                                + su,
                            12, this, QFont::Normal, s.onSurfaceVariant);
        line->setObjectName(QStringLiteral("birim-fiyat"));
        v->addWidget(line);
    }

    std::vector<std::pair<QString, QString>> entries;
    // The shown drug goes in first, followed by the equivalents in the order given.
    entries.emplace_back(drug.barcode, drug.name);
    for (const PaidDrug& other : equivalents)
        entries.emplace_back(other.barcode, other.name);
    const std::vector<EquivalentPriceRow> rows = compareEquivalents(entries, repo);
    // A single row has nothing to be compared with, so the line, heading and table are all left
    // out.
    if (rows.size() > 1) {
        bool perUnit = false;
        // One row with a unit difference is enough to switch the whole table to the per-unit rule.
        // The flag picks the explanation below and is passed to each row, so the text and the
        // colours follow the same rule.
        for (const EquivalentPriceRow& row : rows)
            perUnit = perUnit || row.unitDiffPercent.has_value();
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color: %1;").arg(rgb(s.outlineVariant)));
        v->addWidget(line);
        QLabel* heading = text(QStringLiteral("Eşdeğer fiyat karşılaştırması"), 12, this, QFont::ExtraBold, s.primary);
        heading->setObjectName(QStringLiteral("esdeger-baslik"));
        v->addWidget(heading);
        v->addWidget(text(perUnit ? QStringLiteral("Etken madde birimi başına hesaplandı; farklı kutu boyutları "
                                                   "kıyaslanabilir.")
                                  : QStringLiteral("Bu formda birim karşılaştırma yapılamıyor (ambalaj bilgisi "
                                                   "ürünler arasında aynı şeyi göstermiyor); kutu fiyatları yan "
                                                   "yana veriliyor."),
                          11, this, QFont::Normal, s.onSurfaceVariant));
        // The drug's own row is recognised by its barcode and its name is set in extra bold.
        for (const EquivalentPriceRow& row : rows)
            v->addWidget(esdegerSatiri(row, row.barcode == drug.barcode, perUnit, this));
    }
}

} // namespace rudo
