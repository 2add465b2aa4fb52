#pragma once
// The named types of the record modules: small user-editable lists of
// {id, name, createdAt} that group records (the tracking types of special
// days, the expense types, the vehicle types). All of them share this record
// and this repository over their own box; a module declares
//   using VehicleType = NamedType;
//   class VehicleTypeRepository : public NamedTypeRepository { ... kVehicleTypesBox ... };
// and lists them with NamedTypeListScreen (personal/ui/named_type_list_screen.h).
#include "core/record.h"
#include "personal/record_box.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace rudo {

struct NamedType {
    QString id; // UUID version 4
    QString name;
    QDateTime createdAt; // local time

    // {"id", "name", "createdAt" (ISO-8601 local text)}.
    Record toMap() const;
    // "id" must be a text (RecordTypeError otherwise); a missing or null name
    // reads as empty; a missing or unreadable createdAt as the current time.
    static NamedType fromMap(const Record& map);

    friend bool operator==(const NamedType&, const NamedType&) = default;
};

// Stateless; made freely over the box of one kind. Writes follow RecordBox:
// StorageError for a locked or closed box and for a failed write.
class NamedTypeRepository {
public:
    explicit NamedTypeRepository(QString boxName) : m_box(std::move(boxName)) {}

    // Every readable type, ordered by the name lower-cased by the general rule
    // (code-unit order, not the Turkish collation). Empty for a locked box.
    std::vector<NamedType> all() const;
    // The type stored under the id; nothing for no id, an unknown id or a
    // record that cannot be read.
    std::optional<NamedType> byId(const std::optional<QString>& id) const;
    // Stores a new type with a new id, the trimmed name and createdAt now.
    NamedType add(const QString& name) const;
    // Stores the type's map under its id.
    void update(const NamedType& type) const;
    // Deletes the type; records pointing to it keep the dangling id.
    void remove(const QString& id) const;
    // When the box holds no record, stores one type per name, in order. A
    // locked box is skipped (its placeholder would lose them at exit), so the
    // start-up never fails on it.
    void seedIfEmpty(const QStringList& names) const;

    const QString& boxName() const { return m_box.name(); }

private:
    RecordBox m_box;
};

} // namespace rudo

Q_DECLARE_METATYPE(rudo::NamedType)
