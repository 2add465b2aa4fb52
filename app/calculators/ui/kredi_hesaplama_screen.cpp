#include "calculators/ui/kredi_hesaplama_screen.h"

#include "calculators/ui/calc_screen_parts.h"
#include "calculators/ui/practice_parts.h"
#include "compounding/loan_calculation.h"
#include "core/background_tasks.h"
#include "core/calc_number.h"
#include "core/money_format.h"
#include "core/tr_date.h"
#include "widgets/app_theme.h"
#include "widgets/calc_views.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/flow_layout.h"
#include "widgets/material_icons.h"
#include "widgets/segment_selector.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace rudo {

using loancalc::LoanInput;
using loancalc::LoanPlanType;
using loancalc::LoanRateBasis;
using loancalc::LoanResult;

namespace {

enum class FeeValueMode { amount, percent };

struct FeeDef {
    const char* key;
    const char* label;
    const char* helpText; // empty: none
    FeeValueMode defaultMode;
};

const FeeDef kFees[] = {
    {"komisyon", "Kredi Kullandırım Komisyonu", "Genelde kredi tutarının yüzdesi olarak alınır.",
     FeeValueMode::percent},
    {"sigorta", "Hayat Sigortası", "", FeeValueMode::amount},
    {"dosya", "Dosya Masrafı", "", FeeValueMode::amount},
    {"ekspertiz", "Ekspertiz Ücreti", "İpotekli/teminatlı kredilerde (konut, taşıt vb.).", FeeValueMode::amount},
    {"ipotek", "İpotek / Rehin Tesis Ücreti", "Teminatlı kredilerde.", FeeValueMode::amount},
    {"diger", "Diğer Masraf", "", FeeValueMode::amount},
};

QString feeHint(FeeValueMode mode)
{
    return mode == FeeValueMode::percent ? QStringLiteral("örn. 1,5") : QStringLiteral("örn. 1.500");
}

QString kurusText(double lira) { return formatMoneyFromCents(std::llround(lira * 100)); }

// A bold figure that shrinks its font until it fits the width.
class FitLabel : public QLabel {
public:
    FitLabel(const QString& text, double size) : QLabel(text), m_size(size)
    {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        TextScale::setFont(this, size, QFont::Bold);
        m_base = font();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        QFont f = m_base;
        f.setPointSizeF(m_base.pointSizeF());
        while (QFontMetrics(f).horizontalAdvance(text()) > width() && f.pointSizeF() > 8)
            f.setPointSizeF(f.pointSizeF() - 1);
        if (f != font())
            setFont(f);
    }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

private:
    double m_size;
    QFont m_base;
};

// Keeps a column's top margin so that its widget is centred on a line edit.
class FollowLineEdit : public QObject {
public:
    FollowLineEdit(QLineEdit* edit, QVBoxLayout* column, QWidget* widget)
        : QObject(edit), m_edit(edit), m_column(column), m_widget(widget)
    {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_edit && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
            const int top = m_edit->y() + std::max(0, (m_edit->height() - m_widget->sizeHint().height()) / 2);
            if (m_column->contentsMargins().top() != top)
                m_column->setContentsMargins(0, top, 0, 0);
        }
        return false;
    }

private:
    QLineEdit* m_edit;
    QVBoxLayout* m_column;
    QWidget* m_widget;
};

QWidget* loanResultLine(const QString& label, const QString& value, const QString& key, bool bold = false)
{
    auto* host = new QWidget;
    host->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(calcText(label, 14, QFont::Normal, QStringLiteral("muted")), 1);
    QLabel* v = calcText(value, 14, bold ? QFont::Bold : QFont::DemiBold);
    if (!key.isEmpty())
        v->setObjectName(key);
    v->setWordWrap(false);
    v->setAlignment(Qt::AlignRight | Qt::AlignTop);
    row->addWidget(v, 0, Qt::AlignTop);
    return host;
}

// The instalment schedule as a table model: money rounded to kuruş, no suffix.
class ScheduleModel : public QAbstractTableModel {
public:
    explicit ScheduleModel(QList<loancalc::LoanInstallment> rows, QObject* parent)
        : QAbstractTableModel(parent), m_rows(std::move(rows))
    {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 6; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal)
            return {};
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(section >= 2 ? Qt::AlignRight | Qt::AlignVCenter
                                                    : Qt::AlignLeft | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        static const char* heads[] = {"No", "Tarih", "Taksit", "Anapara", "Faiz", "Kalan"};
        return QString::fromUtf8(heads[section]);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(index.column() >= 2 ? Qt::AlignRight | Qt::AlignVCenter
                                                           : Qt::AlignLeft | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        const loancalc::LoanInstallment& r = m_rows[index.row()];
        switch (index.column()) {
        case 0:
            return QString::number(r.index);
        case 1:
            return formatDateShort(r.dueDate);
        case 2:
            return kurusText(r.amount);
        case 3:
            return kurusText(r.principalPortion);
        case 4:
            return kurusText(r.interestPortion);
        default:
            return kurusText(r.remainingPrincipal);
        }
    }

private:
    QList<loancalc::LoanInstallment> m_rows;
};

CollapsibleCard* scheduleCard(const LoanResult& result)
{
    auto* card = new CollapsibleCard(QStringLiteral("Ödeme planı (") + QString::number(result.installments.size())
                                     + QStringLiteral(" taksit)"));
    card->setObjectName(QStringLiteral("loan-schedule"));
    auto* table = new QTableView;
    table->setObjectName(QStringLiteral("loan-schedule-table"));
    table->setModel(new ScheduleModel(result.installments, table));
    TextScale::setFont(table, 12);
    TextScale::setFont(table->horizontalHeader(), 12, QFont::DemiBold);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setAlternatingRowColors(true);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->horizontalHeader()->setStretchLastSection(false);
    table->setStyleSheet(
        QStringLiteral("QTableView::item { padding: 0px 10px; } QHeaderView::section { padding: 2px 10px; }"));
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    const int rowHeight = table->fontMetrics().height() + 8;
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    // Every row is on the page, which scrolls; the table itself scrolls only sideways.
    const int scrollBar = table->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    table->setFixedHeight(table->horizontalHeader()->sizeHint().height() + rowHeight * int(result.installments.size())
                          + 2 * table->frameWidth() + scrollBar);
    // As wide as its columns; narrower, it scrolls sideways.
    table->resizeColumnsToContents();
    table->setMaximumWidth(table->horizontalHeader()->length() + 2 * table->frameWidth());
    card->content()->addWidget(table);
    return card;
}

} // namespace

struct KrediHesaplamaScreen::State {
    CalcNumberField* amount = nullptr;
    CalcNumberField* term = nullptr;
    CalcNumberField* rate = nullptr;
    CalcNumberField* kkdf = nullptr;
    CalcNumberField* bsmv = nullptr;
    QList<CalcNumberField*> feeFields;
    QList<FeeValueMode> feeModes;
    LoanRateBasis basis = LoanRateBasis::monthly;
    LoanPlanType plan = LoanPlanType::equalInstallment;
    QDateTime first;
    QLabel* firstText = nullptr;
    std::optional<QString> error;
    std::optional<LoanInput> lastInput;
    std::optional<LoanResult> result;
    QList<std::pair<QString, double>> feeItems;
    QVBoxLayout* output = nullptr;
};

QString KrediHesaplamaScreen::title() { return QStringLiteral("Kredi Hesaplama"); }

QStringList KrediHesaplamaScreen::sources()
{
    return {QStringLiteral("6502 sayılı Tüketicinin Korunması Hakkında Kanun ve Tüketici Kredisi Sözleşmeleri "
                           "Yönetmeliği (yıllık maliyet oranı kavramı)."),
            QStringLiteral("6802 sayılı Gider Vergileri Kanunu (Banka ve Sigorta Muameleleri Vergisi, BSMV). KKDF ve "
                           "BSMV oranları güncel mevzuata/banka teklifine göre sizin girdiğiniz değerlerdir."),
            QStringLiteral("Anüite ve iç verim oranı: Brealey RA, Myers SC, Allen F. Principles of Corporate Finance "
                           "(paranın zaman değeri).")};
}

std::optional<double> KrediHesaplamaScreen::parseAmount(const QString& text)
{
    QString s = text.trimmed();
    s.remove(QLatin1Char(' '));
    if (s.isEmpty())
        return std::nullopt;
    if (s.contains(QLatin1Char(',')))
        return parseTurkishMoney(s);
    const qsizetype dots = s.count(QLatin1Char('.'));
    if (dots == 0 || dots > 1 || s.size() - s.indexOf(QLatin1Char('.')) - 1 > 2)
        s.remove(QLatin1Char('.'));
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString KrediHesaplamaScreen::pct(double fraction)
{
    return QStringLiteral("%") + fixedDecimals(fraction * 100, 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

KrediHesaplamaScreen::KrediHesaplamaScreen(QWidget* parent) : QWidget(parent), d(std::make_unique<State>())
{
    setObjectName(QStringLiteral("krediHesaplamaScreen"));
    setWindowTitle(title());
    calcScreenFrame(this, title());
    QVBoxLayout* column = calcPageColumn(this);
    const auto submit = [this] { calculate(); };

    d->amount = new CalcNumberField(
        QStringLiteral("Kredi tutarı (TL)"), true,
        {.hint = QStringLiteral("örn. 250.000"), .onSubmit = submit, .key = QStringLiteral("loan-amount")});
    column->addWidget(d->amount);
    d->term = new CalcNumberField(QStringLiteral("Vade (ay)"), false,
                                  {.onSubmit = submit, .key = QStringLiteral("loan-term")});
    d->term->setText(QStringLiteral("12"));
    d->rate = new CalcNumberField(
        QStringLiteral("Aylık faiz (%)"), true,
        {.hint = QStringLiteral("örn. 3,29"), .onSubmit = submit, .key = QStringLiteral("loan-rate")});
    column->addWidget(new CalcFieldRow({d->term, d->rate}, 360));

    auto* chips = new QWidget;
    chips->setObjectName(QStringLiteral("loan-term-chips"));
    auto* flow = new FlowLayout(chips, 8);
    for (int months : {6, 12, 24, 36, 48, 60}) {
        auto* chip = new QPushButton(QString::number(months) + QStringLiteral(" ay"));
        chip->setObjectName(QStringLiteral("term-") + QString::number(months));
        chip->setCursor(Qt::PointingHandCursor);
        TextScale::setFont(chip, 13, QFont::Medium);
        chip->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: 1px solid palette(mid);"
                                           " border-radius: 8px; padding: 5px 12px; }"
                                           "QPushButton:hover { background: palette(midlight); }"));
        connect(chip, &QPushButton::clicked, this, [this, months] { d->term->setText(QString::number(months)); });
        flow->addWidget(chip);
    }
    column->addWidget(chips);

    auto* basis = new SegmentSelector(
        {{QStringLiteral("Aylık faiz")}, {QStringLiteral("Yıllık faiz")}}, 0, [this](int i) {
            d->basis = i == 0 ? LoanRateBasis::monthly : LoanRateBasis::annual;
            d->rate->setLabel(i == 0 ? QStringLiteral("Aylık faiz (%)") : QStringLiteral("Yıllık faiz (%)"));
        });
    basis->setObjectName(QStringLiteral("loan-basis"));
    column->addWidget(basis);
    auto* plan = new SegmentSelector(
        {{QStringLiteral("Eşit taksit")}, {QStringLiteral("Eşit anapara")}}, 0,
        [this](int i) { d->plan = i == 0 ? LoanPlanType::equalInstallment : LoanPlanType::equalPrincipal; });
    plan->setObjectName(QStringLiteral("loan-plan"));
    column->addWidget(plan);

    auto* extras = new CollapsibleCard(
        QStringLiteral("Vergi ve masraflar (isteğe bağlı)"),
        QStringLiteral("Boş bırakılırsa 0 kabul edilir; bankanın teklifindeki değerleri girin."));
    extras->setObjectName(QStringLiteral("loan-extras"));
    d->kkdf = new CalcNumberField(
        QStringLiteral("KKDF (%)"), true,
        {.hint = QStringLiteral("tüketici 15 / ticari 0"), .onSubmit = submit, .key = QStringLiteral("loan-kkdf")});
    d->bsmv = new CalcNumberField(
        QStringLiteral("BSMV (%)"), true,
        {.hint = QStringLiteral("tüketici 15 / ticari 5"), .onSubmit = submit, .key = QStringLiteral("loan-bsmv")});
    extras->content()->addWidget(new CalcFieldRow({d->kkdf, d->bsmv}, 360));
    extras->content()->addWidget(calcText(QStringLiteral("Banka tarafından alınan masraflar"), 14, QFont::Bold));
    for (const FeeDef& fee : kFees) {
        const QString key = QString::fromUtf8(fee.key);
        auto* field = new CalcNumberField(QString::fromUtf8(fee.label), true,
                                          {.hint = feeHint(fee.defaultMode),
                                           .help = QString::fromUtf8(fee.helpText),
                                           .onSubmit = submit,
                                           .key = QStringLiteral("loan-fee-") + key});
        const int index = int(d->feeFields.size());
        d->feeFields << field;
        d->feeModes << fee.defaultMode;
        auto* mode = new SegmentSelector({{QStringLiteral("TL")}, {QStringLiteral("%")}},
                                         fee.defaultMode == FeeValueMode::amount ? 0 : 1, [this, index](int i) {
                                             // The typed text stays; only its reading changes.
                                             d->feeModes[index] = i == 0 ? FeeValueMode::amount : FeeValueMode::percent;
                                             d->feeFields[index]->setHint(feeHint(d->feeModes[index]));
                                         });
        mode->setObjectName(QStringLiteral("loan-fee-mode-") + key);
        mode->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto* modeHost = new QWidget;
        auto* modeColumn = new QVBoxLayout(modeHost);
        modeColumn->setContentsMargins(0, 0, 0, 0);
        modeColumn->addWidget(mode);
        modeColumn->addStretch(1);
        // The choice sits level with the text box, below the field's label.
        new FollowLineEdit(field->lineEdit(), modeColumn, mode);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(field, 1);
        row->addWidget(modeHost);
        extras->content()->addLayout(row);
    }
    column->addWidget(extras);

    d->first = clampedMonthDay(TrClock::now().date().year(), TrClock::now().date().month() + 1,
                               TrClock::now().date().day());
    auto* dateLine = new RowButton;
    dateLine->setObjectName(QStringLiteral("loan-first-date"));
    dateLine->setAccessibleName(QStringLiteral("İlk taksit tarihi"));
    auto* dateRow = new QHBoxLayout(dateLine);
    dateRow->setContentsMargins(4, 8, 4, 8);
    dateRow->setSpacing(10);
    const ColorScheme& s = AppTheme::current().scheme;
    const int px = calcIconSize(22);
    auto* calendar = new QLabel;
    calendar->setPixmap(
        MaterialIcons::pixmap(QStringLiteral("calendar_today"), px, s.primary, calendar->devicePixelRatioF()));
    auto* edit = new QLabel;
    edit->setPixmap(
        MaterialIcons::pixmap(QStringLiteral("edit_calendar"), px, s.onSurfaceVariant, edit->devicePixelRatioF()));
    QLabel* caption = calcText(QStringLiteral("İlk taksit tarihi"), 14, QFont::Medium);
    d->firstText = calcText(formatDateLong(d->first), 14, QFont::DemiBold);
    d->firstText->setObjectName(QStringLiteral("loan-first-date-text"));
    d->firstText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* l : {calendar, caption, d->firstText, edit})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    dateRow->addWidget(calendar);
    dateRow->addWidget(caption, 1);
    dateRow->addWidget(d->firstText, 1);
    dateRow->addWidget(edit);
    connect(dateLine, &QAbstractButton::clicked, this,
            [this] { startDetached(pickFirstDate(), QStringLiteral("KrediHesaplamaScreen.date")); });
    column->addWidget(dateLine);

    auto* calc = new CalcSubmitButton(submit);
    calc->setObjectName(QStringLiteral("loan-calc"));
    column->addWidget(calc);
    d->output = calcOutputArea(column);
    column->addWidget(calcNote(
        QStringLiteral(
            "Bu araç tahmini bir hesaptır; bankanın teklifi ve kredi sözleşmesi esastır. Gerçek faiz, vergi ve "
            "masraflar kampanya, sigorta ve ödeme günü gibi etkenlere göre değişebilir. Yıllık maliyet oranı, "
            "masraflar dahil aylık nakit akışlarının iç verim oranının bileşik yıllığa çevrilmesiyle bulunur."),
        QStringLiteral("loan-note")));
    column->addWidget(new CalcSourcesCard(sources()));
    column->addStretch(1);
    render();
}

KrediHesaplamaScreen::~KrediHesaplamaScreen() = default;

QCoro::Task<> KrediHesaplamaScreen::pickFirstDate()
{
    QPointer<KrediHesaplamaScreen> self(this);
    const QDate today = TrClock::now().date();
    const QDate initial = d->first.date();
    const QDate from(today.year() - 1, 1, 1);
    const QDate to(today.year() + 5, 12, 31);
    const QString help = QStringLiteral("İlk taksit tarihi");
    const std::optional<QDate> picked = co_await pickDate(this, initial, from, to, help);
    if (!self || !picked)
        co_return;
    self->d->first = QDateTime(*picked, QTime(0, 0));
    self->d->firstText->setText(formatDateLong(self->d->first));
}

void KrediHesaplamaScreen::fail(const QString& message)
{
    d->error = message;
    d->result.reset();
    d->lastInput.reset();
    d->feeItems.clear();
    render();
}

void KrediHesaplamaScreen::calculate()
{
    dropFocusWithin(this);
    const std::optional<double> amount = parseAmount(d->amount->text());
    if (!amount)
        return fail(QStringLiteral("Kredi tutarını girin (örn. 250.000)."));
    const std::optional<int> term = parseWholeNumber(d->term->text().trimmed());
    if (!term)
        return fail(QStringLiteral("Vadeyi ay olarak, tam sayı girin (örn. 36)."));
    const std::optional<double> rate = parseCalcNumber(d->rate->text());
    if (!rate)
        return fail(QStringLiteral("Faiz oranını girin (örn. 3,29)."));
    const auto tax = [](const CalcNumberField* f) {
        const QString t = f->text().trimmed();
        return t.isEmpty() ? std::optional<double>(0) : parseCalcNumber(t);
    };
    const std::optional<double> kkdf = tax(d->kkdf);
    const std::optional<double> bsmv = tax(d->bsmv);
    if (!kkdf || !bsmv)
        return fail(QStringLiteral("Vergi oranlarını sayı olarak girin (örn. 15)."));
    QList<std::pair<QString, double>> fees;
    double totalFee = 0;
    for (int i = 0; i < d->feeFields.size(); ++i) {
        const QString text = d->feeFields[i]->text().trimmed();
        if (text.isEmpty())
            continue;
        const QString label = d->feeFields[i]->label();
        double lira = 0;
        if (d->feeModes[i] == FeeValueMode::percent) {
            const std::optional<double> percent = parseCalcNumber(text);
            if (!percent || *percent < 0 || *percent > 100)
                return fail(label + QStringLiteral(": yüzdeyi 0-100 arasında sayı olarak girin."));
            lira = *percent * *amount / 100;
        } else {
            const std::optional<double> value = parseAmount(text);
            if (!value || *value < 0)
                return fail(label + QStringLiteral(": tutarı 0'dan büyük bir sayı olarak girin."));
            lira = *value;
        }
        fees.append({label, lira});
        totalFee += lira;
    }
    const LoanInput input{.amount = *amount,
                          .termMonths = *term,
                          .rate = *rate,
                          .rateBasis = d->basis,
                          .planType = d->plan,
                          .kkdfRate = *kkdf,
                          .bsmvRate = *bsmv,
                          .upfrontFees = totalFee,
                          .firstDueDate = d->first};
    if (const QString problem = loancalc::checkLoanInput(input); !problem.isEmpty())
        return fail(problem);
    d->error.reset();
    d->lastInput = input;
    d->result = loancalc::calculateLoan(input);
    d->feeItems = fees;
    render();
}

void KrediHesaplamaScreen::render()
{
    clearLayout(d->output);
    d->output->parentWidget()->setVisible(d->error || d->result);
    if (d->error) {
        auto* box = new CalcErrorBox(*d->error);
        box->setObjectName(QStringLiteral("loan-error"));
        d->output->addWidget(box);
    }
    if (!d->result)
        return;
    const LoanResult& r = *d->result;
    const bool equal = d->lastInput->planType == LoanPlanType::equalInstallment;
    auto* card = new CalcResultCard({}, {}, 1.5, 16);
    card->setObjectName(QStringLiteral("loan-result"));
    card->addChild(calcText(equal ? QStringLiteral("Aylık taksit") : QStringLiteral("İlk taksit → son taksit"), 14,
                            QFont::Medium));
    auto* payment = new FitLabel(equal ? formatMoneyDisplay(r.firstPayment)
                                       : formatMoneyDisplay(r.firstPayment) + QStringLiteral(" → ")
                                             + formatMoneyDisplay(r.lastPayment),
                                 28);
    payment->setObjectName(QStringLiteral("loan-payment"));
    card->addChild(payment);
    card->addChild(calcDivider());
    card->addChild(loanResultLine(QStringLiteral("Toplam geri ödeme"), formatMoneyDisplay(r.totalPayment),
                                  QStringLiteral("loan-total")));
    card->addChild(loanResultLine(QStringLiteral("Toplam faiz (vergiler dahil)"), formatMoneyDisplay(r.totalInterest),
                                  QStringLiteral("loan-interest")));
    if (r.taxShare > 0)
        card->addChild(loanResultLine(QStringLiteral("   bunun KKDF + BSMV payı"), formatMoneyDisplay(r.taxShare),
                                      QStringLiteral("loan-tax")));
    if (!d->feeItems.isEmpty()) {
        for (const auto& [label, lira] : d->feeItems)
            card->addChild(loanResultLine(QStringLiteral("   ") + label, kurusText(lira) + QStringLiteral(" TL"),
                                          QStringLiteral("loan-fee-item-") + label));
        card->addChild(loanResultLine(QStringLiteral("Toplam masraf"), formatMoneyDisplay(r.fees),
                                      QStringLiteral("loan-fees-total")));
    }
    card->addChild(loanResultLine(QStringLiteral("Ele geçen tutar"), formatMoneyDisplay(r.netProceeds),
                                  QStringLiteral("loan-net")));
    card->addChild(loanResultLine(QStringLiteral("Toplam maliyet (faiz + masraf)"), formatMoneyDisplay(r.totalCost),
                                  QStringLiteral("loan-cost"), true));
    card->addChild(calcDivider());
    card->addChild(loanResultLine(QStringLiteral("Efektif aylık faiz (vergiler dahil)"), pct(r.monthlyRate),
                                  QStringLiteral("loan-eff-monthly")));
    card->addChild(loanResultLine(QStringLiteral("Efektif yıllık faiz (bileşik)"), pct(r.annualEffectiveRate),
                                  QStringLiteral("loan-eff-annual")));
    card->addChild(loanResultLine(QStringLiteral("Yıllık maliyet oranı (masraflar dahil)"), pct(r.annualCostRate),
                                  QStringLiteral("loan-ymo"), true));
    d->output->addWidget(card);
    d->output->addWidget(scheduleCard(r));
}

QString KrediHesaplamaScreen::error() const { return d->error.value_or(QString()); }

bool KrediHesaplamaScreen::hasResult() const { return d->result.has_value(); }

QDate KrediHesaplamaScreen::firstDueDate() const { return d->first.date(); }

} // namespace rudo
