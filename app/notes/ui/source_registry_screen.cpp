/*
 * Builds the whole page in the constructor, from top to bottom: the registry is computed from the
 * contents, then come a summary line, a card per source and, when drug list metadata is loaded,
 * the sources of that list. sourceCard draws one entry, taking its warning from flagChip and its
 * state names from the public statusLabel. The class keeps no data of its own, so changed contents
 * show only in a newly built screen. The widgets are owned by their Qt parents.
 */
#include "notes/ui/source_registry_screen.h"

#include "core/background_tasks.h"
#include "datapacks/data_lint.h"
#include "drugs/paid_drug_repository.h"
#include "reference/content_repository.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/flow_layout.h"
#include "widgets/screen_layout.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace rudo {
namespace {

// The scheme's colours are written into the style sheet as text here, so a chip keeps the colours
// it was built with until a new sheet is set.
QLabel* flagChip(const QString& text, QWidget* parent)
{
    const ColorScheme& s = AppTheme::current().scheme;
    auto* chip = new QLabel(text, parent);
    chip->setObjectName(QStringLiteral("sourceFlag"));
    TextScale::setFont(chip, 11, QFont::Bold);
    chip->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 6px; padding: 2px 8px; }")
                            .arg(s.errorContainer.name(), s.onErrorContainer.name()));
    // Fixed in both directions holds the chip at its size hint; otherwise the coloured background
    // could stretch with the row instead of fitting the text.
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

QFrame* sourceCard(const SourceEntry& e, QWidget* parent)
{
    const ColorScheme& s = AppTheme::current().scheme;
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("sourceCard"));
    // The selector names the card by its object name because a Qt style sheet also reaches child
    // widgets: a bare QFrame rule would paint the labels inside too, since QLabel is a QFrame.
    card->setStyleSheet(
        QStringLiteral("QFrame#sourceCard { background: %1; border-radius: 12px; }").arg(s.surfaceContainerLow.name()));
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(16, 12, 16, 12);
    v->setSpacing(6);

    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    auto* name = textLabel(e.source, 15, card);
    name->setObjectName(QStringLiteral("sourceName"));
    TextScale::setFont(name, 15, QFont::Bold);
    head->addWidget(name);
    // At most one chip is shown, and a missing date wins over staleness. A source that is neither
    // undated nor stale gets none.
    if (e.undated)
        head->addWidget(flagChip(QStringLiteral("TARİHSİZ"), card), 0, Qt::AlignVCenter);
    else if (e.stale)
        head->addWidget(flagChip(QStringLiteral("ESKİ"), card), 0, Qt::AlignVCenter);
    head->addStretch(1);
    v->addLayout(head);

    // latestDate may be absent, so it is tested before use and a fixed text takes its place.
    const QString date = e.latestDate ? e.latestDate->toString(QStringLiteral("dd.MM.yyyy"))
                                      : QStringLiteral("tarih yok");
    auto* line = textLabel(QStringLiteral("%1 içerik · kaynak tarihi: %2").arg(e.noteCount).arg(date), 13, card,
                           QStringLiteral("muted"));
    line->setObjectName(QStringLiteral("sourceLine"));
    v->addWidget(line);

    auto* statuses = new QWidget(card);
    statuses->setObjectName(QStringLiteral("sourceStatuses"));
    auto* flow = new FlowLayout(statuses, 14, 2);
    // One label per state, in the order statusCounts gives them. A state counted 3 times as
    // "dogrulanmadi" reads "doğrulanmadı: 3".
    for (const auto& [state, count] : e.statusCounts) {
        auto* label = new QLabel(
            SourceRegistryScreen::statusLabel(state) + QStringLiteral(": ") + QString::number(count), statuses);
        label->setObjectName(QStringLiteral("sourceStatus"));
        label->setTextFormat(Qt::PlainText);
        TextScale::setFont(label, 12, QFont::DemiBold);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(s.primary.name()));
        flow->addWidget(label);
    }
    v->addWidget(statuses);
    return card;
}

} // namespace

// Only "dogrulanmadi" needs translating from its ASCII key to Turkish spelling; the other two
// known keys already read as their labels. An empty or unknown state falls through to the last
// return, so the result is never empty.
QString SourceRegistryScreen::statusLabel(const QString& state)
{
    if (state == QStringLiteral("resmi") || state == QStringLiteral("derleme"))
        return state;
    if (state == QStringLiteral("dogrulanmadi"))
        return QStringLiteral("doğrulanmadı");
    return QStringLiteral("durum yok");
}

SourceRegistryScreen::SourceRegistryScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sourceRegistryScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("Kaynak Kayıt Defteri"), this));
    QVBoxLayout* column = scrollingColumn(this, 900);
    // The widget that the column lays out; the labels and cards below take it as parent so that
    // they belong to the scrolled content and not to the screen itself.
    QWidget* host = column->parentWidget();

    // Declared before the try so that a failed read leaves it empty and the page is still built:
    // the summary then counts 0 sources, no cards follow, and the drug sources can still appear.
    std::vector<SourceEntry> registry;
    try {
        registry = buildSourceRegistry(ContentRepository::all());
    } catch (...) {
        // The contents cannot be read (their box is closed): no sources, and the error recorded.
        reportUncaughtError(exceptionText(std::current_exception()), QStringLiteral("SourceRegistryScreen"));
    }
    // An entry that is both stale and undated counts once. With 10 sources, 2 only stale and 1
    // undated, the summary says 10 and 3.
    const auto oldOrUndated = std::count_if(registry.begin(), registry.end(),
                                            [](const SourceEntry& e) { return e.stale || e.undated; });

    auto* summary = textLabel(
        QStringLiteral("%1 kaynak · %2 tanesi eski ya da tarihsiz").arg(registry.size()).arg(oldOrUndated), 14, host);
    summary->setObjectName(QStringLiteral("registrySummary"));
    TextScale::setFont(summary, 14, QFont::Bold);
    column->addWidget(summary);
    column->addSpacing(4);
    column->addWidget(
        textLabel(QStringLiteral("Sağlık içeriğinde güncellik önemlidir; \"eski\" işareti kaynak tarihi 18 "
                                 "aydan önceyi gösterir."),
                  12, host, QStringLiteral("muted")));
    column->addSpacing(12);
    for (const SourceEntry& e : registry) {
        column->addWidget(sourceCard(e, host));
        column->addSpacing(8);
    }

    // Tests the optional itself: without metadata the heading, the rows and the preparation date
    // are all left out.
    if (const std::optional<PaidDrugMeta>& meta = PaidDrugRepository::instance().meta()) {
        column->addSpacing(12);
        auto* heading = textLabel(QStringLiteral("İlaç Veritabanı kaynakları"), 16, host);
        heading->setObjectName(QStringLiteral("drugSourcesHeading"));
        TextScale::setFont(heading, 16, QFont::Bold);
        column->addWidget(heading);
        column->addSpacing(6);
        for (const PaidDrugSource& source : meta->sources) {
            auto* row = new QWidget(host);
            row->setObjectName(QStringLiteral("drugSource"));
            auto* rv = new QVBoxLayout(row);
            rv->setContentsMargins(4, 4, 4, 4);
            rv->setSpacing(2);
            rv->addWidget(textLabel(source.name, 14, row));
            if (!source.info.isEmpty())
                rv->addWidget(textLabel(source.info, 12, row, QStringLiteral("muted")));
            column->addWidget(row);
        }
        column->addSpacing(6);
        auto* built = textLabel(QStringLiteral("Liste hazırlanma tarihi: ") + meta->builtAt, 12, host,
                                QStringLiteral("muted"));
        built->setObjectName(QStringLiteral("drugListBuiltAt"));
        column->addWidget(built);
    }
    // Takes up the spare height at the end, so a short list stays at the top instead of spreading
    // over the page.
    column->addStretch(1);
}

} // namespace rudo
