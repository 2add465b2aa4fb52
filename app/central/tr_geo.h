#pragma once
// The provinces of Türkiye with their districts, from the built-in asset
// "assets/il_ilce.json": one JSON object whose keys are the province names in
// plate order and whose values are the arrays of their district names.
#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace rudo {

class TrGeo {
public:
    static inline const QString kAssetPath = QStringLiteral("assets/il_ilce.json");

    // The table. The first successful call reads and decodes the asset and keeps
    // the table for the process; later calls yield the kept one. A missing asset
    // or content that is not one object of text arrays throws AppError and keeps
    // nothing.
    static QCoro::Task<TrGeo> load();
    // Decodes the asset's text; throws AppError for content of another shape.
    static TrGeo fromJson(const QByteArray& json);

    // The province names in the asset's order.
    const QStringList& provinces() const { return m_provinces; }
    // The districts of the province in the asset's order; empty for none or an
    // unknown province.
    QStringList districts(const std::optional<QString>& province) const;
    // Whether the district is one of the province's (exact text comparison).
    bool isValid(const QString& province, const QString& district) const;

private:
    QStringList m_provinces;
    QHash<QString, QStringList> m_districts;
};

} // namespace rudo
