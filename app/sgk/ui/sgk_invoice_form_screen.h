#pragma once
// "Yeni SGK Faturası" / "Faturayı Düzenle": one monthly SGK invoice typed in by
// hand exactly as printed, or a stored one corrected or deleted. Works on its
// own copy of the invoice; pops with true after a save or a delete.
#include "sgk/sgk_records.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace rudo {

class SgkPickerRow;

class SgkInvoiceFormScreen : public QWidget {
    Q_OBJECT
public:
    explicit SgkInvoiceFormScreen(std::optional<SgkInvoice> invoice = std::nullopt, QWidget* parent = nullptr);

    bool isEditMode() const { return m_original.has_value(); }
    bool isSaving() const { return m_saving; }
    const QString& period() const { return m_period; }

    QCoro::Task<> save();
    QCoro::Task<> confirmDelete();
    QCoro::Task<> pickPeriod();
    QCoro::Task<> pickDate(bool received);

    // The period picker's first day for a key (year: first part, else this year; month: second part, else 1).
    static QDate periodPickerStart(const QString& key);

private:
    SgkInvoice record() const;
    void refresh();
    void setSaving(bool saving);

    std::optional<SgkInvoice> m_original;
    QString m_period;
    std::optional<QDateTime> m_invoiceDate;
    std::optional<QDateTime> m_receivedAt;
    bool m_saving = false;

    QScrollArea* m_scroll = nullptr;

    QLineEdit* m_no;
    QLabel* m_noError;
    QLineEdit* m_fileNo;
    QWidget* m_fileWarning;
    SgkPickerRow* m_periodRow;
    QLabel* m_periodError;
    SgkPickerRow* m_dateRow;
    QComboBox* m_group;
    QWidget* m_countryBox;
    QLineEdit* m_country;
    SgkPickerRow* m_receivedRow;
    QLineEdit* m_count;
    QLabel* m_countError;
    QLineEdit* m_total;
    QLineEdit* m_prescription;
    QLineEdit* m_prescriptionVat;
    QLineEdit* m_serviceFee;
    QLineEdit* m_publicPrice;
    QLineEdit* m_discount;
    QLineEdit* m_patientShare;
    QLineEdit* m_examShare;
    QLineEdit* m_presShare;
    QLineEdit* m_ettn;
    QPlainTextEdit* m_note;
    QPushButton* m_save;
    QToolButton* m_delete = nullptr;
};

} // namespace rudo
