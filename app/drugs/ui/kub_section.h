#pragma once
// The leaflet and summary documents of a drug (KÜB / KT): the card of the drug
// card (KubSection, key "ilac-kub"), the "KÜB"/"KT" shortcut pair of a
// drug-list row (KubKisayollari), and the opening routine both share.
#include <QColor>
#include <QCoro/QCoroTask>
#include <QDate>
#include <QFrame>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace rudo {

struct PaidDrug;
class KubRepository;
class KubSpinner;

// The colour of a match the user should check (orange).
QColor kubKontrolRengi();
// Day and month with two digits and the year, separated by dots.
QString kubTarihMetni(const QDate& date);
// Opens the agency's KÜB/KT search page in the browser.
void titckKubAramasiniAc();

// Opens the stored file of the address, downloading it first when there is
// none. Yields true when the document was found or downloaded (an opener
// refusal shows "PDF açılamadı: " and its message and still yields true);
// false after a download error, shown as a snack bar that carries "TİTCK'de
// ara" and stays until dismissed when the error offers the agency's search.
// Other errors (a file that cannot be written) pass to the caller.
QCoro::Task<bool> kubBelgesiniAc(QWidget* context, KubRepository& repository, QString address);

// One document on the card: a PDF icon, the title, "onay <date> · cihazda" and
// the button "Aç" (stored) or "İndir ve aç", or a progress circle while the
// document opens.
class BelgeSatiri : public QWidget {
    Q_OBJECT
public:
    BelgeSatiri(const QString& baslik, const std::optional<QDate>& tarih, const QString& adres,
                QWidget* parent = nullptr);

    const QString& adres() const { return m_adres; }
    bool cihazda() const { return m_cihazda; }
    bool mesgul() const { return m_mesgul; }
    QString altSatir() const;
    QPushButton* dugme() const { return m_dugme; }

private:
    QCoro::Task<> ac();
    void yenile();

    QString m_adres;
    std::optional<QDate> m_tarih;
    QLabel* m_alt;
    QPushButton* m_dugme;
    KubSpinner* m_ilerleme;
    bool m_cihazda = false;
    bool m_mesgul = false;
};

// One shortcut button of a drug-list row ("KÜB" or "KT"), 46 × 26, outlined.
class Kisayol : public QPushButton {
    Q_OBJECT
public:
    Kisayol(const QString& etiket, const QString& adres, const QColor& renk, QWidget* parent = nullptr);

    const QString& adres() const { return m_adres; }
    // Shows the progress circle in place of the label.
    void setAciliyor(bool aciliyor);
    bool aciliyor() const;

private:
    QString m_etiket;
    QString m_adres;
    KubSpinner* m_ilerleme;
};

// The documents card of the drug card. Shows nothing until the index is read,
// and nothing at all when the index is empty.
class KubSection : public QFrame {
    Q_OBJECT
public:
    explicit KubSection(const PaidDrug& drug, QWidget* parent = nullptr);

    std::vector<BelgeSatiri*> satirlar() const;

private:
    QCoro::Task<> yukle();
    void kur();

    QString m_barkod;
};

// The shortcut pair of a drug-list row: "KÜB" and "KT" for the addresses the
// drug has, nothing without a match. While one opens, both are disabled.
class KubKisayollari : public QWidget {
    Q_OBJECT
public:
    explicit KubKisayollari(const PaidDrug& drug, QWidget* parent = nullptr);

    std::vector<Kisayol*> kisayollar() const;
    const std::optional<QString>& acilan() const { return m_acilan; }

private:
    QCoro::Task<> yukle();
    QCoro::Task<> ac(QString adres);
    void kur();
    void durumuGoster();

    QString m_barkod;
    QVBoxLayout* m_kolon;
    std::optional<QString> m_acilan;
};

} // namespace rudo
