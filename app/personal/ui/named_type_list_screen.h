#pragma once
// The list of one kind of named types (tracking types, expense types, vehicle
// types): an EntityListScaffold whose rows show the type's symbol and name.
// As a plain list it is titled `title`; a tap or "Düzenle" opens the edit
// dialog, "Sil" asks and deletes. In pick mode it is titled typeName + " Seç",
// rows end in a chevron and have no menu, and a tap, or a type added through
// the add dialog, pops the screen with that type (pickedNamedType reads it
// from AppShell::push's result).
//
// The add and edit dialog: "Yeni " + typeName, or typeName + "nü Düzenle"; one
// required field typeName + " Adı"; "Vazgeç" and "Kaydet". A failed write
// shows "Kaydedilemedi: <error>" and the list reloads from the box.
#include "personal/named_type.h"
#include "personal/ui/entity_list_scaffold.h"

#include <QVariant>

#include <functional>

namespace rudo {

struct NamedTypeListConfig {
    bool pickMode = false;
    QString typeName; // singular, e.g. "Takip Türü"
    QString title;    // of the plain list, e.g. "Takip Türü Listesi"
    QString emptyText;
    QString icon; // the rows' Material glyph
    std::function<std::vector<NamedType>()> load;
    std::function<NamedType(const QString& name)> create;                   // gets the trimmed name
    std::function<void(const NamedType& type, const QString& name)> rename; // gets the trimmed name
    std::function<void(const QString& id)> remove;
    std::function<std::optional<QString>(const NamedType& type)> deleteNote; // optional: the delete dialog's extra text
    QStringList boxes; // the boxes the types are read from and saved to

    // load = all, create = add, rename = the name set and update, remove =
    // remove, boxes = the repository's box.
    void useRepository(const NamedTypeRepository& repository);
};

class NamedTypeListScreen : public EntityListScaffold {
    Q_OBJECT
public:
    explicit NamedTypeListScreen(NamedTypeListConfig config, QWidget* parent = nullptr);

    bool isPickMode() const { return m_config.pickMode; }
    const NamedTypeListConfig& config() const { return m_config; }
    // The add (no type) or edit dialog, then the write.
    QCoro::Task<> openEditor(std::optional<NamedType> existing);

    // "Yeni " + typeName for a new type, typeName + "nü Düzenle" otherwise.
    static QString editorTitle(const QString& typeName, bool isNew);

private:
    static EntityListSpec<NamedType> listSpec(NamedTypeListScreen* self, const NamedTypeListConfig& config);
    QCoro::Task<> choose(NamedType type);

    NamedTypeListConfig m_config;
};

// The add and edit dialog alone: the trimmed name after "Kaydet", nothing after
// "Vazgeç" or closing. A blank name shows "Zorunlu alan" and keeps it open.
QCoro::Task<std::optional<QString>> promptNamedTypeName(QWidget* context, QString typeName,
                                                        std::optional<QString> currentName);

// The type a pick-mode list popped with; nothing when it was left otherwise.
std::optional<NamedType> pickedNamedType(const QVariant& result);

} // namespace rudo
