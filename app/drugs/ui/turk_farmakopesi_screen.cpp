/*
 * Shows a searchable, filterable list of pharmacopoeia index entries and opens a dialog with the
 * details of the one chosen. The search text and the kind filter are the only inputs: a change to
 * either leads to refresh(), which runs the search again, replaces the model's entries and updates
 * the count line and the empty notice. The delegate measures and paints rows straight from the
 * model's entries. The dialog takes what it needs from an entry while it is constructed, so it
 * does not depend on the list afterwards.
 */
#include "drugs/ui/turk_farmakopesi_screen.h"

#include "drugs/drug_tables.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QAbstractListModel>
#include <QAction>
#include <QButtonGroup>
#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace rudo {

namespace {

// Printed in the info line as the date the data was obtained. It is a fixed text, not read from
// the table, so it has to be changed by hand along with the data.
const QString kSourceDate = QStringLiteral("06.10.2026");

// The id of the "Tümü" chip (the kinds' chips carry the kind's value).
constexpr int kAllKinds = 99;

// Gives the button group id of a filter. kAllKinds must stay different from every TfTur value, or
// "Tümü" and a kind would share an id.
int chipId(std::optional<TfTur> tur) { return tur ? int(*tur) : kAllKinds; }

// The second line of a row: Latin title and TF number, those not empty.
QString altSatir(const TfKayit& k)
{
    // Joining a list avoids a stray separator: with only a Latin title the result is that title
    // alone. With both empty the result is empty, which layout() takes as no second line.
    QStringList parts;
    if (!k.latince.isEmpty())
        parts << k.latince;
    if (!k.tfNo.isEmpty())
        parts << k.tfNo;
    return parts.join(QStringLiteral(" · "));
}

} // namespace

// The listed entries.
class TfKayitListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // A full reset, since a new search may share no rows with the old one. Pointers obtained from
    // at() are invalid afterwards.
    void setEntries(std::vector<TfKayit> entries)
    {
        beginResetModel();
        m_entries = std::move(entries);
        endResetModel();
    }
    const std::vector<TfKayit>& entries() const { return m_entries; }
    // Null for a row outside the list, including the -1 of an invalid index; the delegate and
    // openDetail() rely on this instead of checking the range themselves.
    const TfKayit* at(int row) const
    {
        return row >= 0 && row < rowCount() ? &m_entries[static_cast<std::size_t>(row)] : nullptr;
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // Entries have no children, so a valid parent has no rows, as Qt expects of a flat list
        // model.
        return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
    }
    // The delegate does not draw from these roles. They serve the view's type-ahead search, screen
    // readers and the tooltip, which shows the full name.
    QVariant data(const QModelIndex& index, int role) const override
    {
        const TfKayit* k = at(index.row());
        if (!k)
            return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return k->ad();
        if (role == Qt::ToolTipRole)
            return k->ad();
        return {};
    }

private:
    std::vector<TfKayit> m_entries;
};

namespace {

// Draws a row: the name (semi-bold), below it the Latin title and TF number
// (muted), at the end the kind for entries other than monographs (primary
// colour); texts wrap to the view's width, rows are divided by thin lines.
class TfKayitDelegate : public QStyledItemDelegate {
public:
    // The view becomes the delegate's parent and so owns it; setItemDelegate() would not take
    // ownership.
    TfKayitDelegate(TfKayitListModel* model, QListView* view) : QStyledItemDelegate(view), m_model(model), m_view(view)
    {}

    // Uses the same layout() as sizeHint(), so each text is drawn in the rectangle it was measured
    // for. A change to paddings or fonts has to go through the shared constants and font
    // functions, or texts get clipped.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const TfKayit* k = m_model->at(index.row());
        if (!k)
            return;
        const ColorScheme& s = AppTheme::current().scheme;
        p->save();
        if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected)) {
            QColor hover = s.onSurface;
            // A selected row gets the stronger tint, also while the mouse is over it.
            hover.setAlphaF(option.state & QStyle::State_Selected ? 0.10 : 0.05);
            p->fillRect(option.rect, hover);
        }
        const Layout l = layout(*k, option.rect.width());
        const QRect inner = option.rect.adjusted(kPadX, kPadY, -kPadX, -kPadY);
        p->setPen(s.onSurface);
        p->setFont(titleFont());
        p->drawText(QRect(inner.left(), inner.top(), l.textWidth, l.titleHeight), Qt::TextWordWrap, k->ad());
        if (!l.sub.isEmpty()) {
            p->setPen(s.onSurfaceVariant);
            p->setFont(subFont());
            p->drawText(QRect(inner.left(), inner.top() + l.titleHeight + kGap, l.textWidth, l.subHeight),
                        Qt::TextWordWrap, l.sub);
        }
        if (!l.kind.isEmpty()) {
            p->setPen(s.primary);
            p->setFont(kindFont());
            // The + 1 is there because QRect::right() is the last pixel inside the rectangle. In a
            // row 400 wide right() is 383, so a kind 60 wide starts at 324 and covers 324 to 383.
            // It is centred on the full height of the row, beside both text lines.
            p->drawText(QRect(inner.right() - l.kindWidth + 1, inner.top(), l.kindWidth, inner.height()),
                        Qt::AlignRight | Qt::AlignVCenter | Qt::TextWordWrap, l.kind);
        }
        // No divider below the last row. The line uses the row's bottom pixel, which sizeHint()
        // adds for it.
        if (index.row() + 1 < m_model->rowCount()) {
            p->setPen(s.outlineVariant);
            p->drawLine(option.rect.left() + kPadX, option.rect.bottom(), option.rect.right() - kPadX,
                        option.rect.bottom());
        }
        p->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const TfKayit* k = m_model->at(index.row());
        if (!k)
            return {};
        // Wrapping needs the width the row will really have, which is the viewport's in this
        // one-column list. The view's Adjust mode lays the rows out again on a resize, so heights
        // follow the width.
        const int width = m_view->viewport()->width();
        const Layout l = layout(*k, width);
        const int texts = l.titleHeight + (l.sub.isEmpty() ? 0 : kGap + l.subHeight);
        // The taller of the text column and the kind decides. A title of 20 and a second line of
        // 17 make 20 + 2 + 17 = 39; with the padding of 10 above and below and the divider pixel
        // the row is 60 high.
        return {width, std::max(texts, l.kindHeight) + 2 * kPadY + 1};
    }

private:
    static constexpr int kPadX = 16;
    static constexpr int kPadY = 10;
    static constexpr int kGap = 2;

    // The measured parts of one row. An empty string with sizes of 0 means that the part is
    // absent.
    struct Layout {
        QString sub;
        QString kind;
        int textWidth = 0;
        int titleHeight = 0;
        int subHeight = 0;
        int kindWidth = 0;
        int kindHeight = 0;
    };

    // The fonts are defined once, because measuring with one font and painting with another would
    // break the wrapping.
    static QFont titleFont() { return TextScale::font(15, QFont::DemiBold); }
    static QFont subFont() { return TextScale::font(13); }
    static QFont kindFont() { return TextScale::font(11.5, QFont::Medium); }

    // Splits the row's width between the texts and the kind, then measures the wrapped heights. In
    // a row 400 wide the inner width is 368; a kind whose text is 70 wide gets min(72, 122) = 72,
    // which leaves 368 - 72 - 12 = 284 for the texts. A monograph has no kind label, so its texts
    // get all 368.
    static Layout layout(const TfKayit& k, int rowWidth)
    {
        Layout l;
        l.sub = altSatir(k);
        // The lower limits here and for textWidth keep the widths positive while the view is still
        // tiny or not laid out.
        const int inner = std::max(40, rowWidth - 2 * kPadX);
        if (k.tur != TfTur::monograf) {
            l.kind = tfTurEtiketi(k.tur);
            const QFontMetrics fm(kindFont());
            // At most a third of the row; a longer kind name wraps.
            l.kindWidth = std::min(fm.horizontalAdvance(l.kind) + 2, inner / 3);
            l.kindHeight = fm.boundingRect(QRect(0, 0, l.kindWidth, 10000), Qt::TextWordWrap, l.kind).height();
        }
        // The 12 is the gap between texts and kind, taken off only when a kind is shown.
        l.textWidth = std::max(20, inner - (l.kindWidth > 0 ? l.kindWidth + 12 : 0));
        l.titleHeight =
            QFontMetrics(titleFont()).boundingRect(QRect(0, 0, l.textWidth, 100000), Qt::TextWordWrap, k.ad()).height();
        if (!l.sub.isEmpty())
            l.subHeight = QFontMetrics(subFont())
                              .boundingRect(QRect(0, 0, l.textWidth, 100000), Qt::TextWordWrap, l.sub)
                              .height();
        return l;
    }

    TfKayitListModel* m_model;
    QListView* m_view;
};

// A row of chips that scrolls sideways when the window is too narrow for it;
// it is as tall as the chips, plus the scroll bar while one is needed.
class ChipStrip : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    // The base class goes first so that its own layout is up to date when fit() measures. These
    // events cover a changed strip width, a new application font and a layout request to the strip
    // itself.
    bool event(QEvent* e) override
    {
        const bool result = QScrollArea::event(e);
        if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::ApplicationFontChange
            || e->type() == QEvent::Resize)
            fit();
        return result;
    }
    // QScrollArea installs itself as event filter on the widget it holds, so the chip row's layout
    // requests arrive here. Without this a change in the chips' size would leave the strip at its
    // old height.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == widget() && e->type() == QEvent::LayoutRequest)
            fit();
        return QScrollArea::eventFilter(watched, e);
    }

private:
    // For chips 420 wide and 32 high in a strip 360 wide, with a scroll bar 14 high, the height
    // becomes 32 + 14 + 4 = 50; once the strip is 420 or wider it is 32 again.
    void fit()
    {
        if (!widget())
            return;
        const QSize content = widget()->sizeHint();
        const bool scrolls = content.width() > width();
        const int height = content.height() + (scrolls ? horizontalScrollBar()->sizeHint().height() + 4 : 0);
        // setFixedHeight() also sets the maximum height, so that value tells which height was
        // applied last. The comparison stops the resize caused by this call from triggering
        // another one without end.
        if (height != maximumHeight())
            setFixedHeight(height);
    }
};

QPushButton* chipButton(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setCheckable(true);
    // Keeps Enter from pressing a chip if the page is shown inside a dialog.
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    TextScale::setFont(b, 13, QFont::Medium);
    const ColorScheme& s = AppTheme::current().scheme;
    // The checked look comes from the style sheet alone, so setChecked() is enough to recolour a
    // chip.
    b->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2;"
                       " border-radius: 8px; padding: 6px 12px; }"
                       "QPushButton:checked { color: %3; background: %4; border-color: %4; }")
            .arg(rgb(s.onSurfaceVariant), rgb(s.outline), rgb(s.onPrimaryContainer), rgb(s.primaryContainer)));
    return b;
}

} // namespace

// The list and the empty notice are created as children of m_body, so m_body has to be initialised
// before them; the order of the members in the class decides that. The signals are connected after
// all widgets are set up, and the first search runs last.
TurkFarmakopesiScreen::TurkFarmakopesiScreen(const QString& initialQuery, QWidget* parent)
    : QWidget(parent), m_search(new QLineEdit(this)), m_clear(new QAction(this)), m_chips(new QButtonGroup(this)),
      m_info(textLabel(QString(), 12, this, QStringLiteral("muted"))), m_body(new QStackedWidget(this)),
      m_list(new QListView(m_body)), m_model(new TfKayitListModel(this)),
      m_empty(textLabel(QStringLiteral("Eşleşen kayıt yok."), 14, m_body, QStringLiteral("muted")))
{
    const QString title = QStringLiteral("Türk Farmakopesi Dizini");
    setObjectName(QStringLiteral("turkFarmakopesiScreen"));
    setWindowTitle(title);
    const ColorScheme& s = AppTheme::current().scheme;

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(title, this));

    auto* top = new QVBoxLayout;
    top->setContentsMargins(16, 12, 16, 4);
    top->setSpacing(8);
    m_search->setObjectName(QStringLiteral("tf-search"));
    const QString hint = QStringLiteral("Türkçe, İngilizce ya da Latince ad; TF numarası");
    m_search->setPlaceholderText(hint);
    m_search->setAccessibleName(hint);
    m_search->addAction(MaterialIcons::icon(QStringLiteral("search"), s.onSurfaceVariant), QLineEdit::LeadingPosition);
    m_clear->setIcon(MaterialIcons::icon(QStringLiteral("close"), s.onSurfaceVariant));
    m_clear->setToolTip(QStringLiteral("Temizle"));
    m_clear->setText(QStringLiteral("Temizle"));
    m_clear->setObjectName(QStringLiteral("tf-clear"));
    m_search->addAction(m_clear, QLineEdit::TrailingPosition);
    TextScale::setFont(m_search, 16);
    top->addWidget(m_search);

    // The kind chips, scrolling sideways when the window is narrow.
    auto* chipArea = new ChipStrip(this);
    chipArea->setObjectName(QStringLiteral("tf-chips"));
    chipArea->setFrameShape(QFrame::NoFrame);
    // Lets the chip row grow to the strip's width, where the stretch at its end keeps the chips to
    // the left. In a narrower strip the row keeps its minimum width and scrolls.
    chipArea->setWidgetResizable(true);
    chipArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* chipRow = new QWidget(chipArea);
    auto* chips = new QHBoxLayout(chipRow);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    // The ids are the ones chipId() returns, so setFilter() and chip() can find the buttons again.
    const std::pair<QString, int> kinds[] = {
        {QStringLiteral("Tümü"), kAllKinds},
        {tfTurEtiketi(TfTur::monograf), int(TfTur::monograf)},
        {tfTurEtiketi(TfTur::majistral), int(TfTur::majistral)},
        {tfTurEtiketi(TfTur::genel), int(TfTur::genel)},
    };
    for (const auto& [label, id] : kinds) {
        QPushButton* b = chipButton(label, chipRow);
        // The id is compared with kAllKinds before the cast, because that value is not a TfTur.
        b->setObjectName(
            QStringLiteral("tf-chip-%1").arg(id == kAllKinds ? QStringLiteral("tumu") : tfTurKodu(TfTur(id))));
        b->setChecked(id == kAllKinds);
        m_chips->addButton(b, id);
        chips->addWidget(b);
    }
    chips->addStretch(1);
    chipArea->setWidget(chipRow);
    // A starting height for the first layout; ChipStrip::fit() adjusts it once the real width is
    // known.
    chipArea->setFixedHeight(chipRow->sizeHint().height());
    top->addWidget(chipArea);

    if (drugTableIsPartial(DrugTable::turkFarmakopesi)) {
        auto* partial = textLabel(QStringLiteral("Yerleşik dizin eksik: bu sürümde yalnız örnek kayıtlar var; "
                                                 "listede olmayan bir monograf farmakopede bulunabilir."),
                                  12, this, QStringLiteral("error"));
        partial->setObjectName(QStringLiteral("tf-partial"));
        top->addWidget(partial);
    }
    m_info->setObjectName(QStringLiteral("tf-info"));
    top->addWidget(m_info);
    root->addLayout(top);

    m_list->setObjectName(QStringLiteral("tf-list"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new TfKayitDelegate(m_model, m_list));
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows differ in height when their texts wrap, so scrolling a whole row at a time would jump
    // unevenly.
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setResizeMode(QListView::Adjust);
    // Lays out the rows in portions, so a long result does not hold up the window: 450 entries
    // take passes of 200, 200 and 50.
    m_list->setLayoutMode(QListView::Batched);
    m_list->setBatchSize(200);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setCursor(Qt::PointingHandCursor);
    m_list->viewport()->setAutoFillBackground(false);
    m_empty->setObjectName(QStringLiteral("tf-empty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setContentsMargins(16, 16, 16, 16);
    m_body->addWidget(m_list);
    m_body->addWidget(m_empty);
    root->addWidget(m_body, 1);

    connect(m_search, &QLineEdit::textChanged, this, &TurkFarmakopesiScreen::refresh);
    // Clearing the field emits textChanged, which already leads to refresh(); the action needs no
    // handler of its own.
    connect(m_clear, &QAction::triggered, m_search, &QLineEdit::clear);
    // idClicked reports clicks only, not setChecked(), so setFilter() can check a chip without
    // being called again. The id of "Tümü" becomes an empty filter, any other id is turned back
    // into its kind.
    connect(m_chips, &QButtonGroup::idClicked, this,
            [this](int id) { setFilter(id == kAllKinds ? std::nullopt : std::optional<TfTur>(TfTur(id))); });
    const auto open = [this](const QModelIndex& index) { openDetail(index.row()); };
    connect(m_list, &QListView::clicked, this, open);
    connect(m_list, &QListView::activated, this, open);

    m_search->setText(initialQuery);
    // Needed for an empty initial query: setting an empty text in an empty field changes nothing
    // and emits no signal, so the list, the info line and the clear action would stay unset.
    refresh();
    m_search->setFocus();
}

QWidget* TurkFarmakopesiScreen::chip(std::optional<TfTur> tur) const { return m_chips->button(chipId(tur)); }

void TurkFarmakopesiScreen::setFilter(std::optional<TfTur> tur)
{
    m_filter = tur;
    // A clicked chip is already checked; this line is for calls from code, and the exclusive group
    // unchecks the previous chip. A kind without a chip gives null here, and the filter applies
    // all the same.
    if (auto* b = m_chips->button(chipId(tur)))
        b->setChecked(true);
    refresh();
}

// Refers to the model's own vector, whose content changes with the next refresh(); copy it to keep
// a result.
const std::vector<TfKayit>& TurkFarmakopesiScreen::shownEntries() const { return m_model->entries(); }

// The one place where the search text and m_filter are turned into what is shown, so each change
// of either has to end here. The count is read after setEntries(), and it also decides whether the
// list or the empty notice is visible.
void TurkFarmakopesiScreen::refresh()
{
    m_clear->setVisible(!m_search->text().isEmpty());
    m_model->setEntries(turkFarmakopesiAra(m_search->text(), m_filter));
    const int n = m_model->rowCount();
    m_info->setText(QString::number(n) + QStringLiteral(" kayıt · ")
                    + QStringLiteral("TİTCK Türk Farmakopesi 2017 ve Ek 7.1–7.3 dizinleri (") + kTurkFarmakopesiHost
                    + QStringLiteral(")") + QStringLiteral(" · Alındığı tarih: ") + kSourceDate
                    + QStringLiteral(". Monograf metni telif kapsamındadır, uygulamada yoktur. ")
                    + QStringLiteral("TİTCK sitesindeki Ek 7.4 dizini Ek 7.3'ün kopyası olduğundan Ek 7.4'te ilk kez "
                                     "yayımlanan monograflar bu listede yer almaz. TF 2023 dizini yayımlanmamıştır."));
    // The cast gives both branches one type; a QLabel pointer and a QListView pointer do not
    // convert to each other.
    m_body->setCurrentWidget(n == 0 ? static_cast<QWidget*>(m_empty) : m_list);
}

QCoro::Task<> TurkFarmakopesiScreen::openDetail(int row)
{
    // Points into the model, so it is used only before the co_await: while the dialog is open a
    // new search may replace the entries.
    const TfKayit* k = m_model->at(row);
    if (!k)
        co_return;
    // The dialog can be destroyed together with its parent while it is being awaited. QPointer
    // then turns null and deleteLater() is skipped. Nothing of the screen is touched after the
    // wait either.
    QPointer<TfKayitDialog> dialog = new TfKayitDialog(*k, dialogParent(this));
    co_await showDialog(dialog);
    if (dialog)
        dialog->deleteLater();
}

// Reads the entry only during construction and keeps no reference to it. The rows shown are also
// recorded in m_labels and m_values, two lists with matching positions that rowValue() searches.
TfKayitDialog::TfKayitDialog(const TfKayit& k, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("tf-detail"));
    setWindowTitle(k.ad());
    const ColorScheme& s = AppTheme::current().scheme;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 12);
    outer->setSpacing(0);

    auto* area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("tf-detail-scroll"));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* host = new QWidget(area);
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(24, 20, 24, 12);
    column->setSpacing(0);
    area->setWidget(host);

    auto* heading = textLabel(k.ad(), 18, host);
    heading->setObjectName(QStringLiteral("tf-detail-title"));
    TextScale::setFont(heading, 18, QFont::Bold);
    heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(heading);
    column->addSpacing(12);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(1, 1);
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("Tür"), tfTurEtiketi(k.tur)},
        {QStringLiteral("İngilizce"), k.ingilizce},
        {QStringLiteral("Latince"), k.latince},
        {QStringLiteral("TF numarası"), k.tfNo},
        {QStringLiteral("Kaynak"), k.kaynakAdi()},
        {QStringLiteral("Yayımlandığı yer"), k.yayinYerleri.join(QLatin1Char('\n'))},
    };
    // Counts only the rows that are shown, so a skipped one leaves no gap: without a Latin title
    // the TF number moves from grid row 3 to row 2.
    int r = 0;
    for (const auto& [label, value] : rows) {
        if (value.isEmpty())
            continue;
        m_labels << label;
        m_values << value;
        auto* name = textLabel(label, 13, host, QStringLiteral("muted"));
        // Keeps each label on one line; the second column has the stretch and takes the remaining
        // width.
        name->setWordWrap(false);
        auto* text = textLabel(value, 14, host);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setObjectName(QStringLiteral("tf-detail-value"));
        grid->addWidget(name, r, 0, Qt::AlignTop);
        // The copy button depends on this text being the same as in the rows table above; rename
        // both together.
        if (label == QStringLiteral("TF numarası")) {
            auto* line = new QHBoxLayout;
            line->setSpacing(4);
            line->addWidget(text);
            auto* copy = new QToolButton(host);
            copy->setObjectName(QStringLiteral("tf-copy"));
            copy->setAutoRaise(true);
            copy->setToolTip(QStringLiteral("Kopyala"));
            copy->setIcon(MaterialIcons::icon(QStringLiteral("content_copy"), s.primary));
            copy->setIconSize(QSize(scaled(18), scaled(18)));
            copy->setCursor(Qt::PointingHandCursor);
            line->addWidget(copy, 0, Qt::AlignTop);
            line->addStretch(1);
            grid->addLayout(line, r, 1);
            // The copies are needed because the rows array is gone when the button is clicked;
            // naming them in the capture also works where structured bindings cannot be captured
            // directly.
            connect(copy, &QToolButton::clicked, this, [this, value = value, label = label] {
                QGuiApplication::clipboard()->setText(value);
                // Looked up on the click, because the host is created only at the end of this
                // constructor.
                if (auto* notices = findChild<SnackBarHost*>())
                    notices->showMessage(label + QStringLiteral(" kopyalandı"));
            });
        } else {
            grid->addWidget(text, r, 1);
        }
        ++r;
    }
    column->addLayout(grid);
    column->addStretch(1);
    outer->addWidget(area, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(24, 0, 24, 0);
    buttons->addStretch(1);
    auto* close = makeTextButton(QStringLiteral("Kapat"), this);
    close->setObjectName(QStringLiteral("tf-detail-close"));
    TextScale::setFont(close, 14, QFont::DemiBold);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    outer->addLayout(buttons);

    // The dialog shows its own notices (the copy confirmation).
    new SnackBarHost(this);
    // As wide as the text needs up to 640, never wider than the window it opens over.
    const int room = parent ? parent->window()->width() - 24 : 640;
    // The smallest of 640, scaled(560) and the room wins, but never less than 300. If scaled(560)
    // is 700, a parent window 1000 wide leaves 976 and the dialog gets 640; a window 400 wide
    // leaves 376, and that is used. Without a parent the room is 640.
    resize(std::max(300, std::min({640, scaled(560), room})), scaled(400));
}

// The label must match exactly. Rows with empty values are never recorded, so an empty result
// means that the dialog has no such row.
QString TfKayitDialog::rowValue(const QString& label) const
{
    const qsizetype i = m_labels.indexOf(label);
    return i < 0 ? QString() : m_values[i];
}

} // namespace rudo
