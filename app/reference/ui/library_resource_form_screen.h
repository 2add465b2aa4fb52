#pragma once
// The form of one work of the user library. In submission mode ("Eserimi
// Gönder") the user proposes their own work, with an optional file and the
// rights declaration; it is filed as a pending submission and handed to the
// central services when they run. In direct entry ("Yeni Kaynak") the work is
// filed straight into the library. Closes with true after a save.
#include "reference/library_resource.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace rudo {

class LibraryResourceFormScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kMaxFileBytes = 26214400; // 25 MiB

    static const QStringList& accessKinds();

    LibraryResourceFormScreen(bool asSubmission, std::optional<QString> submittedBy = std::nullopt,
                              QWidget* parent = nullptr);

    bool asSubmission() const { return m_asSubmission; }
    bool isSaving() const { return m_saving; }
    // The text of the error box, or nothing when it is hidden.
    std::optional<QString> errorText() const { return m_error; }
    const std::optional<QString>& pickedFileName() const { return m_fileName; }
    // "name · 1,5 MB" (fileSizeText) while a file is picked, else empty.
    QString fileLine() const;

    // Picks the work's file (pdf, doc, docx, epub): at most 25 MB.
    QCoro::Task<> pickFile();
    // Checks the title and stores the work; does nothing while a save runs.
    QCoro::Task<> save();

private:
    QLineEdit* lineField(const QString& key, const QString& label, const QString& hint, QWidget* parent,
                         QVBoxLayout* column);
    void setError(std::optional<QString> text);
    void setSaving(bool saving);
    void updateFileViews();
    bool validate();

    const bool m_asSubmission;
    const std::optional<QString> m_submittedBy;
    LibraryResource m_kayit;
    bool m_saving = false;
    bool m_rights = false;
    std::optional<QByteArray> m_fileBytes;
    std::optional<QString> m_fileName;
    std::optional<QString> m_error;
    QString m_type;
    QString m_access;

    QLineEdit* m_baslik = nullptr;
    QLabel* m_baslikError = nullptr;
    QComboBox* m_tur = nullptr;
    QLineEdit* m_yazar = nullptr;
    QLineEdit* m_yil = nullptr;
    QComboBox* m_erisim = nullptr;
    QLineEdit* m_yayinci = nullptr;
    QLineEdit* m_kitle = nullptr;
    QLineEdit* m_baglanti = nullptr;
    QPlainTextEdit* m_ozet = nullptr;
    QLineEdit* m_kaynak = nullptr;
    QPushButton* m_fileButton = nullptr;
    QLabel* m_fileInfo = nullptr;
    QCheckBox* m_rightsBox = nullptr;
    QLabel* m_errorBox = nullptr;
    QPushButton* m_saveButton = nullptr;
};

} // namespace rudo
