#pragma once
// Pieces the finance forms share: a captioned drop-down, a check box with a
// muted line under it, the bank choice with "Yeni Banka Ekle", and the money
// text of the amount fields.
#include "finance/bank.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rudo {

class EntityFormScaffold;

// A drop-down with its caption above it; the object name of the box is key.
QWidget* captionedComboBox(const QString& label, const QString& key, QComboBox** box, QWidget* parent);
// Fills a drop-down with the whole numbers first … last, each shown as
// number + suffix and carrying the number; selects `selected`.
void fillNumberChoices(QComboBox* box, int first, int last, int selected, const QString& suffix = {});
// The number carried by the current entry.
int chosenNumber(const QComboBox* box);

// Makes a line edit a money field: the typed digits read as kuruş.
void makeMoneyField(QLineEdit* field, const QString& hint);
// The text of an amount in a money field ("1.234,50"), or empty for none.
QString moneyFieldText(const std::optional<double>& amount);

// A check box with the box at the leading side and a muted line under its text.
class CheckTile : public QWidget {
    Q_OBJECT
public:
    CheckTile(const QString& title, const QString& subtitle, const QString& key, QWidget* parent = nullptr);

    QCheckBox* box() const { return m_box; }
    bool isChecked() const;
    void setChecked(bool checked);

private:
    QCheckBox* m_box;
};

// "Banka": a drop-down of the banks (read when it is made and after a bank is
// added through "Yeni Banka Ekle", which opens the bank list to pick from)
// with nothing selected at first unless `selectedId` names a stored bank.
class BankChoiceField : public QWidget {
    Q_OBJECT
public:
    explicit BankChoiceField(const std::optional<QString>& selectedId, QWidget* parent = nullptr);

    // Adds the field to the form with its check, so that "Banka seçin" shows
    // right under the drop-down, and "Yeni Banka Ekle" under that.
    void addTo(EntityFormScaffold* form);

    // The chosen bank as the list held it when it was read.
    std::optional<Bank> selected() const;
    // "Banka seçin" when none is chosen.
    std::optional<QString> validate() const;
    // Reads the banks again and selects the one with that id (none when
    // absent). While the banks' box is locked, a line names the missing
    // records in place of "Yeni Banka Ekle".
    void reloadBanks(const std::optional<QString>& selectId);
    // What "Yeni Banka Ekle" does: the bank list in pick mode; a bank it
    // returns is selected after the list is read again.
    QCoro::Task<> addBank();

    QComboBox* comboBox() const { return m_combo; }
    QPushButton* addButton() const { return m_add; }
    const std::vector<Bank>& banks() const { return m_banks; }

signals:
    void changed();

private:
    std::vector<Bank> m_banks;
    QComboBox* m_combo;
    QWidget* m_addRow;
    QPushButton* m_add;
    QLabel* m_lockedNote;
};

} // namespace rudo
