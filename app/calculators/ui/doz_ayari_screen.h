#pragma once
// The dose-adjustment assistant: kidney function (CKD-EPI 2021 eGFR with its
// KDIGO category, the Cockcroft-Gault clearance with the ideal-weight rule),
// the Child-Pugh class, and for a chosen reimbursed drug the sentences about
// kidney or liver dosing in the user's own notes. It proposes no dose and
// stores nothing; every change of an entry recomputes all three sections.
#include "calculators/creatinine_clearance.h"
#include "calculators/organ_function.h"
#include "core/lab_units.h"
#include "drugs/paid_drug.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QFrame;
class QLineEdit;
class QVBoxLayout;

namespace rudo {

class CalcNumberField;
class LabUnitButton;
class SegmentSelector;

// A KDIGO GFR category.
struct CkdStage {
    QString code;  // "G1" … "G5"
    QString label; // "Normal veya yüksek (≥ 90)" …
};

// The category of an eGFR, taken on the unrounded value.
CkdStage ckdStageOf(double egfr);

// The meaning of a Child-Pugh class letter: "Hafif (kompanse)" …
QString childPughMeaning(const QString& grade);

class DozAyariScreen : public QWidget {
    Q_OBJECT
public:
    explicit DozAyariScreen(std::optional<PaidDrug> drug = std::nullopt, QWidget* parent = nullptr);

    static QString title();
    // The entries of the sources card.
    static QStringList sources();

    Sex sex() const { return m_sex; }
    void setSex(Sex sex);
    void setAscites(Ascites ascites);
    void setEncephalopathy(Encephalopathy encephalopathy);
    bool isSi(LabAnalyte analyte) const { return m_si[static_cast<std::size_t>(analyte)]; }

    const std::optional<PaidDrug>& chosenDrug() const { return m_drug; }
    // Makes the drug the chosen one and empties the search field.
    void chooseDrug(const PaidDrug& drug);
    // Clears the chosen drug; the empty search field comes back.
    void removeDrug();
    QLineEdit* searchField() const;
    // The names of the listed search results, in order.
    QStringList resultNames() const { return m_resultNames; }
    // The note hits shown for the chosen drug's substance.
    const QList<OrganNoteHit>& hits() const { return m_hits; }

    // Opens a hit's note through the content opener.
    QCoro::Task<> openHit(ContentItem item);

protected:
    void changeEvent(QEvent* event) override;

private:
    void setSi(LabAnalyte analyte, bool si);
    std::optional<double> labValue(CalcNumberField* field, LabAnalyte analyte) const;
    void redraw();
    void drawKidney();
    void drawLiver();
    void drawDrug();
    // The colours of the persistent controls that are not drawn from the palette.
    void refreshLook();
    void addResultRow(const PaidDrug& drug);
    void addHitCard(const OrganNoteHit& hit);
    const QList<OrganNoteHit>& hitsFor(const QString& substance);

    Sex m_sex = Sex::male;
    Ascites m_ascites = Ascites::none;
    Encephalopathy m_encephalopathy = Encephalopathy::none;
    std::array<bool, 3> m_si{}; // by LabAnalyte: entered in SI units
    std::optional<PaidDrug> m_drug;

    SegmentSelector* m_sexChoice;
    CalcNumberField* m_age;
    CalcNumberField* m_weight;
    CalcNumberField* m_height;
    CalcNumberField* m_creatinine;
    CalcNumberField* m_bilirubin;
    CalcNumberField* m_albumin;
    CalcNumberField* m_inr;
    QComboBox* m_ascitesChoice;
    QComboBox* m_encephalopathyChoice;
    CalcNumberField* m_search;
    QAction* m_searchIcon;
    QWidget* m_chipHost;
    QVBoxLayout* m_chip;
    QVBoxLayout* m_kidneyOut;
    QVBoxLayout* m_liverOut;
    QVBoxLayout* m_drugOut;
    QStringList m_resultNames;

    // The last hits, kept for the same substance and the same content list
    // object (a new one after every change of the contents).
    QList<OrganNoteHit> m_hits;
    QString m_hitsSubstance;
    std::weak_ptr<const std::vector<ContentItem>> m_hitsList;
    bool m_hitsValid = false;

    QString m_appearance;
};

} // namespace rudo
