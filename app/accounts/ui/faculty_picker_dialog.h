#pragma once
// "Eczacılık fakültesi": the pharmacy faculties with a search field that filters
// them at every keystroke; a tap on a faculty closes the dialog with its name,
// "Vazgeç" or Escape with none.
#include <QCoro/QCoroTask>
#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;

namespace rudo {

class FacultyPickerDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kContentWidth = 480;
    static constexpr int kContentHeight = 420;

    // The current choice is shown as selected.
    explicit FacultyPickerDialog(const std::optional<QString>& current, QWidget* parent = nullptr);

    // Opens the dialog over the context's window: the tapped name, or nothing.
    static QCoro::Task<std::optional<QString>> pick(QWidget* context, std::optional<QString> current);

    QLineEdit* searchField() const { return m_search; }
    QListView* listView() const { return m_list; }
    QLabel* emptyLabel() const { return m_empty; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The names listed now, in list order.
    QStringList shownFaculties() const;
    // The tapped name once the dialog closed that way.
    const std::optional<QString>& chosen() const { return m_chosen; }

private:
    void filter(const QString& query);
    void choose(int row);

    std::optional<QString> m_current;
    std::optional<QString> m_chosen;
    QLineEdit* m_search;
    QStackedWidget* m_body;
    QListView* m_list;
    QStandardItemModel* m_model;
    QLabel* m_empty;
    QPushButton* m_cancel;
};

} // namespace rudo
