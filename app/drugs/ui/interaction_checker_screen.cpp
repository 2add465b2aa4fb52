/*
 * Lets the user collect up to eight drugs, classes or alcohol and shows the interaction notes that
 * match them. m_items is the state behind the screen: add() and removeAt() change it and then call
 * refresh(), which redraws the suggestions, the chips and the result. Typing redraws the
 * suggestions alone. Each suggestion carries an action that leads back to add(), so a tap, the
 * Enter key and tapSuggestion() end in the same place. A tapped result goes through openRule() to
 * an opener function installed from outside, and without one the tap does nothing.
 */
#include "drugs/ui/interaction_checker_screen.h"

#include "core/service_registry.h"
#include "drugs/interaction_index.h"
#include "drugs/paid_drug_repository.h"
#include "drugs/ui/rx_widgets.h"
#include "system/badge_hooks.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/flow_layout.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/tappable_frame.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace rudo {
namespace {

// Holds the one installed opener. As a local static it is built on first use, so it can be set at
// any point of the start-up; until then it is empty.
InteractionNoteOpener& interactionOpenerSlot()
{
    static InteractionNoteOpener opener;
    return opener;
}

// Style sheet form of a colour with opacity: red 10, green 20, blue 30 and alpha 0.14 give
// "rgba(10,20,30,0.14)".
QString alphaRgba(const QColor& c, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

} // namespace

void setInteractionNoteOpener(InteractionNoteOpener opener)
{
    // A new opener replaces the earlier one. The registered function puts the slot back to empty,
    // after which openRule() returns without opening anything.
    interactionOpenerSlot() = std::move(opener);
    ServiceRegistry::add(QStringLiteral("InteractionNoteOpener"), [] { interactionOpenerSlot() = nullptr; });
}

SeverityBadge::SeverityBadge(InteractionSeverity severity, QWidget* parent) : QLabel(textOf(severity), parent)
{
    setTextFormat(Qt::PlainText);
    // One colour serves the text at full strength, the fill at 14 percent and the border at 60
    // percent.
    const QColor color = QColor::fromRgb(severityColor(severity));
    TextScale::setFont(this, 11.5, QFont::ExtraBold);
    setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 8px; "
                                 "padding: 2px 8px; }")
                      .arg(color.name(), alphaRgba(color, 0.14), alphaRgba(color, 0.60)));
    // Maximum keeps the badge from growing wider than its text when the layout has room to spare.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

// An unknown severity gets a fixed text in place of code and label; the other values read as code,
// middle dot, label.
QString SeverityBadge::textOf(InteractionSeverity severity)
{
    if (severity == InteractionSeverity::unknown)
        return QStringLiteral("ŞİDDET NOTTA");
    return severityCode(severity) + QStringLiteral(" · ") + severityLabel(severity);
}

// The label is also the key by which add() finds duplicates. "Abc 5 mg tablet" with substance
// warfarin becomes "Abc (warfarin)", so a 10 mg pack of the same name and substance gives the same
// label and is refused as already chosen. A drug without a substance keeps its whole name.
DrugIdentity InteractionCheckerScreen::identityOfDrug(const PaidDrug& drug)
{
    const QString substance = drug.activeSubstance.value_or(QString());
    QString label = drug.name;
    if (!substance.isEmpty())
        label = drug.name.section(u' ', 0, 0) + QStringLiteral(" (") + substance + u')';
    return identityOf(drug.activeSubstance, drug.atc, drug.equivalentGroup, label);
}

// Builds the widgets first and fills them last: refresh() reaches into the suggestion card, the
// chips and the result area, so that call has to stay at the end.
InteractionCheckerScreen::InteractionCheckerScreen(std::optional<PaidDrug> drug, QWidget* parent)
    : QWidget(parent), m_query(new QLineEdit(this))
{
    const QString title = QStringLiteral("Etkileşim Denetleyici");
    setObjectName(QStringLiteral("interactionCheckerScreen"));
    setWindowTitle(title);
    const ColorScheme& s = AppTheme::current().scheme;

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(title, this));
    auto* column = scrollColumn(this, QWIDGETSIZE_MAX, {QMargins(12, 12, 12, 12), Qt::Alignment(), false, 10, 1});
    QWidget* host = column->parentWidget();

    column->addWidget(textLabel(
        QStringLiteral("İlaç adı, etkin madde ya da sınıf (ör. warfarin, statin, NSAİİ, alkol) ekleyin. Uygulamadaki "
                       "etkileşim notları taranır; bulunamaması etkileşim olmadığı anlamına gelmez."),
        13, host, QStringLiteral("muted")));

    m_query->setObjectName(QStringLiteral("ic-query"));
    m_query->addAction(MaterialIcons::icon(QStringLiteral("add"), s.onSurfaceVariant), QLineEdit::LeadingPosition);
    TextScale::setFont(m_query, 16);
    m_query->setParent(host);
    column->addWidget(m_query);
    // Also fires when add() clears typed text, which empties the suggestion list.
    connect(m_query, &QLineEdit::textChanged, this, [this] { refreshSuggestions(); });
    // Enter adds the top suggestion (a free item when there is none), so the
    // next name starts in an empty field.
    connect(m_query, &QLineEdit::returnPressed, this, [this] {
        // From two characters on there is at least the free-entry row, so the else branch below
        // serves a query of one character, for which refreshSuggestions() offers nothing.
        const QString query = m_query->text().trimmed();
        if (query.isEmpty())
            return;
        if (!m_suggestionActions.empty())
            tapSuggestion(0);
        else
            add(DrugIdentity::free(query));
    });

    m_suggestions = rxCard(host);
    m_suggestionRows = new QVBoxLayout(m_suggestions);
    m_suggestionRows->setContentsMargins(4, 4, 4, 4);
    m_suggestionRows->setSpacing(0);
    column->addWidget(m_suggestions);

    m_chips = new QWidget(host);
    new FlowLayout(m_chips);
    column->addWidget(m_chips);
    // Created once and kept, because alcoholChip() hands out the pointer; refreshChips() just
    // moves the button behind the item chips.
    m_alcoholChip = new QPushButton(MaterialIcons::icon(QStringLiteral("local_bar"), s.onSurfaceVariant, 18),
                                    QStringLiteral("Alkol"), m_chips);
    m_alcoholChip->setObjectName(QStringLiteral("ic-alcohol"));
    m_alcoholChip->setCursor(Qt::PointingHandCursor);
    connect(m_alcoholChip, &QPushButton::clicked, this, [this] { add(DrugIdentity::alcohol()); });

    m_result = new QWidget(host);
    m_resultRows = new QVBoxLayout(m_result);
    m_resultRows->setContentsMargins(0, 0, 0, 0);
    m_resultRows->setSpacing(8);
    column->addWidget(m_result);
    column->addStretch(1);

    recordBadge(BadgeAction::useTool, QStringLiteral("etkilesim"));
    PaidDrugRepository::instance().ensureLoaded();
    // Put in directly and not through add(), which would also move the focus to the field while
    // the screen is still being built.
    if (drug)
        m_items.push_back(identityOfDrug(*drug));
    refresh();
}

// Both refusals come before any change, so after false the typed text is still in the field. On
// success the item goes in before refresh(), which redraws from m_items.
bool InteractionCheckerScreen::add(const DrugIdentity& identity)
{
    if (int(m_items.size()) >= kMaxItems)
        return false;
    for (const DrugIdentity& d : m_items)
        if (d.label == identity.label)
            return false;
    m_items.push_back(identity);
    m_query->clear();
    // With the eighth item this disables the field, and the focus call below then has no effect,
    // because a disabled widget takes no focus.
    refresh();
    // A tapped suggestion row or chip must not keep the typing away from the field.
    m_query->setFocus(Qt::OtherFocusReason);
    return true;
}

void InteractionCheckerScreen::removeAt(int index)
{
    if (index < 0 || index >= int(m_items.size()))
        return;
    m_items.erase(m_items.begin() + index);
    refresh();
}

// Worked out afresh from the current items and rules at each call, so there is no stored result to
// keep in step with m_items.
std::vector<InteractionHit> InteractionCheckerScreen::hits() const
{
    return checkInteractions(m_items, InteractionIndex::instance().rules());
}

QStringList InteractionCheckerScreen::suggestionTitles() const { return m_suggestionTitles; }

void InteractionCheckerScreen::tapSuggestion(int index)
{
    if (index >= 0 && index < int(m_suggestionActions.size())) {
        // Copied before the call: the action leads to add(), which can clear m_suggestionActions,
        // and a function must not be destroyed while it runs.
        const auto action = m_suggestionActions[std::size_t(index)];
        action();
    }
}

void InteractionCheckerScreen::refresh()
{
    const bool full = int(m_items.size()) >= kMaxItems;
    // The 8 in this hint is plain text and has to follow kMaxItems by hand.
    const QString hint = full ? QStringLiteral("En fazla 8 öğe") : QStringLiteral("İlaç ya da sınıf ekle…");
    m_query->setPlaceholderText(hint);
    m_query->setAccessibleName(hint);
    m_query->setEnabled(!full);
    refreshSuggestions();
    refreshChips();
    refreshResult();
}

// Rebuilds the rows together with m_suggestionActions and m_suggestionTitles. The three share one
// order, so index 0 means the top row in each: first the drugs found, then alcohol, then the free
// entry.
void InteractionCheckerScreen::refreshSuggestions()
{
    rxClearLayout(m_suggestionRows);
    m_suggestionActions.clear();
    m_suggestionTitles.clear();
    const QString query = m_query->text().trimmed();
    // Counted after trimming, so " a " is one character and hides the card.
    if (query.size() < 2) {
        m_suggestions->hide();
        return;
    }
    const ColorScheme& s = AppTheme::current().scheme;
    const auto addRow = [&](const QString& icon, const QString& title, const QString& subtitle,
                            std::function<void()> action) {
        // The row gets its own copy of the action. The original is moved into the list further
        // down, so this line has to come first.
        auto* row = new TappableFrame(m_suggestions, action);
        row->setFocusPolicy(Qt::NoFocus);
        row->setObjectName(QStringLiteral("ic-suggestion"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(10, 6, 10, 6);
        h->setSpacing(10);
        if (!icon.isEmpty())
            h->addWidget(MaterialIcons::label(icon, 20, s.onSurfaceVariant, row));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(textLabel(title, 14, row));
        if (!subtitle.isEmpty())
            texts->addWidget(textLabel(subtitle, 12, row, QStringLiteral("muted")));
        h->addLayout(texts, 1);
        m_suggestionRows->addWidget(row);
        m_suggestionActions.push_back(std::move(action));
        m_suggestionTitles.append(title);
    };
    const auto index = PaidDrugRepository::instance().index();
    const auto found = index->search(query);
    // Shows six drugs at most, in the order search() returned them.
    for (std::size_t i = 0; i < found.size() && i < 6; ++i) {
        // Copied by value, since the action keeps it after found is gone.
        const PaidDrug drug = *found[i];
        QStringList sub;
        if (drug.activeSubstance && !drug.activeSubstance->isEmpty())
            sub.append(*drug.activeSubstance);
        if (drug.atc && !drug.atc->isEmpty())
            sub.append(*drug.atc);
        addRow(QString(), drug.name, sub.join(QStringLiteral(" · ")), [this, drug] { add(identityOfDrug(drug)); });
    }
    // Compares the whole query, not a part of it: "ALKOL" is recognised, "alkollü" is not.
    const QString lower = query.toLower();
    if (lower == QStringLiteral("alkol") || lower == QStringLiteral("etanol"))
        addRow(QStringLiteral("local_bar"), QStringLiteral("Alkol"), QString(),
               [this] { add(DrugIdentity::alcohol()); });
    // Added for every query that gets this far, so a name absent from the drug list can still be
    // chosen.
    addRow(QStringLiteral("edit"),
           u'"' + query + QStringLiteral("\" olarak serbest ekle (etkin madde ya da sınıf adı)"), QString(),
           [this, query] { add(DrugIdentity::free(query)); });
    m_suggestions->show();
}

void InteractionCheckerScreen::refreshChips()
{
    QLayout* flow = m_chips->layout();
    // Taken out before the layout is cleared, so that the clearing does not reach it. The button
    // has to survive, as its own click leads here through add().
    m_alcoholChip->setParent(nullptr);
    rxClearLayout(flow);
    m_alcoholChip->setParent(m_chips);
    const ColorScheme& s = AppTheme::current().scheme;
    bool hasAlcohol = false;
    for (int i = 0; i < int(m_items.size()); ++i) {
        const DrugIdentity& item = m_items[std::size_t(i)];
        // Alcohol is recognised by its label, whichever way the item came in.
        hasAlcohol = hasAlcohol || item.label == QStringLiteral("Alkol");
        auto* chip = new QFrame(m_chips);
        chip->setObjectName(QStringLiteral("icChip"));
        chip->setStyleSheet(
            QStringLiteral("QFrame#icChip { background: %1; border: 1px solid %2; border-radius: 8px; }")
                .arg(s.surfaceContainerHigh.name(), s.outlineVariant.name()));
        auto* h = new QHBoxLayout(chip);
        h->setContentsMargins(10, 4, 4, 4);
        h->setSpacing(4);
        auto* label = textLabel(item.label, 13, chip);
        label->setWordWrap(false);
        h->addWidget(label);
        auto* remove = new QToolButton(chip);
        remove->setIcon(MaterialIcons::icon(QStringLiteral("close"), s.onSurfaceVariant, 16));
        remove->setAutoRaise(true);
        remove->setToolTip(QStringLiteral("Kaldır"));
        remove->setAccessibleName(QStringLiteral("Kaldır: ") + item.label);
        // The captured index stays right because each change of m_items is followed by a rebuild
        // of the chips.
        connect(remove, &QToolButton::clicked, this, [this, i] { removeAt(i); });
        h->addWidget(remove);
        flow->addWidget(chip);
    }
    flow->addWidget(m_alcoholChip);
    // Off when alcohol is already chosen or the list is full, the cases in which add() would
    // refuse it.
    m_alcoholChip->setEnabled(!hasAlcohol && int(m_items.size()) < kMaxItems);
    // Changing the parent hides a widget, so the button must be shown again.
    m_alcoholChip->show();
}

void InteractionCheckerScreen::refreshResult()
{
    rxClearLayout(m_resultRows);
    QWidget* host = m_result;
    // No rule loaded: no result can mean "no interaction", whatever is chosen.
    const bool noRules = InteractionIndex::instance().rules().empty();
    // This test and the one for missing rules come before the search. Otherwise an empty search
    // result would read as "nothing recorded for this combination" when nothing had been compared.
    if (m_items.size() < 2) {
        m_resultRows->addWidget(textLabel(QStringLiteral("En az iki öğe ekleyin."), 14, host, QStringLiteral("muted")));
        if (noRules)
            m_resultRows->addWidget(rxNoInteractionDataCard(host));
        return;
    }
    if (noRules) {
        m_resultRows->addWidget(rxNoInteractionDataCard(host));
        return;
    }
    const std::vector<InteractionHit> found = hits();
    if (found.empty()) {
        QFrame* box = rxCard(host);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(14, 12, 14, 12);
        v->addWidget(textLabel(QStringLiteral("Uygulamadaki notlarda bu kombinasyon için kayıtlı bir etkileşim "
                                              "bulunamadı. Bu, etkileşim olmadığı anlamına gelmez; güncel kaynağa "
                                              "(KÜB/SmPC) başvurun."),
                               14, box));
        m_resultRows->addWidget(box);
        return;
    }
    auto* heading = textLabel(QString::number(found.size()) + QStringLiteral(" etkileşim bulundu"), 16, host);
    TextScale::setFont(heading, 16, QFont::ExtraBold);
    m_resultRows->addWidget(heading);
    // Drawn in the order checkInteractions() returned; no sorting happens here.
    for (const InteractionHit& hit : found) {
        // The click handler needs its own copy of the rule, because found ends with this function.
        const InteractionRule rule = hit.rule;
        QPointer<InteractionCheckerScreen> self(this);
        auto* frame = new TappableFrame(host, [self, rule] {
            if (self)
                self->openRule(rule);
        });
        frame->setFocusPolicy(Qt::NoFocus);
        rxCard(host, frame);
        auto* v = new QVBoxLayout(frame);
        v->setContentsMargins(14, 10, 14, 10);
        v->setSpacing(4);
        v->addWidget(new SeverityBadge(rule.severity, frame), 0, Qt::AlignLeft);
        auto* pair = textLabel(hit.first.label + QStringLiteral("  ⇄  ") + hit.second.label, 14, frame);
        TextScale::setFont(pair, 14, QFont::Bold);
        v->addWidget(pair);
        v->addWidget(textLabel(rule.title, 14, frame, QStringLiteral("primary")));
        v->addWidget(textLabel(QStringLiteral("Ayrıntı için dokunun · şiddet notun en ciddi senaryosunu gösterir"),
                               11.5, frame, QStringLiteral("muted")));
        m_resultRows->addWidget(frame);
    }
}

// Reads the labels from the widgets and not from the data, so it reports what was drawn. A
// severity badge is a QLabel too, so its text is included, ahead of the pair it belongs to.
QStringList InteractionCheckerScreen::resultTexts() const
{
    QStringList out;
    for (const QLabel* label : m_result->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            out.append(label->text());
    return out;
}

QCoro::Task<> InteractionCheckerScreen::openRule(InteractionRule rule)
{
    const std::optional<ContentItem> item = InteractionIndex::instance().noteFor(rule);
    if (!item || !interactionOpenerSlot())
        co_return;
    // The local copy keeps the function alive during the wait, even if the slot is replaced or
    // emptied meanwhile. item is a local for the same reason, as the opener takes it by reference.
    const InteractionNoteOpener opener = interactionOpenerSlot();
    co_await opener(this, *item);
}

} // namespace rudo
