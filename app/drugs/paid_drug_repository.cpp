#include "drugs/paid_drug_repository.h"

#include "core/service_registry.h"

namespace rudo {

PaidDrugRepository& PaidDrugRepository::instance()
{
    static RegisteredService<PaidDrugRepository> repository(QStringLiteral("PaidDrugRepository"));
    return repository.get([] { return new PaidDrugRepository; });
}

void PaidDrugRepository::ensureLoaded() {}

QCoro::Task<> PaidDrugRepository::releaseBox() { co_return; }

std::optional<QString> atcGuncel(const std::optional<QString>& code)
{
    if (!code)
        return std::nullopt;
    QString out;
    for (const QChar c : *code)
        if (!c.isSpace())
            out.append(c);
    if (out.isEmpty())
        return std::nullopt;
    return out.toUpper();
}

} // namespace rudo
