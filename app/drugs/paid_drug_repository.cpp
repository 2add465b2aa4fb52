#include "drugs/paid_drug_repository.h"

#include "core/service_registry.h"
#include "core/barcode_code.h"
#include "core/record_fields.h"
#include "storage/box_files.h"
#include "storage/safe_decode.h"

#include <QSet>
#include <algorithm>

namespace rudo {

PaidDrugRepository& PaidDrugRepository::instance()
{
    static RegisteredService<PaidDrugRepository> repository(QStringLiteral("PaidDrugRepository"));
    return repository.get([] { return new PaidDrugRepository; });
}

void PaidDrugRepository::ensureLoaded()
{
    if (!m_loaded)
        load();
}

void PaidDrugRepository::load()
{
    if (BoxStore::isBoxOpen(kPaidDrugsBox)) {
        m_released = false;
        std::vector<PaidDrug> drugs = decodeAll<PaidDrug>(BoxStore::box(kPaidDrugsBox)->values(), PaidDrug::fromMap, kPaidDrugsBox);
        std::optional<PaidDrugMeta> meta;
        if (BoxStore::isBoxOpen(kPaidDrugMetaBox)) {
            int bad = 0;
            if (const auto stored = BoxStore::box(kPaidDrugMetaBox)->get(QStringLiteral("meta"))) {
                try {
                    if (!stored->is_object())
                        throw RecordTypeError(QStringLiteral("Liste künyesi bir harita değil."));
                    meta = PaidDrugMeta::fromMap(*stored);
                } catch (const RecordTypeError&) {
                    bad = 1;
                }
            }
            CorruptRecords::report(kPaidDrugMetaBox, bad);
        }
        setAll(std::move(drugs), std::move(meta));
    } else if (!m_released) {
        setAll({}, std::nullopt);
        m_loaded = false;
    }
}

void PaidDrugRepository::setAll(std::vector<PaidDrug> drugs, std::optional<PaidDrugMeta> meta)
{
    m_loaded = true;
    m_meta = std::move(meta);
    m_index = std::make_shared<const PaidDrugIndex>(std::move(drugs));
    m_reimbursementData = m_meta && m_meta->reimbursementData
        ? *m_meta->reimbursementData
        : std::any_of(m_index->drugs().begin(), m_index->drugs().end(), [](const PaidDrug& d) { return d.inEk4a; });
    m_byBarcode.clear();
    m_byOldBarcode.clear();
    m_byGroup.clear();
    const std::vector<PaidDrug>& list = m_index->drugs();
    for (size_t i = 0; i < list.size(); ++i) {
        const PaidDrug& d = list[i];
        m_byBarcode.insert(d.barcode, int(i));
        for (const QString& old : d.oldBarcodes)
            m_byOldBarcode.insert(old, int(i));
        if (d.equivalentGroup)
            m_byGroup[*d.equivalentGroup].push_back(int(i));
    }
}

QCoro::Task<> PaidDrugRepository::releaseBox()
{
    if (m_loaded && !isEmpty() && BoxStore::isBoxOpen(kPaidDrugsBox)) {
        BoxStore::closeBox(kPaidDrugsBox);
        m_released = true;
    }
    co_return;
}

QCoro::Task<std::shared_ptr<Box>> PaidDrugRepository::openBox()
{
    co_return BoxStore::isBoxOpen(kPaidDrugsBox) ? BoxStore::box(kPaidDrugsBox) : openPlainBox(kPaidDrugsBox);
}

const std::vector<PaidDrug>& PaidDrugRepository::all() const
{
    static const std::vector<PaidDrug> none;
    return m_index ? m_index->drugs() : none;
}

std::shared_ptr<const PaidDrugIndex> PaidDrugRepository::index() const
{
    return m_index ? m_index : std::make_shared<const PaidDrugIndex>();
}

QStringList PaidDrugRepository::categories() const
{
    QSet<QString> seen;
    for (const PaidDrug& d : all())
        seen.insert(d.category);
    QStringList out(seen.begin(), seen.end());
    std::sort(out.begin(), out.end());
    return out;
}

QStringList PaidDrugRepository::prescriptionTypes() const
{
    QSet<QString> seen;
    for (const PaidDrug& d : all())
        if (d.prescriptionType)
            seen.insert(*d.prescriptionType);
    QStringList out(seen.begin(), seen.end());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<PaidDrug> PaidDrugRepository::equivalents(const PaidDrug& drug) const
{
    std::vector<PaidDrug> out;
    if (!drug.equivalentGroup)
        return out;
    const auto it = m_byGroup.constFind(*drug.equivalentGroup);
    if (it == m_byGroup.constEnd())
        return out;
    for (const int i : *it)
        if (all()[size_t(i)].barcode != drug.barcode)
            out.push_back(all()[size_t(i)]);
    std::stable_sort(out.begin(), out.end(), [](const PaidDrug& a, const PaidDrug& b) { return a.name < b.name; });
    return out;
}

std::optional<PaidDrug> PaidDrugRepository::lookupBarcode(const QString& code) const
{
    for (const QString& candidate : barcodeCandidates(code)) {
        int i = m_byBarcode.value(candidate, -1);
        if (i < 0)
            i = m_byOldBarcode.value(candidate, -1);
        if (i >= 0)
            return all()[size_t(i)];
    }
    return std::nullopt;
}

} // namespace rudo
