/*
 * Shows kidney and liver function beside the sentences on a chosen drug from the app's notes, and
 * gives no dose of its own. The constructor builds the input widgets once; the setters and text
 * signals then end in redraw, which empties the three output columns and fills them again from the
 * current inputs. Lab values pass through labValue first, so the formulas only see conventional
 * units. Note hits come from a shared index built on a worker, with a direct search until it is
 * ready. Since a redraw deletes result rows and the drug chip, clicks on those are handled from
 * the event loop.
 */
#include "calculators/ui/doz_ayari_screen.h"

#include "calculators/ui/calc_screen_parts.h"
#include "calculators/ui/calculator_note_opener.h"
#include "core/background_tasks.h"
#include "core/calc_number.h"
#include "core/run_heavy.h"
#include "drugs/paid_drug_repository.h"
#include "reference/content_repository.h"
#include "system/badge_hooks.h"
#include "widgets/app_theme.h"
#include "widgets/calc_views.h"
#include "widgets/material_icons.h"
#include "widgets/segment_selector.h"
#include "widgets/tappable_frame.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace rudo {
namespace {

// A titled block of the page: the title in bold above its content, on a
// rounded surface with a thin outline in the colours of the theme in force.
class SectionCard : public QFrame {
public:
    // Puts the title in as the first item of the column, so whatever callers add through column()
    // lands below it. The object name identifies the card only; its look comes from paintEvent,
    // not from a style sheet.
    SectionCard(const QString& title, const QString& name)
    {
        setObjectName(name);
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(16, 14, 16, 16);
        m_column->setSpacing(12);
        m_column->addWidget(calcText(title, 16, QFont::Bold));
    }
    QVBoxLayout* column() const { return m_column; }

protected:
    // Reads the theme on each paint, so a repaint is enough after a theme change and refreshLook
    // need not touch these cards.
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& s = AppTheme::current().scheme;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(s.outlineVariant, 1));
        p.setBrush(s.surfaceContainerLow);
        // The half-point inset centres the one-point pen inside the widget; on the bare rectangle
        // half of the outline would fall outside and be clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    QVBoxLayout* m_column;
};

// Builds the note index for the list on a worker, unless it is kept or being
// built already; until it is kept, a choice searches the notes themselves
// (with the same hits).
QCoro::Task<> prepareOrganNotes(std::shared_ptr<const std::vector<ContentItem>> list)
{
    // Static, so screens open at the same time share it and a second one does not start the same
    // build. Being weak, it does not keep a replaced content list alive.
    static std::weak_ptr<const std::vector<ContentItem>> building;
    // Two pointers share ownership when neither orders before the other. The expired test is
    // needed because an empty weak pointer and a null list also compare as equal.
    const bool isBuilding = !building.owner_before(list) && !list.owner_before(building) && !building.expired();
    if (!list || sharedOrganNoteIndex(list) || isBuilding)
        co_return;
    // Set before the await: calls that arrive while the worker runs must already see that this
    // list is taken.
    building = list;
    std::shared_ptr<OrganNoteIndex> index;
    try {
        // The lambda captures nothing and receives the list as an argument, so the shared pointer
        // keeps the notes alive for the worker even if the repository moves on to another list.
        index = co_await runHeavy(
            [](std::shared_ptr<const std::vector<ContentItem>> items) {
                return std::make_shared<OrganNoteIndex>(items);
            },
            list, true);
    } catch (...) {
        // Without this reset a failed build would look as if it were still running for as long as
        // the list lives, and no later call could try again. The exception goes on to whoever runs
        // the task.
        building.reset();
        throw;
    }
    building.reset();
    // From here on sharedOrganNoteIndex can hand the index out, and hitsFor uses it at its next
    // search; hits already on display are not searched again, as both ways give the same ones.
    keepSharedOrganNoteIndex(std::move(index));
}

// The style is bound to the object name, so callers must pass the name the frame really has. A
// bare QFrame selector would also match the labels inside, since QLabel is a QFrame, and draw a
// border round each. The first arg call fills %1 to %3 in one go, then the radius takes %4 and the
// focus colour %5.
QString framedStyle(const QString& name, const QColor& background, const QColor& border, int radius)
{
    return QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: %4px; }"
                          "QFrame#%1:focus { border: 2px solid %5; }")
        .arg(name, background.name(), border.name())
        .arg(radius)
        .arg(AppTheme::current().scheme.primary.name());
}

// A label above a drop-down.
QWidget* labelledChoice(const QString& label, QComboBox* box)
{
    // The host has no parent yet; it gets one when the row it is put in is added to the page.
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QLabel* text = calcText(label, 13, QFont::Medium);
    // The buddy ties the label to the box for keyboard use, and the accessible name below lets a
    // screen reader announce the box with the same words.
    text->setBuddy(box);
    column->addWidget(text);
    column->addWidget(box);
    box->setAccessibleName(label);
    return host;
}

QComboBox* choiceBox(const QStringList& entries, const QString& name)
{
    auto* box = new CalcChoiceBox;
    box->setObjectName(name);
    box->addItems(entries);
    // The widest entry does not set the width; a narrow page stacks the boxes.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Works with the size policy above: the width hint is based on eight characters, however long
    // the entries are.
    box->setMinimumContentsLength(8);
    TextScale::setFont(box, 16);
    return box;
}

QLabel* named(QLabel* label, const QString& name)
{
    label->setObjectName(name);
    return label;
}

} // namespace

// The limits are tested from the top down, so each test relies on the ones before it having
// failed. The value is compared unrounded: 59.9 fails the test for 60 and gives G3a, and 89.6 is
// still G2, although the labels show whole-number ranges.
CkdStage ckdStageOf(double egfr)
{
    if (egfr >= 90)
        return {QStringLiteral("G1"), QStringLiteral("Normal veya yüksek (≥ 90)")};
    if (egfr >= 60)
        return {QStringLiteral("G2"), QStringLiteral("Hafif azalmış (60–89)")};
    if (egfr >= 45)
        return {QStringLiteral("G3a"), QStringLiteral("Hafif–orta azalmış (45–59)")};
    if (egfr >= 30)
        return {QStringLiteral("G3b"), QStringLiteral("Orta–ciddi azalmış (30–44)")};
    if (egfr >= 15)
        return {QStringLiteral("G4"), QStringLiteral("Ciddi azalmış (15–29)")};
    return {QStringLiteral("G5"), QStringLiteral("Böbrek yetmezliği (< 15)")};
}

// Only A and B are tested; any other grade gets the text for the most severe class, so the caller
// must pass a valid grade.
QString childPughMeaning(const QString& grade)
{
    if (grade == QLatin1String("A"))
        return QStringLiteral("Hafif (kompanse)");
    if (grade == QLatin1String("B"))
        return QStringLiteral("Orta (belirgin işlev bozukluğu)");
    return QStringLiteral("Ağır (dekompanse)");
}

QString DozAyariScreen::title() { return QStringLiteral("Doz Ayarı Asistanı"); }

QStringList DozAyariScreen::sources()
{
    return {
        QStringLiteral("Cockcroft DW, Gault MH. Prediction of creatinine clearance from serum creatinine. "
                       "Nephron 1976;16(1):31-41."),
        QStringLiteral("Inker LA, Eneanya ND, Coresh J, et al. New creatinine- and cystatin C-based equations to "
                       "estimate GFR without race. N Engl J Med 2021;385:1737-1749. (CKD-EPI 2021)"),
        QStringLiteral("Kidney Disease: Improving Global Outcomes (KDIGO) CKD Work Group. KDIGO 2024 Clinical "
                       "Practice Guideline for the Evaluation and Management of Chronic Kidney Disease. Kidney Int "
                       "2024;105(4S):S117-S314. (GFR kategorileri G1-G5)"),
        QStringLiteral("Pugh RNH, Murray-Lyon IM, Dawson JL, Pietroni MC, Williams R. Transection of the oesophagus "
                       "for bleeding oesophageal varices. Br J Surg 1973;60(8):646-649. (Child-Pugh)"),
        QStringLiteral("Doz kararı için ürünün güncel KÜB/SmPC bilgisi ve ilgili klinik kılavuz esastır."),
    };
}

// The order matters towards the end: redraw touches the fields, both drop-downs, the chip and the
// three output columns, so it may only run once they all exist. The given drug is stored directly
// rather than through chooseDrug, which leaves one redraw for the whole setup.
DozAyariScreen::DozAyariScreen(std::optional<PaidDrug> drug, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dozAyariScreen"));
    setWindowTitle(title());
    calcScreenFrame(this, title());
    QVBoxLayout* column = calcPageColumn(this);

    column->addWidget(calcText(
        QStringLiteral("Bu araç doz ÖNERMEZ. Böbrek/karaciğer işlevini hesaplar ve seçtiğiniz ilaç için uygulamadaki "
                       "notlarda geçen ilgili cümleleri gösterir. Doz kararı için güncel SmPC/kılavuza başvurun."),
        14, QFont::Normal, QStringLiteral("muted")));

    // Makes a number field whose edits redraw the screen. Without a unit button the pointer stays
    // null, which is why setSi tests for it.
    const auto field = [this](const QString& label, const QString& key, LabUnitButton* unit = nullptr) {
        auto* f = new CalcNumberField(label, true, {.unitButton = unit, .key = key});
        connect(f->lineEdit(), &QLineEdit::textChanged, this, [this] { redraw(); });
        return f;
    };
    // The button only reports the wish to switch; setSi stores the unit, sets the button and
    // redraws, so a switch made from code takes the same path.
    const auto unitButton = [this](LabAnalyte analyte) {
        return new LabUnitButton(analyte, false, [this, analyte](bool si) { setSi(analyte, si); });
    };

    // Kidney.
    auto* kidney = new SectionCard(QStringLiteral("Böbrek işlevi"), QStringLiteral("doz-kidney"));
    // Position 0 is male and 1 is female; setSex maps back the same way, so both must change
    // together if the order does.
    m_sexChoice = new SegmentSelector({{QStringLiteral("Erkek")}, {QStringLiteral("Kadın")}}, 0,
                                      [this](int index) { setSex(index == 0 ? Sex::male : Sex::female); });
    m_sexChoice->setObjectName(QStringLiteral("doz-sex"));
    kidney->column()->addWidget(m_sexChoice);
    m_age = field(QStringLiteral("Yaş"), QStringLiteral("yas"));
    m_weight = field(QStringLiteral("Ağırlık (kg)"), QStringLiteral("agirlik"));
    kidney->column()->addWidget(new CalcFieldRow({m_age, m_weight}));
    m_height = field(QStringLiteral("Boy (cm, isteğe bağlı)"), QStringLiteral("boy"));
    m_creatinine = field(QStringLiteral("Serum kreatinin"), QStringLiteral("kreatinin"),
                         unitButton(LabAnalyte::creatinine));
    kidney->column()->addWidget(new CalcFieldRow({m_height, m_creatinine}));
    auto* kidneyOut = new QWidget;
    kidneyOut->setObjectName(QStringLiteral("doz-kidney-out"));
    m_kidneyOut = new QVBoxLayout(kidneyOut);
    m_kidneyOut->setContentsMargins(0, 0, 0, 0);
    m_kidneyOut->setSpacing(6);
    kidney->column()->addWidget(kidneyOut);
    column->addWidget(kidney);

    // Liver.
    auto* liver = new SectionCard(QStringLiteral("Karaciğer işlevi (Child-Pugh)"), QStringLiteral("doz-liver"));
    m_bilirubin = field(QStringLiteral("Bilirubin"), QStringLiteral("bilirubin"), unitButton(LabAnalyte::bilirubin));
    m_albumin = field(QStringLiteral("Albümin"), QStringLiteral("albumin"), unitButton(LabAnalyte::albumin));
    m_inr = field(QStringLiteral("INR"), QStringLiteral("inr"));
    liver->column()->addWidget(new CalcFieldRow({m_bilirubin, m_albumin, m_inr}, 560));
    // The entries must stand in the order of the Ascites values, because the index is cast
    // straight to the enum and back. The encephalopathy box below follows the same rule.
    m_ascitesChoice = choiceBox(
        {QStringLiteral("Yok"), QStringLiteral("Hafif / tedaviyle kontrollü"), QStringLiteral("Orta–ağır")},
        QStringLiteral("assit"));
    m_encephalopathyChoice = choiceBox({QStringLiteral("Yok"), QStringLiteral("Evre 1–2 (ya da ilaçla baskılanmış)"),
                                        QStringLiteral("Evre 3–4 (dirençli)")},
                                       QStringLiteral("ensefalopati"));
    // An empty choice keeps the grade.
    connect(m_ascitesChoice, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Qt reports index -1 when a combo box has no current entry; cast to the enum it would be
        // a grade that does not exist.
        if (index >= 0)
            setAscites(static_cast<Ascites>(index));
    });
    connect(m_encephalopathyChoice, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            setEncephalopathy(static_cast<Encephalopathy>(index));
    });
    liver->column()->addWidget(
        new CalcFieldRow({labelledChoice(QStringLiteral("Assit"), m_ascitesChoice),
                          labelledChoice(QStringLiteral("Ensefalopati"), m_encephalopathyChoice)},
                         560));
    auto* liverOut = new QWidget;
    liverOut->setObjectName(QStringLiteral("doz-liver-out"));
    m_liverOut = new QVBoxLayout(liverOut);
    m_liverOut->setContentsMargins(0, 0, 0, 0);
    liver->column()->addWidget(liverOut);
    column->addWidget(liver);

    // Drug.
    auto* drugSection = new SectionCard(QStringLiteral("İlaç için uygulamadaki notlar"), QStringLiteral("doz-drug"));
    m_search = new CalcNumberField(QStringLiteral("İlaç ara (ad, etkin madde, barkod)"), false,
                                   {.key = QStringLiteral("ilac-ara")});
    m_search->lineEdit()->setInputMethodHints(Qt::ImhNoPredictiveText);
    // Created without an icon: the glyph takes a theme colour, so refreshLook sets it here and
    // again after a theme change.
    m_searchIcon = new QAction(m_search->lineEdit());
    m_search->lineEdit()->addAction(m_searchIcon, QLineEdit::LeadingPosition);
    connect(m_search->lineEdit(), &QLineEdit::textChanged, this, [this] { redraw(); });
    drugSection->column()->addWidget(m_search);
    // The chip gets a host of its own so that drawDrug can hide it as a whole while the search
    // field is shown.
    m_chipHost = new QWidget;
    m_chip = new QVBoxLayout(m_chipHost);
    m_chip->setContentsMargins(0, 0, 0, 0);
    drugSection->column()->addWidget(m_chipHost);
    auto* drugOut = new QWidget;
    drugOut->setObjectName(QStringLiteral("doz-drug-out"));
    m_drugOut = new QVBoxLayout(drugOut);
    m_drugOut->setContentsMargins(0, 0, 0, 0);
    m_drugOut->setSpacing(8);
    drugSection->column()->addWidget(drugOut);
    column->addWidget(drugSection);

    column->addWidget(new CalcSourcesCard(sources()));
    column->addStretch(1);
    refreshLook();
    // Remembers the look the page was built with; changeEvent compares against it to tell a real
    // theme or text-scale change from other events.
    m_appearance = calcAppearanceKey();

    recordBadge(BadgeAction::useTool, QStringLiteral("doz-ayari"));
    PaidDrugRepository::instance().ensureLoaded();
    // Runs detached, so the page appears without waiting for the index. If a drug was passed in,
    // the redraw below may come first and then searches the notes directly.
    startDetached(prepareOrganNotes(ContentRepository::allList()), QStringLiteral("DozAyariScreen.noteIndex"));
    m_drug = std::move(drug);
    redraw();
}

// Also moves the selector, so that a sex set from code and one picked by the user end in the same
// state.
void DozAyariScreen::setSex(Sex sex)
{
    m_sex = sex;
    m_sexChoice->setSelected(sex == Sex::male ? 0 : 1);
    redraw();
}

void DozAyariScreen::setAscites(Ascites ascites)
{
    // The grade is stored before the box is moved. If the index really changes, the box signals
    // and this method is entered once more; that inner call finds the index already set, so no
    // further signal follows. A pick by the user arrives with the index in place and does not
    // re-enter.
    m_ascites = ascites;
    m_ascitesChoice->setCurrentIndex(static_cast<int>(ascites));
    redraw();
}

void DozAyariScreen::setEncephalopathy(Encephalopathy encephalopathy)
{
    m_encephalopathy = encephalopathy;
    m_encephalopathyChoice->setCurrentIndex(static_cast<int>(encephalopathy));
    redraw();
}

// Switching the unit changes the result, not the text: the same typed number goes through
// labToConventional with the new flag at the next redraw.
void DozAyariScreen::setSi(LabAnalyte analyte, bool si)
{
    // The typed number stays; it is read in the new unit.
    m_si[static_cast<std::size_t>(analyte)] = si;
    // The button is found by its analyte, so a new field with a unit button must be added to this
    // list or its button will not follow the setting.
    for (CalcNumberField* f : {m_creatinine, m_bilirubin, m_albumin})
        if (f->unitButton() && f->unitButton()->analyte() == analyte)
            f->unitButton()->setSi(si);
    redraw();
}

QLineEdit* DozAyariScreen::searchField() const { return m_search->lineEdit(); }

void DozAyariScreen::chooseDrug(const PaidDrug& drug)
{
    // The drug is stored before the field is cleared, so the redraw already finds it and shows the
    // chip in place of the search.
    m_drug = drug;
    // Clearing the field would emit textChanged and cause a redraw of its own; with the signals
    // blocked only the explicit one below runs.
    const QSignalBlocker quiet(m_search->lineEdit());
    m_search->lineEdit()->clear();
    redraw();
}

void DozAyariScreen::removeDrug()
{
    m_drug.reset();
    const QSignalBlocker quiet(m_search->lineEdit());
    m_search->lineEdit()->clear();
    redraw();
}

QCoro::Task<> DozAyariScreen::openHit(ContentItem item) { return openCalculatorNote(this, std::move(item)); }

// Gives the typed value in conventional units, whatever unit is selected, and nothing when the
// text is no number. It does not check the range; drawKidney does that for creatinine.
std::optional<double> DozAyariScreen::labValue(CalcNumberField* field, LabAnalyte analyte) const
{
    const std::optional<double> typed = parseCalcNumber(field->text());
    if (!typed)
        return std::nullopt;
    return labToConventional(analyte, *typed, isSi(analyte));
}

// Rebuilds all three outputs whichever input changed. This deletes the widgets in them, so a
// handler belonging to one of those widgets must not call it directly.
void DozAyariScreen::redraw()
{
    drawKidney();
    drawLiver();
    drawDrug();
}

// Goes as far as the inputs allow and stops at the first gap: a notice for minors, a prompt for
// age and creatinine, then the eGFR, and the clearance only once a weight is there.
void DozAyariScreen::drawKidney()
{
    clearLayout(m_kidneyOut);
    bool ok = false;
    // Whole years only: an empty field or 45.5 fails the conversion, leaves the age unset and
    // leads to the prompt below.
    const int typedAge = m_age->text().trimmed().toInt(&ok);
    const std::optional<int> age = ok ? std::optional<int>(typedAge) : std::nullopt;
    const std::optional<double> scr = labValue(m_creatinine, LabAnalyte::creatinine);

    // Tested before creatinine, so an age of 17 brings up the notice even while the other fields
    // are empty. An age of 0 is not caught here and gets the general prompt.
    if (age && *age >= 1 && *age <= 17) {
        m_kidneyOut->addWidget(named(
            calcText(QStringLiteral("Cockcroft-Gault ve CKD-EPI yetişkinler (≥ 18 yaş) için doğrulanmıştır. Çocuklarda "
                                    "böbrek fonksiyonu için Schwartz formülü kullanılmalıdır."),
                     14, QFont::DemiBold, QStringLiteral("error")),
            QStringLiteral("doz-adult-only")));
        return;
    }
    // Past this point the age is 18 to 119 and creatinine is above zero, which the calculations
    // below rely on when they dereference both.
    if (!age || *age < 18 || *age > 119 || !scr || *scr <= 0) {
        m_kidneyOut->addWidget(
            named(calcText(QStringLiteral("Yaş ve serum kreatinin girin."), 14, QFont::Normal, QStringLiteral("muted")),
                  QStringLiteral("doz-kidney-prompt")));
        return;
    }

    // This estimate takes no weight, so it is shown before the weight is looked at and stays
    // visible beside the weight prompt.
    const double egfr = ckdEpi2021(*age, m_sex, *scr);
    const CkdStage stage = ckdStageOf(egfr);
    m_kidneyOut->addWidget(
        named(calcText(QStringLiteral("eGFR (CKD-EPI 2021): ") + fixedDecimals(egfr, 1)
                           + QStringLiteral(" mL/dk/1,73 m²  ·  ") + stage.code + QStringLiteral(" — ") + stage.label,
                       15, QFont::Bold),
              QStringLiteral("doz-egfr")));

    const std::optional<double> weight = parseCalcNumber(m_weight->text());
    if (!weight || *weight <= 0) {
        m_kidneyOut->addWidget(named(calcText(QStringLiteral("Kreatinin klirensi için ağırlık girin."), 14,
                                              QFont::Normal, QStringLiteral("muted")),
                                     QStringLiteral("doz-weight-prompt")));
        return;
    }
    const std::optional<double> height = parseCalcNumber(m_height->text());
    double clearance = 0;
    QString phrase = QStringLiteral("gerçek ağırlık");
    // A height counts only above 100 cm. With an empty field, or 1.7 typed as if in metres, the
    // clearance uses the actual weight; with 170 computeCrCl picks the weight basis and the phrase
    // names it. The initial phrase stays for a basis that is neither adjusted nor ideal.
    if (height && *height > 100) {
        // The weight rule of the clearance calculator, on the same numbers.
        const CrClResult r = computeCrCl(*age, m_sex, *weight, *height, *scr);
        clearance = r.crcl;
        if (r.basis == WeightBasis::adjusted)
            phrase = QStringLiteral("düzeltilmiş ağırlık (") + fixedDecimals(r.adjustedWeightKg, 1)
                     + QStringLiteral(" kg)");
        else if (r.basis == WeightBasis::ideal)
            phrase = QStringLiteral("ideal ağırlık (") + fixedDecimals(r.idealWeightKg, 1) + QStringLiteral(" kg)");
    } else {
        clearance = cockcroftGault(*age, m_sex, *scr, *weight);
    }
    m_kidneyOut->addWidget(
        named(calcText(QStringLiteral("Kreatinin klirensi (Cockcroft-Gault): ") + fixedDecimals(clearance, 1)
                           + QStringLiteral(" mL/dk — ") + phrase + QStringLiteral(" kullanıldı"),
                       15, QFont::Bold),
              QStringLiteral("doz-crcl")));
    m_kidneyOut->addWidget(
        calcText(QStringLiteral("İlaç prospektüsleri doz ayarı için genellikle CrCl (Cockcroft-Gault) kullanır."), 12,
                 QFont::Normal, QStringLiteral("muted")));
}

// Only the three lab values can be missing; ascites and encephalopathy always hold a grade, so the
// prompt does not ask for them.
void DozAyariScreen::drawLiver()
{
    clearLayout(m_liverOut);
    const std::optional<double> bilirubin = labValue(m_bilirubin, LabAnalyte::bilirubin);
    const std::optional<double> albumin = labValue(m_albumin, LabAnalyte::albumin);
    const std::optional<double> inr = parseCalcNumber(m_inr->text());
    if (!bilirubin || !albumin || !inr) {
        m_liverOut->addWidget(named(
            calcText(QStringLiteral("Bilirubin, albümin ve INR girin."), 14, QFont::Normal, QStringLiteral("muted")),
            QStringLiteral("doz-liver-prompt")));
        return;
    }
    // Albumin, bilirubin and INR are all plain doubles with the grades in between, so swapping two
    // of them would still compile and give a wrong score.
    const ChildPughResult r = childPugh(*albumin, m_ascites, *bilirubin, m_encephalopathy, *inr);
    m_liverOut->addWidget(
        named(calcText(QStringLiteral("Child-Pugh: ") + QString::number(r.score) + QStringLiteral(" puan → Sınıf ")
                           + r.grade + QStringLiteral(" (") + childPughMeaning(r.grade) + QStringLiteral(")"),
                       15, QFont::Bold),
              QStringLiteral("doz-childpugh")));
}

// Has two states: without a drug it shows the search field and its matches, with one the chip and
// the note hits. Both output columns are emptied first, so nothing from the other state remains.
void DozAyariScreen::drawDrug()
{
    clearLayout(m_chip);
    clearLayout(m_drugOut);
    m_resultNames.clear();
    m_search->setVisible(!m_drug);
    m_chipHost->setVisible(m_drug.has_value());

    if (!m_drug) {
        // Drops the kept hits along with the drug; with the valid flag off, the next drug is
        // searched afresh even if it has the same substance.
        m_hits.clear();
        m_hitsValid = false;
        const QString query = m_search->text().trimmed();
        // One character is too little to search on: a single letter lists nothing, two start the
        // search.
        if (query.size() < 2)
            return;
        // The index is held while its drugs are read.
        const std::shared_ptr<const PaidDrugIndex> index = PaidDrugRepository::instance().index();
        const std::vector<const PaidDrug*> found = index->search(query);
        // Shows the first five matches in the order the index gives them; with twelve found, the
        // other seven appear only if a longer query brings them forward.
        for (std::size_t i = 0; i < found.size() && i < 5; ++i)
            addResultRow(*found[i]);
        return;
    }

    const ColorScheme& s = AppTheme::current().scheme;
    auto* chip = new QFrame;
    chip->setObjectName(QStringLiteral("doz-chip"));
    // The object name must be set before this line, as the style selector is made from it.
    chip->setStyleSheet(framedStyle(chip->objectName(), s.primaryContainer, s.outlineVariant, 8));
    auto* chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(12, 4, 4, 4);
    chipRow->setSpacing(4);
    chipRow->addWidget(
        MaterialIcons::label(QStringLiteral("medication"), calcIconSize(18), s.onPrimaryContainer, chip));
    QLabel* name = named(calcText(m_drug->name, 14, QFont::Medium), QStringLiteral("doz-chip-name"));
    chipRow->addWidget(name, 1);
    auto* remove = new QToolButton(chip);
    remove->setObjectName(QStringLiteral("doz-chip-remove"));
    remove->setIcon(MaterialIcons::icon(QStringLiteral("close"), s.onPrimaryContainer, 18));
    remove->setAutoRaise(true);
    remove->setToolTip(QStringLiteral("Kaldır"));
    remove->setAccessibleName(QStringLiteral("Kaldır: ") + m_drug->name);
    // Later: the button is deleted by the redraw the removal starts.
    connect(remove, &QToolButton::clicked, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { removeDrug(); }, Qt::QueuedConnection);
    });
    chipRow->addWidget(remove, 0, Qt::AlignVCenter);
    m_chip->addWidget(chip);

    const QString substance = m_drug->activeSubstance.value_or(QString());
    // Trimming serves this test only, so a substance of blanks counts as missing; otherwise the
    // text goes to the search as stored.
    if (substance.trimmed().isEmpty()) {
        m_hits.clear();
        m_hitsValid = false;
        m_drugOut->addWidget(named(
            calcText(QStringLiteral("Bu ilaçta etkin madde bilgisi yok."), 14, QFont::Normal, QStringLiteral("muted")),
            QStringLiteral("doz-no-substance")));
        return;
    }
    // A reference to the kept list, not a copy: the loop below must not call anything that
    // searches again or clears the hits.
    const QList<OrganNoteHit>& hits = hitsFor(substance);
    if (hits.isEmpty()) {
        m_drugOut->addWidget(named(calcText(QStringLiteral("Uygulamadaki notlarda \"") + substance
                                                + QStringLiteral("\" için böbrek/karaciğer doz bilgisi bulunamadı. "
                                                                 "Güncel SmPC/Lexicomp'a başvurun."),
                                            14, QFont::Normal, QStringLiteral("muted")),
                                   QStringLiteral("doz-not-found")));
        return;
    }
    for (const OrganNoteHit& hit : hits)
        addHitCard(hit);
}

// Returns the kept hits while substance and content list are unchanged, so typing in a lab field,
// which redraws everything, does not repeat the note search. The reference stays good until the
// next search or until drawDrug clears the list.
const QList<OrganNoteHit>& DozAyariScreen::hitsFor(const QString& substance)
{
    // Same substance, same content list object: the search cannot differ.
    const std::shared_ptr<const std::vector<ContentItem>> list = ContentRepository::allList();
    // Compares ownership, not contents: a reloaded list counts as new even if its notes are the
    // same.
    const bool sameList = !m_hitsList.owner_before(list) && !list.owner_before(m_hitsList);
    if (!m_hitsValid || substance != m_hitsSubstance || !sameList) {
        if (const std::shared_ptr<OrganNoteIndex> index = sharedOrganNoteIndex(list)) {
            m_hits = index->find(substance, list);
        } else {
            m_hits = findOrganFunctionNotes(substance, list);
            // Covers a content list that was replaced after the constructor asked for its index.
            // Calling it on repeated misses is harmless, since prepareOrganNotes returns at once
            // while that list is being built.
            startDetached(prepareOrganNotes(list), QStringLiteral("DozAyariScreen.noteIndex"));
        }
        m_hitsSubstance = substance;
        m_hitsList = list;
        m_hitsValid = true;
    }
    return m_hits;
}

// The row keeps its own copy of the drug, because the index that owns the original is held only
// while drawDrug runs. The queued call copies it again, so the choice survives the deletion of the
// row.
void DozAyariScreen::addResultRow(const PaidDrug& drug)
{
    // Later: the row is deleted by the redraw the choice starts.
    auto* row = new TappableFrame(nullptr, [this, drug] {
        QMetaObject::invokeMethod(
            this, [this, drug] { chooseDrug(drug); }, Qt::QueuedConnection);
    });
    row->setObjectName(QStringLiteral("doz-drug-row"));
    const ColorScheme& s = AppTheme::current().scheme;
    row->setStyleSheet(framedStyle(row->objectName(), s.surface, s.outlineVariant, 8));
    row->setAccessibleName(drug.name);
    auto* texts = new QVBoxLayout(row);
    texts->setContentsMargins(12, 6, 12, 6);
    texts->setSpacing(0);
    texts->addWidget(calcText(drug.name, 14, QFont::Medium));
    const QString substance = drug.activeSubstance.value_or(QString());
    if (!substance.isEmpty())
        texts->addWidget(calcText(substance, 12, QFont::Normal, QStringLiteral("muted")));
    m_drugOut->addWidget(row);
    // Kept in step with the rows: drawDrug empties the names together with the column, so they
    // list what is on display in the same order.
    m_resultNames << drug.name;
}

void DozAyariScreen::addHitCard(const OrganNoteHit& hit)
{
    const ContentItem item = hit.item;
    // Called directly, unlike the search rows, because opening a note starts no redraw that would
    // delete this card. The item is captured by value, so a later search that replaces the hits
    // does not affect it.
    auto* card = new TappableFrame(nullptr, [this, item] { openHit(item); });
    card->setObjectName(QStringLiteral("doz-hit"));
    const ColorScheme& s = AppTheme::current().scheme;
    card->setStyleSheet(framedStyle(card->objectName(), s.surface, s.outlineVariant, 10));
    card->setAccessibleName(item.title);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 10, 14, 12);
    column->setSpacing(4);
    column->addWidget(
        named(calcText(item.title, 15, QFont::Bold, QStringLiteral("primary")), QStringLiteral("doz-hit-title")));
    for (const QString& sentence : hit.sentences)
        column->addWidget(named(calcText(QStringLiteral("• ") + sentence, 14), QStringLiteral("doz-hit-sentence")));
    m_drugOut->addWidget(card);
}

// Covers the lasting widgets that were given fixed colours. The rows, chip and hit cards are not
// handled here, as redraw makes them anew in the current theme.
void DozAyariScreen::refreshLook()
{
    styleCalcChoice(m_ascitesChoice);
    styleCalcChoice(m_encephalopathyChoice);
    m_searchIcon->setIcon(MaterialIcons::icon(QStringLiteral("search"), AppTheme::current().scheme.onSurfaceVariant));
}

void DozAyariScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The new key is stored by the check itself, so the further palette and font events of one
    // theme change schedule no second rebuild, nor do those that restyling sets off.
    if (calcAppearanceChanged(event, m_appearance))
        calcRebuildLater(this, [this] {
            refreshLook();
            redraw();
        });
}

} // namespace rudo
