#include "calculators/ui/kreatinin_klirensi_screen.h"

#include "calculators/ui/calc_screen_parts.h"
#include "core/calc_number.h"
#include "core/lab_units.h"
#include "core/turkish_text.h"
#include "widgets/app_theme.h"
#include "widgets/calc_views.h"
#include "widgets/segment_selector.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace rudo {
namespace {

struct StageLook {
    QString label;
    QColor band;
    QColor text;
};

StageLook lookOf(RenalStage stage)
{
    const QColor nearBlack(0, 0, 0, 222);
    switch (stage) {
    case RenalStage::normal:
        return {QStringLiteral("Normal Fonksiyon (≥ 90 mL/dk)"), QColor(0x38, 0x8E, 0x3C), Qt::white};
    case RenalStage::mild:
        return {QStringLiteral("Hafif Bozulma (60 – 89 mL/dk)"), QColor(0x9C, 0xCC, 0x65), nearBlack};
    case RenalStage::moderate:
        return {QStringLiteral("Orta Derece Yetmezlik (30 – 59 mL/dk)"), QColor(0xFF, 0xA0, 0x00), nearBlack};
    case RenalStage::severe:
        return {QStringLiteral("Şiddetli Yetmezlik (15 – 29 mL/dk)"), QColor(0xD3, 0x2F, 0x2F), Qt::white};
    case RenalStage::endStage:
        break;
    }
    return {QStringLiteral("Son Dönem Böbrek Yetmezliği / Diyaliz (< 15 mL/dk)"), QColor(0x7F, 0x00, 0x00), Qt::white};
}

QString headingName(WeightBasis basis)
{
    switch (basis) {
    case WeightBasis::actual:
        return QStringLiteral("Gerçek Vücut Ağırlığı (ABW)");
    case WeightBasis::ideal:
        return QStringLiteral("İdeal Vücut Ağırlığı (IBW)");
    case WeightBasis::adjusted:
        break;
    }
    return QStringLiteral("Düzeltilmiş Vücut Ağırlığı (AdjBW)");
}

QString rowName(WeightBasis basis)
{
    switch (basis) {
    case WeightBasis::actual:
        return QStringLiteral("Gerçek (ABW)");
    case WeightBasis::ideal:
        return QStringLiteral("İdeal (IBW, Devine)");
    case WeightBasis::adjusted:
        break;
    }
    return QStringLiteral("Düzeltilmiş (AdjBW)");
}

QString basisReason(const CrClResult& r)
{
    // "%106'sı", "%110'u": the suffix as the percentage is read.
    const QString percent = withNumberSuffix(
        QLatin1Char('%') + fixedDecimals(r.idealWeightKg > 0 ? r.actualWeightKg / r.idealWeightKg * 100 : 0.0, 0),
        NumberSuffix::possessive);
    switch (r.basis) {
    case WeightBasis::adjusted:
        return QStringLiteral("Gerçek ağırlık, ideal ağırlığın ") + percent
               + QStringLiteral(" (> %120, obezite) olduğu için düzeltilmiş ağırlık kullanıldı.");
    case WeightBasis::ideal:
        return QStringLiteral("Gerçek ağırlık, ideal ağırlığın ") + percent
               + QStringLiteral(" (ideal – %120 aralığı) olduğu için ideal ağırlık kullanıldı.");
    case WeightBasis::actual:
        break;
    }
    return QStringLiteral("Gerçek ağırlık (") + fixedDecimals(r.actualWeightKg, 1)
           + QStringLiteral(" kg) ideal ağırlıktan (") + fixedDecimals(r.idealWeightKg, 1)
           + QStringLiteral(" kg) küçük olduğu için gerçek ağırlık kullanıldı.");
}

// A rounded strip in a fixed colour behind its children: the stage band and
// the highlighted comparison row.
class TintedRow : public QWidget {
public:
    explicit TintedRow(const QColor& colour, QWidget* parent = nullptr) : QWidget(parent), m_colour(colour) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_colour.isValid())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_colour);
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }

private:
    QColor m_colour;
};

QWidget* comparisonRow(const CrClResult& r, WeightBasis basis, const QColor& band)
{
    const bool used = basis == r.basis;
    QColor tint = band;
    tint.setAlphaF(0.16);
    auto* row = new TintedRow(used ? tint : QColor());
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->setObjectName(QStringLiteral("crcl-row-") + QString::number(static_cast<int>(basis)));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 6, 8, 6);
    const double weight = basis == WeightBasis::actual  ? r.actualWeightKg
                          : basis == WeightBasis::ideal ? r.idealWeightKg
                                                        : r.adjustedWeightKg;
    const double clearance = basis == WeightBasis::actual  ? r.crclActual
                             : basis == WeightBasis::ideal ? r.crclIdeal
                                                           : r.crclAdjusted;
    const QFont::Weight w = used ? QFont::Bold : QFont::Normal;
    auto* name = calcText(rowName(basis) + (used ? QStringLiteral("  ← kullanıldı") : QString()), 14, w);
    name->setObjectName(QStringLiteral("crcl-row-name"));
    auto* value = calcText(fixedDecimals(weight, 1) + QStringLiteral(" kg  →  ") + fixedDecimals(clearance, 1)
                               + QStringLiteral(" mL/dk"),
                           14, w);
    value->setObjectName(QStringLiteral("crcl-row-value"));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(name, 1);
    layout->addWidget(value, 1);
    return row;
}

QWidget* resultPanel(const CrClResult& r)
{
    const StageLook look = lookOf(r.stage);
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* card = new CalcResultCard({}, look.band, 1.5, 16);
    card->setObjectName(QStringLiteral("crcl-result"));
    addCalcHeadline(card, QStringLiteral("Kreatinin klirensi (CrCl)"),
                    fixedDecimals(r.crcl, 1) + QStringLiteral(" mL/dk"), QStringLiteral("crcl-value"));
    auto* band = new CalcColorBox(look.label,
                                  {.background = look.band, .foreground = look.text, .weight = QFont::Bold});
    band->setObjectName(QStringLiteral("crcl-stage"));
    card->addChild(band);
    card->addChild(calcText(
        QStringLiteral("Evre aralıkları evrelendirme içindir; ilaç doz eşikleri için ilacın prospektüsüne bakın."), 12,
        QFont::Normal, QStringLiteral("muted")));
    column->addWidget(card);

    auto* weights = new CalcResultCard({}, {}, 1, 16);
    weights->setObjectName(QStringLiteral("crcl-weights"));
    weights->addChild(calcText(QStringLiteral("Kullanılan ağırlık tipi"), 14, QFont::Medium));
    auto* used = calcText(headingName(r.basis) + QStringLiteral(": ") + fixedDecimals(r.usedWeightKg, 1)
                              + QStringLiteral(" kg"),
                          15, QFont::Bold);
    used->setObjectName(QStringLiteral("crcl-used-weight"));
    weights->addChild(used);
    auto* reason = calcText(basisReason(r), 13);
    reason->setObjectName(QStringLiteral("crcl-reason"));
    weights->addChild(reason);
    weights->addChild(calcDivider());
    weights->addChild(calcText(QStringLiteral("Üç ağırlıkla karşılaştırma"), 14, QFont::Medium));
    for (WeightBasis basis : {WeightBasis::actual, WeightBasis::ideal, WeightBasis::adjusted})
        weights->addChild(comparisonRow(r, basis, look.band));
    column->addWidget(weights);

    auto* egfr = new CalcResultCard({}, {}, 1, 16);
    egfr->setObjectName(QStringLiteral("crcl-egfr"));
    egfr->addChild(calcText(QStringLiteral("Bilgi amaçlı eGFR (mL/dk/1.73 m²)"), 14, QFont::Medium));
    auto* ckd = calcText(QStringLiteral("CKD-EPI 2021: ") + fixedDecimals(r.egfrCkdEpi, 1), 15, QFont::Bold);
    ckd->setObjectName(QStringLiteral("crcl-ckdepi"));
    egfr->addChild(ckd);
    auto* mdrdLine = calcText(QStringLiteral("MDRD: ") + fixedDecimals(r.egfrMdrd, 1), 15, QFont::Bold);
    mdrdLine->setObjectName(QStringLiteral("crcl-mdrd"));
    egfr->addChild(mdrdLine);
    egfr->addChild(calcText(
        QStringLiteral("MDRD yalnız karşılaştırma için gösterilir; KDIGO 2024 kılavuzu eGFR için CKD-EPI 2021 (ırk "
                       "katsayısız) denklemini önerir, MDRD artık önerilmez."),
        12, QFont::Normal, QStringLiteral("muted")));
    egfr->addChild(
        calcText(QStringLiteral(
                     "eGFR, vücut yüzey alanına göre standardize edilmiş değerdir ve KBH evrelemesi içindir; ilaç doz "
                     "ayarı için Cockcroft-Gault (mL/dk) kullanılır. İkisi arasında fark olması normaldir."),
                 12, QFont::Normal, QStringLiteral("muted")));
    column->addWidget(egfr);
    return panel;
}

QString creatinineHint(bool si) { return si ? QStringLiteral("örn. 106") : QStringLiteral("örn. 1.2"); }

QWidget* fieldPair(QWidget* left, QWidget* right) { return new CalcFieldRow({left, right}); }

} // namespace

QString KreatininKlirensiScreen::title() { return QStringLiteral("Kreatinin Klirensi (Cockcroft-Gault)"); }

QStringList KreatininKlirensiScreen::sources()
{
    return {
        QStringLiteral("Cockcroft DW, Gault MH. Prediction of creatinine clearance from serum creatinine. "
                       "Nephron 1976;16(1):31-41."),
        QStringLiteral("Devine BJ. Gentamicin therapy. Drug Intell Clin Pharm 1974;8:650-655. "
                       "(ideal vücut ağırlığı)"),
        QStringLiteral("Inker LA, Eneanya ND, Coresh J, et al. New creatinine- and cystatin C-based equations to "
                       "estimate GFR without race. N Engl J Med 2021;385:1737-1749. (CKD-EPI 2021)"),
        QStringLiteral("Levey AS, Bosch JP, Lewis JB, et al. A more accurate method to estimate glomerular filtration "
                       "rate from serum creatinine: a new prediction equation. Ann Intern Med 1999;130(6):461-470. "
                       "(MDRD)"),
    };
}

KreatininKlirensiScreen::KreatininKlirensiScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kreatininKlirensiScreen"));
    setWindowTitle(title());
    calcScreenFrame(this, title());
    QVBoxLayout* column = calcPageColumn(this);

    column->addWidget(calcText(QStringLiteral("Cinsiyet"), 14, QFont::Medium));
    m_sexChoice = new SegmentSelector(
        {{QStringLiteral("Erkek"), QStringLiteral("male")}, {QStringLiteral("Kadın"), QStringLiteral("female")}}, 0,
        [this](int index) { setSex(index == 0 ? Sex::male : Sex::female); });
    m_sexChoice->setObjectName(QStringLiteral("crcl-sex"));
    column->addWidget(m_sexChoice);

    const auto submit = [this] { calculate(); };
    m_age = new CalcNumberField(QStringLiteral("Yaş (yıl)"), false,
                                {.hint = QStringLiteral("örn. 65"), .onSubmit = submit, .key = QStringLiteral("yas")});
    m_height = new CalcNumberField(
        QStringLiteral("Boy (cm)"), true,
        {.hint = QStringLiteral("örn. 170"), .onSubmit = submit, .key = QStringLiteral("boy")});
    column->addWidget(fieldPair(m_age, m_height));
    m_weight = new CalcNumberField(
        QStringLiteral("Gerçek ağırlık — ABW (kg)"), true,
        {.hint = QStringLiteral("örn. 78.5"), .onSubmit = submit, .key = QStringLiteral("agirlik")});
    m_unit = new LabUnitButton(LabAnalyte::creatinine, m_si, [this](bool si) { setCreatinineSi(si); });
    m_creatinine = new CalcNumberField(
        QStringLiteral("Serum kreatinin"), true,
        {.hint = creatinineHint(m_si), .unitButton = m_unit, .onSubmit = submit, .key = QStringLiteral("kreatinin")});
    column->addWidget(fieldPair(m_weight, m_creatinine));
    column->addWidget(new CalcSubmitButton(submit));

    m_output = calcOutputArea(column);

    column->addWidget(calcText(
        QStringLiteral("Cockcroft-Gault: CrCl = [(140 − yaş) × ağırlık] / (72 × SCr); kadında × 0.85. İlaç renal doz "
                       "ayarında genellikle Cockcroft-Gault (mL/dk) esas alınır; ilacın prospektüsündeki eşikler "
                       "geçerlidir. Kreatinin kararlı durumda olmalıdır (akut böbrek hasarında sonuç güvenilir "
                       "değildir)."),
        12, QFont::Normal, QStringLiteral("muted")));
    column->addWidget(new CalcSourcesCard(sources()));
    column->addStretch(1);
    m_appearance = calcAppearanceKey();
    render();
}

void KreatininKlirensiScreen::setSex(Sex sex)
{
    // A new sex voids the shown result; the error stays until the next calculation.
    m_sex = sex;
    m_sexChoice->setSelected(sex == Sex::male ? 0 : 1);
    m_result.reset();
    m_warnings.clear();
    render();
}

void KreatininKlirensiScreen::setCreatinineSi(bool si)
{
    // The typed value stays as it is; it is read in the unit shown at the next calculation.
    m_si = si;
    m_unit->setSi(si);
    m_creatinine->setHint(creatinineHint(si));
}

std::optional<QString> KreatininKlirensiScreen::check()
{
    bool ok = false;
    const int age = m_age->text().trimmed().toInt(&ok);
    if (!ok)
        return QStringLiteral("Yaş, yıl cinsinden bir tam sayı olmalıdır (örn. 65).");
    if (age < 18)
        return QStringLiteral("Cockcroft-Gault formülü yetişkinler (≥ 18 yaş) için doğrulanmıştır. Çocuklarda böbrek "
                              "fonksiyonu için Schwartz formülü kullanılmalıdır.");
    if (age > 120)
        return QStringLiteral("Yaş 120'den büyük olamaz. Girilen ") + QString::number(age)
               + QStringLiteral(" yaş olası değil.");

    const std::optional<double> height = parseCalcNumber(m_height->text());
    if (!height || *height <= 0)
        return QStringLiteral("Boy, 0'dan büyük bir sayı olmalıdır (cm, örn. 170). İdeal kilo için zorunludur.");
    if (*height < 100 || *height > 250)
        return QStringLiteral("Boy 100-250 cm arasında olmalıdır. Girilen ") + shortestDecimal(*height)
               + QStringLiteral(" cm olası değil; birimi (cm) kontrol edin.");

    const std::optional<double> weight = parseCalcNumber(m_weight->text());
    if (!weight || *weight <= 0)
        return QStringLiteral("Ağırlık, 0'dan büyük bir sayı olmalıdır (kg, örn. 78.5).");
    if (*weight < 20 || *weight > 400)
        return QStringLiteral("Ağırlık 20-400 kg arasında olmalıdır. Girilen ") + shortestDecimal(*weight)
               + QStringLiteral(" kg olası değil; birimi (kg) kontrol edin.");

    const std::optional<double> typed = parseCalcNumber(m_creatinine->text());
    if (!typed)
        return QStringLiteral("Serum kreatinin bir sayı olmalıdır (örn. 1.2 mg/dL ya da 106 µmol/L).");
    const double scr = labToConventional(LabAnalyte::creatinine, *typed, m_si);
    if (scr == 0)
        return QStringLiteral(
            "Serum kreatinin 0 olamaz (sıfıra bölme). Lütfen mg/dL cinsinden geçerli bir değer girin.");
    if (scr < 0)
        return QStringLiteral("Serum kreatinin negatif olamaz.");
    if (scr < 0.1 || scr > 20)
        return QStringLiteral("Serum kreatinin 0.1-20 mg/dL arasında olmalıdır. Girilen ") + fixedDecimals(scr, 2)
               + QStringLiteral(" mg/dL olası değil; birimi kontrol edin (alanın sonundaki düğme).");

    if (scr < 0.6)
        m_warnings << QStringLiteral(
            "Serum kreatinin düşük (< 0.6 mg/dL). Yaşlı ve kas kütlesi düşük hastalarda Cockcroft-Gault klirensi "
            "olduğundan yüksek gösterebilir; bazı kurumlar bu durumda kreatinini alt bir değere (örn. 0.8-1.0) "
            "yuvarlar.");
    if (age >= 80)
        m_warnings << QStringLiteral("İleri yaşta CrCl tahmini belirsizdir; ilaç prospektüsündeki renal doz "
                                     "eşiklerini ve klinik durumu birlikte değerlendirin.");
    m_result = computeCrCl(age, m_sex, *weight, *height, scr);
    return std::nullopt;
}

void KreatininKlirensiScreen::calculate()
{
    dropFocusWithin(this);
    m_warnings.clear();
    m_error = check();
    if (m_error) {
        m_result.reset();
        m_warnings.clear();
    }
    render();
}

void KreatininKlirensiScreen::render()
{
    clearLayout(m_output);
    m_output->parentWidget()->setVisible(m_error || m_result);
    if (m_error)
        m_output->addWidget(new CalcErrorBox(*m_error));
    if (m_result) {
        for (const QString& warning : m_warnings)
            m_output->addWidget(new CalcWarningLine(warning));
        m_output->addWidget(resultPanel(*m_result));
        m_output->addWidget(calcRelatedNotes(QStringLiteral("böbrek yetmezliği doz")));
    }
}

void KreatininKlirensiScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (calcAppearanceChanged(event, m_appearance))
        calcRebuildLater(this, [this] { render(); });
}

} // namespace rudo
