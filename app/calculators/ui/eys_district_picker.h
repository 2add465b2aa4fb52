#pragma once
// The district picker of the placement-score screen: a search over the
// SEGE-2022 districts, one line per hit with its province and tier; a click
// closes it with the district. Without the table it says so and offers no search.
#include "compounding/eys_reference.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QStandardItemModel;

namespace rudo {

class EysDistrictPicker : public QDialog {
    Q_OBJECT
public:
    explicit EysDistrictPicker(QWidget* parent = nullptr);

    const std::optional<SegeDistrict>& picked() const { return m_picked; }
    QLineEdit* searchField() const { return m_search; }
    QListView* list() const { return m_list; }
    const QList<SegeDistrict>& results() const { return m_results; }

private:
    void search(const QString& text);

    QLineEdit* m_search = nullptr;
    QLabel* m_empty = nullptr;
    QListView* m_list = nullptr;
    QStandardItemModel* m_model = nullptr;
    QList<SegeDistrict> m_results;
    std::optional<SegeDistrict> m_picked;
};

} // namespace rudo
