#pragma once
// "Çek/Senet Takibi": the cheques and promissory notes in two tabs, to pay
// ("Ödenecekler") and paid ("Ödenmişler", with an archive card for those paid
// over 30 days ago), searched by supplier name, marked paid with one tap, and
// exported as a PDF table. Built on the generic record list: the tabs are its
// header, each card a RecordRow with the stripe, the kind and the badge.
#include "finance/financial_document.h"
#include "personal/ui/entity_list_scaffold.h"

#include <QDateTime>

#include <vector>

class QTabBar;
class QToolButton;

namespace rudo {

class FinancialDocumentsScreen : public EntityListScaffold {
    Q_OBJECT
public:
    explicit FinancialDocumentsScreen(QWidget* parent = nullptr);
    ~FinancialDocumentsScreen() override;

    // The card of a document at the moment `now`.
    static RecordRow documentRow(const FinancialDocument& document, const QDateTime& now);
    // The export's rows: every document, latest due date first; each row type,
    // supplier, due date (dd.MM.yyyy), amount (or "-"), "Ödendi"/"Bekliyor".
    static std::vector<QStringList> tableRows(std::vector<FinancialDocument> documents);
    static QByteArray buildPdf(const std::vector<FinancialDocument>& documents, const QDateTime& now);

    int tab() const { return m_tab; }
    void setTab(int tab);
    bool isArchiveOpen() const { return m_archiveOpen; }
    void setArchiveOpen(bool open);
    QTabBar* tabBar() const { return m_tabs; }
    QToolButton* exportButton() const { return m_export; }

    // The form for a new document (none) or that one; the lists reload after.
    QCoro::Task<> openForm(std::optional<FinancialDocument> document);
    // Asks the delete confirmation for "Bu evrak kaydı", then deletes.
    QCoro::Task<> confirmRemove(FinancialDocument document);
    // The PDF of every document, through the save dialog.
    QCoro::Task<> exportPdf();

private:
    class Adapter;
    friend class Adapter;

    // What the Ödenmişler tab or the Ödenecekler tab shows right now.
    void updateTabTexts();

    QTabBar* m_tabs;
    QToolButton* m_export;
    int m_tab = 0;
    bool m_archiveOpen = false;
    int m_archiveCardItem = -1; // the archive card's place among the rows of the last load
    std::vector<FinancialDocument> m_pending;
    std::vector<FinancialDocument> m_recent;
    std::vector<FinancialDocument> m_archived;
};

} // namespace rudo
