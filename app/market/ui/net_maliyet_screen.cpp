/*
 * Compares purchase conditions by net unit cost, with one card of input fields per condition.
 * calculate() parses the fields, stops at the first one it cannot accept, and otherwise stores the
 * conditions, their names and the comparison in State. render() draws the output from State and
 * not from the fields, so text typed after a calculation cannot mix into a later redraw. Names,
 * conditions and results are matched by row index, which is why adding or removing a row drops the
 * comparison.
 */
#include "market/ui/net_maliyet_screen.h"

#include "calculators/ui/calc_screen_parts.h"
#include "calculators/ui/practice_parts.h"
#include "core/calc_number.h"
#include "core/money_format.h"
#include "market/net_cost.h"
#include "widgets/app_theme.h"
#include "widgets/calc_views.h"
#include "widgets/style_helpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <optional>
#include <vector>

namespace rudo {

namespace {

// The green of the cheapest condition, lighter on a dark background.
QColor cheapestGreen() { return AppTheme::current().isDark() ? QColor(0x81, 0xC7, 0x84) : QColor(0x2E, 0x7D, 0x32); }
// The same in both themes, because the badge's text is white in both and needs the dark green
// behind it.
QColor badgeGreen() { return QColor(0x2E, 0x7D, 0x32); }

// Rows count from 0 in the code and from 1 on the screen: row 0 is "Koşul 1".
QString label(int row) { return QStringLiteral("Koşul ") + QString::number(row + 1); }

// "%49,8": the ratio in percent with one decimal and a decimal comma.
QString percent(double ratio)
{
    return QStringLiteral("%") + fixedDecimals(ratio * 100, 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

// A bold figure that shrinks its font until it fits its width.
class FitLabel : public QLabel {
public:
    FitLabel(const QString& text, double size) : QLabel(text), m_size(size)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(false);
        // The text's width must not hold the card open. With this policy and the zero minimum
        // width below, the layout can make the label narrower than its text, and fit() then
        // shrinks the font.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        TextScale::setFont(this, size, QFont::Black);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        fit();
    }
    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        // fit() sets the font itself, which brings a font change back here; m_fitting keeps that
        // from starting another pass. A font change from outside is fitted again.
        if (event->type() == QEvent::FontChange && !m_fitting)
            fit();
    }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

private:
    // Starts from m_size each time, so the figure grows back when the label gets wider. From 26 pt
    // it tries 25, 24 and so on in whole steps, and it stops at 8 pt even if the text is still too
    // wide.
    void fit()
    {
        m_fitting = true;
        QFont f = TextScale::font(m_size, QFont::Black);
        while (QFontMetrics(f).horizontalAdvance(text()) > width() && f.pointSizeF() > 8)
            f.setPointSizeF(f.pointSizeF() - 1);
        if (f != font())
            setFont(f);
        m_fitting = false;
    }

    double m_size;
    bool m_fitting = false;
};

// A label at the left and its value at the right.
QWidget* valueRow(const QString& name, const QString& value)
{
    // Made without a parent; the card it is added to takes it over. The value stays on one line
    // and the name gets the remaining width.
    auto* host = new QWidget;
    host->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(calcText(name, 14, QFont::Normal, QStringLiteral("muted")), 1);
    QLabel* v = calcText(value, 14, QFont::DemiBold);
    v->setWordWrap(false);
    v->setAlignment(Qt::AlignRight | Qt::AlignTop);
    row->addWidget(v, 0, Qt::AlignTop);
    return host;
}

// Pointers to the widgets of one condition. The widgets belong to the card's widget tree and the
// struct owns none of them, so it can be copied and erased freely; deleting the card is a separate
// step.
struct ConditionRow {
    QWidget* card = nullptr;
    QLabel* heading = nullptr;
    QAbstractButton* remove = nullptr;
    CalcNumberField* name = nullptr;
    CalcNumberField* price = nullptr;
    CalcNumberField* mf = nullptr;
    CalcNumberField* discount = nullptr;
    CalcNumberField* term = nullptr;
};

} // namespace

struct NetMaliyetScreen::State {
    // In the order on the screen. The index gives a row its heading and its object names.
    std::vector<ConditionRow> rows;
    QVBoxLayout* rowsColumn = nullptr;
    QPushButton* add = nullptr;
    CalcNumberField* rate = nullptr;
    QVBoxLayout* output = nullptr;
    // The error and the comparison are not set together: a failed calculation clears the
    // comparison and a successful one clears the error.
    std::optional<QString> error;
    std::optional<NetCostComparison> comparison;
    // Filled together with conditions by a successful calculation, one entry per row, in the order
    // of the comparison's results.
    QStringList names;
    std::vector<PurchaseCondition> conditions;
    // True for a rate above 0. A blank rate and a rate of 0 both leave it false, and the term is
    // then not shown as a saving.
    bool usedRate = false;
    QString appearance;
};

QString NetMaliyetScreen::title() { return QStringLiteral("Net Maliyet Hesaplayıcı"); }

// A worked case of the formula: 130 TL with 10 % discount is 117, with 10+3 it is 117 × 10/13 =
// 90, and with 90 days at 4 % a month it is 90 / 1.12 = 80.36 TL.
QStringList NetMaliyetScreen::sources()
{
    return {
        QStringLiteral("Formül: net birim maliyet = birim fiyat × (1 − iskonto/100) × a/(a+b) ÷ (1 + aylık oran/100 × "
                       "vade/30). a+b mal fazlasıdır: a kutu bedelli, b kutu bedelsiz."),
        QStringLiteral(
            "Vade: ödemenin bugünkü değeri basit faizle bulunur, ay 30 gün sayılır. Aylık finansman maliyeti "
            "boş ya da 0 ise vade hesaba katılmaz."),
        QStringLiteral("Bütün değerler kullanıcı girişidir; uygulama fiyat, iskonto ya da faiz oranı önermez. "
                       "Bilimsel/mevzuat kaynağı gerektirmeyen aritmetik bir hesaptır."),
    };
}

NetMaliyetScreen::NetMaliyetScreen(QWidget* parent) : QWidget(parent), d(std::make_unique<State>())
{
    setObjectName(QStringLiteral("netMaliyetScreen"));
    setWindowTitle(title());
    calcScreenFrame(this, title());
    QVBoxLayout* column = calcPageColumn(this);
    column->setSpacing(12);

    QLabel* intro = calcText(
        QStringLiteral("Aynı ürün için depo ya da firma koşullarını girin; mal fazlası, iskonto ve "
                       "vade tek bir net birim maliyete indirilir. Fiyatların hepsini aynı türden "
                       "girin (hepsi KDV dahil ya da hepsi KDV hariç)."),
        13, QFont::Normal, QStringLiteral("muted"));
    intro->setObjectName(QStringLiteral("net-intro"));
    column->addWidget(intro);

    // The cards have a column of their own, so a card added later still lands above the add
    // button.
    auto* rowsHost = new QWidget;
    d->rowsColumn = new QVBoxLayout(rowsHost);
    d->rowsColumn->setContentsMargins(0, 0, 0, 0);
    d->rowsColumn->setSpacing(12);
    column->addWidget(rowsHost);

    d->add = practiceTextButton(QStringLiteral("add"), QStringLiteral("Koşul ekle"), QStringLiteral("net-add"));
    connect(d->add, &QPushButton::clicked, this, &NetMaliyetScreen::addRow);
    column->addWidget(d->add, 0, Qt::AlignLeft);

    // The rate field and the button share this call, so submitting from either does the same.
    const auto submit = [this] { calculate(); };
    d->rate = new CalcNumberField(
        QStringLiteral("Aylık finansman maliyeti (%)"), true,
        {.hint = QStringLiteral("boş = vade hesaba katılmaz"),
         .help = QStringLiteral(
             "Paranın size aylık maliyeti (kredi faizi ya da mevduat getirisi). Kendi oranınızı girin."),
         .onSubmit = submit,
         .key = QStringLiteral("net-rate")});
    column->addWidget(d->rate);

    auto* calc = new CalcSubmitButton(submit);
    calc->setObjectName(QStringLiteral("net-calc"));
    column->addWidget(calc);
    d->output = calcOutputArea(column);

    column->addWidget(
        calcNote(QStringLiteral("Net birim maliyet = birim fiyat × (1 − iskonto/100) × a/(a+b) ÷ (1 + aylık "
                                "oran/100 × vade/30). Son bölme vadeli ödemenin bugünkü değeridir (basit "
                                "faiz, ay 30 gün). Kargo, asgari sipariş tutarı ve miad gibi etkenler "
                                "hesaba girmez."),
                 QStringLiteral("net-formula")));
    column->addWidget(new CalcSourcesCard(sources()));
    column->addStretch(1);

    // The first rows come after the rest of the page because addRow() uses rowsColumn, and
    // renumber(), which it calls, uses the add button.
    for (int i = 0; i < kMinRows; ++i)
        addRow();
    d->appearance = calcAppearanceKey();
    // With neither an error nor a comparison yet, this hides the output area.
    render();
}

// Defined here because State is complete only in this file, and the unique_ptr needs the complete
// type to delete it.
NetMaliyetScreen::~NetMaliyetScreen() = default;

void NetMaliyetScreen::addRow()
{
    // The button is hidden at the limit, but the slot keeps the limit by itself too.
    if (int(d->rows.size()) >= kMaxRows)
        return;
    ConditionRow row;
    auto* card = new PracticeCard;
    row.card = card;
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(16, 12, 16, 16);
    inner->setSpacing(10);

    auto* head = new QHBoxLayout;
    row.heading = calcText(QString(), 15, QFont::Bold);
    head->addWidget(row.heading, 1);
    row.remove = practiceIconButton(QStringLiteral("close"), QStringLiteral("Koşulu kaldır"), QString());
    QWidget* host = card;
    // The row is looked up by its card at the time of the click. An index captured here would go
    // stale as soon as an earlier row was removed. The loop returns right after removeRow(), since
    // the vector it walks has changed by then.
    connect(row.remove, &QAbstractButton::clicked, this, [this, host] {
        for (std::size_t i = 0; i < d->rows.size(); ++i)
            if (d->rows[i].card == host)
                return removeRow(int(i));
    });
    head->addWidget(row.remove, 0, Qt::AlignVCenter);
    inner->addLayout(head);

    const auto submit = [this] { calculate(); };
    row.name = new CalcNumberField(QStringLiteral("Depo / koşul adı (isteğe bağlı)"), false);
    // Clears the input hints so that an on-screen keyboard is not held to digits: a name needs
    // letters, and the mal fazlası field below needs the plus sign.
    row.name->lineEdit()->setInputMethodHints(Qt::ImhNone);
    inner->addWidget(row.name);
    row.price = new CalcNumberField(QStringLiteral("Birim fiyat (TL)"), true,
                                    {.hint = QStringLiteral("örn. 412,50"), .onSubmit = submit});
    row.mf = new CalcNumberField(QStringLiteral("Mal fazlası"), false,
                                 {.hint = QStringLiteral("örn. 10+3"), .onSubmit = submit});
    row.mf->lineEdit()->setInputMethodHints(Qt::ImhNone);
    inner->addWidget(new CalcFieldRow({row.price, row.mf}, 420));
    row.discount = new CalcNumberField(QStringLiteral("İskonto (%)"), true,
                                       {.hint = QStringLiteral("örn. 7,5"), .onSubmit = submit});
    row.term = new CalcNumberField(QStringLiteral("Vade (gün)"), false,
                                   {.hint = QStringLiteral("örn. 90"), .onSubmit = submit});
    inner->addWidget(new CalcFieldRow({row.discount, row.term}, 420));

    // The row must be in the list before renumber() runs, as that gives it its heading and object
    // names and hides the add button at the limit.
    d->rows.push_back(row);
    d->rowsColumn->addWidget(card);
    renumber();
    clearResult();
}

void NetMaliyetScreen::removeRow(int index)
{
    // The lower limit is kept here as well as by the hidden close buttons, so the screen does not
    // fall below kMinRows.
    if (index < 0 || index >= int(d->rows.size()) || int(d->rows.size()) <= kMinRows)
        return;
    // Taken before the erase, which removes the struct holding this pointer while the widget lives
    // on.
    QWidget* card = d->rows[std::size_t(index)].card;
    d->rows.erase(d->rows.begin() + index);
    card->hide();
    // The row's fields go once the click that removed it is over; until then
    // their keys are the rows' that move up.
    card->setObjectName(QString());
    for (QWidget* w : card->findChildren<QWidget*>())
        w->setObjectName(QString());
    card->deleteLater();
    renumber();
    clearResult();
}

// Headings and keys follow the rows' places; the close buttons and "Koşul
// ekle" show only where a row can be removed or added.
void NetMaliyetScreen::renumber()
{
    const bool removable = int(d->rows.size()) > kMinRows;
    // After row 1 of 0, 1, 2 is removed, the old row 2 sits at index 1: its heading becomes "Koşul
    // 2" and its price field "net-price-1".
    for (std::size_t i = 0; i < d->rows.size(); ++i) {
        const ConditionRow& row = d->rows[i];
        const QString n = QString::number(i);
        row.card->setObjectName(QStringLiteral("net-cond-") + n);
        row.heading->setText(label(int(i)));
        row.remove->setObjectName(QStringLiteral("net-remove-") + n);
        row.remove->setVisible(removable);
        row.name->setObjectName(QStringLiteral("net-name-") + n);
        row.price->setObjectName(QStringLiteral("net-price-") + n);
        row.mf->setObjectName(QStringLiteral("net-mf-") + n);
        row.discount->setObjectName(QStringLiteral("net-discount-") + n);
        row.term->setObjectName(QStringLiteral("net-term-") + n);
    }
    d->add->setVisible(int(d->rows.size()) < kMaxRows);
}

// Drops the comparison when the set of rows changes, since its indices no longer match the cards.
// The entered values stay. Without a comparison there is nothing to redraw.
void NetMaliyetScreen::clearResult()
{
    if (!d->comparison)
        return;
    d->comparison.reset();
    render();
}

void NetMaliyetScreen::calculate()
{
    dropFocusWithin(this);
    // Shows the message and drops the earlier comparison, so that old figures do not stand beside
    // an error about the new input. Callers return its result to leave calculate() at the first
    // problem.
    const auto fail = [this](const QString& message) {
        d->error = message;
        d->comparison.reset();
        render();
    };

    // Stays empty for a blank field. A rate of 0 is accepted and a negative one is refused.
    std::optional<double> rate;
    const QString rateText = d->rate->text().trimmed();
    if (!rateText.isEmpty()) {
        rate = parseCalcNumber(rateText);
        if (!rate || *rate < 0)
            return fail(QStringLiteral("Aylık finansman maliyetini sayı olarak girin (örn. 3,5) ya da boş bırakın."));
    }

    // Collected in locals and moved to State once every row has passed. A failure in the third row
    // therefore leaves no half-filled lists behind.
    QStringList names;
    std::vector<PurchaseCondition> conditions;
    for (std::size_t i = 0; i < d->rows.size(); ++i) {
        const ConditionRow& row = d->rows[i];
        const QString l = label(int(i));
        PurchaseCondition c;

        // Drops spaces inside the number too, so "1 250,50" becomes "1250,50" before it is parsed.
        QString priceText;
        for (const QChar ch : row.price->text())
            if (!ch.isSpace())
                priceText.append(ch);
        std::optional<double> price;
        // A comma marks the Turkish way of writing money. Text without one, such as "412.5", goes
        // to the general number parser. Blank text leaves the price empty and ends in the error
        // below, as the price is the one required field.
        if (!priceText.isEmpty())
            price = priceText.contains(QLatin1Char(',')) ? parseTurkishMoney(priceText) : parseCalcNumber(priceText);
        if (!price)
            return fail(l + QStringLiteral(": birim fiyatı girin (örn. 412,50)."));
        c.price = *price;

        const auto mf = parseMf(row.mf->text());
        if (!mf)
            return fail(l + QStringLiteral(": mal fazlasını a+b biçiminde girin (örn. 10+3) ya da boş bırakın."));
        // The pair holds the paid boxes first and the free ones second: 10+3 gives 10 paid and 3
        // free.
        c.paid = mf->first;
        c.free = mf->second;

        const QString discountText = row.discount->text().trimmed();
        // A blank discount, like a blank term below, leaves the default of PurchaseCondition in
        // place.
        if (!discountText.isEmpty()) {
            const std::optional<double> discount = parseCalcNumber(discountText);
            if (!discount)
                return fail(l + QStringLiteral(": iskontoyu yüzde olarak girin (örn. 7,5) ya da boş bırakın."));
            c.discount = *discount;
        }

        const QString termText = row.term->text().trimmed();
        if (!termText.isEmpty()) {
            const std::optional<int> term = parseWholeNumber(termText);
            if (!term)
                return fail(l + QStringLiteral(": vadeyi gün olarak, tam sayı girin (örn. 90) ya da boş bırakın."));
            c.termDays = *term;
        }

        // The steps above refuse text that cannot be parsed; the values themselves are judged
        // here, when the condition is complete. The message gets the row's label in front, as in
        // "Koşul 2: ", so that the user finds the card.
        if (const std::optional<QString> message = validatePurchaseCondition(c))
            return fail(l + QStringLiteral(": ") + *message);
        // A blank name falls back to the row's label, so each result card has a heading.
        const QString name = row.name->text().trimmed();
        names << (name.isEmpty() ? l : name);
        conditions.push_back(c);
    }

    d->error.reset();
    d->names = names;
    d->conditions = conditions;
    // Set from the same rate that goes into the comparison, so the rows and the warning that
    // render() chooses agree with the figures.
    d->usedRate = rate && *rate > 0;
    d->comparison = compareNetCosts(conditions, rate);
    render();
}

// Builds the whole output again from State. It runs after a calculation, when a result is dropped
// and after a change of look, so it must not depend on what was drawn before.
void NetMaliyetScreen::render()
{
    clearLayout(d->output);
    // The area's host widget is hidden while there is nothing to show, so it leaves no gap in the
    // page.
    d->output->parentWidget()->setVisible(d->error || d->comparison);
    if (d->error) {
        auto* box = new CalcErrorBox(*d->error);
        box->setObjectName(QStringLiteral("net-error"));
        d->output->addWidget(box);
    }
    if (!d->comparison)
        return;
    const NetCostComparison& cmp = *d->comparison;
    const ColorScheme& s = AppTheme::current().scheme;
    // The other cards state their distance from this cost. cheapestIndex must be a valid index
    // into the results here.
    const double cheapestNet = cmp.results[std::size_t(cmp.cheapestIndex)].netCost;
    bool anyTerm = false;
    for (std::size_t i = 0; i < cmp.results.size(); ++i) {
        const NetCostResult& r = cmp.results[i];
        const PurchaseCondition& c = d->conditions[i];
        // Remembered across the rows for the warning after the loop, which concerns the comparison
        // as a whole.
        anyTerm = anyTerm || c.termDays > 0;
        // Exactly one index is the cheapest. A second condition with the same net cost gets no
        // badge and shows a difference of zero.
        const bool cheapest = int(i) == cmp.cheapestIndex;
        const QString n = QString::number(i);
        auto* card = new CalcResultCard({}, cheapest ? cheapestGreen() : s.outlineVariant, cheapest ? 2 : 1, 16);
        card->setObjectName(QStringLiteral("net-result-") + n);

        auto* headHost = new QWidget;
        auto* head = new QHBoxLayout(headHost);
        head->setContentsMargins(0, 0, 0, 0);
        head->setSpacing(8);
        head->addWidget(calcText(d->names[int(i)], 15, QFont::Bold), 1);
        if (cheapest) {
            QLabel* badge = calcText(QStringLiteral("EN UCUZ"), 10.5, QFont::Black);
            badge->setObjectName(QStringLiteral("net-cheapest"));
            badge->setWordWrap(false);
            badge->setContentsMargins(8, 2, 8, 2);
            badge->setStyleSheet(
                QStringLiteral("color: white; background: %1; border-radius: 4px;").arg(rgb(badgeGreen())));
            head->addWidget(badge, 0, Qt::AlignVCenter);
        }
        card->addChild(headHost);

        // Large figures in a narrow window shrink instead of widening the card.
        auto* cost = new FitLabel(formatMoneyDisplay(r.netCost), 26);
        cost->setObjectName(QStringLiteral("net-cost-") + n);
        card->addChild(cost);

        QLabel* diff;
        if (cheapest) {
            diff = calcText(QStringLiteral("Net birim maliyet"), 13, QFont::Medium);
            diff->setStyleSheet(QStringLiteral("color: %1;").arg(rgb(cheapestGreen())));
        } else {
            // The difference comes from the stored net costs, not from the two formatted figures
            // on the cards.
            diff = calcText(QStringLiteral("Net birim maliyet · en ucuzdan ")
                                + formatMoneyDisplay(r.netCost - cheapestNet) + QStringLiteral(" (")
                                + percent(cmp.differenceRatio(int(i))) + QStringLiteral(") pahalı"),
                            13, QFont::Normal, QStringLiteral("muted"));
        }
        diff->setObjectName(QStringLiteral("net-diff-") + n);
        card->addChild(diff);
        card->addChild(calcDivider());

        // The rows below show the steps from the entered price to the net cost, and a step appears
        // when its input is above zero. anyRow records whether one did.
        bool anyRow = false;
        if (c.discount > 0) {
            card->addChild(valueRow(QStringLiteral("İskontolu fiyat"), formatMoneyDisplay(r.discountedPrice)));
            anyRow = true;
        }
        if (c.free > 0) {
            card->addChild(valueRow(QStringLiteral("Mal fazlası ") + QString::number(c.paid) + QLatin1Char('+')
                                        + QString::number(c.free) + QStringLiteral(" sonrası"),
                                    formatMoneyDisplay(r.afterFreeGoods)));
            anyRow = true;
        }
        // A term counts as a saving when a rate was used. With 90.00 after free goods and a net
        // cost of 80.36, the row shows 9.64 with a minus sign.
        if (d->usedRate && c.termDays > 0) {
            card->addChild(valueRow(QString::number(c.termDays) + QStringLiteral(" gün vadenin katkısı"),
                                    QStringLiteral("−") + formatMoneyDisplay(r.afterFreeGoods - r.netCost)));
            anyRow = true;
        }
        // Covers a condition with a bare price, and also one with a term as its sole extra when no
        // rate was used; the warning below then gives the reason.
        if (!anyRow)
            card->addChild(valueRow(QStringLiteral("İskonto, mal fazlası, vade etkisi"), QStringLiteral("yok")));
        d->output->addWidget(card);
    }
    // Shown once under the cards, when some row has a term but the rate was blank or 0. Without a
    // term the missing rate changes nothing, so there is no warning.
    if (!d->usedRate && anyTerm) {
        auto* warning = new CalcWarningLine(
            QStringLiteral("Finansman maliyeti girilmediği için vade farkı hesaba katılmadı."));
        warning->setObjectName(QStringLiteral("net-warning"));
        d->output->addWidget(warning);
    }
}

int NetMaliyetScreen::rowCount() const { return int(d->rows.size()); }

// Empty when the last calculation succeeded or none has been made.
QString NetMaliyetScreen::error() const { return d->error.value_or(QString()); }

bool NetMaliyetScreen::hasResult() const { return d->comparison.has_value(); }

void NetMaliyetScreen::changeEvent(QEvent* event)
{
    // The base class handles the event before the check. The redraw goes through render(), which
    // works from State, so the figures stay the same and nothing is parsed again.
    QWidget::changeEvent(event);
    // The result cards take fixed colours: they are built again.
    if (calcAppearanceChanged(event, d->appearance))
        calcRebuildLater(this, [this] { render(); });
}

} // namespace rudo
