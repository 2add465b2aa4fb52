/*
 * Draws a calendar card from a list of payment windows: for each one the expected amount and, when
 * documents fall due by then, their total and what remains. The constructor builds everything once
 * from its arguments, and the static helpers decide what is worth showing. hasContent gates the
 * whole card, undatedText supplies the line below the grid, and warningText the box under it.
 */
#include "sgk/ui/sgk_cash_flow_card.h"

#include "core/money_format.h"
#include "core/tr_date.h"
#include "sgk/ui/sgk_ui_parts.h"
#include "widgets/app_theme.h"
#include "widgets/elided_label.h"
#include "widgets/style_helpers.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace rudo {

// Stops at the first tight window in the order given, so later ones are not mentioned. The
// sentence itself says that the dues exceed the income, hence abs(): a balance of -250 is printed
// as 250.
QString SgkCashFlowCard::warningText(const std::vector<SgkCashFlowWindow>& windows)
{
    for (const SgkCashFlowWindow& w : windows)
        if (w.isTight())
            return formatDateShort(w.date.startOfDay())
                   + QStringLiteral(" tarihinde vadesi dolan çek/senet, beklenen tahsilatı ")
                   + formatMoneyDisplay(std::abs(w.balance())) + QStringLiteral(" aşıyor.");
    return {};
}

// Asks undatedText instead of comparing the amount again, so the card and its line share one
// threshold.
bool SgkCashFlowCard::hasContent(const std::vector<SgkCashFlowWindow>& windows, double undatedAmount)
{
    return !windows.empty() || !undatedText(undatedAmount).isEmpty();
}

QString SgkCashFlowCard::undatedText(double undatedAmount)
{
    // Written as a negated "greater than" so that NaN also gives no text, as does an amount
    // exactly at the bound.
    if (!(undatedAmount > kSgkReconciledBound))
        return {};
    return QStringLiteral("Dönemi bilinmeyen faturalardan beklenen ") + formatMoneyDisplay(undatedAmount)
           + QStringLiteral(" takvimde yok: dönem girilmeden ödeme tarihi hesaplanamaz.");
}

SgkCashFlowCard::SgkCashFlowCard(std::vector<SgkCashFlowWindow> windows, double undatedAmount,
                                 std::function<void()> onOpenDocuments, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("sgk-nakit-akisi"));
    // An empty card returns before any layout or child exists. The explicit hide also keeps it
    // hidden when its parent is shown.
    if (!hasContent(windows, undatedAmount)) {
        setVisible(false);
        setFixedHeight(0);
        return;
    }
    // Selected by object name because QLabel derives from QFrame; a bare QFrame rule would also
    // paint the labels inside.
    setStyleSheet(QStringLiteral("QFrame#sgk-nakit-akisi { background: %1; border-radius: 12px; }")
                      .arg(rgb(AppTheme::current().scheme.surfaceContainerLow)));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 14, 16, 10);
    col->setSpacing(6);
    col->addWidget(sgkLabel(QStringLiteral("Tahsilat ve Ödeme Takvimi"), 16, QFont::Bold));
    col->addWidget(sgkLabel(QStringLiteral("Beklenen SGK tahsilatı ile o güne kadar vadesi dolan çek/senet yükü"), 12,
                            QFont::Normal, sgkMuted()));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(2);
    // The title column takes the spare width, which pushes the amounts to the right edge.
    grid->setColumnStretch(1, 1);
    // The next free grid row. A window without documents uses two rows (amount, gap), one with
    // documents four (amount, dues, remainder, gap), so after one of each the next window starts
    // at row 6.
    int row = 0;
    // Measured on a full-length date in the labels' own font size, so that short and long dates
    // get the same column.
    const int dateWidth = QFontMetrics(TextScale::font(13)).horizontalAdvance(QStringLiteral("00.00.0000")) + 4;
    for (const SgkCashFlowWindow& w : windows) {
        auto* date = sgkLabel(formatDateShort(w.date.startOfDay()), 13, QFont::Medium);
        date->setMinimumWidth(dateWidth);
        grid->addWidget(date, row, 0);
        auto* title = new ElidedLabel(QStringLiteral("SGK ") + sgkPeriodLabel(w.period) + QStringLiteral(" dönemi"));
        TextScale::setFont(title, 13);
        grid->addWidget(title, row, 1);
        grid->addWidget(sgkLabel(QStringLiteral("+") + formatMoneyDisplay(w.amount), 13, QFont::Bold, sgkGreen()), row,
                        2, Qt::AlignRight);
        ++row;
        // Without documents nothing is deducted, so the dues and remainder rows are left out.
        if (!w.documents.empty()) {
            grid->addWidget(sgkLabel(QString::number(w.documents.size()) + QStringLiteral(" çek/senet vadesi"), 12,
                                     QFont::Normal, sgkMuted()),
                            row, 1);
            grid->addWidget(
                sgkLabel(QStringLiteral("\u2212") + formatMoneyDisplay(w.outgoing()), 12, QFont::Normal, sgkError()),
                row, 2, Qt::AlignRight);
            ++row;
            grid->addWidget(sgkLabel(QStringLiteral("kalan"), 12, QFont::Normal, sgkMuted()), row, 1);
            grid->addWidget(
                sgkLabel(formatMoneyDisplay(w.balance()), 12, QFont::Bold, w.isTight() ? sgkError() : sgkGreen()), row,
                2, Qt::AlignRight);
            ++row;
        }
        // An empty row with a minimum height serves as the gap between windows.
        grid->setRowMinimumHeight(row, 6);
        ++row;
    }
    col->addLayout(grid);
    if (const QString undated = undatedText(undatedAmount); !undated.isEmpty()) {
        auto* line = sgkLabel(undated, 12, QFont::Normal, sgkMuted());
        line->setObjectName(QStringLiteral("sgk-nakit-donemsiz"));
        col->addWidget(line);
    }

    const QString warning = warningText(windows);
    if (!warning.isEmpty()) {
        const ColorScheme& s = AppTheme::current().scheme;
        auto* box = new QLabel(warning);
        box->setObjectName(QStringLiteral("sgk-nakit-uyari"));
        box->setWordWrap(true);
        TextScale::setFont(box, 12, QFont::Medium);
        box->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; padding: 8px; }")
                               .arg(rgb(s.errorContainer), rgb(s.onErrorContainer)));
        col->addWidget(box);
    }
    auto* open = new QPushButton(QStringLiteral("Çek/Senet Takibi"));
    open->setObjectName(QStringLiteral("sgk-cek-senet"));
    open->setFlat(true);
    open->setCursor(Qt::PointingHandCursor);
    // Calling an empty std::function throws, so the click is connected only when there is a
    // callback; the lambda keeps its own copy.
    if (onOpenDocuments)
        connect(open, &QPushButton::clicked, this, [onOpenDocuments] { onOpenDocuments(); });
    col->addWidget(open, 0, Qt::AlignRight);
}

} // namespace rudo
