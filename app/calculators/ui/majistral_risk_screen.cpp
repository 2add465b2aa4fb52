/*
 * Builds a form of five criteria, multiplies the factors chosen in it and shows the product as a
 * low or high risk. The constructor lays out four option cards and a quantity selector; a choice
 * in any of them is stored in State and followed by render(), which rebuilds the output area from
 * State alone. Until the four option cards have a choice, render() shows a hint in place of a
 * result. The arithmetic and the verdict come from majistralRisk(); the screen only turns its
 * answer into widgets.
 */
#include "calculators/ui/majistral_risk_screen.h"

#include "calculators/ui/calc_screen_parts.h"
#include "calculators/ui/practice_parts.h"
#include "compounding/majistral_risk.h"
#include "widgets/app_theme.h"
#include "widgets/calc_views.h"
#include "widgets/material_icons.h"
#include "widgets/segment_selector.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <functional>

namespace rudo {
namespace {

// Fixed colours, not taken from the theme: render() also uses them behind white text, so a
// replacement must stay dark enough for that.
const QColor kLowRisk(0x2E, 0x7D, 0x32);
const QColor kHighRisk(0xC6, 0x28, 0x28);

// One option of a criterion: the radio mark, "a. label" and "= factor".
class OptionRow : public RowButton {
public:
    OptionRow(const MrSecenek& option, QWidget* parent = nullptr)
        : RowButton(parent), m_mark(new QLabel), m_text(calcText(option.kod + QStringLiteral(". ") + option.ad, 14))
    {
        setCheckable(true);
        setAccessibleName(m_text->text());
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(6, 6, 8, 6);
        row->setSpacing(10);
        // A label lying over the button would otherwise be the widget under the cursor; letting
        // mouse events through makes the whole row one click target.
        for (QLabel* l : {m_mark, m_text})
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_mark, 0, Qt::AlignTop);
        row->addWidget(m_text, 1);
        QLabel* factor = calcText(QStringLiteral("= ") + QString::number(option.faktor), 14, QFont::Bold);
        factor->setObjectName(QStringLiteral("option-factor"));
        factor->setWordWrap(false);
        factor->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(factor, 0, Qt::AlignTop);
        // toggled also fires on the row that loses its check, so the old and the new row both
        // redraw their mark. The direct call below draws the first, unchecked state, for which no
        // signal comes.
        connect(this, &QAbstractButton::toggled, this, [this] { paintMark(); });
        paintMark();
    }
    QString text() const { return m_text->text(); }

    // The icon is rendered at the label's device pixel ratio to stay sharp on scaled displays. The
    // label is fixed to the same px in both states, so checking a row cannot shift the text beside
    // it.
    void paintMark()
    {
        const ColorScheme& s = AppTheme::current().scheme;
        const int px = calcIconSize(22);
        m_mark->setPixmap(MaterialIcons::pixmap(
            isChecked() ? QStringLiteral("radio_button_checked") : QStringLiteral("radio_button_unchecked"), px,
            isChecked() ? s.primary : s.onSurfaceVariant, m_mark->devicePixelRatioF()));
        m_mark->setFixedSize(px, px);
    }

private:
    QLabel* m_mark;
    QLabel* m_text;
};

// A card with the criterion's heading, its description and one row per option.
PracticeCard* optionCard(const QString& key, const QString& heading, const QString& description,
                         const QList<MrSecenek>& options, std::function<void(int)> onChosen, QObject* owner)
{
    // The card comes back without a parent; the caller's addWidget() gives it one. The button
    // group is a child of the card and dies with it.
    auto* card = new PracticeCard;
    card->setObjectName(key);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(4);
    column->addWidget(calcText(heading, 15, QFont::ExtraBold));
    if (!description.isEmpty())
        column->addWidget(calcText(description, 12, QFont::Normal, QStringLiteral("muted")));
    auto* group = new QButtonGroup(card);
    group->setExclusive(true);
    for (int i = 0; i < options.size(); ++i) {
        auto* row = new OptionRow(options[i]);
        row->setObjectName(key + QLatin1Char('-') + options[i].kod);
        // The id of a row is its index in options, and the callbacks use it as an index into the
        // member list the options were built from. A click on the third row delivers 2 and the
        // callback takes .at(2), so the order must not change on the way.
        group->addButton(row, i);
        column->addWidget(row);
    }
    // idClicked comes from a user's click and not from setChecked(), so checking a row in code
    // would leave State unchanged. With owner as the context object the connection ends when the
    // screen is destroyed, which matters because the callbacks capture it.
    QObject::connect(group, &QButtonGroup::idClicked, owner, std::move(onChosen));
    return card;
}

// Converts the members one for one and in the same order. That is what lets optionCard() hand back
// a plain index which the caller applies to the original list.
template <typename E>
QList<MrSecenek> optionsOf(const QList<E>& members)
{
    QList<MrSecenek> out;
    for (E m : members)
        out << mrSecenek(m);
    return out;
}

} // namespace

// The four optionals start empty because no option is preselected, while miktar starts at 1
// because the selector opens on its first segment. Changing one of these starting points alone
// would show a factor other than the one multiplied.
struct MajistralRiskScreen::State {
    std::optional<MrPreparatTuru> tur;
    int miktar = 1;
    std::optional<MrFarmakolojikEtki> etki;
    std::optional<MrHazirlamaIslemi> islem;
    std::optional<MrTedarik> tedarik;
    QVBoxLayout* output = nullptr;
    QString appearance;
};

QString MajistralRiskScreen::title() { return QStringLiteral("Majistral risk değerlendirmesi (Avrupa Konseyi)"); }

QString MajistralRiskScreen::screenTitle() { return QStringLiteral("Majistral Risk Değerlendirmesi"); }

QStringList MajistralRiskScreen::sources()
{
    return {
        QStringLiteral(
            "Avrupa Konseyi Bakanlar Komitesi Kararı CM/Res(2016)1, \"Eczanelerde hastaların özel ihtiyaçları "
            "için hazırlanan tıbbi ürünlerin kalite ve güvenlilik güvencesi gereklilikleri\" (1 Haziran "
            "2016), Not 1: Risk değerlendirmesi için model yöntem. Faktörler ve 100 sınırı bu nottan birebir "
            "alınmıştır. Türkiye kararın ilgili devletler listesindedir."),
        QStringLiteral("Aynı karar, bölüm 5.2: hazırlamadan önce risk değerlendirmesi yapılmalıdır; dozaj şekli ve "
                       "uygulama yolu, hazırlanan miktar, farmakolojik etki, terapötik aralık, hazırlama işlemi ve "
                       "tedarik değerlendirilir. Bölüm 5.1: değerlendirme belgelenmelidir."),
        QStringLiteral(
            "GMP: Avrupa Komisyonu 2003/94/EC Direktifi ve EudraLex Cilt 4. GPP: PIC/S PE 010, \"Sağlık "
            "kuruluşlarında tıbbi ürün hazırlamada iyi uygulamalar kılavuzu\" (kararın tanımları, bölüm 2)."),
    };
}

// State is made in the initialiser list because setWindowTitle() below already sends a change
// event, and changeEvent() reads d->appearance.
MajistralRiskScreen::MajistralRiskScreen(QWidget* parent) : QWidget(parent), d(std::make_unique<State>())
{
    setObjectName(QStringLiteral("majistralRiskScreen"));
    setWindowTitle(screenTitle());
    calcScreenFrame(this, screenTitle());
    QVBoxLayout* column = calcPageColumn(this);

    column->addWidget(calcNote(
        QStringLiteral("Avrupa Konseyi CM/Res(2016)1 kararının model yöntemi: beş ölçütün faktörleri çarpılır; sonuç "
                       "100'den büyükse preparat «yüksek riskli», 100 ve altındaysa «düşük riskli» sayılır. Karar bunu "
                       "öneri olarak sunar; başka bir yöntem de kullanılabilir."),
        QStringLiteral("risk-giris")));

    column->addWidget(optionCard(
        QStringLiteral("risk-tur"), QStringLiteral("1. Preparat türü"), {}, optionsOf(mrPreparatTurleri()),
        [this](int i) {
            d->tur = mrPreparatTurleri().at(i);
            render();
        },
        this));

    auto* quantity = new PracticeCard;
    quantity->setObjectName(QStringLiteral("risk-miktar"));
    auto* qColumn = new QVBoxLayout(quantity);
    qColumn->setContentsMargins(14, 12, 14, 12);
    qColumn->setSpacing(8);
    qColumn->addWidget(calcText(QStringLiteral("2. Yıllık hazırlanan miktar (birim)"), 15, QFont::ExtraBold));
    const QStringList groups{QStringLiteral("Sıvı preparatlar ve katı preparatlar (ör. tozlar)"),
                             QStringLiteral("Oral preparatlar (katı dozaj şekilleri)"),
                             QStringLiteral("Rektal preparatlar"), QStringLiteral("Kutan ve transdermal preparatlar"),
                             QStringLiteral("Göz preparatları")};
    qColumn->addWidget(
        calcText(QStringLiteral("Karar bu faktörün ölçeğini ulusal mevzuata bırakır; yalnız «çok küçük "
                                "miktar = 1» der ve şu gruplar için ayrı ölçek önerir: ")
                     + groups.join(QStringLiteral("; "))
                     + QStringLiteral(". Tek reçeteye göre hazırlanan majistral preparat genellikle 1'dir."),
                 12, QFont::Normal, QStringLiteral("muted")));
    QList<SegmentSelector::Segment> segments;
    for (int i = 1; i <= 5; ++i)
        segments << SegmentSelector::Segment{QString::number(i)};
    auto* scale = new SegmentSelector(segments, 0, [this](int index) {
        // The index counts from 0 and the factor from 1: the third segment arrives as 2 and is
        // stored as 3.
        d->miktar = index + 1;
        render();
    });
    scale->setObjectName(QStringLiteral("risk-miktar-secim"));
    qColumn->addWidget(scale);
    column->addWidget(quantity);

    const QStringList points{
        QStringLiteral("Avrupa ya da sözleşmeye taraf bir devlet düzeyinde farmakope monografı bulunmaması"),
        QStringLiteral("Karsinojenik özellikler"),
        QStringLiteral("Mutajenik özellikler"),
        QStringLiteral("Ekolojik toksisite"),
        QStringLiteral("Alerji riski"),
        QStringLiteral("Terapötik aralık"),
        QStringLiteral("Doz"),
        QStringLiteral("Stabilite (ışık, O₂, sıcaklık, pH değişimleri)"),
        QStringLiteral("Kimyasal, farmasötik ve mikrobiyolojik kalite")};
    column->addWidget(optionCard(
        QStringLiteral("risk-etki"), QStringLiteral("3. Etkin maddelerin farmakolojik etkisi"),
        QStringLiteral("Derecelendirirken: ") + points.join(QStringLiteral("; ")) + QLatin1Char('.'),
        optionsOf(mrFarmakolojikEtkiler()),
        [this](int i) {
            d->etki = mrFarmakolojikEtkiler().at(i);
            render();
        },
        this));
    column->addWidget(optionCard(
        QStringLiteral("risk-islem"), QStringLiteral("4. Hazırlama işlemi"), {}, optionsOf(mrHazirlamaIslemleri()),
        [this](int i) {
            d->islem = mrHazirlamaIslemleri().at(i);
            render();
        },
        this));
    column->addWidget(optionCard(
        QStringLiteral("risk-tedarik"), QStringLiteral("5. Tedarik"),
        QStringLiteral("İç tedarik: hazırlayan eczanenin preparatı doğrudan hastaya vermesi. "
                       "Dış tedarik: hastaya doğrudan verilmeyen her tedarik (ör. başka bir "
                       "kuruma)."),
        optionsOf(mrTedarikler()),
        [this](int i) {
            d->tedarik = mrTedarikler().at(i);
            render();
        },
        this));

    // The output area has to exist before the render() at the end, which starts by clearing it.
    // Its place in the column is fixed here, above the sources, however often the content is
    // rebuilt.
    d->output = calcOutputArea(column);
    column->addWidget(new CalcSourcesCard(sources()));
    column->addStretch(1);
    d->appearance = calcAppearanceKey();
    render();
}

// Defaulted here and not in the header, where State is only declared: unique_ptr needs the
// complete type to delete it.
MajistralRiskScreen::~MajistralRiskScreen() = default;

// Recomputes the product from State instead of reading the label, under the same four checks as
// render(), so the two agree. A further criterion would have to be added to both conditions.
std::optional<int> MajistralRiskScreen::shownProduct() const
{
    if (!d->tur || !d->etki || !d->islem || !d->tedarik)
        return std::nullopt;
    return majistralRisk(*d->tur, d->miktar, *d->etki, *d->islem, *d->tedarik).carpimDegeri();
}

void MajistralRiskScreen::render()
{
    clearLayout(d->output);
    // miktar is not tested because it has a value from the start, which is also why the hint
    // leaves out criterion 2. The optionals are dereferenced below, so this return has to come
    // first.
    if (!d->tur || !d->etki || !d->islem || !d->tedarik) {
        d->output->addWidget(calcNote(QStringLiteral("Sonuç için 1, 3, 4 ve 5. ölçütlerde birer seçim yapın."),
                                      QStringLiteral("risk-ipucu")));
        return;
    }
    const MajistralRiskSonucu r = majistralRisk(*d->tur, d->miktar, *d->etki, *d->islem, *d->tedarik);
    // The colour and the band text both ask yuksekRisk(), so they cannot disagree. The limit is
    // not tested here; the wording counts a product of exactly 100 as low and 101 as high.
    const QColor colour = r.yuksekRisk() ? kHighRisk : kLowRisk;
    auto* card = new CalcResultCard({}, colour, 1.5, 16);
    card->setObjectName(QStringLiteral("risk-sonuc"));
    card->addChild(calcText(QStringLiteral("Risk puanı"), 14, QFont::Medium));
    QLabel* product = calcText(QString::number(r.carpimDegeri()), 32, QFont::ExtraBold);
    product->setObjectName(QStringLiteral("risk-puan"));
    card->addChild(product);
    QLabel* carpim = calcText(r.carpim(), 14, QFont::Normal, QStringLiteral("muted"));
    carpim->setObjectName(QStringLiteral("risk-carpim"));
    card->addChild(carpim);
    auto* band = new CalcColorBox(r.yuksekRisk() ? QStringLiteral("Yüksek riskli preparat (> 100)")
                                                 : QStringLiteral("Düşük riskli preparat (≤ 100)"),
                                  {.background = colour, .foreground = Qt::white, .weight = QFont::Bold});
    band->setObjectName(QStringLiteral("risk-bant"));
    card->addChild(band);
    QLabel* system = calcText(QStringLiteral("Kalite sistemi: ") + r.kaliteSistemi(), 14, QFont::Medium);
    system->setObjectName(QStringLiteral("risk-kalite"));
    card->addChild(system);
    card->addChild(
        calcNote(QStringLiteral("Değerlendirme belgelenmelidir; ürün dosyasının kapsamı riske göre belirlenir "
                                "(karar, bölüm 5.1 ve Not 2)."),
                 QStringLiteral("risk-not")));
    d->output->addWidget(card);
}

// Only the output area is rebuilt. The option cards, and with them the checked rows, stay in
// place, and the choices in State are enough to draw the result again.
void MajistralRiskScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (calcAppearanceChanged(event, d->appearance))
        calcRebuildLater(this, [this] { render(); });
}

} // namespace rudo
