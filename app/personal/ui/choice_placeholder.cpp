#include "personal/ui/choice_placeholder.h"

#include "personal/record_box.h"

#include <QComboBox>
#include <QPushButton>

namespace rudo {

void setRecordChoicePlaceholder(QComboBox* box, const QString& boxName, const QString& noneYet, const QPushButton* add,
                                const QString& choose)
{
    // A locked box also lists nothing, though its records exist: only the
    // ask to choose then.
    const bool addFirst = box->count() == 0 && !add->isHidden() && !isLockedRecordBox(boxName);
    box->setPlaceholderText(addFirst ? noneYet + QStringLiteral("; aşağıdaki \"") + add->text()
                                           + QStringLiteral("\" ile ekleyin")
                                     : choose);
}

} // namespace rudo
