/*
 * Builds the form for an albumin-corrected calcium and shows one error or one result card beneath
 * it. The button and a submit in a field both run calculate(), which takes the message from
 * check(); render() then rebuilds the output area from the stored optionals. check() writes the
 * three result values once the fields have passed, and calculate() empties them on an error, so an
 * error and a result never stand together. An appearance change draws again from the same stored
 * values without reading the fields.
 */
#include "calculators/ui/duzeltilmis_kalsiyum_screen.h"

#include "calculators/corrected_calcium.h"
#include "calculators/ui/calc_screen_parts.h"
#include "core/calc_number.h"
#include "core/lab_units.h"
#include "widgets/app_theme.h"
#include "widgets/calc_views.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace rudo {
namespace {

// The plausible ranges that check() enforces; both ends are accepted. The albumin and reference
// limits are in g/dL, so an albumin typed in g/L is compared after its conversion.
constexpr double kCalciumMin = 4;
constexpr double kCalciumMax = 20;
constexpr double kAlbuminMin = 0.5;
constexpr double kAlbuminMax = 7;
constexpr double kReferenceMin = 3;
constexpr double kReferenceMax = 5.5;

// The colour serves twice in the result card: as its frame and as the background of the category
// band.
struct CategoryLook {
    QColor colour;
    QString icon;
    QString text;
};

CategoryLook lookOf(CalciumCategory category)
{
    switch (category) {
    case CalciumCategory::hypocalcemia:
        return {QColor(0xE6, 0x4A, 0x19), QStringLiteral("trending_down"),
                QStringLiteral("Hipokalsemi (Düşük Kalsiyum, < 8.5 mg/dL)")};
    case CalciumCategory::normal:
        return {QColor(0x38, 0x8E, 0x3C), QStringLiteral("check_circle"), QStringLiteral("Normal (8.5 – 10.5 mg/dL)")};
    case CalciumCategory::hypercalcemia:
        // Leaves the switch for the return below, which gives the function a value on every path.
        // As there is no default label, the compiler can warn when a category is added without a
        // case.
        break;
    }
    return {QColor(0xD3, 0x2F, 0x2F), QStringLiteral("trending_up"),
            QStringLiteral("Hiperkalsemi (Yüksek Kalsiyum, > 10.5 mg/dL)")};
}

// The result view: the corrected value framed in its category colour, the
// category band, the note when the correction means nothing, and the caution.
class CalciumResultCard : public CalcResultCard {
public:
    // The look is worked out once for the base class, which needs the frame colour before the body
    // runs, and again in the body for the text and icon.
    CalciumResultCard(double corrected, double albumin, double reference)
        : CalcResultCard({}, lookOf(classifyCalcium(corrected)).colour, 1.5, 16)
    {
        setObjectName(QStringLiteral("calcium-result"));
        const CategoryLook look = lookOf(classifyCalcium(corrected));
        addCalcHeadline(this, QStringLiteral("Düzeltilmiş kalsiyum"),
                        fixedDecimals(corrected, 2) + QStringLiteral(" mg/dL"), QStringLiteral("calcium-value"));
        auto* band = new CalcColorBox(
            look.text, {.background = look.colour, .foreground = Qt::white, .icon = look.icon, .weight = QFont::Bold});
        band->setObjectName(QStringLiteral("calcium-category"));
        addChild(band);
        // Equality counts too: with albumin and reference both 4.0 the correction adds nothing.
        // Above the reference it would even lower the calcium, as 4.5 against 4.0 gives 0.8 × (4.0
        // − 4.5) = −0.4.
        if (albumin >= reference) {
            auto* note = new CalcColorBox(
                QStringLiteral("Albumin (") + fixedDecimals(albumin, 1) + QStringLiteral(" g/dL) referans değerin (")
                    + fixedDecimals(reference, 1)
                    + QStringLiteral(
                        " g/dL) altında değil; düzeltme klinik anlam taşımaz, ölçülen kalsiyumu esas alın."),
                {.background = calcTertiaryContainer(), .foreground = calcOnTertiaryContainer()});
            note->setObjectName(QStringLiteral("calcium-note"));
            addChild(note);
        }
        // Unlike the note above, the caution goes on the card whatever the albumin is.
        auto* caution = calcIconRow(
            QStringLiteral("warning_amber_rounded"), AppTheme::current().scheme.error,
            calcText(QStringLiteral("Dikkat: Bu hesaplama sadece hipoalbuminemi (albumin < 4.0 g/dL) durumunda klinik "
                                    "anlam ifade eder."),
                     14, QFont::DemiBold));
        caution->setObjectName(QStringLiteral("calcium-caution"));
        addChild(caution);
    }
};

// Both hints show the same albumin: 25 g/L is 2.5 g/dL.
QString albuminHint(bool si) { return si ? QStringLiteral("örn. 25") : QStringLiteral("örn. 2.5"); }

} // namespace

QString DuzeltilmisKalsiyumScreen::title() { return QStringLiteral("Albumin ile Düzeltilmiş Serum Kalsiyum"); }

QStringList DuzeltilmisKalsiyumScreen::sources()
{
    return {QStringLiteral("Payne RB, Little AJ, Williams RB, Milner JR. Interpretation of serum calcium in patients "
                           "with abnormal serum proteins. Br Med J 1973;4(5893):643-646.")};
}

DuzeltilmisKalsiyumScreen::DuzeltilmisKalsiyumScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("duzeltilmisKalsiyumScreen"));
    setWindowTitle(title());
    calcScreenFrame(this, title());
    QVBoxLayout* column = calcPageColumn(this);

    // One callable shared by the three fields and the button, so that each way of submitting takes
    // the same path through calculate().
    const auto submit = [this] { calculate(); };
    m_calcium = new CalcNumberField(
        QStringLiteral("Ölçülen serum kalsiyum (mg/dL)"), true,
        {.hint = QStringLiteral("örn. 8.2"), .onSubmit = submit, .key = QStringLiteral("kalsiyum")});
    column->addWidget(m_calcium);
    // The button is made before the albumin field because the field takes it as one of its
    // options.
    m_unit = new LabUnitButton(LabAnalyte::albumin, m_albuminSi, [this](bool si) { setAlbuminSi(si); });
    m_albumin = new CalcNumberField(
        QStringLiteral("Ölçülen serum albumin"), true,
        {.hint = albuminHint(m_albuminSi), .unitButton = m_unit, .onSubmit = submit, .key = QStringLiteral("albumin")});
    column->addWidget(m_albumin);
    m_reference = new CalcNumberField(
        QStringLiteral("Normal albumin referansı (g/dL)"), true,
        {.help = QStringLiteral("Varsayılan 4.0; laboratuvarınıza göre 4.4 vb. yazabilirsiniz."),
         .onSubmit = submit,
         .key = QStringLiteral("albumin-referans")});
    // A usual reference is filled in, so the user changes it just when the laboratory's value
    // differs.
    m_reference->setText(QStringLiteral("4.0"));
    column->addWidget(m_reference);
    column->addWidget(new CalcSubmitButton(submit));

    // render() at the end of the constructor clears and hides this area, so it has to exist by
    // then.
    m_output = calcOutputArea(column);

    column->addWidget(calcText(
        QStringLiteral("Formül: Düzeltilmiş Ca = Ölçülen Ca + 0.8 × (Normal albumin − Hasta albumini). Düzeltilmiş "
                       "kalsiyum bir tahmindir; kesin değerlendirme için iyonize kalsiyum ölçümü gerekebilir."),
        12, QFont::Normal, QStringLiteral("muted")));
    column->addWidget(new CalcSourcesCard(sources()));
    column->addStretch(1);
    m_appearance = calcAppearanceKey();
    render();
}

void DuzeltilmisKalsiyumScreen::setAlbuminSi(bool si)
{
    // The typed value stays as it is; it is read in the unit shown at the next calculation.
    m_albuminSi = si;
    // A shown result is not recalculated here. A typed 2.5 left in place after a switch to g/L is
    // read as 0.25 g/dL at the next calculation and refused as below 0.5.
    m_unit->setSi(si);
    m_albumin->setHint(albuminHint(si));
}

// Returns the message of the first field that fails, in the order of the form, or nothing on
// success. On a failure the results of an earlier run are still in the members; calculate()
// empties them.
std::optional<QString> DuzeltilmisKalsiyumScreen::check()
{
    const std::optional<double> calcium = parseCalcNumber(m_calcium->text());
    if (!calcium || *calcium <= 0)
        return QStringLiteral("Serum kalsiyum, 0'dan büyük bir sayı olmalıdır (mg/dL, örn. 8.2).");
    if (*calcium < kCalciumMin || *calcium > kCalciumMax)
        return QStringLiteral("Serum kalsiyum 4-20 mg/dL arasında olmalıdır. Girilen ") + shortestDecimal(*calcium)
               + QStringLiteral(" mg/dL olası değil; birimi (mg/dL) kontrol edin.");

    const std::optional<double> typedAlbumin = parseCalcNumber(m_albumin->text());
    if (!typedAlbumin || *typedAlbumin <= 0)
        return QStringLiteral("Serum albumin, 0'dan büyük bir sayı olmalıdır (örn. 2.5 g/dL ya da 25 g/L).");
    // Converted before the range check, so one pair of limits serves both units: 25 g/L becomes
    // 2.5 g/dL. The message below then shows the converted value, not the typed one.
    const double albumin = labToConventional(LabAnalyte::albumin, *typedAlbumin, m_albuminSi);
    if (albumin < kAlbuminMin || albumin > kAlbuminMax)
        return QStringLiteral("Serum albumin 0.5-7 g/dL arasında olmalıdır. Girilen ") + fixedDecimals(albumin, 2)
               + QStringLiteral(" g/dL olası değil; birimi kontrol edin (alanın sonundaki düğme).");

    const std::optional<double> reference = parseCalcNumber(m_reference->text());
    if (!reference || *reference <= 0)
        return QStringLiteral("Normal albumin referansı, 0'dan büyük bir sayı olmalıdır (g/dL, örn. 4.0).");
    if (*reference < kReferenceMin || *reference > kReferenceMax)
        return QStringLiteral("Normal albumin referansı 3.0-5.5 g/dL arasında olmalıdır (genelde 4.0 veya 4.4).");

    m_albuminUsed = albumin;
    m_referenceUsed = *reference;
    // For a calcium of 8.2, an albumin of 2.5 and a reference of 4.0 this is 8.2 + 0.8 × 1.5 = 9.4
    // mg/dL. The three members are set together, after the last check that can fail.
    m_corrected = *calcium + 0.8 * (*reference - albumin);
    return std::nullopt;
}

void DuzeltilmisKalsiyumScreen::calculate()
{
    dropFocusWithin(this);
    m_error = check();
    // The three values are emptied together because render() tests m_corrected alone before it
    // reads the other two.
    if (m_error) {
        m_corrected.reset();
        m_albuminUsed.reset();
        m_referenceUsed.reset();
    }
    render();
}

void DuzeltilmisKalsiyumScreen::render()
{
    clearLayout(m_output);
    // The widget that holds the output layout is hidden while there is nothing to show, so that no
    // empty area remains in the page.
    m_output->parentWidget()->setVisible(m_error || m_corrected);
    if (m_error)
        m_output->addWidget(new CalcErrorBox(*m_error));
    if (m_corrected) {
        // The albumin and reference of the calculation are passed, not the present field texts,
        // which may have been edited since.
        m_output->addWidget(new CalciumResultCard(*m_corrected, *m_albuminUsed, *m_referenceUsed));
        m_output->addWidget(calcRelatedNotes(QStringLiteral("kalsiyum")));
    }
}

void DuzeltilmisKalsiyumScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The card takes its theme colours when it is built, so a changed appearance needs a new card.
    // The stored values are enough for that.
    if (calcAppearanceChanged(event, m_appearance))
        calcRebuildLater(this, [this] { render(); });
}

} // namespace rudo
