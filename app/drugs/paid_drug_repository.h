#pragma once
// The reimbursed-drug list (box paid_drugs, meta in paid_drug_meta), read into
// memory once and kept there after its box is closed; lookups by barcode (old
// barcodes too), by equivalent group and through the search index.
#include "drugs/drug_boxes.h"
#include "drugs/paid_drug.h"
#include "drugs/paid_drug_index.h"
#include "storage/box.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace rudo {

class PaidDrugRepository {
public:
    static PaidDrugRepository& instance();

    // load() unless a list is loaded.
    void ensureLoaded();
    // Reads the open paid_drugs box (records that do not decode are skipped and
    // counted under "paid_drugs"; a meta record that does not decode counts as
    // none, under "paid_drug_meta"). A closed box that this repository released
    // keeps the list in memory; a box that was never open gives an empty list
    // that is not marked loaded, so the next ensureLoaded tries again.
    void load();
    // Closes paid_drugs when a non-empty list is loaded; an empty list keeps the
    // box open for the next install. The meta box stays open.
    QCoro::Task<> releaseBox();
    // The paid_drugs box, opened when closed (data-pack installs write it).
    static QCoro::Task<std::shared_ptr<Box>> openBox();

    bool isLoaded() const { return m_loaded; }
    bool isReleased() const { return m_released; }
    bool isEmpty() const { return all().empty(); }
    // The number of loaded drugs (read also while the box is closed).
    qsizetype count() const { return qsizetype(all().size()); }
    // The loaded drugs in box order. The reference lasts until the next load;
    // hold index() to keep a list across loads.
    const std::vector<PaidDrug>& all() const;
    const std::optional<PaidDrugMeta>& meta() const { return m_meta; }
    // Whether the loaded list holds SGK reimbursement (EK-4/A) data: what its
    // meta says, else whether any drug is marked as on EK-4/A. Without it no
    // screen may show a drug as inside or outside EK-4/A, or as paid or unpaid.
    bool hasReimbursementData() const { return m_reimbursementData; }
    // The index of the last load; before any load a new empty one.
    std::shared_ptr<const PaidDrugIndex> index() const;

    // Distinct categories (the empty text included), by character codes.
    QStringList categories() const;
    // Distinct prescription types that are set, by character codes.
    QStringList prescriptionTypes() const;
    // The other drugs of the drug's equivalent group by name; empty without a group.
    std::vector<PaidDrug> equivalents(const PaidDrug& drug) const;
    // The drug of a scanned or typed code: each barcode candidate in turn, as a
    // current barcode, then as an old one.
    std::optional<PaidDrug> lookupBarcode(const QString& code) const;

private:
    PaidDrugRepository() = default;
    void setAll(std::vector<PaidDrug> drugs, std::optional<PaidDrugMeta> meta);

    std::shared_ptr<const PaidDrugIndex> m_index; // owns the drugs
    std::optional<PaidDrugMeta> m_meta;
    QHash<QString, int> m_byBarcode;
    QHash<QString, int> m_byOldBarcode;
    QHash<QString, std::vector<int>> m_byGroup;
    bool m_loaded = false;
    bool m_released = false;
    bool m_reimbursementData = false;
};

} // namespace rudo
