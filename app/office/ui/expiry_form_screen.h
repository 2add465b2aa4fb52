#pragma once
// Adds a stock-expiry record or edits an active one. The barcode field takes
// a code typed by a reader (its group separators kept), typed by hand or read
// by the camera page; the lookup takes the expiry month, the lot and the
// product's barcode out of the tracking code and the name from the drug list.
// Closes with true after a save; the back button writes nothing.
#include "office/expiry_item.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace rudo {

class ExpiryFormScreen : public QWidget {
    Q_OBJECT
public:
    ExpiryFormScreen(std::optional<ExpiryItem> item, QDateTime now, QWidget* parent = nullptr);

    QLineEdit* barcodeField() const { return m_barcode; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* quantityField() const { return m_quantity; }
    QLineEdit* lotField() const { return m_lot; }
    QLineEdit* locationField() const { return m_location; }
    QPlainTextEdit* noteField() const { return m_note; }
    QComboBox* monthBox() const { return m_monthBox; }
    QComboBox* yearBox() const { return m_yearBox; }
    int month() const { return m_month; }
    int year() const { return m_year; }
    // The message of the last lookup; nothing before the first.
    std::optional<QString> lookupMessage() const { return m_message; }
    // The text under the barcode field: the lookup message or the hint.
    QString barcodeHelpText() const;
    // The validation message shown under the name or the quantity; empty when none.
    QString nameError() const;
    QString quantityError() const;

    // "Ürün adı en az 2 karakter olmalı." or nothing.
    static std::optional<QString> validateName(const QString& text);
    // "Adet 1 ile 100000 arasında olmalı." or nothing.
    static std::optional<QString> validateQuantity(const QString& text);

    // Reads the barcode field's code, fills what it holds and looks the product up.
    void findByBarcode();
    // Validates and writes the record; closes with true on success.
    void save();
    // Opens the camera page; a code read goes into the field and is looked up.
    QCoro::Task<> scanWithCamera();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillYears();
    void showMessage();

    std::optional<ExpiryItem> m_item;
    QDateTime m_now;
    int m_month;
    int m_year;
    std::optional<QString> m_message;

    QLineEdit* m_barcode;
    QLabel* m_barcodeHelp;
    QLineEdit* m_name;
    QLabel* m_nameError;
    QComboBox* m_monthBox;
    QComboBox* m_yearBox;
    QLineEdit* m_quantity;
    QLabel* m_quantityError;
    QLineEdit* m_lot;
    QLineEdit* m_location;
    QPlainTextEdit* m_note;
    QPushButton* m_save;
};

} // namespace rudo
