#pragma once
// The form of a court-case record: identification, content and an optional
// decision document. "Kaydet" files it as a case note (LegalCaseService) and
// closes the page with the stored ContentItem in the QVariant result; leaving
// otherwise gives no result.
#include "central/legal_case.h"
#include "reference/content_item.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace rudo {

class LegalCaseFormScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kMaxFileBytes = 26214400; // 25 MiB

    // The record: the item's case note (with the item's title), else
    // `initial`, else a new record.
    explicit LegalCaseFormScreen(std::optional<ContentItem> item = std::nullopt,
                                 std::optional<LegalCase> initial = std::nullopt, QWidget* parent = nullptr);

    const LegalCase& record() const { return m_record; }
    bool isSaving() const { return m_saving; }
    bool removesDocument() const { return m_removeDocument; }
    const std::optional<QString>& pickedName() const { return m_pickedName; }

    // Picks the decision document (any file, at most 25 MB).
    QCoro::Task<> pickDocument();
    // Asks for the decision date (1 January 1950 to today).
    QCoro::Task<> pickDecisionDate();
    // Checks the court and stores the record; does nothing while a save runs.
    QCoro::Task<> save();

    // The stored item a closed form handed back, or nothing.
    static std::optional<ContentItem> resultItem(const QVariant& result);

private:
    QPlainTextEdit* textArea(const QString& name, const QString& label, int lines);
    QLineEdit* lineField(const QString& name, const QString& label, QVBoxLayout* column);
    void updateDocumentViews();
    void updateDateLabel();
    void setSaving(bool saving);
    bool validate();
    QString text(const QString& name) const;

    std::optional<ContentItem> m_item;
    LegalCase m_record;
    std::optional<QByteArray> m_pickedBytes;
    std::optional<QString> m_pickedName;
    bool m_removeDocument = false;
    bool m_saving = false;

    QHash<QString, QLineEdit*> m_lines;
    QHash<QString, QPlainTextEdit*> m_areas;
    QComboBox* m_type = nullptr;
    QComboBox* m_result = nullptr;
    QPushButton* m_date = nullptr;
    QLabel* m_courtError = nullptr;
    QWidget* m_document = nullptr;
    QLabel* m_documentTitle = nullptr;
    QLabel* m_documentSubtitle = nullptr;
    QToolButton* m_documentRemove = nullptr;
    QPushButton* m_pick = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace rudo
