#pragma once
// What a drop-down of records says while nothing is chosen.
#include <QString>

class QComboBox;
class QPushButton;

namespace rudo {

// Sets the placeholder of a drop-down that lists the records of box `boxName`,
// with `add` (the text button under it) adding one. While it lists none, the
// box is open and `add` is not hidden, the placeholder says how the first one
// comes: `noneYet`, "; aşağıdaki", the button's text in quotes and " ile
// ekleyin" ("Henüz banka eklenmedi; aşağıdaki "Yeni Banka Ekle" ile ekleyin");
// otherwise it is `choose` (may be empty).
void setRecordChoicePlaceholder(QComboBox* box, const QString& boxName, const QString& noneYet, const QPushButton* add,
                                const QString& choose);

} // namespace rudo
