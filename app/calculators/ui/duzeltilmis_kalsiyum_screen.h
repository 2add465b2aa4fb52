#pragma once
// The albumin-corrected serum calcium: measured calcium, measured albumin (g/dL
// or g/L) and the laboratory's normal albumin give the corrected calcium and
// whether it is low, normal or high. Nothing is stored.
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace rudo {

class CalcNumberField;
class LabUnitButton;

class DuzeltilmisKalsiyumScreen : public QWidget {
    Q_OBJECT
public:
    explicit DuzeltilmisKalsiyumScreen(QWidget* parent = nullptr);

    static QString title();
    // The works listed in the sources card.
    static QStringList sources();

    // Checks the fields and shows the error or the result, as "Hesapla" does.
    void calculate();

    const std::optional<QString>& error() const { return m_error; }
    std::optional<double> correctedCalcium() const { return m_corrected; }
    std::optional<double> albuminUsed() const { return m_albuminUsed; }
    std::optional<double> referenceUsed() const { return m_referenceUsed; }
    bool albuminSi() const { return m_albuminSi; }

protected:
    void changeEvent(QEvent* event) override;

private:
    std::optional<QString> check();
    void setAlbuminSi(bool si);
    void render();

    CalcNumberField* m_calcium;
    CalcNumberField* m_albumin;
    CalcNumberField* m_reference;
    LabUnitButton* m_unit;
    QVBoxLayout* m_output;
    bool m_albuminSi = false;
    std::optional<QString> m_error;
    std::optional<double> m_corrected;
    std::optional<double> m_albuminUsed;
    std::optional<double> m_referenceUsed;
    QString m_appearance;
};

} // namespace rudo
