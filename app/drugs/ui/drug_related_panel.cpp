/*
 * Shows the notes of other modules that concern one drug, in a card that is drawn first and filled
 * later. The constructor builds the frame and a loading state, then a zero timer starts load(),
 * which waits for the search indexes, runs the context builder and keeps its result in m_context.
 * showState() replaces the page under the heading with the loading, error, empty or section view.
 * The rows and buttons of that page start coroutines that open further screens, reading m_context
 * and m_drug.
 */
#include "drugs/ui/drug_related_panel.h"

#include "accounts/auth_controller.h"
#include "accounts/user_access.h"
#include "drugs/interaction_index.h"
#include "drugs/ui/drug_note_opener.h"
#include "drugs/ui/prescription_check_screen.h"
#include "drugs/ui/rx_widgets.h"
#include "notes/search_warmup.h"
#include "notes/ui/related_notes_screen.h"
#include "reference/content_repository.h"
#include "reference/menu_repository.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/flow_layout.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"
#include "widgets/tappable_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace rudo {
namespace {

// Default context builder: matches the drug against the content list, the menus and the
// interaction rules as they stand at the call. load() calls it after the wait for the indexes.
DrugContext contextFromReference(const PaidDrug& drug)
{
    return buildDrugContext(drug, ContentRepository::allList(), MenuRepository::allList(),
                            InteractionIndex::instance().rules());
}

} // namespace

// An empty build function selects contextFromReference, so m_build can be called later without a
// check.
DrugRelatedPanel::DrugRelatedPanel(PaidDrug drug, QWidget* parent, ContextBuilder build)
    : QFrame(parent), m_drug(std::move(drug)), m_build(build ? std::move(build) : ContextBuilder(&contextFromReference))
{
    setObjectName(QStringLiteral("drug-related"));
    rxCard(nullptr, this);
    const ColorScheme& s = AppTheme::current().scheme;
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(14, 12, 14, 12);
    v->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(MaterialIcons::label(QStringLiteral("hub"), 22, s.primary, this));
    QLabel* title = textLabel(QStringLiteral("İlgili bilgiler (diğer modüller)"), 15, this);
    TextScale::setFont(title, 15, QFont::ExtraBold);
    head->addWidget(title, 1);
    v->addLayout(head);
    // Keeps a fixed place under the heading for the changing page. It must exist before
    // showState() is called below.
    m_body = new QVBoxLayout;
    m_body->setSpacing(8);
    v->addLayout(m_body);

    showState(true);
    // After the card is drawn, once per panel.
    QPointer<DrugRelatedPanel> self(this);
    // The zero delay lets the constructor return before load() begins its work. The timer is bound
    // to this panel, so nothing is called if the panel is destroyed first.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->load();
    });
}

// Fills the card: at most one wait, then the builder, then a redraw. The panel can be destroyed
// during the wait, so from there on members are reached through self, after a check.
QCoro::Task<> DrugRelatedPanel::load()
{
    QPointer<DrugRelatedPanel> self(this);
    std::optional<DrugContext> context;
    try {
        // build keeps the Completer alive for the length of the wait. With nothing to wait for,
        // the coroutine goes straight on.
        if (std::optional<Completer<>> build = prepareAppSearchIndexes()) {
            co_await build->future();
            if (!self)
                co_return;
        }
        // A throw from the wait or from the builder ends the same way: an empty context, which
        // becomes the error page instead of leaving a task that nobody awaits.
        context = self->m_build(self->m_drug);
    } catch (...) {
        context.reset();
    }
    if (!self)
        co_return;
    // m_failed is derived from m_context and showState() reads both, so they are set in this order
    // before the redraw.
    self->m_context = std::move(context);
    self->m_failed = !self->m_context;
    self->showState(false);
}

void DrugRelatedPanel::showState(bool loading)
{
    m_loading = loading;
    // Null on the first call, from the constructor; later it is the page to replace.
    if (m_content) {
        // Out of the tree at once, so a lookup by key finds only the new page.
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    auto* col = new QVBoxLayout(m_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    m_body->addWidget(m_content);
    const ColorScheme& s = AppTheme::current().scheme;

    if (loading) {
        auto* bar = new QProgressBar(m_content);
        bar->setObjectName(QStringLiteral("drug-related-loading"));
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(4);
        col->addWidget(bar);
        return;
    }
    if (m_failed || !m_context) {
        QLabel* error = textLabel(QString::fromUtf16(kErrorText), 13.5, m_content, QStringLiteral("muted"));
        error->setObjectName(QStringLiteral("drug-related-error"));
        col->addWidget(error);
        return;
    }
    const DrugContext& context = *m_context;
    // No return here, unlike the loading and error states: the button row still follows the
    // message, so a drug without notes can be searched for or checked.
    if (context.sections.empty()) {
        QLabel* empty = textLabel(QString::fromUtf16(kEmptyText), 13.5, m_content, QStringLiteral("muted"));
        empty->setObjectName(QStringLiteral("drug-related-empty"));
        col->addWidget(empty);
    }
    QPointer<DrugRelatedPanel> self(this);
    for (const DrugSection& section : context.sections) {
        auto* box = new QWidget(m_content);
        box->setObjectName(QStringLiteral("drug-section-") + section.def.key);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 4, 0, 0);
        v->setSpacing(2);
        // The figure is section.count, not the number of rows drawn below: title X with count 12
        // reads "X (12)" even when fewer hits are listed.
        QLabel* heading = textLabel(section.def.title + QStringLiteral(" (") + QString::number(section.count) + u')',
                                    13, box, QStringLiteral("primary"));
        TextScale::setFont(heading, 13, QFont::ExtraBold);
        v->addWidget(heading);
        for (const DrugHit& hit : section.hits) {
            // Copied for the click handler, so that a tap does not depend on m_context staying as
            // it is.
            const ContentItem item = hit.item;
            auto* row = new TappableFrame(box, [self, item] {
                if (self)
                    self->openHit(item);
            });
            row->setObjectName(QStringLiteral("drug-related-hit"));
            auto* rv = new QVBoxLayout(row);
            rv->setContentsMargins(8, 4, 8, 4);
            rv->setSpacing(0);
            QLabel* title = textLabel(item.title, 13.5, row);
            rxLimitLines(title, 2);
            rv->addWidget(title);
            QLabel* path = textLabel(hit.path, 11, row, QStringLiteral("muted"));
            rxLimitLines(path, 2);
            rv->addWidget(path);
            v->addWidget(row);
        }
        col->addWidget(box);
    }

    auto* buttonRow = new QWidget(m_content);
    auto* buttons = new FlowLayout(buttonRow);
    // Without a main keyword there is nothing to hand to the search screen, so the button is left
    // out. openRelatedNotes() tests this again because it is public.
    if (!context.mainKeywords.isEmpty()) {
        auto* search = new QPushButton(MaterialIcons::icon(QStringLiteral("search"), s.primary, 18),
                                       QStringLiteral("Tüm ilgili notları ara"), buttonRow);
        search->setObjectName(QStringLiteral("drug-related-search"));
        search->setCursor(Qt::PointingHandCursor);
        TextScale::setFont(search, 13.5, QFont::DemiBold);
        search->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 18px; color: %2;"
                                             " padding: 7px 14px; background: transparent; }")
                                  .arg(rgb(s.outline), rgb(s.primary)));
        connect(search, &QPushButton::clicked, this, [self] {
            if (self)
                self->openRelatedNotes();
        });
        buttons->addWidget(search);
    }
    const bool loggedIn = AuthController::instance().currentUser().has_value();
    if (UserAccess::instance().isEnabledFor(AppFeature::prescriptionCheck, loggedIn)) {
        auto* check = new QPushButton(MaterialIcons::icon(QStringLiteral("checklist"), s.onPrimary, 18),
                                      QStringLiteral("Reçete kontrolü"), buttonRow);
        check->setObjectName(QStringLiteral("drug-related-check"));
        check->setCursor(Qt::PointingHandCursor);
        TextScale::setFont(check, 13.5, QFont::DemiBold);
        check->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 18px; color: %1;"
                                            " padding: 8px 14px; background: %2; }")
                                 .arg(rgb(s.onPrimary), rgb(s.primary)));
        connect(check, &QPushButton::clicked, this, [self] {
            if (self)
                self->openPrescriptionCheck();
        });
        buttons->addWidget(check);
    }
    col->addWidget(buttonRow);
}

QCoro::Task<> DrugRelatedPanel::openRelatedNotes()
{
    if (!m_context || m_context->mainKeywords.isEmpty())
        co_return;
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    // The title is the trimmed active substance, or the drug's name when the substance is missing
    // or blank. The search itself gets the first main keyword alone.
    const QString substance = m_drug.activeSubstance.value_or(QString()).trimmed();
    const QString title = substance.isEmpty() ? m_drug.name : substance;
    co_await shell->push(new RelatedNotesScreen(title, m_context->mainKeywords.first()));
}

QCoro::Task<> DrugRelatedPanel::openPrescriptionCheck()
{
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    co_await shell->push(new PrescriptionCheckScreen(m_drug));
}

// item is taken by value, so the coroutine owns it during the wait. With a context the main
// keywords are passed for highlighting, otherwise an empty list.
QCoro::Task<> DrugRelatedPanel::openHit(ContentItem item)
{
    const QStringList highlight = m_context ? m_context->mainKeywords : QStringList();
    co_await openDrugNote(this, std::move(item), highlight);
}

} // namespace rudo
