/*
 * Shows a search dialog over the district table and hands the chosen district back through
 * picked(). The constructor builds the search field, list and model only when the table is
 * available; a text change then runs search(), which refills m_results and the model in the same
 * order. A click or activation in the list uses the row number to take the hit from m_results,
 * stores it in m_picked and accepts the dialog. DistrictDelegate draws the hits from the display
 * text and the two extra roles that search() sets.
 */
#include "calculators/ui/eys_district_picker.h"

#include "calculators/ui/calc_screen_parts.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/material_icons.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace rudo {
namespace {

// Custom roles start above Qt::UserRole, so they cannot clash with the built-in ones; the district
// name itself travels in the display role.
constexpr int kProvinceRole = Qt::UserRole + 1;
constexpr int kTierRole = Qt::UserRole + 2;

// A hit: the district's name over its province, the tier chip at the right.
class DistrictDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        const QFontMetrics fm(option.font);
        // Two text lines plus the 8 px inset that paint() takes off at top and bottom: a line
        // spacing of 18 gives 2 * 18 + 16 = 52. Change the inset in both places.
        return {200, fm.lineSpacing() * 2 + 16};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ColorScheme& s = AppTheme::current().scheme;
        // The view shares this painter between items, so font, pen and render hint are put back by
        // the matching restore().
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected)) {
            QColor tint = s.onSurface;
            // Selection wins over hover: an item that is both gets the stronger alpha of 28.
            tint.setAlpha(option.state & QStyle::State_Selected ? 28 : 14);
            p->fillRect(option.rect, tint);
        }
        const QRect r = option.rect.adjusted(12, 8, -12, -8);
        QFont chipFont = option.font;
        chipFont.setPointSizeF(option.font.pointSizeF() * 0.85);
        const QString chip = QString::number(index.data(kTierRole).toInt()) + QStringLiteral(". kademe");
        const QFontMetrics cm(chipFont);
        const int chipWidth = cm.horizontalAdvance(chip) + 16;
        // The chip is measured first because the text gets what it leaves over. In a 300 px wide
        // item starting at 0, r runs from 12 to 287; a 76 px chip then starts at 211 and the text
        // is 211 - 8 - 12 = 191 px wide.
        const QRect chipRect(r.right() - chipWidth, r.center().y() - cm.height() / 2 - 3, chipWidth, cm.height() + 6);
        QPainterPath path;
        path.addRoundedRect(chipRect, 8, 8);
        p->fillPath(path, s.primaryContainer);
        p->setFont(chipFont);
        p->setPen(s.onPrimaryContainer);
        p->drawText(chipRect, Qt::AlignCenter, chip);
        const QFontMetrics fm(option.font);
        // Clamped at 0, since a very narrow item would otherwise give a negative width.
        const int textWidth = std::max(0, chipRect.left() - 8 - r.left());
        QFont bold = option.font;
        bold.setWeight(QFont::Medium);
        p->setFont(bold);
        p->setPen(s.onSurface);
        // Elided with the metrics of the heavier font it is drawn in; the regular metrics could
        // let the name run past its width.
        p->drawText(QRect(r.left(), r.top(), textWidth, fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(bold).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth));
        p->setFont(option.font);
        p->setPen(s.onSurfaceVariant);
        p->drawText(QRect(r.left(), r.top() + fm.lineSpacing(), textWidth, fm.lineSpacing()),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    fm.elidedText(index.data(kProvinceRole).toString(), Qt::ElideRight, textWidth));
        p->restore();
    }
};

} // namespace

EysDistrictPicker::EysDistrictPicker(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("eys-district-picker"));
    setWindowTitle(QStringLiteral("İlçe seç"));
    setMinimumWidth(340);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 12);
    column->setSpacing(10);
    column->addWidget(calcText(QStringLiteral("İlçe seç"), 18, QFont::DemiBold));
    column->addWidget(calcText(QStringLiteral("Seçtiğiniz ilçenin SEGE-2022 gelişmişlik kademesi, katsayı alanına "
                                              "TAHMİNİ olarak yazılır."),
                               12, QFont::Normal, QStringLiteral("muted")));
    // Without the table m_search, m_empty, m_list and m_model stay null, so callers of
    // searchField() and list() must be ready for null.
    if (!segeDistrictsAvailable()) {
        QLabel* missing = calcText(QStringLiteral("İlçe kademe tablosu (SEGE-2022) bu sürümde yok; katsayıyı EYS "
                                                  "panelinizden bakarak girin."),
                                   14, QFont::Medium);
        missing->setObjectName(QStringLiteral("eys-district-missing"));
        column->addWidget(missing);
    } else {
        m_search = new QLineEdit(this);
        m_search->setObjectName(QStringLiteral("eys-district-search"));
        m_search->setPlaceholderText(QStringLiteral("İlçe veya il adı yazın"));
        m_search->addAction(
            QIcon(MaterialIcons::pixmap(QStringLiteral("search"), 20, AppTheme::current().scheme.onSurfaceVariant)),
            QLineEdit::LeadingPosition);
        m_search->setMinimumHeight(40);
        TextScale::setFont(m_search, 15);
        column->addWidget(m_search);
        m_empty = calcText(QStringLiteral("Aramak için yazmaya başlayın."), 13, QFont::Normal, QStringLiteral("muted"));
        m_empty->setObjectName(QStringLiteral("eys-district-empty"));
        column->addWidget(m_empty);
        m_model = new QStandardItemModel(this);
        m_list = new QListView(this);
        m_list->setObjectName(QStringLiteral("eys-district-list"));
        m_list->setModel(m_model);
        // The view does not take ownership of a delegate, so the list is given as its parent to
        // have it deleted along.
        m_list->setItemDelegate(new DistrictDelegate(m_list));
        m_list->setMouseTracking(true);
        m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_list->setMaximumHeight(320);
        m_list->setFrameShape(QFrame::NoFrame);
        m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // search() has not run yet, so the starting state is set by hand: prompt visible, list
        // hidden.
        m_list->setVisible(false);
        column->addWidget(m_list, 1);
        connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) { search(text); });
        // m_picked is set before accept(), so it is filled by the time the caller sees the
        // accepted result; closing with reject leaves it empty.
        connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
            m_picked = m_results.value(index.row());
            accept();
        });
        // Activation covers choosing with the keyboard, which emits no click.
        connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) {
            m_picked = m_results.value(index.row());
            accept();
        });
        m_search->setFocus();
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* close = makeTextButton(QStringLiteral("Kapat"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    column->addLayout(buttons);
}

void EysDistrictPicker::search(const QString& text)
{
    // m_results and the model rows must keep the same order and length, as the click handlers use
    // the model row as an index into m_results.
    m_results = searchDistricts(text);
    m_model->clear();
    for (const SegeDistrict& d : m_results) {
        auto* item = new QStandardItem(d.name);
        item->setData(d.province, kProvinceRole);
        item->setData(d.tier, kTierRole);
        item->setToolTip(d.name + QStringLiteral(" – ") + d.province);
        m_model->appendRow(item);
    }
    // One label serves two cases: blank or whitespace input gets the prompt, other text the
    // no-match message. It shows only while there are no hits, so label and list swap places.
    m_empty->setText(text.trimmed().isEmpty() ? QStringLiteral("Aramak için yazmaya başlayın.")
                                              : QStringLiteral("Eşleşen ilçe bulunamadı."));
    m_empty->setVisible(m_results.isEmpty());
    m_list->setVisible(!m_results.isEmpty());
}

} // namespace rudo
