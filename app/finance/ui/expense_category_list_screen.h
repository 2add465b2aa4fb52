#pragma once
// "Masraf Türü Listesi": the expense categories. The expense form opens it in
// pick mode ("Masraf Türü Seç") and gets the chosen or newly added category
// (pickedNamedType of the push result). Deleting a category keeps its
// expenses; the delete dialog says how many stay.
#include "personal/ui/named_type_list_screen.h"

namespace rudo {

class ExpenseCategoryListScreen : public NamedTypeListScreen {
    Q_OBJECT
public:
    explicit ExpenseCategoryListScreen(bool pickMode = false, QWidget* parent = nullptr);

    // n + " masraf kaydı bu türde; …" for a category with expenses, else nothing.
    static std::optional<QString> deleteNote(const NamedType& category);
};

} // namespace rudo
