/*
 * Lists court decisions found by keyword and lets the user open one at its source, hide it, or
 * carry it into a new case form. The screen starts from the service's stored candidates; search
 * replaces them with those of a new scan, and redraw rebuilds the result area from the members and
 * the service's set of seen keys. Card buttons carry a candidate's key, and find looks it up again
 * on each press, since a scan can replace the vector in between. Transfer marks the candidate seen
 * before it opens the form, so a write that fails stops it there.
 */
#include "central/ui/case_candidates_screen.h"

#include "central/ui/legal_case_form_screen.h"
#include "core/background_tasks.h"
#include "core/court_sites.h"
#include "core/safe_link.h"
#include "core/tr_date.h"
#include "core/url_launcher.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/flow_layout.h"
#include "widgets/material_icons.h"
#include "widgets/save_error.h"
#include "widgets/screen_layout.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace rudo {
namespace {

constexpr int kColumnWidth = 760;
// The periods offered as chips, in months back from today; windowStart turns the chosen one into a
// date.
const int kPeriods[] = {6, 12, 24};

QString chipStyle()
{
    const ColorScheme& s = AppTheme::current().scheme;
    return QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: 8px;"
                          " padding: 6px 14px; }"
                          "QPushButton:checked { background: %3; color: %4; border-color: %3; }")
        .arg(rgb(s.onSurface), rgb(s.outline), rgb(s.primaryContainer), rgb(s.onPrimaryContainer));
}

QPushButton* actionButton(const QString& text, const QString& icon, const QString& key, QWidget* parent)
{
    const ColorScheme& s = AppTheme::current().scheme;
    auto* button = new QPushButton(text, parent);
    button->setObjectName(key);
    button->setIcon(MaterialIcons::icon(icon, s.primary, 18));
    button->setCursor(Qt::PointingHandCursor);
    TextScale::setFont(button, 13.5, QFont::DemiBold);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none;"
                                         " padding: 6px 10px; border-radius: 8px; }"
                                         "QPushButton:hover { background: %2; }")
                              .arg(rgb(s.primary), rgba(s.primary, 0.08)));
    return button;
}

// Does nothing when the widget has no snack bar host, so callers need no check of their own.
void snack(QWidget* context, const QString& text, int ms = SnackBarHost::kDefaultDurationMs)
{
    if (SnackBarHost* host = SnackBarHost::of(context))
        host->showMessage(text, ms);
}

} // namespace

// Counts in whole months from year 0, so stepping back over a new year needs no special case. For
// 15 March 2025 and 6 months the index is 2025 * 12 + 2 - 6 = 24296, which gives the year 2024,
// the month 8 + 1 = 9 and so 15 September 2024.
QDate CaseCandidatesScreen::windowStart(const QDate& today, int months)
{
    const int index = today.year() * 12 + (today.month() - 1) - months;
    const QDate first(index / 12, index % 12 + 1, 1);
    // Adding days to the first of the month gives a valid date even when the target month is
    // shorter. 31 August 2025 less 6 months becomes 1 February plus 30 days, which is 3 March
    // 2025.
    return first.addDays(today.day() - 1);
}

// Fills in what identifies the decision and where it was found. The remaining fields keep their
// defaults, because the summary and the conclusions are for the user to write in the form.
LegalCase CaseCandidatesScreen::recordOf(const CaseCandidate& candidate)
{
    LegalCase record;
    record.title = candidate.citation();
    record.caseType = QStringLiteral("İdari Davalar (SGK, İl Sağlık Müdürlüğü, TİTCK)");
    record.court = candidate.court;
    record.caseNo = candidate.caseNo;
    record.decisionNo = candidate.decisionNo;
    record.decisionDate = candidate.date;
    record.source = QStringLiteral("Danıştay Karar Arama: ") + candidate.url();
    return record;
}

CaseCandidatesScreen::CaseCandidatesScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("caseCandidatesScreen"));
    const CaseCandidateService& service = CaseCandidateService::instance();
    // Shows what the service has stored; opening the screen does not start a scan.
    m_candidates = service.cached();
    m_lastScan = service.lastScan();
    const ColorScheme& s = AppTheme::current().scheme;

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("Dava Adayları (Danıştay)"), this));
    ColumnStyle style;
    style.margins = QMargins(16, 16, 16, 24);
    style.spacing = 10;
    QVBoxLayout* column = scrollColumn(this, kColumnWidth, style);
    // The widget that carries the column's layout. The controls below take it as parent, so they
    // belong to the column's content and not to the screen itself.
    QWidget* host = column->parentWidget();

    auto* intro = textLabel(
        QStringLiteral("Danıştay Karar Arama'nın herkese açık arama hizmetinden, anahtar sözcüklere "
                       "göre en yeni kararlar. Bir kararı kaynağında okuyup uygun bulursanız "
                       "\"Forma aktar\" ile künyesi dolu bir kayıt açılır; özeti ve çıkarımları siz "
                       "yazarsınız."),
        12.5, host, QStringLiteral("muted"));
    intro->setObjectName(QStringLiteral("case-intro"));
    column->addWidget(intro);

    column->addWidget(
        textLabel(QStringLiteral("Anahtar sözcükler (virgülle, en çok 4)"), 12.5, host, QStringLiteral("muted")));
    m_keywords = new QLineEdit(CaseCandidateService::defaultKeywords().join(QStringLiteral(", ")), host);
    m_keywords->setObjectName(QStringLiteral("case-keywords"));
    m_keywords->setAccessibleName(QStringLiteral("Anahtar sözcükler (virgülle, en çok 4)"));
    TextScale::setFont(m_keywords, 14);
    // Enter searches also while a search runs; the one that ends last is shown.
    connect(m_keywords, &QLineEdit::returnPressed, this,
            [this] { startDetached(search(), QStringLiteral("CaseCandidatesScreen.search")); });
    column->addWidget(m_keywords);

    auto* chipRow = new QHBoxLayout;
    chipRow->setSpacing(8);
    for (int months : kPeriods) {
        auto* chip = new QPushButton(QStringLiteral("Son %1 ay").arg(months), host);
        chip->setObjectName(QStringLiteral("case-months-%1").arg(months));
        chip->setCheckable(true);
        // The chip that matches the initial m_months starts checked, so the row shows the period a
        // search would use.
        chip->setChecked(months == m_months);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(chipStyle());
        TextScale::setFont(chip, 13);
        // Choosing a period only stores it; the next search uses it.
        connect(chip, &QPushButton::clicked, this, [this, months] { setMonths(months); });
        chipRow->addWidget(chip);
        m_chips << chip;
    }
    chipRow->addStretch(1);
    column->addLayout(chipRow);

    m_search = new QPushButton(QStringLiteral("Ara"), host);
    m_search->setObjectName(QStringLiteral("case-search"));
    m_search->setIcon(MaterialIcons::icon(QStringLiteral("search"), s.onPrimary, 18));
    m_search->setCursor(Qt::PointingHandCursor);
    m_search->setMinimumHeight(44);
    TextScale::setFont(m_search, 14, QFont::DemiBold);
    m_search->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
                       " padding: 8px 24px; }"
                       "QPushButton:disabled { background: %3; color: %4; }")
            .arg(rgb(s.primary), rgb(s.onPrimary), rgba(s.onSurface, 0.12), rgba(s.onSurface, 0.38)));
    connect(m_search, &QPushButton::clicked, this,
            [this] { startDetached(search(), QStringLiteral("CaseCandidatesScreen.search")); });
    column->addWidget(m_search, 0, Qt::AlignLeft);

    m_progress = new QProgressBar(host);
    m_progress->setObjectName(QStringLiteral("case-progress"));
    // An empty range makes the bar a moving busy indicator, as a scan reports no progress to this
    // screen.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    m_progress->hide();
    column->addWidget(m_progress);

    // A lasting holder for the results. redraw swaps the one widget inside it, so the controls
    // above, with the typed keywords, are left alone.
    m_results = new QWidget(host);
    m_resultsColumn = new QVBoxLayout(m_results);
    m_resultsColumn->setContentsMargins(0, 0, 0, 0);
    m_resultsColumn->setSpacing(10);
    column->addWidget(m_results);

    column->addSpacing(8);
    auto* cassation = new QPushButton(QStringLiteral("Yargıtay Karar Arama'yı aç (elle)"), host);
    cassation->setObjectName(QStringLiteral("case-yargitay"));
    cassation->setIcon(MaterialIcons::icon(QStringLiteral("gavel"), s.primary, 18));
    cassation->setCursor(Qt::PointingHandCursor);
    TextScale::setFont(cassation, 14, QFont::DemiBold);
    cassation->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                                            " border-radius: 12px; padding: 8px 18px; }")
                                 .arg(rgb(s.primary), rgb(s.outline)));
    connect(cassation, &QPushButton::clicked, this, [this] {
        const std::optional<QString> link = safeHttpLink(CourtSites::cassationSearch());
        // A missing link and a failed launch end in the same message; the order keeps the empty
        // optional from being read.
        if (!link || !UrlLauncher::open(QUrl(*link)))
            snack(this, QStringLiteral("Bağlantı açılamadı."), 4000);
    });
    column->addWidget(cassation, 0, Qt::AlignLeft);
    auto* footnote = textLabel(QStringLiteral("Karar metinleri anonimleştirilmiş olsa da, bir kaydı yayımlamadan önce "
                                              "kişisel verileri (taraf adı, T.C. kimlik no) kontrol edin. Yargıtay "
                                              "araması tarihe göre süzülemediği için otomatik taranmaz."),
                               12, host, QStringLiteral("muted"));
    footnote->setObjectName(QStringLiteral("case-footnote"));
    column->addWidget(footnote);
    column->addStretch(1);

    // Comes last, because it uses the search button, the progress bar and the results column made
    // above.
    redraw();
}

// The chips are checkable and in no exclusive group, so a click toggles only the one pressed.
// Setting each of them again leaves just the chosen one checked, also when the user clicks the one
// that already was. setChecked does not emit clicked, so this does not call itself.
void CaseCandidatesScreen::setMonths(int months)
{
    m_months = months;
    for (QPushButton* chip : m_chips)
        chip->setChecked(chip->objectName() == QStringLiteral("case-months-%1").arg(months));
}

// The candidates to show, in their stored order: all of them when seen ones are wanted, otherwise
// those whose key is not in the service's seen set.
std::vector<CaseCandidate> CaseCandidatesScreen::listed() const
{
    if (m_showSeen)
        return m_candidates;
    const QSet<QString> seen = CaseCandidateService::instance().seen();
    std::vector<CaseCandidate> out;
    for (const CaseCandidate& c : m_candidates)
        if (!seen.contains(c.key()))
            out.push_back(c);
    return out;
}

// The pointer leads into m_candidates and is valid only until a finished scan replaces that
// vector, so use it at once and do not keep it. Null for a key that is no longer listed.
const CaseCandidate* CaseCandidatesScreen::find(const QString& key) const
{
    for (const CaseCandidate& c : m_candidates)
        if (c.key() == key)
            return &c;
    return nullptr;
}

// Builds one card. The index only makes the object names distinct within this drawing; the actions
// go by key, because positions shift when a card is hidden or a scan ends.
QWidget* CaseCandidatesScreen::card(const CaseCandidate& c, int index, bool isNew, QWidget* parent)
{
    const ColorScheme& s = AppTheme::current().scheme;
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("case-card-%1").arg(index));
    // The selector names this frame's id. QLabel is itself a QFrame, so a plain QFrame rule would
    // put the border around the labels inside as well.
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                             .arg(frame->objectName(), rgb(s.surfaceContainerLow), rgb(s.outlineVariant)));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 10, 10, 6);
    column->setSpacing(4);

    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    auto* court = textLabel(c.court, 14.5, frame);
    court->setObjectName(QStringLiteral("case-court"));
    TextScale::setFont(court, 14.5, QFont::Bold);
    head->addWidget(court, 1);
    if (isNew) {
        auto* chip = plainLabel(QStringLiteral("Yeni"), 11, frame, QFont::Bold);
        chip->setObjectName(QStringLiteral("case-new"));
        chip->setStyleSheet(
            QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; padding: 2px 8px; }")
                .arg(rgb(s.tertiary), rgb(s.surface)));
        head->addWidget(chip, 0, Qt::AlignTop);
    }
    column->addLayout(head);

    QString numbers = QStringLiteral("E. ") + c.caseNo + QStringLiteral(" · K. ") + c.decisionNo;
    // A decision without a date shows its two numbers only.
    if (c.date)
        numbers += QStringLiteral(" · ") + formatDateShort(c.date->startOfDay());
    auto* line = textLabel(numbers, 13.5, frame, QStringLiteral("primary"));
    line->setObjectName(QStringLiteral("case-numbers"));
    column->addWidget(line);
    auto* keyword = textLabel(QStringLiteral("Anahtar sözcük: ") + c.keyword, 12, frame, QStringLiteral("muted"));
    keyword->setObjectName(QStringLiteral("case-keyword"));
    column->addWidget(keyword);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(4);
    // Copied so that the lambdas below own it; c refers to an element that may be gone by the time
    // a button is pressed.
    const QString key = c.key();
    QPushButton* open = actionButton(QStringLiteral("Kararı aç"), QStringLiteral("open_in_new"),
                                     QStringLiteral("case-open-%1").arg(index), frame);
    // this-> is needed because the local button hides the method of the same name; the same holds
    // for transfer and ignore below.
    connect(open, &QPushButton::clicked, this, [this, key] { this->open(key); });
    actions->addWidget(open);
    QPushButton* transfer = actionButton(QStringLiteral("Forma aktar"), QStringLiteral("post_add"),
                                         QStringLiteral("case-transfer-%1").arg(index), frame);
    connect(transfer, &QPushButton::clicked, this, [this, key] { this->transfer(key); });
    actions->addWidget(transfer);
    // A seen candidate, listed when the user asks for those too, has nothing left to ignore.
    if (isNew) {
        QPushButton* ignore = actionButton(QStringLiteral("Yoksay"), QStringLiteral("visibility_off"),
                                           QStringLiteral("case-ignore-%1").arg(index), frame);
        connect(ignore, &QPushButton::clicked, this, [this, key] { this->ignore(key); });
        actions->addWidget(ignore);
    }
    actions->addStretch(1);
    column->addLayout(actions);
    return frame;
}

// Rebuilds the result area in full from the current state. Call it after each change to m_running,
// m_candidates, m_errors, m_lastScan, m_showSeen or the seen set, as nothing else refreshes the
// view.
void CaseCandidatesScreen::redraw()
{
    // The button is off while any search runs. m_running is a count because Enter can start a
    // second search during the first.
    m_search->setEnabled(m_running == 0);
    m_progress->setVisible(m_running > 0);

    const ColorScheme& s = AppTheme::current().scheme;
    // The old views may be the sender of the signal that led here.
    auto* fresh = new QWidget(m_results);
    auto* column = new QVBoxLayout(fresh);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // One box for each keyword that failed, above the results, so the hits of the other keywords
    // still show below.
    for (const auto& [keyword, message] : m_errors) {
        auto* box = textLabel(QStringLiteral("\"") + keyword + QStringLiteral("\" için arama başarısız: ") + message,
                              13, fresh);
        box->setObjectName(QStringLiteral("case-error-") + keyword);
        box->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 10px; }")
                               .arg(rgb(s.errorContainer), rgb(s.onErrorContainer)));
        column->addWidget(box);
    }

    // Read once for the whole drawing, so the count in the summary and the marks on the cards rest
    // on the same set. The count covers all candidates, whether or not seen ones are shown.
    const QSet<QString> seen = CaseCandidateService::instance().seen();
    int unseen = 0;
    for (const CaseCandidate& c : m_candidates)
        if (!seen.contains(c.key()))
            ++unseen;
    const QString summaryText = m_lastScan ? QStringLiteral("%1 karar · %2 yeni · son tarama %3")
                                                 .arg(m_candidates.size())
                                                 .arg(unseen)
                                                 .arg(formatDateTimeShort(*m_lastScan))
                                           : QStringLiteral("Henüz tarama yapılmadı.");
    auto* summary = textLabel(summaryText, 14, fresh);
    summary->setObjectName(QStringLiteral("case-summary"));
    TextScale::setFont(summary, 14, QFont::Bold);
    column->addWidget(summary);

    auto* showSeen = new QCheckBox(QStringLiteral("Görülenleri de göster"), fresh);
    showSeen->setObjectName(QStringLiteral("case-show-seen"));
    // Set before the signal is connected. Done after it, a checked box would emit toggled, which
    // redraws and builds another checked box, without end.
    showSeen->setChecked(m_showSeen);
    TextScale::setFont(showSeen, 14);
    connect(showSeen, &QCheckBox::toggled, this, [this](bool on) {
        m_showSeen = on;
        redraw();
    });
    column->addWidget(showSeen);

    const std::vector<CaseCandidate> shown = listed();
    // Before the first scan the summary already says that none was made, so this note would add
    // nothing.
    if (shown.empty() && m_lastScan) {
        auto* empty = textLabel(QStringLiteral("Gösterilecek yeni aday yok."), 14, fresh, QStringLiteral("muted"));
        empty->setObjectName(QStringLiteral("case-empty"));
        empty->setAlignment(Qt::AlignHCenter);
        column->addWidget(empty);
    }
    for (std::size_t i = 0; i < shown.size(); ++i)
        column->addWidget(card(shown[i], static_cast<int>(i), !seen.contains(shown[i].key()), fresh));

    // Runs after the new content is complete.
    while (QLayoutItem* item = m_resultsColumn->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            // deleteLater waits for the event loop, so the old content has to be hidden now or it
            // would stay visible for a moment beside the new.
            old->hide();
            old->deleteLater();
        }
        // takeAt hands over the layout item, which does not own its widget; each is released on
        // its own.
        delete item;
    }
    m_resultsColumn->addWidget(fresh);
}

// Scans for the typed keywords and shows the outcome. The keywords and the start date are fixed
// before the wait, so edits made meanwhile count for the next search only.
QCoro::Task<> CaseCandidatesScreen::search()
{
    // Splits at commas and drops blank parts: "a, , b" gives "a" and "b". With nothing left the
    // search ends before it changes any state.
    QStringList keywords;
    for (const QString& part : m_keywords->text().split(QLatin1Char(',')))
        if (!part.trimmed().isEmpty())
            keywords << part.trimmed();
    if (keywords.isEmpty())
        co_return;
    // The screen may be closed while the scan runs; after the wait, members are reached only
    // through this pointer.
    QPointer<CaseCandidatesScreen> self(this);
    ++m_running;
    // Shows the busy state before the wait begins.
    redraw();
    const QDate since = windowStart(TrClock::now().date(), m_months);
    std::optional<CaseScan> result;
    std::exception_ptr failure;
    try {
        CaseScan scan = co_await CaseCandidateService::instance().scan(keywords, since);
        result = std::move(scan);
    } catch (...) {
        // Kept instead of handled here, so that the count and the view are put right first and the
        // exception still goes on afterwards, even when the screen is gone.
        failure = std::current_exception();
    }
    if (self) {
        --self->m_running;
        // A finished scan replaces the candidates and errors as a whole. A failed one leaves the
        // earlier results and scan time in place.
        if (result) {
            self->m_candidates = std::move(result->items);
            self->m_errors = std::move(result->errors);
            self->m_lastScan = result->at;
        }
        self->redraw();
    }
    // Any other failure goes on to the error handling of detached work.
    if (failure)
        std::rethrow_exception(failure);
}

// Marks the candidate seen and returns whether that was stored. Only then is the view redrawn,
// where the card drops out unless seen ones are shown; otherwise it stays as it was.
bool CaseCandidatesScreen::ignore(const QString& key)
{
    const bool stored = guardedWriteSync(this, [&] { CaseCandidateService::instance().markSeen({key}); });
    if (stored)
        redraw();
    return stored;
}

void CaseCandidatesScreen::transfer(const QString& key)
{
    const CaseCandidate* candidate = find(key);
    if (!candidate)
        return;
    // Built as a value before the write and the redraw, so the form does not depend on the pointer
    // into m_candidates.
    const LegalCase record = recordOf(*candidate);
    // The form opens only once the mark is stored, so a transferred decision does not come back as
    // new.
    if (!ignore(key))
        return;
    // The form is created only when there is a shell to take it. The push runs detached, so this
    // method does not wait for the form to close.
    if (AppShell* shell = AppShell::of(this))
        startDetached(shell->push(new LegalCaseFormScreen(std::nullopt, record)),
                      QStringLiteral("CaseCandidatesScreen.transfer"));
}

// Opens the decision at its source and leaves it unseen, so reading it does not remove it from the
// list.
void CaseCandidatesScreen::open(const QString& key)
{
    const CaseCandidate* candidate = find(key);
    if (!candidate)
        return;
    const std::optional<QString> link = safeHttpLink(candidate->url());
    if (!link || !UrlLauncher::open(QUrl(*link)))
        snack(this, QStringLiteral("Bağlantı açılamadı."), 4000);
}

} // namespace rudo
