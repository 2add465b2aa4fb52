#pragma once
// "Medula Detayı": the Medula detail of one invoice file (the patients' shares
// split into cash and salary, the final amount, the deductions), saved with
// saveMedula. Editing keeps every stored value the form does not show. Pops
// with true after a save.
#include "sgk/sgk_records.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace rudo {

class DateField;

class SgkMedulaFormScreen : public QWidget {
    Q_OBJECT
public:
    SgkMedulaFormScreen(SgkInvoice invoice, std::optional<SgkMedulaDetail> detail, QWidget* parent = nullptr);

    QCoro::Task<> save();
    bool isSaving() const { return m_saving; }

    // The share warning: none when the sum is 0 or within 0.02 of the invoice's figure.
    static std::optional<QString> checkTotal(const QString& label, double sum, double invoiceAmount);
    // The detail the form would save now.
    SgkMedulaDetail detail() const;

private:
    void refresh();

    SgkInvoice m_invoice;
    std::optional<SgkMedulaDetail> m_detail;
    bool m_saving = false;
    QLineEdit* m_muaElden;
    QLineEdit* m_muaAylik;
    QLineEdit* m_recElden;
    QLineEdit* m_recAylik;
    QLineEdit* m_sonOdenecek;
    QLineEdit* m_receteKesinti;
    QLineEdit* m_orantiKesinti;
    QLineEdit* m_iade;
    QLineEdit* m_kesintiTutar;
    QLineEdit* m_kesintiAciklama;
    DateField* m_kesintiTarihi;
    QWidget* m_muaWarning;
    QLabel* m_muaWarningText;
    QWidget* m_recWarning;
    QLabel* m_recWarningText;
    QPushButton* m_save;
};

} // namespace rudo
