/*
 * Fills a generic record list with cheque and promissory note rows and carries out what the user
 * does to them. A refresh runs the adapter's load, which reads the pending, recently paid and
 * archived documents into the screen's three lists and then builds the rows of the current tab.
 * Row indexes hold until the next load, so a tab change, the archive switch, a closed form and a
 * deletion end in a reload. The export joins the three lists as last loaded and does not read the
 * repository again.
 */
#include "finance/ui/financial_documents_screen.h"

#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "core/money_format.h"
#include "core/tr_date.h"
#include "core/turkish_text.h"
#include "finance/finance_boxes.h"
#include "finance/financial_document_repository.h"
#include "finance/ui/finance_pdf_export.h"
#include "finance/ui/financial_document_form_screen.h"
#include "finance/ui/payable_tabs.h"
#include "pdf/pdf_export.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/delete_confirm.h"
#include "widgets/snack_bar.h"

#include <QLineEdit>
#include <QPointer>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>

namespace rudo {
namespace {

const QColor kPaidStripe = QColor::fromRgba(0xFF43A047);
const QColor kUnpaidStripe = QColor::fromRgba(0xFFFBC02D);
// Shared by the adapter's label, the delete question and the failure message, so that a document
// is named the same way in each.
const QString kDeleteLabel = QStringLiteral("Bu evrak kaydı");

EntityListTexts documentListTexts()
{
    EntityListTexts t{QStringLiteral("Çek/Senet Takibi"), QStringLiteral("Ödenecek çek/senet yok."),
                      QStringLiteral("Yeni Çek/Senet"), QStringLiteral("Depo/Firma adına göre ara")};
    t.noMatchText = QStringLiteral("Sonuç bulunamadı.");
    return t;
}

// Whether the supplier name matches the trimmed query, both folded by searchLower.
bool matches(const FinancialDocument& d, const QString& foldedQuery)
{
    // The query must come in trimmed and folded; just the name is folded here. An empty query
    // matches every document, so the archive card then counts them all.
    return foldedQuery.isEmpty() || searchLower(d.supplierNameFallback).contains(foldedQuery);
}

} // namespace

// The rows of the current tab: the documents, and in "Ödenmişler" the
// archive card after the recent ones (then the archived ones while it is open).
class FinancialDocumentsScreen::Adapter final : public EntityListAdapter {
public:
    explicit Adapter(FinancialDocumentsScreen* screen) : m_screen(screen) {}

    // Fetches the three lists whichever tab is open, because the tab counts and the export need
    // them all. The rows and the card's index are reset before the first return, so the pending
    // tab and an empty archive leave the index at -1.
    void load() override
    {
        FinancialDocumentsScreen& s = *m_screen;
        const FinancialDocumentRepository repository;
        s.m_pending = repository.pending();
        s.m_recent = repository.paidRecent();
        s.m_archived = repository.archived();
        s.updateTabTexts();
        m_entries.clear();
        s.m_archiveCardItem = -1;
        if (s.m_tab == 0) {
            for (const FinancialDocument& d : s.m_pending)
                m_entries.push_back({false, d});
            return;
        }
        for (const FinancialDocument& d : s.m_recent)
            m_entries.push_back({false, d});
        if (s.m_archived.empty())
            return;
        // Taken before the card is added, the size is the card's own index: with 3 recent
        // documents the card is row 3 and, while it is open, the archived ones start at row 4.
        s.m_archiveCardItem = int(m_entries.size());
        m_entries.push_back({true, {}});
        if (s.m_archiveOpen)
            for (const FinancialDocument& d : s.m_archived)
                m_entries.push_back({false, d});
    }
    int count() const override { return int(m_entries.size()); }
    QString searchText(int i) const override
    {
        if (!m_entries[i].archiveCard)
            return m_entries[i].document.supplierNameFallback;
        // The card stays while any archived name matches (a query never holds a line break).
        QStringList names;
        for (const FinancialDocument& d : m_screen->m_archived)
            names << d.supplierNameFallback;
        return names.join(QLatin1Char('\n'));
    }
    QString label(int) const override { return kDeleteLabel; }
    // The card's count follows the search text: with 5 archived documents of which 2 match, the
    // title reads "Arşiv (2)". A document's row reads the clock at each call, so its day count
    // fits the moment it is described.
    RecordRow row(int i) const override
    {
        if (!m_entries[i].archiveCard)
            return documentRow(m_entries[i].document, TrClock::now());
        const QString folded = searchLower(m_screen->searchField()->text().trimmed());
        const auto shown = std::count_if(m_screen->m_archived.begin(), m_screen->m_archived.end(),
                                         [&](const FinancialDocument& d) { return matches(d, folded); });
        RecordRow r;
        r.key = QStringLiteral("cek-senet-arsiv");
        r.glyph = QStringLiteral("archive");
        r.title = QStringLiteral("Arşiv (%1)").arg(shown);
        r.lines.push_back({QStringLiteral("30 günden eski ödenmiş evraklar"), QColor()});
        r.trailingGlyph = m_screen->m_archiveOpen ? QStringLiteral("keyboard_arrow_up")
                                                  : QStringLiteral("keyboard_arrow_down");
        return r;
    }
    QStringList boxes() const override { return {kFinancialDocumentsBox}; }
    std::optional<QString> deleteNote(int) const override { return std::nullopt; }
    // The actions hold a copy of the document and a guarded pointer instead of the index, because
    // a load may have rebuilt the rows, or the screen may be gone, by the time one is chosen. The
    // archive card has no actions.
    std::vector<EntityRowAction> extraActions(int i) const override
    {
        if (m_entries[i].archiveCard)
            return {};
        QPointer<FinancialDocumentsScreen> screen(m_screen);
        const FinancialDocument d = m_entries[i].document;
        return {{QStringLiteral("Düzenle"),
                 [screen, d] {
                     if (screen)
                         startDetached(screen->openForm(d), QStringLiteral("FinancialDocumentsScreen.edit"));
                 }},
                {QStringLiteral("Sil"), [screen, d] {
                     if (screen)
                         startDetached(screen->confirmRemove(d), QStringLiteral("FinancialDocumentsScreen.delete"));
                 }}};
    }
    bool canAdd() const override { return true; }
    bool canEdit() const override { return false; } // "Düzenle" and "Sil" are the documents' own entries
    bool canTap() const override { return true; }
    bool canDelete() const override { return false; }
    // Answers for the list as a whole; the archive card is excluded in toggle, and its row sets no
    // toggle glyph.
    bool canToggle() const override { return true; }
    QCoro::Task<> add() override { return m_screen->openForm(std::nullopt); }
    QCoro::Task<> edit(int) override { return noop(); }
    // The card flips the open state and returns a finished task, while a document opens its form.
    // openForm takes the document by value, so the entry may be rebuilt while the form is open.
    QCoro::Task<> tap(int i) override
    {
        if (m_entries[i].archiveCard) {
            m_screen->m_archiveOpen = !m_screen->m_archiveOpen;
            return noop(); // the list reloads after the tap
        }
        return m_screen->openForm(m_entries[i].document);
    }
    void remove(int) override {}
    // Stores the opposite of the paid state seen at the last load. The repository works on a copy,
    // so the entry keeps its old state until the next load.
    void toggle(int i) override
    {
        if (m_entries[i].archiveCard)
            return;
        FinancialDocument d = m_entries[i].document;
        const FinancialDocumentRepository repository;
        if (d.isPaid)
            repository.markUnpaid(d);
        else
            repository.markPaid(d);
    }

private:
    static QCoro::Task<> noop() { co_return; }

    // With archiveCard set, the document is merely default-constructed and stands for no record,
    // so the flag has to be tested before the document is used.
    struct Entry {
        bool archiveCard = false;
        FinancialDocument document;
    };
    FinancialDocumentsScreen* m_screen;
    std::vector<Entry> m_entries;
};

// The adapter is made before the base class and the members exist, so its constructor may do no
// more than store the pointer; the lists and the search field can be read later, from load on.
FinancialDocumentsScreen::FinancialDocumentsScreen(QWidget* parent)
    : EntityListScaffold(documentListTexts(), std::make_unique<Adapter>(this), parent)
{
    setObjectName(QStringLiteral("financialDocuments"));
    m_export = appBarGlyphButton(QStringLiteral("picture_as_pdf"), QStringLiteral("PDF Dışa Aktar"),
                                 QStringLiteral("cek-senet-pdf"), this);
    addAppBarAction(m_export);
    connect(m_export, &QToolButton::clicked, this,
            [this] { startDetached(exportPdf(), QStringLiteral("FinancialDocumentsScreen.exportPdf")); });

    m_tabs = payableTabs(QStringLiteral("cek-senet-sekmeleri"), this);
    setHeader(m_tabs);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { setTab(index); });
    // The archive card counts the archived documents the search matches: a
    // typed character describes it again (the list itself only filters).
    connect(searchField(), &QLineEdit::textChanged, this, [this] { listModel()->refreshItem(m_archiveCardItem); });
}

FinancialDocumentsScreen::~FinancialDocumentsScreen() = default;

// Does nothing more when selectPayableTab returns false. Otherwise the empty text and the reload
// must come after that call, since both depend on m_tab, which is handed to it.
void FinancialDocumentsScreen::setTab(int tab)
{
    if (!selectPayableTab(m_tabs, m_tab, tab))
        return;
    setEmptyText(m_tab == 0 ? QStringLiteral("Ödenecek çek/senet yok.") : QStringLiteral("Ödenmiş çek/senet yok."));
    reload();
}

// The archived documents are rows made by load, so the flag alone would change nothing on screen.
// The adapter's tap sets the flag without this method because the list reloads after a tap.
void FinancialDocumentsScreen::setArchiveOpen(bool open)
{
    m_archiveOpen = open;
    reload();
}

// Paid counts recent and archived together, whether or not the archive is open: 4 recent and 10
// archived give 14. Load calls this after filling the three lists, as the counts come from them.
void FinancialDocumentsScreen::updateTabTexts()
{
    setPayableCounts(m_tabs, qsizetype(m_pending.size()), qsizetype(m_recent.size() + m_archived.size()));
}

RecordRow FinancialDocumentsScreen::documentRow(const FinancialDocument& d, const QDateTime& now)
{
    const ColorScheme& s = AppTheme::current().scheme;
    // Two deadlines are measured: the due date chooses the countdown line, the last payable date
    // decides the badge. A note due 2 days ago and payable until tomorrow gives -2 and 1, so it
    // reads "Vadesi geçti" without "GECİKTİ".
    const qint64 daysToDue = daysBetween(now, d.dueDate);
    const bool late = !d.isPaid && daysBetween(now, d.lastPayableDate()) < 0;
    RecordRow r;
    r.key = QStringLiteral("kayit-") + d.id;
    r.glyph = d.docType == FinancialDocType::senet ? QStringLiteral("description") : QStringLiteral("receipt_long");
    r.stripe = d.isPaid ? kPaidStripe : kUnpaidStripe;
    r.background = s.surfaceContainerLow;
    r.titleLead = financialDocTypeLabel(d.docType);
    r.title = d.supplierNameFallback;
    if (late)
        r.titleBadge = QStringLiteral("GECİKTİ");
    QString due = QStringLiteral("Vade: ") + formatDateLong(d.dueDate);
    if (d.amount)
        due += QStringLiteral(" · ") + formatMoneyDisplay(*d.amount);
    r.lines.push_back({due, s.onSurfaceVariant});
    // An unpaid document gets one of three countdown lines, and a promissory note also its last
    // payable day. A paid one without a payment date keeps just the due line.
    if (!d.isPaid) {
        if (daysToDue < 0)
            r.lines.push_back({QStringLiteral("Vadesi geçti"), s.error, true});
        else if (daysToDue == 0)
            r.lines.push_back({QStringLiteral("Ödeme günü bugün"), s.outline, true});
        else
            r.lines.push_back({QStringLiteral("Ödemeye %1 gün kaldı").arg(daysToDue), s.outline, true});
        if (d.docType == FinancialDocType::senet)
            r.lines.push_back(
                {QStringLiteral("3 gün esneklikle son ödeme: ") + formatDateLong(d.lastPayableDate()), QColor()});
    } else if (d.paidAt) {
        r.lines.push_back({QStringLiteral("Ödendi: ") + formatDateLong(*d.paidAt), QColor()});
    }
    r.toggleGlyph = d.isPaid ? QStringLiteral("check_circle") : QStringLiteral("check_circle_outline");
    r.toggleColor = d.isPaid ? kPaidStripe : s.outline;
    // The tooltip names what a tap will do, whereas the glyph and its colour show the present
    // state.
    r.toggleTooltip = d.isPaid ? QStringLiteral("Ödenmedi olarak işaretle") : QStringLiteral("Ödedim");
    r.stackedButtons = true;
    return r;
}

// Takes the documents by value because it sorts them. The sort is stable, so documents due at the
// same moment keep the order they came in, which for the export is pending, recent, archived.
std::vector<QStringList> FinancialDocumentsScreen::tableRows(std::vector<FinancialDocument> documents)
{
    std::stable_sort(documents.begin(), documents.end(),
                     [](const auto& a, const auto& b) { return a.dueDate > b.dueDate; });
    std::vector<QStringList> rows;
    rows.reserve(documents.size());
    for (const FinancialDocument& d : documents)
        rows.push_back({financialDocTypeLabel(d.docType), d.supplierNameFallback, d.dueDate.toString(u"dd.MM.yyyy"),
                        d.amount ? formatMoneyDisplay(*d.amount) : QStringLiteral("-"),
                        d.isPaid ? QStringLiteral("Ödendi") : QStringLiteral("Bekliyor")});
    return rows;
}

QByteArray FinancialDocumentsScreen::buildPdf(const std::vector<FinancialDocument>& documents, const QDateTime& now)
{
    // The headings must stay in the order of the five cells that tableRows puts in each row.
    const QStringList heads{QStringLiteral("Tür"), QStringLiteral("Depo/Firma"), QStringLiteral("Vade"),
                            QStringLiteral("Tutar"), QStringLiteral("Durum")};
    return buildTablePdf(heads, tableRows(documents), QStringLiteral("Oluşturulma: ") + formatDateLong(now),
                         QStringLiteral("Çek/Senet Takibi"));
}

QCoro::Task<> FinancialDocumentsScreen::exportPdf()
{
    // Every document, whatever the search.
    std::vector<FinancialDocument> all = m_pending;
    all.insert(all.end(), m_recent.begin(), m_recent.end());
    all.insert(all.end(), m_archived.begin(), m_archived.end());
    // The builder owns its documents, so a reload during the export cannot change them, and the
    // creation date is read when the builder runs. buildPdf is static and needs nothing from the
    // screen.
    return exportFinancePdf(
        this, [all = std::move(all)] { return buildPdf(all, TrClock::now()); }, QStringLiteral("cek_senet_takibi.pdf"));
}

QCoro::Task<> FinancialDocumentsScreen::openForm(std::optional<FinancialDocument> document)
{
    // The screen may be destroyed while the form is open, so after the wait it is reached through
    // this guard alone. The reload follows however the form was closed, saved or not.
    QPointer<FinancialDocumentsScreen> self(this);
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    auto* form = new FinancialDocumentFormScreen(std::move(document));
    co_await shell->push(form);
    if (self)
        self->reload();
}

// The document is a by-value parameter, so the coroutine keeps its own copy while the question is
// open, even if the rows are rebuilt meanwhile.
QCoro::Task<> FinancialDocumentsScreen::confirmRemove(FinancialDocument document)
{
    QPointer<FinancialDocumentsScreen> self(this);
    const QString label = kDeleteLabel;
    const bool yes = co_await showDeleteConfirm(this, label);
    if (!yes || !self)
        co_return;
    // A failed deletion is shown in a message with the home directory masked, and the list is
    // reloaded all the same, so the rows match what is stored. Without a snack bar host the
    // message is dropped but the reload still happens.
    try {
        FinancialDocumentRepository().remove(document.id);
    } catch (...) {
        if (SnackBarHost* host = SnackBarHost::of(self))
            host->showMessage(QLatin1Char('"') + label + QStringLiteral("\" silinemedi: ")
                              + maskHomeDir(exceptionText(std::current_exception())));
        self->reload();
        co_return;
    }
    self->reload();
}

} // namespace rudo
