#pragma once
// The reimbursed-drug list (box paid_drugs, meta in paid_drug_meta), read into
// memory once and kept there after its box is closed; lookups by barcode (old
// barcodes too), by equivalent group and through the search index.
#include "drugs/drug_boxes.h"
#include "drugs/paid_drug.h"
#include "drugs/paid_drug_index.h"
#include "storage/box.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace rudo {

// Held by a pack install while it writes paid_drugs: releaseBox leaves the box
// open meanwhile (the install releases it when done).
class PaidDrugBoxWriting {
public:
    PaidDrugBoxWriting();
    ~PaidDrugBoxWriting();
    PaidDrugBoxWriting(const PaidDrugBoxWriting&) = delete;
    PaidDrugBoxWriting& operator=(const PaidDrugBoxWriting&) = delete;
    static bool active();
};

class PaidDrugRepository {
public:
    static PaidDrugRepository& instance();

    // load() unless a list is loaded; a read running on a worker is waited for instead.
    void ensureLoaded();
    // Reads the open paid_drugs box (records that do not decode are skipped and
    // counted under "paid_drugs"; a meta record that does not decode counts as
    // none, under "paid_drug_meta"). A closed box that this repository released
    // keeps the list in memory; a box that was never open gives an empty list
    // that is not marked loaded, so the next ensureLoaded tries again.
    void load();
    // Like ensureLoaded, but a list still to be read is decoded and indexed on a
    // background thread while the caller's event loop runs (a screen shows its
    // loading state meanwhile). Callers that come while a read runs wait for it:
    // one read per process.
    QCoro::Task<> ensureLoadedInBackground();
    // Closes paid_drugs when a non-empty list is loaded; an empty list keeps the
    // box open for the next install. The meta box stays open. Does nothing
    // while a PaidDrugBoxWriting lives.
    QCoro::Task<> releaseBox();
    // The paid_drugs box, opened when closed (data-pack installs write it).
    static QCoro::Task<std::shared_ptr<Box>> openBox();

    bool isLoaded() const { return m_loaded; }
    // Why the drug boxes could not be opened at this start (a damaged file
    // whose damage could not be recorded, a read error), masked for the
    // screen; nothing once they opened. The list is then empty for want of
    // its box, not because no list was ever installed.
    const std::optional<QString>& openError() const { return m_openError; }
    void setOpenError(std::optional<QString> error) { m_openError = std::move(error); }
    // Lists longer than this are worth a read on a worker (a short one takes
    // a few milliseconds on the calling thread).
    static constexpr int kBackgroundReadRecords = 2000;
    // Whether a long list waits in the open box and is not loaded yet.
    bool wantsBackgroundRead() const;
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
    // A list read from its boxes, with everything derived from it; built on
    // any thread, installed on the repository's.
    struct ReadList {
        std::shared_ptr<const PaidDrugIndex> index;
        std::optional<PaidDrugMeta> meta;
        bool fromBoxes = false; // read from the boxes (else the empty list of a closed box)
        bool metaBoxOpen = false;
        int badDrugs = 0;
        int badMeta = 0;
        bool reimbursementData = false;
        QHash<QString, int> byBarcode;
        QHash<QString, int> byOldBarcode;
        QHash<QString, std::vector<int>> byGroup;
    };
    PaidDrugRepository() = default;
    // Decodes each record once, straight into the list, and builds the index.
    static std::shared_ptr<ReadList> readList(const std::shared_ptr<Box>& drugs, const std::shared_ptr<Box>& meta);
    static ReadList derive(std::vector<PaidDrug> drugs, std::optional<PaidDrugMeta> meta);
    void install(ReadList&& list);

    std::shared_ptr<const PaidDrugIndex> m_index; // owns the drugs
    std::optional<PaidDrugMeta> m_meta;
    QHash<QString, int> m_byBarcode;
    QHash<QString, int> m_byOldBarcode;
    QHash<QString, std::vector<int>> m_byGroup;
    bool m_loaded = false;
    bool m_released = false;
    bool m_reimbursementData = false;
    std::optional<QString> m_openError;
    // The background read in progress, if any.
    std::optional<QFuture<std::shared_ptr<ReadList>>> m_pending;
    quint64 m_pendingId = 0;
};

} // namespace rudo
