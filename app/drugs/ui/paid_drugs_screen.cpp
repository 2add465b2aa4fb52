/*
 * Shows a searchable, filterable drug list and opens a drug's card or the barcode scanner from it.
 * The constructor either builds the content at once or shows a loading text while a coroutine
 * reads the list, and finishLoading then builds it. Typed text reaches m_committed through a
 * debounce timer and chip choices reach m_filter through setFilter; both paths end in redraw,
 * which throws the body away and builds an introduction or a result list from those two values.
 * Results are searched in one go, but their rows are created in batches as the user scrolls. Until
 * buildContent has run on a non-empty list, m_body stays null, and setFilter relies on that to
 * know there is nothing to redraw.
 */
#include "drugs/ui/paid_drugs_screen.h"

#include "core/background_tasks.h"
#include "drugs/paid_drug_index.h"
#include "drugs/paid_drug_repository.h"
#include "drugs/paid_drug_search.h"
#include "drugs/ui/barcode_scan_screen.h"
#include "drugs/ui/kub_section.h"
#include "drugs/ui/paid_drug_detail_screen.h"
#include "system/badge_hooks.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/flow_layout.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"
#include "widgets/tappable_frame.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace rudo {
namespace {

// How many rows buildMoreRows adds in one call. A result of 95 drugs, if the kMaxRows cap lets all
// of them through, is built up to row 40, then 80, then 95.
constexpr int kRowBatch = 40;

// Matches the type by its exact, case-sensitive spelling. A type not listed here still gets its
// label, in grey, so a new type in the data shows up without a change to this function.
QColor listPrescriptionColour(const QString& type)
{
    if (type == QStringLiteral("Yeşil"))
        return QColor(0xFF2E7D32);
    if (type == QStringLiteral("Kırmızı"))
        return QColor(0xFFC62828);
    if (type == QLatin1String("Mor"))
        return QColor(0xFF6A1B9A);
    if (type == QLatin1String("Turuncu"))
        return QColor(0xFFEF6C00);
    return QColor(0xFF616161);
}

// The colour is set on the label after it is built, so a tile or introduction created under one
// theme keeps that colour until redraw builds it again.
QLabel* colouredLabel(const QString& text, double size, const QColor& colour, QWidget* parent,
                      QFont::Weight weight = QFont::Bold)
{
    QLabel* label = plainLabel(text, size, parent, weight);
    setTextColor(label, colour);
    return label;
}

// How a category reads on a chip or in a menu: a drug without one is "Kategorisiz".
QString categoryLabel(const QString& category) { return category.isEmpty() ? QStringLiteral("Kategorisiz") : category; }

// The categories worth a chip or a menu choice: the empty one only beside
// named ones (when every drug lacks a category, a choice would narrow nothing).
QStringList categoryChoices(const QStringList& categories)
{
    // A list holding just the empty category comes back empty, while an empty one beside "A" is
    // returned unchanged. An empty result also hides the category menu in the filter bar and the
    // category chips of the introduction.
    QStringList out = categories;
    if (out.size() == 1 && out.first().isEmpty())
        out.clear();
    return out;
}

// One result row: name and details at the left, category and state labels at
// the right, the leaflet shortcuts at the far right; a click opens the card.
// Without reimbursement data in the list no row says "ÖDENMİYOR".
class DrugTile : public TappableFrame {
public:
    // Fills the whole row once from the drug; nothing is updated later, so a changed list or
    // filter means new tiles. The position is the row's index in the results and decides just the
    // background shade.
    DrugTile(const PaidDrug& drug, int position, bool reimbursement, QWidget* parent)
        : TappableFrame(parent), m_drug(drug)
    {
        setObjectName(QStringLiteral("drugTile"));
        setFocusPolicy(Qt::NoFocus);
        // The card gets its own copy of the drug, so it does not depend on this tile, which the
        // next redraw removes. Outside an AppShell the tap does nothing.
        setOnTap([this] {
            if (AppShell* shell = AppShell::of(this))
                startDetached(shell->push(new PaidDrugDetailScreen(m_drug)), QStringLiteral("PaidDrugsScreen.open"));
        });
        const ColorScheme& s = AppTheme::current().scheme;
        // Alternating shades: row 0 gets the plain surface, row 1 the darker or lighter container
        // shade, row 2 the plain one again. The selector below names the tile itself, so its child
        // labels do not take the background.
        const QColor shade = position % 2 == 1 ? s.surfaceContainerLow : s.surface;
        setStyleSheet(QStringLiteral("QFrame#drugTile { background: %1; }").arg(rgb(shade)));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 8, 8);
        row->setSpacing(12);

        auto* left = new QVBoxLayout;
        left->setSpacing(2);
        auto* name = plainLabel(drug.name, 14, this, QFont::DemiBold);
        name->setWordWrap(true);
        left->addWidget(name);
        // Missing and empty parts are dropped before joining, so a drug with a substance and a
        // company but no ATC code reads "substance · company" with no doubled separator. With no
        // part left, the line is not created at all.
        QStringList details;
        for (const auto& part : {drug.activeSubstance, drug.atc, drug.company})
            if (part && !part->isEmpty())
                details << *part;
        if (!details.isEmpty()) {
            auto* line = colouredLabel(details.join(QStringLiteral(" · ")), 12, s.onSurfaceVariant, this,
                                       QFont::Normal);
            line->setWordWrap(true);
            left->addWidget(line);
        }
        // The barcode comes first whatever else is known; the equivalent group follows it when
        // there is one.
        QString codes = drug.barcode;
        if (drug.equivalentGroup && !drug.equivalentGroup->isEmpty())
            codes += QStringLiteral(" · ") + *drug.equivalentGroup;
        auto* codeLine = colouredLabel(codes, 12, s.onSurfaceVariant, this, QFont::Normal);
        codeLine->setWordWrap(true);
        left->addWidget(codeLine);
        row->addLayout(left, 1);

        auto* right = new QVBoxLayout;
        right->setSpacing(2);
        // Adds one small right-aligned label. The labels are stacked in call order, and the object
        // name tells them apart, since a drug may carry several at once.
        auto addRight = [&](const QString& text, const QColor& colour, const char* name) {
            auto* label = colouredLabel(text, 11, colour, this);
            label->setObjectName(QLatin1String(name));
            label->setAlignment(Qt::AlignRight);
            right->addWidget(label, 0, Qt::AlignRight);
        };
        if (!drug.category.isEmpty())
            addRight(drug.category, s.primary, "tileCategory");
        // "Normal" gets no label because it is the ordinary case; a type such as "Mor" reads "Mor
        // reçete" in its own colour.
        if (drug.prescriptionType && !drug.prescriptionType->isEmpty()
            && *drug.prescriptionType != QLatin1String("Normal"))
            addRight(*drug.prescriptionType + QStringLiteral(" reçete"), listPrescriptionColour(*drug.prescriptionType),
                     "tilePrescription");
        if (reimbursement && !drug.paymentActive)
            addRight(QStringLiteral("ÖDENMİYOR"), QColor(0xFFC62828), "tileUnpaid");
        if (drug.eRxStatus == QStringLiteral("Pasif"))
            addRight(QStringLiteral("e-reçete pasif"), QColor(0xFFEF6C00), "tileErx");
        // Pushes the labels to the top, so they stay level with the drug name when the left column
        // wraps over several lines.
        right->addStretch();
        row->addLayout(right);
        row->addWidget(new KubKisayollari(drug, this), 0, Qt::AlignVCenter);
    }

    const PaidDrug& drug() const { return m_drug; }

private:
    // A copy, not a reference: redraw clears the results while removed tiles are still waiting for
    // their deferred deletion.
    PaidDrug m_drug;
};

// The centred text shown when nothing matches.
QWidget* emptyState(QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("drugListNoMatch"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(24, 24, 24, 24);
    auto* text = textLabel(QStringLiteral("Eşleşen ilaç bulunamadı."), 14, box, QStringLiteral("muted"));
    text->setObjectName(QStringLiteral("drugListNoMatchText"));
    // The label spans the row and centres its text: aligned in the layout, a
    // wrapping label would get its narrow size hint and be cut.
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(text);
    layout->addStretch();
    return box;
}

// Knows two answers: whatever is not matched reads "SGK kodu yok", SgkFilter::any included.
// Callers must therefore deal with any first, as refreshFilterBar does for the chip text.
QString sgkLabel(SgkFilter value)
{
    return value == SgkFilter::matched ? QStringLiteral("SGK kodu var") : QStringLiteral("SGK kodu yok");
}

// Reads the drug list on a worker, then builds the screen (if it is still open).
QCoro::Task<> loadListThenBuild(QPointer<PaidDrugsScreen> screen)
{
    // The user may leave the page during this wait. The QPointer lives in the coroutine by value
    // and turns null when the screen is destroyed, so it has to be tested after the await and not
    // before it.
    co_await PaidDrugRepository::instance().ensureLoadedInBackground();
    if (screen)
        screen->finishLoading();
}

} // namespace

// A missing title falls back to the default name. The filter and the first query are just stored
// here; buildContent applies them, which on the background path happens later.
PaidDrugsScreen::PaidDrugsScreen(std::optional<QString> title, std::optional<QString> description,
                                 PaidDrugFilter filter, QString initialQuery, QWidget* parent)
    : QWidget(parent), m_title(title.value_or(QStringLiteral("İlaç Veritabanı"))),
      m_description(std::move(description)), m_filter(std::move(filter)), m_initialQuery(std::move(initialQuery))
{
    setObjectName(QStringLiteral("paidDrugsScreen"));
    recordBadge(BadgeAction::useTool, QStringLiteral("ilac-veritabani"));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(m_title, this));

    PaidDrugRepository& repository = PaidDrugRepository::instance();
    if (repository.wantsBackgroundRead()) {
        // A long list still to be read is read on a worker: the page opens at
        // once and says that it is loading.
        m_loading = textLabel(QStringLiteral("İlaç listesi yükleniyor…"), 14, this, QStringLiteral("muted"));
        m_loading->setObjectName(QStringLiteral("drugListLoading"));
        m_loading->setAlignment(Qt::AlignCenter);
        root->addWidget(m_loading, 1);
        QPointer<PaidDrugsScreen> screen(this);
        startDetached(loadListThenBuild(screen), QStringLiteral("PaidDrugsScreen.load"));
        // From here until finishLoading the page consists of the app bar and the loading text. The
        // field, the timer, the body and the index do not exist yet, so code that can run in
        // between must not touch them.
        return;
    }
    buildContent();
}

// Called by the coroutine once the list has been read. The loading text is deleted first, which
// also takes it out of the layout, so the content takes its place under the app bar.
void PaidDrugsScreen::finishLoading()
{
    delete m_loading;
    m_loading = nullptr;
    buildContent();
}

// Builds everything below the app bar and must run once per screen, since it appends to the root
// layout. The cast below holds because the constructor installs a QVBoxLayout before either path
// gets here.
void PaidDrugsScreen::buildContent()
{
    PaidDrugRepository& repository = PaidDrugRepository::instance();
    repository.ensureLoaded();
    auto* root = static_cast<QVBoxLayout*>(layout());

    // Returning from this branch leaves m_body null, so a later setFilter stores its filter and
    // stops there. The message tells a file that failed to open, with its error text, from a list
    // that has not been installed.
    if (repository.isEmpty()) {
        QVBoxLayout* column = centredColumn(this, 560);
        // A list whose file could not be opened is not a list never installed.
        const std::optional<QString>& openError = repository.openError();
        const QString message = openError
                                    ? QStringLiteral("Ödenen ilaç listesinin dosyası bu açılışta açılamadı.\n\n")
                                          + *openError
                                    : QStringLiteral("Ödenen ilaç listesi henüz yüklenmedi.\n\n"
                                                     "İlaç listesi veri paketiyle gelir; veri paketi kurulduğunda "
                                                     "ya da güncellendiğinde burada görünür.");
        auto* text = textLabel(message, 14, column->parentWidget(), QStringLiteral("muted"));
        text->setObjectName(QStringLiteral("drugListEmpty"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        column->setContentsMargins(24, 24, 24, 24);
        column->addWidget(text);
        return;
    }
    m_index = repository.index();
    m_categories = categoryChoices(repository.categories());
    m_prescriptionTypes = repository.prescriptionTypes();
    m_reimbursement = repository.hasReimbursementData();
    // Runs before the first search and before the chips are built. The chips for these two
    // conditions are left out in this case, so a condition passed in by the caller could otherwise
    // not be seen or removed by the user.
    if (!m_reimbursement) {
        // The list cannot tell EK-4/A drugs apart: such a condition would only hide drugs.
        m_filter.ek4a = Ek4aFilter::any;
        m_filter.onlyInactive = false;
    }
    // Marks the first query as already committed, so the redraw at the end of this method searches
    // for it without waiting for the timer.
    m_committed = m_initialQuery;

    const ColorScheme& s = AppTheme::current().scheme;
    auto* top = new QWidget(this);
    auto* column = new QVBoxLayout(top);
    column->setContentsMargins(16, 12, 16, 4);
    column->setSpacing(8);

    m_field = new QLineEdit(top);
    m_field->setObjectName(QStringLiteral("drugSearchField"));
    m_field->setPlaceholderText(QStringLiteral("İlaç adı, barkod, etkin madde, ATC, firma, SGK kodu…"));
    m_field->addAction(MaterialIcons::icon(QStringLiteral("search"), s.onSurfaceVariant, 20),
                       QLineEdit::LeadingPosition);
    m_field->setText(m_initialQuery);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(4);
    fieldRow->addWidget(m_field, 1);
    m_clear = new QToolButton(top);
    m_clear->setObjectName(QStringLiteral("drugSearchClear"));
    m_clear->setIcon(MaterialIcons::icon(QStringLiteral("close"), s.onSurfaceVariant, 20));
    m_clear->setToolTip(QStringLiteral("Temizle"));
    m_clear->setAutoRaise(true);
    // Clearing the field emits textChanged, which starts the debounce timer. The timer is stopped
    // and the empty query committed directly, so the list reacts to the button at once and is not
    // handled a second time when the timer would have run out.
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_field->clear();
        m_debounce->stop();
        commitQuery();
    });
    m_scan = new QToolButton(top);
    m_scan->setObjectName(QStringLiteral("drugScanButton"));
    m_scan->setIcon(MaterialIcons::icon(QStringLiteral("qr_code_scanner"), s.primary, 20));
    m_scan->setToolTip(QStringLiteral("Barkod okut"));
    m_scan->setAutoRaise(true);
    connect(m_scan, &QToolButton::clicked, this, &PaidDrugsScreen::openScanner);
    fieldRow->addWidget(m_clear);
    fieldRow->addWidget(m_scan);
    column->addLayout(fieldRow);

    if (m_description && !m_description->isEmpty()) {
        auto* text = textLabel(*m_description, 12, top, QStringLiteral("muted"));
        text->setObjectName(QStringLiteral("drugListDescription"));
        text->setWordWrap(true);
        column->addWidget(text);
    }
    buildFilterBar(column);
    root->addWidget(top);

    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_body, 1);

    // Single shot and restarted by each text change, so a search runs kDebounceMs after the last
    // keystroke and not once per letter.
    m_debounce = new QTimer(this);
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(kDebounceMs);
    connect(m_debounce, &QTimer::timeout, this, &PaidDrugsScreen::commitQuery);
    // Connected after the field received its initial text; connected earlier, that setText would
    // start a timer that does not exist yet.
    connect(m_field, &QLineEdit::textChanged, this, &PaidDrugsScreen::onTextChanged);
    // Typing goes into the search at once: the shell focuses a page it opens,
    // which passes the focus on to the field.
    setFocusProxy(m_field);
    m_field->setFocus();
    redraw();
}

void PaidDrugsScreen::onTextChanged() { m_debounce->start(); }

// Reached from the timer and from the clear button. If the text is back to what was last searched,
// for example a letter typed and deleted within the delay, it returns early, so the rows built so
// far and the scroll position are kept.
void PaidDrugsScreen::commitQuery()
{
    if (m_field->text() == m_committed)
        return;
    m_committed = m_field->text();
    redraw();
}

// Replaces the whole filter and leaves the text query alone; a caller that wants to change one
// condition must start from a copy of the current filter. Both the chips and the body are rebuilt,
// so a widget whose own click leads here should queue the call, as the chips below do.
void PaidDrugsScreen::setFilter(const PaidDrugFilter& filter)
{
    m_filter = filter;
    if (!m_body)
        return;
    refreshFilterBar();
    redraw();
}

// Decides between results and introduction. Text made up of spaces does not count. A category
// counts as soon as the optional holds a value, even an empty string, because that stands for the
// drugs without a category.
bool PaidDrugsScreen::hasCriterion() const
{
    return !m_committed.trimmed().isEmpty() || m_filter.category || m_filter.prescriptionType || m_filter.onlyInactive
           || m_filter.sgk != SgkFilter::any || m_filter.ek4a != Ek4aFilter::any;
}

// The number of rows that may be shown, which can be lower than the number of matches: m_results
// keeps the full result and the count line reports its true size.
int PaidDrugsScreen::rowCount() const { return int(std::min<std::size_t>(m_results.size(), kMaxRows)); }

// Puts the chips in a strip that scrolls sideways when the window is too narrow for them. The
// scroll area and m_filterHost are made once; refreshFilterBar replaces just the chips inside.
void PaidDrugsScreen::buildFilterBar(QVBoxLayout* column)
{
    auto* area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("drugFilterBar"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_filterHost = new QWidget(area);
    new QHBoxLayout(m_filterHost);
    area->setWidget(m_filterHost);
    column->addWidget(area);
    refreshFilterBar();
    // Measured after refreshFilterBar, when the chips exist and carry their padding. Room for the
    // horizontal scroll bar is included, so the chips are not cut when it appears.
    area->setFixedHeight(m_filterHost->sizeHint().height() + area->horizontalScrollBar()->sizeHint().height());
}

// Builds one condition's chip and returns the widget to put in the row: the chip itself when the
// condition is unset, or a box holding the chip and a remove button when it is set. The menu
// arrives without a parent and is handed to the chip, so it is deleted together with it. The reset
// function should change its own condition alone.
QWidget* PaidDrugsScreen::menuChip(const QString& name, const QString& label, bool set, QMenu* menu,
                                   const std::function<void(PaidDrugFilter&)>& reset)
{
    const ColorScheme& s = AppTheme::current().scheme;
    auto* chip = new QToolButton(m_filterHost);
    chip->setObjectName(name);
    chip->setText(set ? label : label + QStringLiteral("  ▾"));
    chip->setCheckable(true);
    chip->setChecked(set);
    chip->setProperty("chipSet", set);
    // Passing the window flags keeps the menu a popup; setParent with the parent alone would turn
    // it into a plain child widget inside the chip.
    menu->setParent(chip, menu->windowFlags());
    menu->setObjectName(name + QStringLiteral("Menu"));
    // A checkable button flips its state on a click before this runs. The state is put back
    // because the chip shows whether a condition is set, and merely opening the menu changes
    // nothing.
    connect(chip, &QToolButton::clicked, chip, [chip, menu, set] {
        chip->setChecked(set);
        menu->popup(chip->mapToGlobal(QPoint(0, chip->height())));
    });
    if (!set)
        return chip;
    // Chip and remove button share one box, so they are a single item in the filter row and
    // refreshFilterBar removes them together.
    auto* box = new QWidget(m_filterHost);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    chip->setParent(box);
    row->addWidget(chip);
    auto* close = new QToolButton(box);
    close->setObjectName(name + QStringLiteral("Reset"));
    close->setIcon(MaterialIcons::icon(QStringLiteral("close"), s.primary, 16));
    close->setToolTip(QStringLiteral("Kaldır"));
    close->setAutoRaise(true);
    // The new filter is worked out now but applied from the event loop, because setFilter rebuilds
    // the bar and removes the very button whose click is being handled.
    connect(close, &QToolButton::clicked, this, [this, reset] {
        PaidDrugFilter next = m_filter;
        reset(next);
        QTimer::singleShot(0, this, [this, next] { setFilter(next); });
    });
    row->addWidget(close);
    return box;
}

// Rebuilds the chips from m_filter and the choices of the list. Texts, check marks and remove
// buttons are fixed when a chip is created, so this must run after each change of the filter.
void PaidDrugsScreen::refreshFilterBar()
{
    auto* row = static_cast<QHBoxLayout*>(m_filterHost->layout());
    // takeAt hands over the layout item, which is deleted here, while its widget is a separate
    // object and goes through deleteLater. The stretch at the end of the row has no widget and is
    // just deleted.
    while (QLayoutItem* item = row->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Out of the page at once (a menu of it may still be closing): only
            // the new chips can be found and seen.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // A menu choice replaces one condition and keeps the others; the change
    // runs after the menu closed, since it rebuilds the chips.
    auto change = [this](std::function<void(PaidDrugFilter&)> edit) {
        PaidDrugFilter next = m_filter;
        edit(next);
        QTimer::singleShot(0, this, [this, next] { setFilter(next); });
    };

    // A category that is already set keeps its chip even when the list offers no choices;
    // otherwise it would go on narrowing the results with no way to remove it.
    if (!m_categories.isEmpty() || m_filter.category) {
        auto* categories = new QMenu;
        for (const QString& c : m_categories)
            categories->addAction(categoryLabel(c), this,
                                  [change, c] { change([c](PaidDrugFilter& f) { f.category = c; }); });
        row->addWidget(menuChip(QStringLiteral("chipCategory"),
                                m_filter.category ? categoryLabel(*m_filter.category) : QStringLiteral("Kategori"),
                                m_filter.category.has_value(), categories,
                                [](PaidDrugFilter& f) { f.category.reset(); }));
    }

    auto* types = new QMenu;
    for (const QString& t : m_prescriptionTypes)
        types->addAction(t, this, [change, t] { change([t](PaidDrugFilter& f) { f.prescriptionType = t; }); });
    row->addWidget(menuChip(QStringLiteral("chipPrescription"),
                            m_filter.prescriptionType ? *m_filter.prescriptionType + QStringLiteral(" reçete")
                                                      : QStringLiteral("Reçete türü"),
                            m_filter.prescriptionType.has_value(), types,
                            [](PaidDrugFilter& f) { f.prescriptionType.reset(); }));

    // The menu offers the two narrowing values. Going back to any is done with the chip's remove
    // button, which calls the reset function.
    auto* sgk = new QMenu;
    for (SgkFilter v : {SgkFilter::matched, SgkFilter::unmatched})
        sgk->addAction(sgkLabel(v), this, [change, v] { change([v](PaidDrugFilter& f) { f.sgk = v; }); });
    row->addWidget(menuChip(QStringLiteral("chipSgk"),
                            m_filter.sgk == SgkFilter::any ? QStringLiteral("SGK kodu") : sgkLabel(m_filter.sgk),
                            m_filter.sgk != SgkFilter::any, sgk, [](PaidDrugFilter& f) { f.sgk = SgkFilter::any; }));

    // The list and payment conditions only where the list holds EK-4/A data.
    if (m_reimbursement)
        addReimbursementChips(row, change);
    row->addStretch();
    styleFilterChips();
}

// Adds the list chip and the payment toggle. The change function comes from refreshFilterBar, so a
// choice here also keeps the other conditions and is applied after the click has been handled.
void PaidDrugsScreen::addReimbursementChips(QHBoxLayout* row,
                                            const std::function<void(std::function<void(PaidDrugFilter&)>)>& change)
{
    auto* list = new QMenu;
    list->addAction(QStringLiteral("Yalnızca EK-4/A (ödenen)"), this,
                    [change] { change([](PaidDrugFilter& f) { f.ek4a = Ek4aFilter::only; }); });
    list->addAction(QStringLiteral("EK-4/A dışı"), this,
                    [change] { change([](PaidDrugFilter& f) { f.ek4a = Ek4aFilter::outside; }); });
    const QString listLabel = m_filter.ek4a == Ek4aFilter::only      ? QStringLiteral("Yalnızca EK-4/A")
                              : m_filter.ek4a == Ek4aFilter::outside ? QStringLiteral("EK-4/A dışı")
                                                                     : QStringLiteral("Liste");
    row->addWidget(menuChip(QStringLiteral("chipList"), listLabel, m_filter.ek4a != Ek4aFilter::any, list,
                            [](PaidDrugFilter& f) { f.ek4a = Ek4aFilter::any; }));

    // A plain on/off chip without a menu or remove button: a second click turns it off. The click
    // flips the value in the filter and not the button's own state, and the rebuilt chip then
    // shows the new value.
    auto* inactive = new QToolButton(m_filterHost);
    inactive->setObjectName(QStringLiteral("chipInactive"));
    inactive->setText(QStringLiteral("Ödenmeyen (pasif)"));
    inactive->setCheckable(true);
    inactive->setChecked(m_filter.onlyInactive);
    inactive->setProperty("chipSet", m_filter.onlyInactive);
    connect(inactive, &QToolButton::clicked, this,
            [change] { change([](PaidDrugFilter& f) { f.onlyInactive = !f.onlyInactive; }); });
    row->addWidget(inactive);
}

// Must run after the chips are in place, since it styles the buttons found under m_filterHost at
// that moment. The search goes into nested widgets, so a set chip inside its box is found too; the
// name test leaves the remove buttons flat.
void PaidDrugsScreen::styleFilterChips()
{
    const QString chipStyle = QStringLiteral(
                                  "QToolButton { border: 1px solid %1; border-radius: 8px; padding: 4px 10px; }"
                                  "QToolButton:checked { background: %2; color: %3; border-color: %2; }")
                                  .arg(rgb(AppTheme::current().scheme.outline),
                                       rgb(AppTheme::current().scheme.primaryContainer),
                                       rgb(AppTheme::current().scheme.onPrimaryContainer));
    for (QToolButton* b : m_filterHost->findChildren<QToolButton*>())
        if (b->objectName().startsWith(QLatin1String("chip")) && !b->objectName().endsWith(QLatin1String("Reset")))
            b->setStyleSheet(chipStyle);
}

// Rebuilds the body from m_committed and m_filter; the text field and the chips are not touched,
// so typing is not interrupted.
void PaidDrugsScreen::redraw()
{
    // Clear and scan take turns in the same spot. The test uses the committed text, so they swap
    // when the debounce ends, and it does not trim: a field with just spaces shows the clear
    // button above the introduction.
    const bool hasText = !m_committed.isEmpty();
    m_clear->setVisible(hasText);
    m_scan->setVisible(!hasText);
    while (QLayoutItem* item = m_bodyLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    // These point into the widgets just removed. With m_rowsLayout null, a buildMoreRows call
    // still queued from the old list returns without doing anything, unless a new list has been
    // built by then, in which case it adds a batch to that one.
    m_rowsArea = nullptr;
    m_rowsLayout = nullptr;
    m_builtRows = 0;
    m_results.clear();
    if (hasCriterion()) {
        m_results = m_index->search(m_committed, m_filter);
        m_bodyLayout->addWidget(buildResults());
    } else {
        m_bodyLayout->addWidget(buildIntroduction());
    }
}

// The page shown while there is no criterion: the size of the list, what it covers, its categories
// as shortcuts, and its sources. Its figures are counted from the full list each time it is built.
QWidget* PaidDrugsScreen::buildIntroduction()
{
    const ColorScheme& s = AppTheme::current().scheme;
    auto* host = new QWidget(m_body);
    host->setObjectName(QStringLiteral("drugListIntro"));
    auto* hostLayout = new QVBoxLayout(host);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    ColumnStyle style;
    style.margins = QMargins(16, 8, 16, 16);
    style.spacing = 10;
    style.centred = false;
    QVBoxLayout* column = scrollColumn(host, 100000, style);
    QWidget* inner = column->parentWidget();

    const std::vector<PaidDrug>& drugs = m_index->drugs();
    const int total = int(drugs.size());
    column->addWidget(plainLabel(QString::number(total) + QStringLiteral(" ilaç"), 20, inner, QFont::DemiBold));
    QString text;
    if (m_reimbursement) {
        // Drugs outside EK-4/A are mentioned just when there are some, so the text does not
        // announce a count of 0.
        const auto outside = std::count_if(drugs.begin(), drugs.end(), [](const PaidDrug& d) { return !d.inEk4a; });
        text = QStringLiteral("Ödenen ilaçlar: SGK EK-4/A Bedeli Ödenecek İlaçlar Listesi; ");
        if (outside != 0)
            text += QStringLiteral("ayrıca EK-4/A dışı ") + QString::number(outside)
                    + QStringLiteral(" aktif e-reçete ürünü. ");
    } else {
        text = QStringLiteral("Bu liste SGK geri ödeme (EK-4/A) bilgisi içermiyor: bir ilacın SGK'ca ödenip "
                              "ödenmediği burada gösterilmez; güncel SUT EK-4/A listesinden ya da Medula'dan "
                              "doğrulayın. ");
    }
    text += QStringLiteral("Yukarıdan arayın ya da süzgeç seçin.");
    auto* intro = colouredLabel(text, 13, s.onSurfaceVariant, inner, QFont::Normal);
    intro->setObjectName(QStringLiteral("drugListIntroText"));
    intro->setWordWrap(true);
    column->addWidget(intro);

    // Counts just the categories offered as choices. If m_categories is empty, because no drug has
    // a category, nothing is counted and the chip box stays empty.
    std::map<QString, int> counts;
    const QSet<QString> shown(m_categories.begin(), m_categories.end());
    for (const PaidDrug& d : drugs)
        if (shown.contains(d.category))
            ++counts[d.category];
    std::vector<std::pair<QString, int>> byCount(counts.begin(), counts.end());
    // The map delivers the categories sorted by name, and the stable sort keeps that order among
    // equal counts: A 3, B 7, C 3 becomes B, A, C.
    std::stable_sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    auto* chipBox = new QWidget(inner);
    chipBox->setObjectName(QStringLiteral("drugListCategories"));
    auto* flow = new FlowLayout(chipBox, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const auto& [category, count] : byCount) {
        auto* chip = new QPushButton(categoryLabel(category) + QStringLiteral(": ") + QString::number(count), chipBox);
        chip->setObjectName(QStringLiteral("categoryChip"));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(
            QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 8px; padding: 4px 10px; }")
                .arg(rgb(s.outline)));
        // The click handler needs its own copy, because byCount is gone when this method returns.
        const QString value = category;
        // Starts from an empty filter, which loses nothing since the introduction is shown when no
        // condition is set. The call is queued because the redraw removes this chip.
        connect(chip, &QPushButton::clicked, this, [this, value] {
            PaidDrugFilter next;
            next.category = value;
            QTimer::singleShot(0, this, [this, next] { setFilter(next); });
        });
        flow->addWidget(chip);
    }
    column->addWidget(chipBox);

    // Counts drugs, not codes: one with three codes adds 1, so the figure cannot exceed the total
    // printed after the slash.
    const auto withSgk = std::count_if(drugs.begin(), drugs.end(),
                                       [](const PaidDrug& d) { return !d.sgkCodes.empty(); });
    auto* sgkLine = plainLabel(QStringLiteral("SGK etken madde kodu bağlanan ilaç: ") + QString::number(withSgk)
                                   + QStringLiteral(" / ") + QString::number(total),
                               13, inner);
    sgkLine->setObjectName(QStringLiteral("drugListSgkLine"));
    column->addWidget(sgkLine);

    const std::optional<PaidDrugMeta>& meta = PaidDrugRepository::instance().meta();
    if (meta) {
        column->addSpacing(6);
        column->addWidget(plainLabel(QStringLiteral("Kaynaklar"), 16, inner, QFont::DemiBold));
        for (const PaidDrugSource& source : meta->sources) {
            QString line = QStringLiteral("• ") + source.name;
            if (!source.info.isEmpty())
                line += QStringLiteral(" — ") + source.info;
            auto* label = plainLabel(line, 13, inner);
            label->setWordWrap(true);
            column->addWidget(label);
        }
        auto* built = colouredLabel(QStringLiteral("Liste hazırlanma tarihi: ") + formatIsoDate(meta->builtAt), 12,
                                    s.onSurfaceVariant, inner, QFont::Normal);
        built->setObjectName(QStringLiteral("drugListBuiltAt"));
        column->addWidget(built);
    }
    column->addStretch();
    return host;
}

// Expects redraw to have filled m_results and reset the row fields. With no match it returns the
// message and leaves m_rowsLayout null, so the row builders have nothing to do.
QWidget* PaidDrugsScreen::buildResults()
{
    if (m_results.empty())
        return emptyState(m_body);
    auto* host = new QWidget(m_body);
    host->setObjectName(QStringLiteral("drugListResults"));
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // The line gives the full number of matches even when fewer rows are shown, and then says how
    // many are and asks for a narrower search.
    const auto total = qsizetype(m_results.size());
    const QString count = total <= kMaxRows
                              ? QString::number(total) + QStringLiteral(" sonuç")
                              : QString::number(total) + QStringLiteral(" sonuç — ilk ") + QString::number(kMaxRows)
                                    + QStringLiteral(" gösteriliyor, aramayı daraltın");
    auto* countLine = textLabel(count, 12, host, QStringLiteral("muted"));
    countLine->setObjectName(QStringLiteral("drugListCount"));
    countLine->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(countLine);

    ColumnStyle style;
    style.centred = false;
    style.stretch = 1;
    m_rowsLayout = scrollColumn(host, 100000, style, &m_rowsArea);
    // Keeps a short list at the top instead of spreading it over the height. It stays last because
    // buildMoreRows inserts rows by index in front of it.
    m_rowsLayout->addStretch();
    // Adds a batch when less than one view height is left below. With a maximum of 3000 and a view
    // of 600, that starts at 2400, so new rows are usually there before the user reaches the end.
    connect(m_rowsArea->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value >= m_rowsArea->verticalScrollBar()->maximum() - m_rowsArea->viewport()->height())
            buildMoreRows();
    });
    // A maximum of 0 means the rows fit the view, so no scrolling could ask for more. The call is
    // queued so that rows are not inserted while the scroll area is still settling its range.
    connect(m_rowsArea->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        // Fill the view: rows are added until they overflow it.
        if (max == 0)
            QTimer::singleShot(0, this, &PaidDrugsScreen::buildMoreRows);
    });
    buildMoreRows();
    return host;
}

// Rows are built as they scroll into view, a batch at a time.
void PaidDrugsScreen::buildMoreRows()
{
    if (!m_rowsLayout)
        return;
    // Capped by rowCount, so the loop does not run once the last row exists and extra calls from
    // the scroll bar or the queue change nothing.
    const int end = std::min(rowCount(), m_builtRows + kRowBatch);
    QWidget* parent = m_rowsLayout->parentWidget();
    // Row i goes to layout index i, which matches as long as nothing but rows stands before the
    // stretch. The same i picks the drug and sets the shade, so the striping carries on across
    // batches.
    for (int i = m_builtRows; i < end; ++i)
        m_rowsLayout->insertWidget(i, new DrugTile(*m_results[std::size_t(i)], i, m_reimbursement, parent));
    m_builtRows = end;
}

// Builds the remaining rows without waiting for scrolling. The loop ends because each pass adds at
// least one row while some are missing, and it does nothing when no result list is shown.
void PaidDrugsScreen::buildAllRows()
{
    while (m_rowsLayout && m_builtRows < rowCount())
        buildMoreRows();
}

// The scan screen is created once a shell has been found, so without one there is no widget left
// over that nobody owns. The push runs detached and this method returns without waiting for it.
void PaidDrugsScreen::openScanner()
{
    if (AppShell* shell = AppShell::of(this))
        startDetached(shell->push(new BarcodeScanScreen), QStringLiteral("PaidDrugsScreen.scan"));
}

} // namespace rudo
