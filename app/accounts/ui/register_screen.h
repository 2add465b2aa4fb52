#pragma once
// "Üye Ol": the form on which a pharmacist creates a member account on this
// device (personal and professional data, password, reminder question, consent).
// Every rule is the user repository's registration check; on success the member
// is logged in and the page pops with true.
#include "accounts/user_repository.h"
#include "central/tr_geo.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QHash>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace rudo {

class TapField;

class RegisterScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString kOwnQuestion = QStringLiteral("Kendi sorumu yazacağım");
    // The six built-in reminder questions, in order.
    static const QStringList& hintQuestions();
    // The day a date picker opens on: the chosen date, else 1 June of the
    // current year minus yearsBack; never later than today.
    static QDate initialPickerDate(const std::optional<QDate>& chosen, int yearsBack);

    explicit RegisterScreen(QWidget* parent = nullptr);

    // The record the form hands to the repository, from the fields as typed.
    MemberRegistration registration() const;
    // Checks and stores the form (the "Üye Ol" button).
    QCoro::Task<> submit();
    QCoro::Task<> pickBirthDate();
    QCoro::Task<> pickGraduationDate();
    QCoro::Task<> pickFaculty();

    bool isBusy() const { return m_busy; }
    // The error map of the last submit, by field key.
    const QHash<QString, QString>& errors() const { return m_errors; }
    // The province and district table once it arrived.
    const std::optional<TrGeo>& geo() const { return m_geo; }
    QPushButton* submitButton() const { return m_submit; }
    QAction* revealAction() const { return m_reveal; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QLabel* addErrorLabel(QVBoxLayout* layout, const QString& key, const QString& name, QWidget* field);
    QLineEdit* addTextField(QVBoxLayout* layout, const QString& key, const QString& label);
    QWidget* addCaption(QVBoxLayout* layout, const QString& label);
    QCoro::Task<> loadGeo();
    QCoro::Task<> pickDate(bool birth);
    void fillProvinces();
    void chooseProvince(int index);
    void chooseDistrict(int index);
    void chooseQuestion(int index);
    void toggleObscured();
    void refreshIcons();
    void setBusy(bool busy);
    void setErrors(const FieldErrors& errors);
    void showErrors();
    // The field's message goes once the user changes the field.
    void forgetError(const QString& key);
    void showDates();

    // Values that are chosen rather than typed.
    std::optional<QDate> m_birthDate;
    std::optional<QDate> m_graduationDate;
    std::optional<QString> m_faculty;
    std::optional<QString> m_province;
    std::optional<QString> m_district;
    int m_question = -1; // index into the question list, kOwnQuestion last
    bool m_obscured = true;
    bool m_busy = false;
    QHash<QString, QString> m_errors;
    std::optional<TrGeo> m_geo;

    QLineEdit* m_firstName = nullptr;
    QLineEdit* m_lastName = nullptr;
    QLineEdit* m_birthPlace = nullptr;
    QLineEdit* m_email = nullptr;
    QLineEdit* m_pharmacyName = nullptr;
    QLineEdit* m_gln = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_password2 = nullptr;
    QLineEdit* m_ownQuestion = nullptr;
    QLineEdit* m_hintAnswer = nullptr;
    QLineEdit* m_hint = nullptr;
    TapField* m_birthField = nullptr;
    TapField* m_graduationField = nullptr;
    TapField* m_facultyField = nullptr;
    QComboBox* m_provinceBox = nullptr;
    QComboBox* m_districtBox = nullptr;
    QComboBox* m_questionBox = nullptr;
    QWidget* m_ownRow = nullptr;
    QCheckBox* m_consent = nullptr;
    QLabel* m_consentText = nullptr;
    QPushButton* m_submit = nullptr;
    QAction* m_reveal = nullptr;
    // The message label under each input, by field key, and the input it is about.
    struct ErrorLine {
        QString key;
        QLabel* label;
        QWidget* field;
    };
    std::vector<ErrorLine> m_errorLabels;
    QLabel* m_questionError = nullptr;
    QLabel* m_ownQuestionError = nullptr;
};

} // namespace rudo
