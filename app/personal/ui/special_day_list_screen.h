#pragma once
// "Özel Günler": special days and birthdays in one list, in the order of their
// next occurrence (a past one-time day first, dimmed). Chips filter by kind;
// the search matches the title or name, the tracking type, the note and the
// kind; rows open their form and "Sil" asks and deletes.
#include "personal/special_day.h"
#include "personal/ui/combined_record_list.h"
#include "personal/ui/entity_list_scaffold.h"

#include <QHash>

#include <optional>

namespace rudo {

class SpecialDayListScreen : public EntityListScaffold {
    Q_OBJECT
public:
    explicit SpecialDayListScreen(QWidget* parent = nullptr);

    std::optional<OzelGunTuru> selectedKind() const { return m_kind; }
    // As the chips do: selects the kind (nothing: "Tümü") and reloads.
    void selectKind(std::optional<OzelGunTuru> kind);
    QWidget* header() const { return m_header; }

    // What a row shows; `typeName` is the special day's tracking type's name
    // (empty when it has none or it is gone).
    static RecordRow rowFor(const OzelGunKaydi& row, const QString& typeName);
    // The special day's mode text: "Her 3 haftada bir", "2027", "Her yıl tekrar eder".
    static QString modeText(const SpecialDay& day);
    static QString searchTextFor(const OzelGunKaydi& row, const QString& typeName);

    QCoro::Task<> addFlow();
    QCoro::Task<> editFlow(OzelGunKaydi row);

private:
    static EntityListSpec<OzelGunKaydi> listSpec(SpecialDayListScreen* self);
    std::vector<OzelGunKaydi> loadRows();
    QString typeNameOf(const OzelGunKaydi& row) const;

    std::optional<OzelGunTuru> m_kind;
    QHash<QString, QString> m_typeNames; // tracking type id -> name, as of the last load
    QWidget* m_header;
    std::optional<RecordKindChips> m_chips;
};

} // namespace rudo
