/*
 * Builds the scrolling detail page of one drug from the record it holds plus in-memory lookups for
 * equivalents, interaction rules, warnings and the essential-medicines list. The constructor adds
 * a fixed app bar and then calls the rebuild step, which creates a fresh body with all cards in
 * display order; a theme or text-scale change runs that step again, so colours and sizes are read
 * anew. Cards with nothing to tell are mostly left out, and the payment wording depends on whether
 * the loaded list carries reimbursement data. Taps on the page go through a guarded pointer to the
 * screen, then to small coroutines that open a note or push another page, or to the clipboard
 * helper.
 */
#include "drugs/ui/paid_drug_detail_screen.h"

#include "accounts/auth_controller.h"
#include "accounts/user_access.h"
#include "calculators/ui/doz_ayari_screen.h"
#include "drugs/interaction_index.h"
#include "drugs/paid_drug_repository.h"
#include "drugs/paid_drug_search.h"
#include "drugs/titck_flags.h"
#include "drugs/ui/drug_note_opener.h"
#include "drugs/ui/drug_price_section.h"
#include "drugs/ui/drug_related_panel.h"
#include "drugs/ui/interaction_checker_screen.h"
#include "drugs/ui/kub_section.h"
#include "drugs/ui/rx_widgets.h"
#include "drugs/ui/turk_farmakopesi_section.h"
#include "drugs/who_eml.h"
#include "reference/content_repository.h"
#include "system/app_settings.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/flow_layout.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"
#include "widgets/tappable_frame.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace rudo {
namespace {

// Upper limit on rule rows in the interactions card. The heading still counts every match: with 30
// matching rules it says 30 while 12 rows are listed.
constexpr int kMaxRules = 12;

// Reads the theme on each call instead of caching the colour, so widgets created by a rebuild
// after a theme change get the new one.
QColor muted() { return AppTheme::current().scheme.onSurfaceVariant; }

QLabel* mutedText(const QString& text, double size, QWidget* parent)
{
    QLabel* label = plainLabel(text, size, parent);
    setTextColor(label, muted());
    return label;
}

// A card with an optional bold title above its children.
struct Section {
    // The card is a child of the given parent from the start, but it takes its place in the page
    // only when the caller adds it to the column, normally after filling the body.
    QFrame* frame;
    QVBoxLayout* body;
};

// An empty title leaves out the heading, as the drug header does because it draws the name itself.
// An empty key leaves the object name as rxCard set it; the keys double as names by which a card
// can be found.
Section section(const QString& title, QWidget* parent, const QString& key = {})
{
    QFrame* frame = rxCard(parent);
    if (!key.isEmpty())
        frame->setObjectName(key);
    auto* v = new QVBoxLayout(frame);
    v->setContentsMargins(16, 14, 16, 14);
    v->setSpacing(8);
    if (!title.isEmpty()) {
        QLabel* heading = plainLabel(title, 14, frame, QFont::Bold);
        heading->setObjectName(QStringLiteral("section-title"));
        v->addWidget(heading);
    }
    return {frame, v};
}

// A rounded pill: the text in the colour on a 12 % tint, a border at 50 %.
QLabel* badge(const QString& text, const QColor& colour, QWidget* parent, const QString& key = {})
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(key.isEmpty() ? QStringLiteral("badge") : key);
    // Keeps the colour as a plain number beside the style sheet, so it can be read back from the
    // widget without parsing CSS text.
    label->setProperty("badgeColor", colour.rgba());
    TextScale::setFont(label, 12, QFont::Bold);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3;"
                                        " border-radius: 10px; padding: 2px 9px; }")
                             .arg(rgb(colour), rgba(colour, 0.12), rgba(colour, 0.5)));
    return label;
}

// Compares the exact Turkish word, including case and spaces, so a variant spelling falls through
// to the grey at the end, just like a type without a colour of its own.
QColor prescriptionColour(const QString& type)
{
    if (type == QStringLiteral("Yeşil"))
        return QColor(0xFF2E7D32);
    if (type == QStringLiteral("Kırmızı"))
        return QColor(0xFFC62828);
    if (type == QStringLiteral("Mor"))
        return QColor(0xFF6A1B9A);
    if (type == QStringLiteral("Turuncu"))
        return QColor(0xFFEF6C00);
    return QColor(0xFF616161);
}

// Levels 1 and 2 have their own colours; any other number, not just 3, ends at red. An unexpected
// level is therefore shown as the strongest warning, not hidden.
QColor vehicleColour(int level)
{
    if (level == 1)
        return QColor(0xFFF9A825);
    if (level == 2)
        return QColor(0xFFEF6C00);
    return QColor(0xFFC62828);
}

// Turns a missing value into an empty string, which the row helper drops. Optional fields can thus
// be passed to it without a check at each call.
QString text(const std::optional<QString>& value) { return value.value_or(QString()); }

// The regulatory box: vehicle warning and additional monitoring.
QFrame* titckUyari(const std::optional<VehicleWarning>& vehicle, const std::optional<AdditionalMonitoring>& monitoring,
                   QWidget* parent)
{
    // Expects at least one of the two arguments to be set, which the header checks before calling.
    // With both empty the result would be a bordered box without text.
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("titck-uyari"));
    const QColor accent(0xFFC62828);
    // The selector carries the object name because QLabel derives from QFrame: a bare QFrame rule
    // would also draw the border and tint around each label inside the box. Object name and
    // selector must change together.
    box->setStyleSheet(QStringLiteral("QFrame#titck-uyari { background: %1; border: 1px solid %2;"
                                      " border-radius: 10px; }")
                           .arg(rgba(accent, 0.06), rgba(accent, 0.35)));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(12, 10, 12, 10);
    v->setSpacing(4);
    // Makes the italic source line under each warning. The font is copied from the label, changed
    // and set back, which keeps the size that mutedText has already applied.
    auto source = [box](const QString& text) {
        QLabel* label = mutedText(text, 11.5, box);
        QFont f = label->font();
        f.setItalic(true);
        label->setFont(f);
        return label;
    };
    if (vehicle) {
        const int level = vehicle->maxLevel();
        v->addWidget(
            plainLabel(QStringLiteral("Araç ve makine kullanımı — %1. seviye").arg(level), 13.5, box, QFont::Bold));
        const QString detail = vehicle->detail();
        // Two wordings: without a detail text the sentence names the code and substance and points
        // to the package triangle and leaflet; with one, the detail follows the code and substance
        // after a dash. Passing both values to a single arg call fills the places in one pass, so
        // a percent sign in the data is not taken for a place marker.
        const QString body = detail.isEmpty()
                                 ? QStringLiteral(
                                       "Bu ATC kodu (%1 %2) TİTCK araç uyarı üçgenleri listesinde. Seviye yükseldikçe "
                                       "araç ve makine kullanımına etkisi artar; karşılığı için ambalajdaki uyarı "
                                       "üçgenine ve kullanma talimatına bakın.")
                                       .arg(vehicle->atc, vehicle->substance)
                                 : vehicle->atc + QLatin1Char(' ') + vehicle->substance + QStringLiteral(" — ") + detail
                                       + QStringLiteral(
                                           ". Seviye yükseldikçe araç ve makine kullanımına etkisi artar.");
        v->addWidget(mutedText(body, 12.5, box));
        v->addWidget(source(QStringLiteral("Kaynak: TİTCK Araç Uyarı Üçgenleri ATC Kodları Seviye Listesi · "
                                           "29.07.2026")));
    }
    // The extra gap separates the two warnings, so it is added only when both are present; a
    // single warning keeps the box's even spacing.
    if (vehicle && monitoring)
        v->addSpacing(8);
    if (monitoring) {
        v->addWidget(plainLabel(QStringLiteral("Ek izlemeye tabi (▼)"), 13.5, box, QFont::Bold));
        QString body = monitoring->substance;
        // The listing date is optional; without it the full stop that begins the next piece
        // follows the substance directly.
        if (!monitoring->listedOn.isEmpty())
            body += QStringLiteral(" · listeye giriş ") + monitoring->listedOn;
        body += QStringLiteral(". Bu ilaçlarda advers etkilerin TÜFAM'a bildirilmesi ayrıca önemlidir.");
        v->addWidget(mutedText(body, 12.5, box));
        v->addWidget(source(QStringLiteral("Kaynak: TİTCK Ek İzlemeye Tabi İlaçlar Listesi · 22.07.2026")));
    }
    return box;
}

// The essential-medicines card.
QFrame* whoEmlKarti(const WhoEmlEntry& entry, QWidget* parent)
{
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("who-eml"));
    const QColor accent(0xFF00695C);
    box->setStyleSheet(QStringLiteral("QFrame#who-eml { background: %1; border: 1px solid %2; border-radius: 10px; }")
                           .arg(rgba(accent, 0.06), rgba(accent, 0.35)));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(12, 10, 12, 10);
    v->setSpacing(4);
    v->addWidget(plainLabel(QStringLiteral("DSÖ Temel İlaçlar Listesi"), 13.5, box, QFont::Bold));
    v->addWidget(plainLabel(entry.name + QStringLiteral(" · ") + entry.section, 12.5, box));
    // The AWaRe group is optional, so an entry without one shows only its name and section. The
    // value may be dereferenced only inside this branch.
    if (entry.aware) {
        QLabel* aware = plainLabel(QStringLiteral("AWaRe — ") + awareLabel(*entry.aware), 13, box, QFont::Bold);
        aware->setObjectName(QStringLiteral("who-eml-aware"));
        setTextColor(aware, QColor::fromRgba(awareColor(*entry.aware)));
        v->addWidget(aware);
        v->addWidget(mutedText(awareDescription(*entry.aware), 12, box));
    }
    QLabel* source = mutedText(QStringLiteral("WHO Model List of Essential Medicines. Geneva: World Health "
                                              "Organization. Licence: CC BY 3.0 IGO. · Alındığı tarih: 26.09.2026"),
                               11, box);
    QFont f = source->font();
    f.setItalic(true);
    source->setFont(f);
    v->addWidget(source);
    return box;
}

} // namespace

// Finds the note whose title starts with the code and the separator " - ". The separator is part
// of the match so that a short code does not hit a longer one: "A1" gives the prefix "A1 - ",
// which "A12 - ..." does not start with. The first match in list order wins; no match yields an
// empty optional, which the caller reports to the user.
std::optional<ContentItem> findSgkEk1Note(const QString& code)
{
    const QString prefix = code + QStringLiteral(" - ");
    for (ContentItem& item : ContentRepository::boxItems())
        if (item.title.startsWith(prefix))
            return std::move(item);
    return std::nullopt;
}

// The app bar goes straight into the root layout, outside the replaceable body, so it survives
// each rebuild.
PaidDrugDetailScreen::PaidDrugDetailScreen(PaidDrug drug, QWidget* parent) : QWidget(parent), m_drug(std::move(drug))
{
    setObjectName(QStringLiteral("paidDrugDetailScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("İlaç Ayrıntısı"), this));
    rebuild();
    // Passing this as the context object ends both connections when the screen is destroyed, so a
    // later settings change cannot call into a deleted screen.
    connect(&AppSettings::instance(), &AppSettings::themeModeChanged, this, [this] { rebuild(); });
    connect(&AppSettings::instance(), &AppSettings::textScaleChanged, this, [this] { rebuild(); });
}

// Replaces the whole body instead of updating widgets in place. State held only in the old
// widgets, such as the scroll position or a text selection, is lost; everything shown must come
// from the drug record or the lookups.
void PaidDrugDetailScreen::rebuild()
{
    // The old body lives on until the event loop runs its deferred deletion. Until then it is
    // hidden, so that the layout gives it no room beside the new one, and its name is cleared, so
    // that a search for "drug-card-body" finds only the current body.
    if (m_body) {
        m_body->hide();
        m_body->setObjectName(QString());
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("drug-card-body"));
    auto* holder = new QVBoxLayout(m_body);
    holder->setContentsMargins(0, 0, 0, 0);
    // The cast relies on the constructor having installed a QVBoxLayout on this widget. The
    // stretch of 1 gives the body all the height the app bar leaves.
    static_cast<QVBoxLayout*>(layout())->addWidget(m_body, 1);
    ColumnStyle style;
    style.margins = QMargins(16, 16, 16, 24);
    style.spacing = 12;
    QVBoxLayout* column = scrollColumn(m_body, 760, style);
    // The widget that carries the column is the parent of the cards below, so they are deleted
    // together with the body they belong to.
    QWidget* page = column->parentWidget();
    const ColorScheme& s = AppTheme::current().scheme;
    const PaidDrug& d = m_drug;
    // Becomes null when the screen is destroyed. The tap handlers capture this pointer and test it
    // before use, instead of holding a raw pointer to the screen.
    QPointer<PaidDrugDetailScreen> self(this);

    // Looked up first, all in memory.
    const std::optional<VehicleWarning> vehicle = vehicleWarningFor(d.atc);
    const std::optional<AdditionalMonitoring> monitoring = additionalMonitoringFor(d.activeSubstance);
    // The ATC code is tried first and the substance name only when the code gives no entry, so a
    // code match takes precedence over a name match.
    std::optional<WhoEmlEntry> eml = whoEmlFor(d.atc);
    if (!eml)
        eml = whoEmlByName(d.activeSubstance);
    const std::vector<PaidDrug> equivalents = PaidDrugRepository::instance().equivalents(d);
    const std::vector<InteractionRule> rules = rulesForDrug(
        identityOf(d.activeSubstance, d.atc, d.equivalentGroup, d.name), InteractionIndex::instance().rules());
    // Stays empty when the list has no metadata; the discount card then falls back to numbered
    // labels.
    QStringList tiers;
    if (const auto& meta = PaidDrugRepository::instance().meta())
        tiers = meta->discountTiers;
    // Without EK-4/A data in the list the card makes no payment claim either way.
    const bool reimbursement = PaidDrugRepository::instance().hasReimbursementData();

    // Adds one label and value line to a card, or nothing at all when the value is blank or only
    // spaces. Callers depend on this to leave out missing fields. The label also forms the object
    // name, for example "row-Barkod", so changing a visible label changes that name too.
    auto row = [this](QVBoxLayout* into, QWidget* parent, const QString& label, const QString& value,
                      bool copyable = false) {
        if (value.trimmed().isEmpty())
            return;
        auto* w = new QWidget(parent);
        w->setObjectName(QStringLiteral("row-") + label);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        QLabel* l = mutedText(label, 13, w);
        l->setObjectName(QStringLiteral("row-label"));
        // The same fixed width for each label lines the values up in one column, and the value
        // takes the remaining width through its stretch of 1.
        l->setFixedWidth(140);
        h->addWidget(l, 0, Qt::AlignTop);
        QLabel* v = plainLabel(value, 13, w);
        v->setObjectName(QStringLiteral("row-value"));
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        v->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        h->addWidget(v, 1, Qt::AlignTop);
        if (copyable) {
            auto* copy = new QToolButton(w);
            copy->setObjectName(QStringLiteral("copy"));
            copy->setIcon(MaterialIcons::icon(QStringLiteral("content_copy"), muted(), 16));
            copy->setToolTip(QStringLiteral("Kopyala"));
            copy->setAutoRaise(true);
            copy->setIconSize(QSize(scaled(16), scaled(16)));
            // A 16 icon in a 20 square, before scaling, leaves a margin of 2 on each side. The
            // style sheet removes border and padding so that they do not eat into that small
            // margin.
            copy->setFixedSize(scaled(20), scaled(20));
            copy->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
            copy->setCursor(Qt::PointingHandCursor);
            // The handler keeps its own copies of label and value, since the references passed to
            // the row helper are gone by the time of a click. The row is the connection's context,
            // so deleting the row also ends the connection.
            QPointer<PaidDrugDetailScreen> guard(this);
            connect(copy, &QToolButton::clicked, w, [guard, label, value] {
                if (guard)
                    guard->copyValue(label, value);
            });
            h->addWidget(copy, 0, Qt::AlignTop);
        }
        into->addWidget(w);
    };

    // 1. Header.
    {
        Section head = section({}, page, QStringLiteral("drug-header"));
        QLabel* name = plainLabel(d.name, 18, head.frame, QFont::ExtraBold);
        name->setObjectName(QStringLiteral("drug-name"));
        name->setTextInteractionFlags(Qt::TextSelectableByMouse);
        head.body->addWidget(name);
        auto* badges = new QWidget(head.frame);
        badges->setObjectName(QStringLiteral("badges"));
        auto* flow = new FlowLayout(badges, 6);
        flow->setContentsMargins(0, 0, 0, 0);
        if (!d.category.trimmed().isEmpty())
            flow->addWidget(badge(d.category, s.primary, badges, QStringLiteral("rozet-kategori")));
        // The colour is chosen by the raw type, before the word "reçete" is appended; the combined
        // badge text would match none of the known names.
        if (d.prescriptionType && !d.prescriptionType->isEmpty())
            flow->addWidget(badge(*d.prescriptionType + QStringLiteral(" reçete"),
                                  prescriptionColour(*d.prescriptionType), badges));
        // Neither "EK-4/A dışı" nor "ÖDENMİYOR" when the list does not know.
        if (reimbursement && !d.inEk4a)
            flow->addWidget(badge(QStringLiteral("EK-4/A dışı"), QColor(0xFF607D8B), badges));
        else if (reimbursement && !d.paymentActive)
            flow->addWidget(badge(QStringLiteral("ÖDENMİYOR (pasif)"), QColor(0xFFF44336), badges));
        // Independent of the payment badges above, so a drug can carry both an unpaid badge and
        // this one.
        if (d.eRxStatus == QStringLiteral("Pasif"))
            flow->addWidget(badge(QStringLiteral("e-reçetede pasif"), QColor(0xFFFF9800), badges));
        if (monitoring)
            flow->addWidget(
                badge(QStringLiteral("▼ EK İZLEME"), QColor(0xFF673AB7), badges, QStringLiteral("rozet-ek-izleme")));
        if (vehicle) {
            const int level = vehicle->maxLevel();
            flow->addWidget(badge(QStringLiteral("ARAÇ UYARISI %1. SEVİYE").arg(level), vehicleColour(level), badges,
                                  QStringLiteral("rozet-arac-uyari")));
        }
        if (eml) {
            flow->addWidget(
                badge(QStringLiteral("DSÖ TEMEL İLAÇ"), QColor(0xFF00695C), badges, QStringLiteral("rozet-who-eml")));
            if (eml->aware)
                flow->addWidget(badge(QStringLiteral("AWaRe: ") + awareLabel(*eml->aware),
                                      QColor::fromRgba(awareColor(*eml->aware)), badges,
                                      QStringLiteral("rozet-aware")));
        }
        // The holder is created before it is known whether a badge applies. Without any it is
        // deleted instead of added, because an empty widget in the column would still cost one
        // spacing step.
        if (flow->count() > 0)
            head.body->addWidget(badges);
        else
            delete badges;
        if (vehicle || monitoring)
            head.body->addWidget(titckUyari(vehicle, monitoring, head.frame));
        if (eml)
            head.body->addWidget(whoEmlKarti(*eml, head.frame));
        if (d.note && !d.note->trimmed().isEmpty()) {
            QLabel* note = mutedText(*d.note, 13, head.frame);
            note->setObjectName(QStringLiteral("drug-note"));
            head.body->addWidget(note);
        }
        column->addWidget(head.frame);
    }

    // 2.–3. Prices and documents.
    auto* prices = new DrugPriceSection(d, equivalents, page);
    // The section must be constructed before it can say whether it has a price. Without one it is
    // deleted before it enters the column, which also removes it from its parent.
    if (prices->hasPrice())
        column->addWidget(prices);
    else
        delete prices;
    column->addWidget(new KubSection(d, page));

    // 4. Product.
    {
        Section product = section(QStringLiteral("Ürün"), page, QStringLiteral("section-urun"));
        row(product.body, product.frame, QStringLiteral("Barkod"), d.barcode, true);
        row(product.body, product.frame, QStringLiteral("Eski barkodlar"), d.oldBarcodes.join(QStringLiteral(", ")));
        row(product.body, product.frame, QStringLiteral("Kamu No"), d.publicNo, true);
        row(product.body, product.frame, QStringLiteral("Etkin madde"), text(d.activeSubstance));
        // The code alone is shown when its name is missing or blank, otherwise code and name
        // joined by a dash. The outer test comes first because both branches dereference the code.
        if (d.atc && !d.atc->trimmed().isEmpty())
            row(product.body, product.frame, QStringLiteral("ATC"),
                d.atcName && !d.atcName->trimmed().isEmpty() ? *d.atc + QStringLiteral(" — ") + *d.atcName : *d.atc);
        row(product.body, product.frame, QStringLiteral("Firma"), text(d.company));
        row(product.body, product.frame, QStringLiteral("Reçete türü"), text(d.prescriptionType));
        row(product.body, product.frame, QStringLiteral("E-reçete durumu"), text(d.eRxStatus));
        column->addWidget(product.frame);
    }

    // 5. SGK codes.
    {
        Section sgk = section(QStringLiteral("SGK Etken Madde Kodu"), page, QStringLiteral("section-sgk"));
        if (d.sgkCodes.empty()) {
            sgk.body->addWidget(mutedText(QStringLiteral("Eşleşen SGK etken madde kodu bulunamadı."), 13, sgk.frame));
        } else {
            for (const SgkCode& code : d.sgkCodes) {
                auto* w = new QWidget(sgk.frame);
                w->setObjectName(QStringLiteral("sgk-") + code.code);
                auto* h = new QHBoxLayout(w);
                h->setContentsMargins(0, 0, 0, 0);
                h->setSpacing(8);
                // Code, name and font family are escaped because the label renders HTML: a name
                // containing "<" or "&" would otherwise be read as markup and partly vanish.
                QString html = QStringLiteral(
                                   "<span style=\"font-family:'%1'; font-weight:800;\">%2</span>&nbsp;&nbsp;%3")
                                   .arg(QFontDatabase::systemFont(QFontDatabase::FixedFont).family().toHtmlEscaped(),
                                        code.code.toHtmlEscaped(), code.name.toHtmlEscaped());
                if (!code.nfc.isEmpty())
                    html += QStringLiteral("&nbsp;&nbsp;<span style=\"color:%1;\">(%2)</span>")
                                .arg(rgb(muted()), code.nfc.toHtmlEscaped());
                // Created empty and switched to rich text before the markup is set, so the markup
                // is never handled under the label's earlier text format.
                QLabel* label = plainLabel(QString(), 13, w);
                label->setTextFormat(Qt::RichText);
                label->setText(html);
                label->setTextInteractionFlags(Qt::TextSelectableByMouse);
                h->addWidget(label, 1);
                auto* note = new QPushButton(QStringLiteral("SGK notu"), w);
                note->setObjectName(QStringLiteral("sgk-notu"));
                note->setFlat(true);
                note->setCursor(Qt::PointingHandCursor);
                TextScale::setFont(note, 13, QFont::DemiBold);
                note->setStyleSheet(
                    QStringLiteral("QPushButton { color: %1; border: none; padding: 4px 8px; }").arg(rgb(s.primary)));
                // A copy for the click handler, which runs long after the loop; capturing the
                // loop's reference could leave it pointing into a record that no longer exists.
                const QString c = code.code;
                connect(note, &QPushButton::clicked, w, [self, c] {
                    if (self)
                        self->openSgkNote(c);
                });
                h->addWidget(note, 0, Qt::AlignVCenter);
                sgk.body->addWidget(w);
            }
            // Tells how the codes were matched to the drug. It sits in the branch with codes, so
            // it never appears beside the message that none was found.
            if (d.sgkMatch)
                sgk.body->addWidget(mutedText(
                    sgkMatchLabel(*d.sgkMatch) + QStringLiteral(". ") + sgkMatchNote(*d.sgkMatch), 12.5, sgk.frame));
        }
        column->addWidget(sgk.frame);
    }

    // 6.–8. Payment, groups and discounts.
    if (!reimbursement) {
        // First of three exclusive cases: the list has no reimbursement data, so the card says
        // that the status is unknown. This must be tested before the EK-4/A flag, since without
        // the data a false flag would read as a statement that the drug is not listed.
        Section pay = section(QStringLiteral("Ödeme Durumu"), page, QStringLiteral("section-odeme"));
        pay.body->addWidget(mutedText(QStringLiteral("İlaç listesinde SGK geri ödeme (EK-4/A) bilgisi yok; bu ilacın "
                                                     "SGK'ca ödenip ödenmediği burada bilinmiyor. Ödeme durumunu "
                                                     "güncel SUT EK-4/A listesinden ya da Medula'dan doğrulayın."),
                                      13, pay.frame));
        column->addWidget(pay.frame);
    } else if (!d.inEk4a) {
        // The data exists but the drug is not in EK-4/A. It shares its key with the card for the
        // unknown status; only one of the two is ever built, so the name stays unique on the page.
        Section pay = section(QStringLiteral("Ödeme Durumu"), page, QStringLiteral("section-odeme"));
        pay.body->addWidget(mutedText(QStringLiteral("Bu ürün SGK EK-4/A (bedeli ödenecek ilaçlar) listesinde "
                                                     "bulunmuyor; yalnızca TİTCK SKRS e-reçete listesinde aktif "
                                                     "olarak yer alıyor. Kamu no, eşdeğer grubu ve iskonto bilgisi "
                                                     "yoktur."),
                                      13, pay.frame));
        column->addWidget(pay.frame);
    } else {
        // Reached only when the list has reimbursement data and the drug is in EK-4/A, so group,
        // dates and discounts are shown in this case alone.
        Section group = section(QStringLiteral("Grup ve Ödeme Durumu"), page, QStringLiteral("section-grup"));
        // Formats each ISO date and joins them with commas. An empty list gives an empty string,
        // so the row for it disappears.
        auto days = [](const QStringList& dates) {
            QStringList out;
            for (const QString& date : dates)
                out << formatIsoDate(date);
            return out.join(QStringLiteral(", "));
        };
        row(group.body, group.frame, QStringLiteral("Eşdeğer grubu"), text(d.equivalentGroup));
        row(group.body, group.frame, QStringLiteral("Terapötik referans grubu"), text(d.trGroup));
        row(group.body, group.frame, QStringLiteral("Ödeme durumu"),
            d.paymentActive ? QStringLiteral("Ödenir") : QStringLiteral("Pasif (şu an ödenmiyor)"));
        row(group.body, group.frame, QStringLiteral("Listeye giriş"),
            d.listedOn ? formatIsoDate(*d.listedOn) : QString());
        row(group.body, group.frame, QStringLiteral("Aktiflenme"), days(d.activationDates));
        row(group.body, group.frame, QStringLiteral("Pasiflenme"), days(d.deactivationDates));
        column->addWidget(group.frame);

        Section discount = section(QStringLiteral("Kurum İskontosu"), page, QStringLiteral("section-iskonto"));
        discount.body->addWidget(
            mutedText(QStringLiteral("Depocuya satış fiyatına göre uygulanan iskonto oranı:"), 12.5, discount.frame));
        // Always goes through four tiers. Labels come from the metadata as far as they reach: with
        // two names given, the third and fourth rows read "3. basamak" and "4. basamak". A rate
        // that formats to blank text leaves no row.
        for (int i = 0; i < 4; ++i) {
            const QString label = i < tiers.size() ? tiers.at(i) : QStringLiteral("%1. basamak").arg(i + 1);
            row(discount.body, discount.frame, label, formatRate(d.discounts.at(static_cast<size_t>(i))));
        }
        if (d.specialDiscount)
            row(discount.body, discount.frame, QStringLiteral("Özel iskonto"), formatRate(d.specialDiscount));
        // The list's filler "--- %" means no rate and is not shown. Only the comparison is
        // trimmed; a real value is displayed as stored.
        if (d.pharmacistDiscount && d.pharmacistDiscount->trimmed() != QStringLiteral("--- %"))
            row(discount.body, discount.frame, QStringLiteral("Eczacı iskonto oranı"), *d.pharmacistDiscount);
        column->addWidget(discount.frame);
    }

    // 9. Pharmacopoeia.
    column->addWidget(new TurkFarmakopesiSection(d.activeSubstance, page));

    // 10. Dose adjustment.
    if (d.activeSubstance && !d.activeSubstance->trimmed().isEmpty()) {
        // Offered only for a drug with a non-blank active substance. The click handler reads the
        // drug from the screen at that moment and hands the new, parentless page to pushPage,
        // which takes charge of it.
        auto* dose = new QPushButton(MaterialIcons::icon(QStringLiteral("tune"), s.primary, 18),
                                     QStringLiteral("Doz ayarı (böbrek/karaciğer) notlarını göster"), page);
        dose->setObjectName(QStringLiteral("doz-ayari"));
        dose->setCursor(Qt::PointingHandCursor);
        TextScale::setFont(dose, 13.5, QFont::DemiBold);
        dose->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 18px; color: %2;"
                                           " padding: 8px 16px; background: transparent; }")
                                .arg(rgb(s.outline), rgb(s.primary)));
        connect(dose, &QPushButton::clicked, this, [self] {
            if (self)
                self->pushPage(new DozAyariScreen(self->m_drug));
        });
        column->addWidget(dose, 0, Qt::AlignLeft);
    }

    // 11. Interaction rules naming the drug.
    if (!rules.empty()) {
        Section inter = section(QStringLiteral("İlgili etkileşimler (%1)").arg(rules.size()), page,
                                QStringLiteral("section-etkilesim"));
        // The smaller of the match count and the limit: 5 matches give 5 rows, 30 give 12. The
        // explicit size_t is needed because std::min wants both arguments of one type, and the
        // limit is an int.
        const size_t shown = std::min<size_t>(rules.size(), kMaxRules);
        for (size_t i = 0; i < shown; ++i) {
            // Copied on purpose: the rule list is local to this function, while the tap handler
            // lives as long as the row.
            const InteractionRule rule = rules[i];
            auto* tap = new TappableFrame(inter.frame);
            tap->setObjectName(QStringLiteral("rule-row"));
            tap->setOnTap([self, rule] {
                if (self)
                    self->openRule(rule);
            });
            auto* h = new QHBoxLayout(tap);
            h->setContentsMargins(0, 3, 0, 3);
            h->setSpacing(10);
            h->addWidget(new SeverityBadge(rule.severity, tap), 0, Qt::AlignTop);
            h->addWidget(plainLabel(rule.title, 13, tap), 1);
            inter.body->addWidget(tap);
        }
        // Login state and access are read while the body is built, so the button reflects the
        // moment of the last rebuild. The rule rows above it are shown regardless of the answer.
        const bool loggedIn = AuthController::instance().currentUser().has_value();
        if (UserAccess::instance().isEnabledFor(AppFeature::interactions, loggedIn)) {
            auto* open = new QPushButton(MaterialIcons::icon(QStringLiteral("compare_arrows"), s.primary, 18),
                                         QStringLiteral("Etkileşim denetleyicide aç"), inter.frame);
            open->setObjectName(QStringLiteral("etkilesim-ac"));
            open->setFlat(true);
            open->setCursor(Qt::PointingHandCursor);
            TextScale::setFont(open, 13.5, QFont::DemiBold);
            open->setStyleSheet(
                QStringLiteral("QPushButton { color: %1; border: none; padding: 6px 8px; }").arg(rgb(s.primary)));
            connect(open, &QPushButton::clicked, this, [self] {
                if (self)
                    self->pushPage(new InteractionCheckerScreen(self->m_drug));
            });
            inter.body->addWidget(open, 0, Qt::AlignLeft);
        }
        column->addWidget(inter.frame);
    }

    // 12. Equivalents.
    if (!equivalents.empty()) {
        Section eq = section(QStringLiteral("Aynı eşdeğer gruptaki ilaçlar (%1)").arg(equivalents.size()), page,
                             QStringLiteral("section-esdeger"));
        // Each handler holds its own copy of the drug, because the list ends with this function. A
        // tap pushes another screen of this same class, so a user can move from equivalent to
        // equivalent with the earlier pages still beneath.
        for (const PaidDrug& other : equivalents) {
            auto* tap = new TappableFrame(eq.frame);
            tap->setObjectName(QStringLiteral("equivalent-") + other.barcode);
            tap->setOnTap([self, other] {
                if (self)
                    self->pushPage(new PaidDrugDetailScreen(other));
            });
            auto* v = new QVBoxLayout(tap);
            v->setContentsMargins(0, 4, 0, 4);
            v->setSpacing(1);
            v->addWidget(plainLabel(other.name, 13.5, tap));
            auto* line = new QHBoxLayout;
            line->setSpacing(0);
            QLabel* category = plainLabel(other.category, 11, tap);
            setTextColor(category, s.primary);
            line->addWidget(category);
            // Uses the same guard as the header badges: without reimbursement data an inactive
            // payment flag proves nothing, so no unpaid mark is shown.
            if (reimbursement && !other.paymentActive) {
                QLabel* unpaid = plainLabel(QStringLiteral("  ÖDENMİYOR"), 11, tap);
                setTextColor(unpaid, QColor(0xFFF44336));
                line->addWidget(unpaid);
            }
            line->addStretch(1);
            v->addLayout(line);
            eq.body->addWidget(tap);
        }
        column->addWidget(eq.frame);
    }

    // 13. Related information.
    column->addWidget(new DrugRelatedPanel(d, page));
}

// The clipboard is filled first and does not depend on the message: without a snack bar host above
// this widget the value is still copied, just without a confirmation.
void PaidDrugDetailScreen::copyValue(const QString& label, const QString& value)
{
    QGuiApplication::clipboard()->setText(value);
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->showMessage(label + QStringLiteral(" kopyalandı"));
}

// Looks the note up synchronously and answers a miss with a message naming the code. On a hit the
// code is passed along as the only text to highlight.
void PaidDrugDetailScreen::openSgkNote(const QString& code)
{
    std::optional<ContentItem> item = findSgkEk1Note(code);
    if (!item) {
        if (SnackBarHost* host = SnackBarHost::of(this))
            host->showMessage(code + QStringLiteral(" için SGK notu bulunamadı."));
        return;
    }
    // The returned task is dropped, which QCoro permits: the coroutine starts at once and runs on
    // without its handle. Nothing here waits for the note, so code added after this line would run
    // while it may still be opening.
    openNote(std::move(*item), QStringList{code});
}

// The parameters are taken by value so that they live in the coroutine frame. References would
// dangle, because the caller returns at the first suspension.
QCoro::Task<> PaidDrugDetailScreen::openNote(ContentItem item, QStringList highlight)
{
    co_await openDrugNote(this, std::move(item), std::move(highlight));
}

// Takes its own copy of the rule, as the row that was tapped may be deleted by a rebuild while the
// note is open. A rule without a note ends quietly, with no message, unlike a missing SGK note.
QCoro::Task<> PaidDrugDetailScreen::openRule(InteractionRule rule)
{
    std::optional<ContentItem> item = InteractionIndex::instance().noteFor(rule);
    if (!item)
        co_return;
    co_await openDrugNote(this, std::move(*item), QStringList());
}

// Takes ownership of the page, which callers create without a parent. When no shell is found above
// this widget the page is deleted here, since nothing else would free it; callers must therefore
// not touch the pointer after the call.
QCoro::Task<> PaidDrugDetailScreen::pushPage(QWidget* page)
{
    AppShell* shell = AppShell::of(this);
    if (!shell) {
        delete page;
        co_return;
    }
    co_await shell->push(page);
}

} // namespace rudo
