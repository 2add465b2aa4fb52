#pragma once
// The saved passwords while the vault is open: search, cards with the hidden
// or shown password, copy, and the add / edit / delete actions. Only the gate
// opens it; however it goes away, the vault locks again.
#include "patients/saved_password.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QSet>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QAction;

namespace rudo {

// The subtitle's password part: "Şifre girilmedi", the password, or 4 to 16 dots.
QString passwordMask(const QString& password, bool shown);

class PasswordListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { Subtitle = Qt::UserRole + 1, HasPassword, Shown, RecordId };
    using QAbstractListModel::QAbstractListModel;

    void setRecords(std::vector<SavedPassword> records, const QSet<QString>* shown);
    const SavedPassword& record(int row) const { return m_records[static_cast<size_t>(row)]; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void refreshRows();

private:
    std::vector<SavedPassword> m_records;
    const QSet<QString>* m_shown = nullptr;
};

class PasswordListScreen : public QWidget {
    Q_OBJECT
public:
    explicit PasswordListScreen(QWidget* parent = nullptr);
    ~PasswordListScreen() override;

    PasswordListModel* model() const { return m_model; }
    QListView* view() const { return m_view; }
    QString emptyText() const;

    // The card actions, as the delegate's buttons run them.
    void toggleShown(int row);
    void copy(int row);
    QCoro::Task<> remove(int row);
    QCoro::Task<> openForm(std::optional<SavedPassword> existing);
    void showMenu(int row, const QPoint& globalPos);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void reload();
    void applyFilter();

    std::vector<SavedPassword> m_all;
    QSet<QString> m_shown;
    QLineEdit* m_search;
    QAction* m_clear;
    QListView* m_view;
    PasswordListModel* m_model;
    QLabel* m_empty;
    QPushButton* m_add;
};

} // namespace rudo
