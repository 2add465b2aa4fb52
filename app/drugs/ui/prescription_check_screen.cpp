/*
 * Builds a page where the drugs of one prescription are collected and checked against the app's
 * drug, interaction and reimbursement data, with points to tick by hand. Typing in the field runs
 * search(), a tap on a result starts add(), and add() stores the drug together with a context
 * built once for it. Colour, alcohol, foods, ticks and fold states live in members; the setters
 * change one of them and call rebuild(), which throws the old body away and derives the
 * checklists, summary and interaction cards anew. Nothing is therefore kept in the body's widgets
 * that a redraw must preserve. The field and its result rows lie outside that body and are redrawn
 * by rebuildResults().
 */
#include "drugs/ui/prescription_check_screen.h"

#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "drugs/interaction_index.h"
#include "drugs/interaction_mechanisms.h"
#include "drugs/paid_drug_repository.h"
#include "drugs/ui/drug_note_opener.h"
#include "drugs/ui/rx_widgets.h"
#include "notes/search_warmup.h"
#include "reference/content_repository.h"
#include "reference/menu_repository.h"
#include "system/usage_service.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/choice_chip.h"
#include "widgets/flow_layout.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"
#include "widgets/tappable_frame.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace rudo {
namespace {

// The context builder used when the constructor is given none. It passes the full content and menu
// lists and the interaction rules, so add() first waits for the search indexes and then calls it
// once for each newly added drug, keeping the result in m_contexts.
DrugContext checkContextFromReference(const PaidDrug& drug)
{
    return buildDrugContext(drug, ContentRepository::allList(), MenuRepository::allList(),
                            InteractionIndex::instance().rules());
}

QLabel* heading(const QString& text, QWidget* parent)
{
    QLabel* label = textLabel(text, 15, parent);
    TextScale::setFont(label, 15, QFont::ExtraBold);
    return label;
}

// Sets the font a second time because textLabel() takes a size but no weight here; heading() does
// the same at the fixed size 15.
QLabel* boldLabel(const QString& text, double size, QWidget* parent)
{
    QLabel* label = textLabel(text, size, parent);
    TextScale::setFont(label, size, QFont::ExtraBold);
    return label;
}

// The info state leaves the switch and takes the icon after it, which also serves a value outside
// the enumerators. There is no default label, so a compiler can warn when a new state is not
// handled; stateColour() is built the same way and needs the same addition.
QString stateIcon(CheckState state)
{
    switch (state) {
    case CheckState::ok:
        return QStringLiteral("check_circle_outline");
    case CheckState::warn:
        return QStringLiteral("warning");
    case CheckState::manual:
        return QStringLiteral("fact_check");
    case CheckState::info:
        break;
    }
    return QStringLiteral("info_outline");
}

} // namespace

// The points that concern the whole prescription, not one drug. The first string of a pair is the
// id kept in m_ticked and used in the check box's object name, the second is the question shown.
// summaryText() counts the entries, so a new pair raises the total by itself. The list is built at
// the first call and handed out by reference.
const std::vector<std::pair<QString, QString>>& PrescriptionCheckScreen::handChecks()
{
    static const std::vector<std::pair<QString, QString>> checks = {
        {QStringLiteral("validity"), QStringLiteral("Reçete tarihi ve geçerlilik süresi içinde mi? (süre reçete "
                                                    "türüne göre değişir; ilgili mevzuata bakın)")},
        {QStringLiteral("signature"), QStringLiteral("Hekim kaşe/imzası ve kurum/protokol bilgileri tam mı?")},
        {QStringLiteral("patient"), QStringLiteral("Hasta kimliği ile reçetedeki ad-soyad/T.C. bilgisi uyuşuyor mu?")},
        {QStringLiteral("dose"), QStringLiteral("Doz, kullanım süresi ve ambalaj adedi reçetede ve SUT/prospektüs "
                                                "sınırlarında mı?")},
        {QStringLiteral("report"), QStringLiteral("Rapor gerekiyorsa rapor tarihi, süresi, tanı ve doz bilgisi "
                                                  "reçeteyle uyumlu mu?")},
        {QStringLiteral("counsel"), QStringLiteral("Hastaya kullanım şekli ve uyarılar anlatıldı mı?")},
    };
    return checks;
}

// The ellipsis comes on top of the limit: with length 5, "abcdefg" becomes "abcde…", six
// characters, while "abcde" is returned unchanged.
QString PrescriptionCheckScreen::cut(const QString& text, int length)
{
    return text.size() > length ? text.left(length) + u'…' : text;
}

// Colours the badges of both the pairwise interactions and the mechanism findings, so one severity
// looks the same in the two sections. An unknown severity gets the grey at the end.
QColor PrescriptionCheckScreen::severityColour(InteractionSeverity severity)
{
    switch (severity) {
    case InteractionSeverity::x:
        return QColor(0xB7, 0x1C, 0x1C);
    case InteractionSeverity::d:
        return QColor(0xE5, 0x39, 0x35);
    case InteractionSeverity::c:
        return QColor(0xF5, 0x7C, 0x00);
    case InteractionSeverity::b:
        return QColor(0x19, 0x76, 0xD2);
    case InteractionSeverity::a:
        return QColor(0x38, 0x8E, 0x3C);
    case InteractionSeverity::unknown:
        break;
    }
    return QColor(0x61, 0x61, 0x61);
}

QColor PrescriptionCheckScreen::stateColour(CheckState state)
{
    switch (state) {
    case CheckState::ok:
        return QColor(0x38, 0x8E, 0x3C);
    case CheckState::warn:
        return QColor(0xE6, 0x4A, 0x19);
    case CheckState::manual:
        return QColor(0x54, 0x6E, 0x7A);
    case CheckState::info:
        break;
    }
    return QColor(0x19, 0x76, 0xD2);
}

// An empty builder is replaced by checkContextFromReference, so m_build can be called without a
// test. The page is drawn empty first; a drug given here then goes through add() like a tapped
// one, and may appear only after the search indexes are ready.
PrescriptionCheckScreen::PrescriptionCheckScreen(std::optional<PaidDrug> drug, QWidget* parent, ContextBuilder build)
    : QWidget(parent), m_build(build ? std::move(build) : ContextBuilder(&checkContextFromReference))
{
    const QString title = QStringLiteral("Reçete Kontrol Asistanı");
    setObjectName(QStringLiteral("prescriptionCheckScreen"));
    setWindowTitle(title);
    const ColorScheme& s = AppTheme::current().scheme;

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(title, this));
    m_column = scrollColumn(this, QWIDGETSIZE_MAX, {QMargins(16, 16, 16, 16), Qt::Alignment(), false, 8, 1});
    // The widget the column lays out. The field, the result box and later each body are created on
    // it; rebuild() finds it again through the field's parent.
    QWidget* host = m_column->parentWidget();

    m_search = new QLineEdit(host);
    m_search->setObjectName(QStringLiteral("rx-search"));
    m_search->addAction(MaterialIcons::icon(QStringLiteral("search"), s.onSurfaceVariant, scaled(20)),
                        QLineEdit::LeadingPosition);
    m_search->setInputMethodHints(Qt::ImhNoPredictiveText);
    TextScale::setFont(m_search, 14);
    m_column->addWidget(m_search);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) { search(text); });

    m_resultsBox = new QWidget(host);
    m_resultRows = new QVBoxLayout(m_resultsBox);
    m_resultRows->setContentsMargins(0, 0, 0, 0);
    m_resultRows->setSpacing(0);
    m_column->addWidget(m_resultsBox);
    // This stretch must stay the last item of the column: rebuild() inserts the body at count() -
    // 1, directly before it. Without it the body would land above the result rows.
    m_column->addStretch(1);

    // Has to precede add(), whose redraw asks the repository for reimbursement data, and the first
    // search.
    PaidDrugRepository::instance().ensureLoaded();
    rebuild();
    if (drug)
        add(*drug);
}

// Reduces the drugs, in the order they were added, to what the interaction and mechanism checks
// compare. It is derived at each call, so it cannot lag behind m_drugs.
std::vector<DrugIdentity> PrescriptionCheckScreen::identities() const
{
    std::vector<DrugIdentity> out;
    for (const PaidDrug& d : m_drugs)
        out.push_back(identityOf(d.activeSubstance, d.atc, d.equivalentGroup, d.name));
    return out;
}

// Computes the items afresh from the drug, its stored context and the chosen prescription colour,
// which is why a colour change needs a redraw. A barcode that is not on the prescription yields an
// empty list. summaryText() and rebuild() both use it, so the counts match the cards shown.
std::vector<CheckItem> PrescriptionCheckScreen::checklist(const QString& barcode) const
{
    for (const PaidDrug& d : m_drugs) {
        if (d.barcode != barcode)
            continue;
        // A drug without a stored context is still checked, with an empty one.
        const auto it = m_contexts.find(barcode);
        return buildPrescriptionChecklist(d, it == m_contexts.end() ? DrugContext{} : it->second, m_colour,
                                          checklistData());
    }
    return {};
}

// Tells the checklist builder which data exist at all: reimbursement data, and at least one
// interaction rule. summaryText() uses the second flag to say that interaction data is missing
// where a count of 0 would read as a result.
ChecklistData PrescriptionCheckScreen::checklistData()
{
    return {PaidDrugRepository::instance().hasReimbursementData(), !InteractionIndex::instance().rules().empty()};
}

// One string serves as the entry in m_manualTicked and as the check box's object name. Barcode
// "123" and item "abc" give "rx-manual-123-abc"; the barcode keeps the same point of two drugs
// apart.
QString PrescriptionCheckScreen::manualKey(const QString& barcode, const QString& itemId)
{
    return QStringLiteral("rx-manual-") + barcode + u'-' + itemId;
}

// Counts the checklist items of all drugs by state, then adds the interactions and the points
// still to be ticked. One drug with 1 warning, 2 ok, 1 info and 1 manual item, nothing ticked,
// gives "1 uyarı · 2 uygun · 1 bilgi · elle işaretlenecek 7 / 7": the six hand checks plus the
// manual item. With fewer than two drugs the interaction part is left out.
QString PrescriptionCheckScreen::summaryText() const
{
    int warn = 0, ok = 0, info = 0, manual = 0, manualTicked = 0;
    for (const PaidDrug& d : m_drugs) {
        for (const CheckItem& item : checklist(d.barcode)) {
            if (item.state == CheckState::warn) {
                ++warn;
            } else if (item.state == CheckState::ok) {
                ++ok;
            } else if (item.state == CheckState::manual) {
                ++manual;
                // Ticks are counted through the items now listed, not by the size of
                // m_manualTicked, because remove() leaves a drug's keys in that set.
                if (m_manualTicked.contains(manualKey(d.barcode, item.id)))
                    ++manualTicked;
            } else {
                ++info;
            }
        }
    }
    QString text = QString::number(warn) + QStringLiteral(" uyarı · ") + QString::number(ok)
                   + QStringLiteral(" uygun · ") + QString::number(info) + QStringLiteral(" bilgi");
    if (m_drugs.size() >= 2 && !checklistData().interactionRules) {
        text += QStringLiteral(" · ilaçlar arası etkileşim verisi yok");
    } else if (m_drugs.size() >= 2) {
        // The same inputs as the interaction section of rebuild(), so the number here equals the
        // number of cards there.
        const std::vector<InteractionHit> cross = checkInteractions(identities(), InteractionIndex::instance().rules());
        // Severities x and d count as serious. Three hits rated x, d and c read "3 etkileşim (2
        // ciddi)"; with none serious the bracket is dropped.
        int serious = 0;
        for (const InteractionHit& hit : cross)
            if (hit.rule.severity == InteractionSeverity::x || hit.rule.severity == InteractionSeverity::d)
                ++serious;
        text += QStringLiteral(" · ilaçlar arası ") + QString::number(cross.size()) + QStringLiteral(" etkileşim");
        if (serious >= 1)
            text += QStringLiteral(" (") + QString::number(serious) + QStringLiteral(" ciddi)");
    }
    // The points the data cannot answer are ticked by hand like the hand checks.
    const int total = int(handChecks().size()) + manual;
    // Subtracting the size of m_ticked is right as long as that set holds only ids from
    // handChecks(); a foreign id would make the remainder too small.
    const int unticked = total - int(m_ticked.size()) - manualTicked;
    text += QStringLiteral(" · elle işaretlenecek ") + QString::number(unticked) + QStringLiteral(" / ")
            + QString::number(total);
    return text;
}

// Alcohol counts as one choice beside the foods: two foods and alcohol give "3 seçili". The title
// shows the choices even while the group is folded.
QString PrescriptionCheckScreen::dietTitle() const
{
    const int count = int(m_foods.size()) + (m_alcohol ? 1 : 0);
    if (count == 0)
        return QStringLiteral("Besin ve alkol (hastaya sorun)");
    return QStringLiteral("Besin ve alkol · ") + QString::number(count) + QStringLiteral(" seçili");
}

// Runs at each change of the field. A barcode match becomes the sole result; otherwise the text
// search fills the list up to kMaxResults. Below two trimmed characters the results are emptied
// and m_searched stays empty, which keeps rebuildResults() from claiming that nothing was found.
void PrescriptionCheckScreen::search(const QString& text)
{
    const QString q = text.trimmed();
    std::optional<PaidDrug> byBarcode;
    const PaidDrugRepository& repository = PaidDrugRepository::instance();
    // The length is only a gate for the lookup. A longer text that is no known barcode, such as a
    // drug name, still reaches the text search below.
    if (q.size() >= 8)
        byBarcode = repository.lookupBarcode(q);
    m_results.clear();
    m_searched = q.size() >= 2 ? q : QString();
    if (q.size() >= 2) {
        if (byBarcode) {
            m_results.push_back(*byBarcode);
        } else {
            // The index is held in a local while its hits are read; m_results receives copies of
            // the drugs, so they do not depend on it afterwards.
            const auto index = repository.index();
            const auto found = index->search(text);
            for (std::size_t i = 0; i < found.size() && i < std::size_t(kMaxResults); ++i)
                m_results.push_back(*found[i]);
        }
    }
    rebuildResults();
}

// A coroutine: the drug is taken by value so that it survives the wait in the coroutine's own
// frame, whatever happens to the tapped row. Callers drop the returned task, so failures are
// caught here; an exception left in the task would go unnoticed. A drug already on the
// prescription is not added again, but the field and results are cleared all the same.
QCoro::Task<> PrescriptionCheckScreen::add(PaidDrug drug)
{
    // The screen can be closed during the wait. From here on members are reached through this
    // pointer, and it is tested once after the wait, since nothing later suspends.
    QPointer<PrescriptionCheckScreen> self(this);
    try {
        // Without a value there is nothing to wait for, and the rest runs before add() returns to
        // its caller.
        if (std::optional<Completer<>> build = prepareAppSearchIndexes()) {
            co_await build->future();
            if (!self)
                co_return;
        }
        // After the wait: two quick taps on one result add it once.
        const bool present = std::any_of(self->m_drugs.begin(), self->m_drugs.end(),
                                         [&](const PaidDrug& d) { return d.barcode == drug.barcode; });
        if (!present) {
            // Built before the drug is stored: if the builder throws, m_drugs and m_contexts are
            // unchanged and the drug is reported as not added.
            DrugContext context = self->m_build(drug);
            self->m_drugs.push_back(drug);
            self->m_contexts[drug.barcode] = std::move(context);
            // Only the first drug sets the prescription colour, and only if its type is one of the
            // offered colours. A second drug of another type leaves the colour alone, so a choice
            // made by the user meanwhile is not overwritten.
            if (self->m_drugs.size() == 1 && drug.prescriptionType
                && prescriptionColors().contains(*drug.prescriptionType))
                self->m_colour = *drug.prescriptionType;
        }
        self->m_results.clear();
        self->m_searched.clear();
        // clear() would otherwise emit textChanged and run search() with an empty text, drawing
        // the result rows once more than needed.
        const QSignalBlocker quiet(self->m_search);
        self->m_search->clear();
        self->rebuildResults();
        self->rebuild();
    } catch (...) {
        const QString error = maskHomeDir(exceptionText(std::current_exception()));
        // Recorded even if the screen has gone; the message to the user needs a living screen with
        // a snack bar host.
        UsageService::instance().recordError(error, std::nullopt, QStringLiteral("PrescriptionCheckScreen.add"));
        if (self) {
            if (SnackBarHost* host = SnackBarHost::of(self))
                host->showMessage(QStringLiteral("İlaç eklenemedi: ") + error);
        }
    }
}

// Drops the drug's context with it, while the colour, the foods and the hand checks remain. The
// barcode must not be a reference into m_drugs, whose elements move during the erase; the chip
// passes its own copy.
void PrescriptionCheckScreen::remove(const QString& barcode)
{
    std::erase_if(m_drugs, [&](const PaidDrug& d) { return d.barcode == barcode; });
    m_contexts.erase(barcode);
    rebuild();
}

// The checklists depend on the colour, so the items and the summary are derived again, not just
// the chips.
void PrescriptionCheckScreen::setColour(const QString& colour)
{
    m_colour = colour;
    rebuild();
}

void PrescriptionCheckScreen::setAlcohol(bool on)
{
    m_alcohol = on;
    rebuild();
}

// The trigger is the full text from dietaryTriggers(), never the shortened chip label, because the
// same string goes to mechanismFindings().
void PrescriptionCheckScreen::setFood(const QString& trigger, bool on)
{
    if (on)
        m_foods.insert(trigger);
    else
        m_foods.remove(trigger);
    rebuild();
}

void PrescriptionCheckScreen::setHandCheck(const QString& id, bool on)
{
    if (on)
        m_ticked.insert(id);
    else
        m_ticked.remove(id);
    rebuild();
}

// The tick belongs to one item of one drug, unlike setHandCheck(), whose id stands for the whole
// prescription.
void PrescriptionCheckScreen::setManualCheck(const QString& barcode, const QString& itemId, bool on)
{
    const QString key = manualKey(barcode, itemId);
    if (on)
        m_manualTicked.insert(key);
    else
        m_manualTicked.remove(key);
    rebuild();
}

void PrescriptionCheckScreen::rebuildResults()
{
    rxClearLayout(m_resultRows);
    const ColorScheme& s = AppTheme::current().scheme;
    for (int i = 0; i < int(m_results.size()); ++i) {
        // A copy for the tap handler, since add() empties m_results.
        const PaidDrug drug = m_results[std::size_t(i)];
        QPointer<PrescriptionCheckScreen> self(this);
        auto* row = new TappableFrame(m_resultsBox, [self, drug] {
            if (self)
                self->add(drug);
        });
        row->setObjectName(QStringLiteral("rx-result-") + QString::number(i));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(8, 4, 8, 4);
        h->setSpacing(8);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(textLabel(drug.name, 14, row));
        QStringList sub;
        if (!drug.category.isEmpty())
            sub.append(drug.category);
        if (drug.activeSubstance && !drug.activeSubstance->isEmpty())
            sub.append(*drug.activeSubstance);
        texts->addWidget(textLabel(sub.join(QStringLiteral(" · ")), 12, row, QStringLiteral("muted")));
        h->addLayout(texts, 1);
        h->addWidget(MaterialIcons::label(QStringLiteral("add"), 22, s.primary, row));
        m_resultRows->addWidget(row);
    }
    // m_searched is set only for a query of two or more characters, so the untouched field and the
    // cleared one show no message.
    if (m_results.empty() && !m_searched.isEmpty()) {
        auto* none = textLabel(u'"' + m_searched + QStringLiteral("\" için eşleşen ilaç bulunamadı."), 14, m_resultsBox,
                               QStringLiteral("muted"));
        none->setObjectName(QStringLiteral("rx-no-result"));
        none->setContentsMargins(8, 4, 8, 4);
        m_resultRows->addWidget(none);
    }
    // The message counts as a row too; the box is hidden only when there are neither hits nor a
    // message, and then takes no room in the column.
    m_resultsBox->setVisible(m_resultRows->count() > 0);
}

// Shows one checklist item with its state, its detail and links to the related notes. The prefix
// carries the barcode, so the object names of the same item under two drugs differ. A check box is
// added for manual items only, the ones summaryText() counts as to be ticked.
QWidget* PrescriptionCheckScreen::itemCard(const CheckItem& item, const QString& barcode, const QString& keyPrefix,
                                           const QStringList& highlight, QWidget* parent)
{
    const ColorScheme& s = AppTheme::current().scheme;
    QFrame* box = rxCard(parent);
    box->setObjectName(keyPrefix + item.id);
    rxStyleCard(box, s.surface);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(10, 8, 10, 8);
    v->setSpacing(3);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(MaterialIcons::label(stateIcon(item.state), 20, stateColour(item.state), box), 0, Qt::AlignTop);
    head->addWidget(boldLabel(item.title, 13.5, box), 1);
    v->addLayout(head);
    v->addWidget(textLabel(item.detail, 13, box));
    if (item.state == CheckState::manual) {
        auto* tick = new QCheckBox(QStringLiteral("Elle doğrulandı"), box);
        tick->setObjectName(manualKey(barcode, item.id));
        // Restored before the signal is connected. The other way round, setting a stored tick
        // would emit toggled and start a rebuild() from within the running one.
        tick->setChecked(m_manualTicked.contains(manualKey(barcode, item.id)));
        TextScale::setFont(tick, 13);
        const QString itemId = item.id;
        connect(tick, &QCheckBox::toggled, this,
                [this, barcode, itemId](bool on) { setManualCheck(barcode, itemId, on); });
        v->addWidget(tick, 0, Qt::AlignLeft);
    }
    for (const DrugHit& link : item.links) {
        const ContentItem target = link.item;
        QPointer<QWidget> context(box);
        // The handler owns copies of the note and the highlight words, as the item itself is a
        // temporary of rebuild(); the card is checked because a redraw may have removed it.
        auto* row = new TappableFrame(box, [context, target, highlight] {
            if (context)
                openDrugNote(context, target, highlight);
        });
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 2, 0, 2);
        QLabel* label = textLabel(QStringLiteral("› ") + link.item.title, 13, row, QStringLiteral("primary"));
        rxLimitLines(label, 2);
        h->addWidget(label);
        v->addWidget(row);
    }
    return box;
}

// Replaces the whole body from the members, so each setter needs just this one call. It may be
// called at any time after the constructor has created the field and the column with its closing
// stretch. Without drugs the body holds only a hint and the disclaimer.
void PrescriptionCheckScreen::rebuild()
{
    const ColorScheme& s = AppTheme::current().scheme;
    const QString fieldLabel = m_drugs.empty() ? QStringLiteral("İlaç adı, etken madde veya barkod")
                                               : QStringLiteral("Reçeteye başka ilaç ekle");
    m_search->setPlaceholderText(fieldLabel);
    m_search->setAccessibleName(fieldLabel);

    if (m_body) {
        // Out of the tree at once, so a lookup by key finds only the new page.
        m_body->hide();
        m_body->setParent(nullptr);
        // Deletion is deferred because the call often comes from a chip or check box inside this
        // very body; deleting it at once would destroy the sender while its signal is still being
        // delivered.
        m_body->deleteLater();
    }
    QWidget* host = m_search->parentWidget();
    m_body = new QWidget(host);
    auto* col = new QVBoxLayout(m_body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    // Before the stretch at the end of the column.
    m_column->insertWidget(m_column->count() - 1, m_body);
    QPointer<PrescriptionCheckScreen> self(this);

    if (m_drugs.empty()) {
        QLabel* empty = textLabel(QStringLiteral("Reçetedeki ilaçları ekleyin."), 14, m_body, QStringLiteral("muted"));
        empty->setObjectName(QStringLiteral("rx-empty"));
        empty->setAlignment(Qt::AlignCenter);
        col->addSpacing(16);
        col->addWidget(empty);
    } else {
        col->addWidget(
            heading(QStringLiteral("Reçetedeki ilaçlar (") + QString::number(m_drugs.size()) + u')', m_body));
        auto* chips = new QWidget(m_body);
        auto* chipFlow = new FlowLayout(chips);
        for (const PaidDrug& d : m_drugs) {
            const QString barcode = d.barcode;
            // The chip takes a plain callback, not a connection bound to this screen, so the
            // callback tests the pointer itself. It keeps the barcode, not a position, as
            // positions shift when another drug is removed.
            QFrame* chip = rxInputChip(cut(d.name, kChipLength), chips, [self, barcode] {
                if (self)
                    self->remove(barcode);
            });
            chip->setObjectName(QStringLiteral("rx-chip-") + barcode);
            chipFlow->addWidget(chip);
        }
        col->addWidget(chips);

        col->addWidget(boldLabel(QStringLiteral("Reçete türü:"), 13.5, m_body));
        auto* colours = new QWidget(m_body);
        auto* colourFlow = new FlowLayout(colours);
        for (const QString& c : prescriptionColors()) {
            QToolButton* chip = choiceChip(c, c == m_colour, {}, colours);
            chip->setObjectName(QStringLiteral("rx-color-") + c);
            connect(chip, &QToolButton::clicked, this, [this, c] { setColour(c); });
            colourFlow->addWidget(chip);
        }
        col->addWidget(colours);

        // Food and alcohol.
        RxGroup diet = rxCollapsible(dietTitle(), QString(), m_dietOpen, m_body,
                                     [this](bool open) { m_dietOpen = open; });
        // The callback above only notes whether the group is open. The next redraw reads that
        // note, so choosing a food does not fold the group under the user's hand.
        diet.header->setObjectName(QStringLiteral("rx-diyet"));
        auto* dietFlow = new FlowLayout(diet.content);
        QToolButton* alcohol = choiceChip(QStringLiteral("Alkol"), m_alcohol, {}, diet.content);
        alcohol->setObjectName(QStringLiteral("rx-alkol"));
        connect(alcohol, &QToolButton::clicked, this, [this] { setAlcohol(!m_alcohol); });
        dietFlow->addWidget(alcohol);
        for (const QString& trigger : dietaryTriggers()) {
            const bool on = m_foods.contains(trigger);
            QToolButton* chip = choiceChip(cut(trigger, kTriggerLength), on, {}, diet.content);
            chip->setObjectName(QStringLiteral("rx-besin-") + trigger);
            chip->setToolTip(trigger);
            // The state is captured when the chip is made. It stays correct because setFood()
            // redraws the page and so replaces the chip with one that holds the new state.
            connect(chip, &QToolButton::clicked, this, [this, trigger, on] { setFood(trigger, !on); });
            dietFlow->addWidget(chip);
        }
        col->addWidget(diet.frame);

        QLabel* summary = boldLabel(summaryText(), 14, m_body);
        summary->setObjectName(QStringLiteral("rx-summary"));
        summary->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 10px; padding: 10px 12px; }")
                                   .arg(rgb(s.primaryContainer)));
        col->addWidget(summary);

        const std::vector<DrugIdentity> ids = identities();
        if (m_drugs.size() >= 2) {
            col->addWidget(heading(QStringLiteral("İlaçlar arası etkileşimler"), m_body));
            const std::vector<InteractionRule> rules = InteractionIndex::instance().rules();
            const std::vector<InteractionHit> cross = checkInteractions(ids, rules);
            // The two empty cases must stay apart: without rules nothing was compared, so the card
            // says that data is missing; with rules the second card can say that no recorded
            // interaction was found.
            if (rules.empty()) {
                QFrame* none = rxNoInteractionDataCard(m_body);
                none->setObjectName(QStringLiteral("rx-cross-no-data"));
                col->addWidget(none);
            } else if (cross.empty()) {
                QFrame* none = rxCard(m_body);
                none->setObjectName(QStringLiteral("rx-cross-none"));
                auto* v = new QVBoxLayout(none);
                v->setContentsMargins(12, 10, 12, 10);
                v->addWidget(textLabel(QStringLiteral("Bu ilaçlar arasında kayıtlı etkileşim bulunamadı. Hastanın "
                                                      "kullandığı diğer ilaçları da göz önüne alın."),
                                       13.5, none));
                col->addWidget(none);
            }
            for (const InteractionHit& hit : cross) {
                QFrame* box = rxCard(m_body);
                // The note id alone would not do, since one note may match several pairs; the two
                // labels tell the cards apart.
                box->setObjectName(QStringLiteral("rx-cross-") + hit.rule.noteId + u'-' + hit.first.label + u'-'
                                   + hit.second.label);
                auto* v = new QVBoxLayout(box);
                v->setContentsMargins(12, 10, 12, 10);
                v->setSpacing(4);
                auto* top = new QHBoxLayout;
                top->setSpacing(8);
                top->addWidget(rxSeverityBadge(severityCode(hit.rule.severity), severityColour(hit.rule.severity), box),
                               0, Qt::AlignTop);
                top->addWidget(boldLabel(hit.first.label + QStringLiteral(" + ") + hit.second.label, 13.5, box), 1);
                v->addLayout(top);
                v->addWidget(textLabel(severityLabel(hit.rule.severity) + QStringLiteral(" · ") + hit.rule.title, 13,
                                       box, QStringLiteral("muted")));
                col->addWidget(box);
            }
        }

        // Stands outside the condition on two drugs, so a single drug is also examined, together
        // with the chosen alcohol and foods.
        const std::vector<MechanismFinding> findings = mechanismFindings(ids, m_alcohol,
                                                                         QStringList(m_foods.begin(), m_foods.end()));
        if (!findings.empty()) {
            col->addWidget(heading(QStringLiteral("Mekanizma uyarıları"), m_body));
            col->addWidget(textLabel(QStringLiteral("İkili etkileşim notlarının yakalayamadığı riskler. Tarama "
                                                    "amaçlıdır; listede olmayan bir ilaç risksiz demek değildir."),
                                     12, m_body, QStringLiteral("muted")));
            for (const MechanismFinding& f : findings) {
                QFrame* box = rxCard(m_body);
                box->setObjectName(QStringLiteral("rx-mech-") + f.id);
                auto* v = new QVBoxLayout(box);
                v->setContentsMargins(12, 10, 12, 10);
                v->setSpacing(4);
                auto* top = new QHBoxLayout;
                top->setSpacing(8);
                top->addWidget(rxSeverityBadge(severityCode(f.severity), severityColour(f.severity), box), 0,
                               Qt::AlignTop);
                top->addWidget(boldLabel(f.title, 13.5, box), 1);
                v->addLayout(top);
                v->addWidget(textLabel(f.drugs.join(QStringLiteral(" + ")), 12, box, QStringLiteral("muted")));
                v->addWidget(textLabel(f.why, 13, box));
                QLabel* advice = textLabel(QStringLiteral("Ne yapmalı: ") + f.advice, 13, box);
                TextScale::setFont(advice, 13, QFont::DemiBold);
                v->addWidget(advice);
                QLabel* source = textLabel(QStringLiteral("Kaynak: ") + f.source.title, 11.5, box,
                                           QStringLiteral("muted"));
                QFont italic = source->font();
                italic.setItalic(true);
                source->setFont(italic);
                v->addWidget(source);
                col->addWidget(box);
            }
        }

        for (const PaidDrug& d : m_drugs) {
            const QString barcode = d.barcode;
            // Sets the fold state once, when the drug is first drawn: open if it is alone, else
            // folded. After a second drug is added the first stays open and the new one starts
            // folded; from then on the user's own folding is kept across redraws.
            if (!m_drugOpen.contains(barcode))
                m_drugOpen.insert(barcode, m_drugs.size() == 1);
            QStringList line{barcode};
            if (d.activeSubstance && !d.activeSubstance->isEmpty())
                line.append(*d.activeSubstance);
            RxGroup group = rxCollapsible(d.name, line.join(QStringLiteral(" · ")), m_drugOpen.value(barcode), m_body,
                                          [this, barcode](bool open) { m_drugOpen.insert(barcode, open); });
            group.frame->setObjectName(QStringLiteral("rx-drug-") + barcode);
            auto* inner = new QVBoxLayout(group.content);
            inner->setContentsMargins(0, 0, 0, 0);
            inner->setSpacing(6);
            const auto ctx = m_contexts.find(barcode);
            // The words of the drug's context are highlighted in the notes opened from its items;
            // without a context nothing is highlighted.
            const QStringList highlight = ctx == m_contexts.end() ? QStringList() : ctx->second.mainKeywords;
            for (const CheckItem& item : checklist(barcode))
                inner->addWidget(
                    itemCard(item, barcode, QStringLiteral("rx-item-") + barcode + u'-', highlight, group.content));
            col->addWidget(group.frame);
        }

        col->addWidget(heading(QStringLiteral("Elle doğrulanacaklar (reçetenin tamamı için)"), m_body));
        for (const auto& [id, text] : handChecks()) {
            auto* box = new QCheckBox(m_body);
            box->setObjectName(QStringLiteral("rx-check-") + id);
            // As in itemCard(), set before connecting, so that restoring a tick does not trigger
            // another redraw.
            box->setChecked(m_ticked.contains(id));
            auto* row = new QWidget(m_body);
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(8);
            box->setParent(row);
            h->addWidget(box, 0, Qt::AlignTop);
            // A QCheckBox does not wrap its text, so the question stands in a label beside it. The
            // box then has no words of its own and gets them as its accessible name.
            QLabel* label = textLabel(text, 13.5, row);
            label->setBuddy(box);
            h->addWidget(label, 1);
            box->setAccessibleName(text);
            const QString checkId = id;
            connect(box, &QCheckBox::toggled, this, [this, checkId](bool on) { setHandCheck(checkId, on); });
            col->addWidget(row);
        }
    }

    // Outside the branches above, so it closes the page with and without drugs.
    QLabel* disclaimer = textLabel(QStringLiteral("Bu araç bir karar destek listesidir; SGK/SUT hükümleri, ilacın "
                                                  "prospektüsü ve reçete mevzuatı esastır. Sonuçlar uygulamadaki "
                                                  "verilere dayanır ve güncel olmayabilir."),
                                   11.5, m_body);
    disclaimer->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(rgb(s.outline)));
    col->addSpacing(8);
    col->addWidget(disclaimer);
    // Shown at once, with all it holds (a layout shows a new child only after
    // the event), so the page never lacks its body.
    m_body->show();
}

} // namespace rudo
