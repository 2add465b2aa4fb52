/*
 * Collects periods of service per district, checks them and shows the placement score with a
 * comparison against past cut-offs. The input widgets and the last outcome live in State;
 * calculate() turns the rows into EysServiceRow values, passes them to calculateEysScore() and
 * stores either an error or a result, which render() then draws. Switches, ticks, row removal and
 * a picked district go through clearResult(), so a score does not outlive those changes. Rows are
 * found again by their card, because their index shifts when another row is removed.
 */
#include "calculators/ui/eys_puan_screen.h"

#include "calculators/ui/calc_screen_parts.h"
#include "calculators/ui/eys_district_picker.h"
#include "calculators/ui/practice_parts.h"
#include "compounding/eys_reference.h"
#include "compounding/eys_score.h"
#include "core/background_tasks.h"
#include "core/calc_number.h"
#include "widgets/app_theme.h"
#include "widgets/calc_views.h"
#include "widgets/dialogs.h"
#include "widgets/material_icons.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace rudo {
namespace {

// Handles to the widgets of one service row. Copying the struct copies pointers, not widgets: the
// widgets belong to the card, and deleting the card takes them along. The card pointer also serves
// as the row's identity.
struct RowInput {
    PracticeCard* card = nullptr;
    QLabel* heading = nullptr;
    QAbstractButton* remove = nullptr;
    CalcNumberField* district = nullptr;
    QAbstractButton* pick = nullptr;
    // Stays hidden until a district has been picked from the list.
    QLabel* tierLine = nullptr;
    CalcNumberField* years = nullptr;
    CalcNumberField* coefficient = nullptr;
    TickRow* afterDoctorate = nullptr;
    TickRow* beforeTransfer = nullptr;
    std::optional<int> pickedTier;
};

// A line of the result: the label at the left, the value at the right.
QWidget* resultLine(const QString& label, const QString& value, const QString& key, bool emphasised = false)
{
    auto* host = new QWidget;
    host->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const double size = emphasised ? 16 : 14;
    row->addWidget(calcText(label, size, emphasised ? QFont::Bold : QFont::Normal), 1);
    QLabel* v = calcText(value, size, emphasised ? QFont::Bold : QFont::Medium);
    // The key makes the value label findable by object name: "service" becomes "eys-line-service".
    v->setObjectName(QStringLiteral("eys-line-") + key);
    // The value stays on one line; the label has the stretch and wraps instead when space is
    // short.
    v->setWordWrap(false);
    v->setAlignment(Qt::AlignRight | Qt::AlignTop);
    row->addWidget(v, 0, Qt::AlignTop);
    return host;
}

// Lays out figures that are already computed, in the order of the sum: service points and years,
// their subtotal, the reduction if there is one, then the final score. No arithmetic happens here.
CalcResultCard* resultCard(const EysScoreResult& r)
{
    auto* card = new CalcResultCard({}, {}, 1.5, 16);
    card->setObjectName(QStringLiteral("eys-result"));
    addCalcHeadline(card, QStringLiteral("Yerleştirme puanı"), EysPuanScreen::fmt(r.placementScore),
                    QStringLiteral("eys-score"));
    card->addChild(resultLine(QStringLiteral("Hizmet puanı (Σ yıl × katsayı)"), EysPuanScreen::fmt(r.servicePoints),
                              QStringLiteral("service")));
    card->addChild(resultLine(QStringLiteral("Meslekte geçirilen toplam yıl"), EysPuanScreen::fmt(r.professionYears),
                              QStringLiteral("years")));
    card->addChild(calcDivider());
    card->addChild(resultLine(QStringLiteral("Ara toplam (yıl + hizmet puanı)"), EysPuanScreen::fmt(r.subtotal),
                              QStringLiteral("subtotal")));
    // The two transfer lines appear together or not at all. The minus sign is plain text put
    // before the number, so transferReduction has to be a positive amount.
    if (r.transferReduction > 0) {
        card->addChild(resultLine(QStringLiteral("Devir öncesine isabet eden kısım"),
                                  EysPuanScreen::fmt(r.preTransferPortion), QStringLiteral("pre-transfer")));
        card->addChild(resultLine(QStringLiteral("Devir indirimi (yarı oran)"),
                                  QStringLiteral("− ") + EysPuanScreen::fmt(r.transferReduction),
                                  QStringLiteral("reduction"), true));
    }
    card->addChild(calcDivider());
    card->addChild(resultLine(QStringLiteral("Yerleştirme puanı"), EysPuanScreen::fmt(r.placementScore),
                              QStringLiteral("placement"), true));
    return card;
}

// How the score compares with the cut-offs of a past period.
class CutoffCard : public PracticeCard {
public:
    // The score is fixed for the life of the card; render() builds a new card for a new result,
    // which also resets the chosen period and closes the list.
    explicit CutoffCard(double score) : m_score(score)
    {
        setObjectName(QStringLiteral("eys-cutoff"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(14, 12, 14, 12);
        column->setSpacing(8);
        QLabel* heading = calcText(QStringLiteral("Geçmiş dönem taban puanları"), 15, QFont::Bold);
        column->addWidget(calcIconRow(QStringLiteral("flag_outlined"), AppTheme::current().scheme.primary, heading));
        column->addWidget(calcText(QStringLiteral("Dönem"), 13, QFont::Medium));
        m_period = new CalcChoiceBox;
        m_period->setObjectName(QStringLiteral("eys-cutoff-period"));
        m_period->setAccessibleName(QStringLiteral("Dönem"));
        m_period->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        m_period->setMinimumContentsLength(8);
        styleCalcChoice(m_period);
        TextScale::setFont(m_period, 15);
        for (const EysCutoffPeriod& p : cutoffPeriods())
            m_period->addItem(p.label);
        column->addWidget(m_period);
        m_summary = calcText(QString(), 14, QFont::DemiBold);
        m_summary->setObjectName(QStringLiteral("eys-cutoff-summary"));
        column->addWidget(m_summary);
        m_toggle = practiceTextButton(QStringLiteral("expand_more"), QStringLiteral("Yerleri göster"),
                                      QStringLiteral("eys-cutoff-toggle"));
        column->addWidget(m_toggle, 0, Qt::AlignLeft);
        m_places = new QWidget;
        m_places->setObjectName(QStringLiteral("eys-cutoff-places"));
        m_placesColumn = new QVBoxLayout(m_places);
        m_placesColumn->setContentsMargins(0, 0, 0, 0);
        m_placesColumn->setSpacing(4);
        column->addWidget(m_places);
        column->addWidget(
            calcNote(QStringLiteral("Bu liste GEÇMİŞ dönemlere aittir; kontenjanlar, başvuran sayısı ve "
                                    "puanlar her dönem değişir. Sonraki dönemler için bağlayıcı değildir."),
                     QStringLiteral("eys-cutoff-note")));
        // Connected after the box is filled: adding the first item already changes the current
        // index, and refresh() would then use labels and buttons that do not exist yet.
        connect(m_period, &QComboBox::currentIndexChanged, this, [this] {
            // A new period starts with its list closed, so the summary is read first.
            m_open = false;
            refresh();
        });
        connect(m_toggle, &QPushButton::clicked, this, [this] {
            m_open = !m_open;
            refresh();
        });
        refresh();
    }

private:
    // Rebuilds the whole card from the chosen period, m_score and m_open. The constructor and both
    // signal handlers come through here, so summary, button and list cannot disagree.
    void refresh()
    {
        // A box without a selection reports -1, which is lifted to 0. There must be at least one
        // period, since at() does not accept an index outside the list.
        const EysCutoffPeriod& period = cutoffPeriods().at(std::max(0, m_period->currentIndex()));
        const QList<EysCutoff>& all = cutoffsOf(period);
        const QList<EysCutoff> reached = placesWithin(period, m_score);
        const qsizetype n = all.size();
        const qsizetype k = reached.size();
        // Three cases: the period has no list, k of its n places were within reach, or none was.
        // The last one names all.first() as the lowest cut-off, so cutoffsOf() has to deliver the
        // places in rising order of score.
        if (all.isEmpty())
            m_summary->setText(QStringLiteral("Bu dönemin taban puan listesi bu sürümde yok."));
        else if (k > 0)
            m_summary->setText(EysPuanScreen::fmt(m_score) + QStringLiteral(" puan, bu dönemde ilan edilen ")
                               + QString::number(n) + QStringLiteral(" yerin ") + QString::number(k)
                               + QStringLiteral(" tanesine yeterdi."));
        else
            m_summary->setText(EysPuanScreen::fmt(m_score) + QStringLiteral(" puan, bu dönemde ilan edilen ")
                               + QString::number(n) + QStringLiteral(" yerin hiçbirine yetmezdi (en düşük taban: ")
                               + EysPuanScreen::fmt(all.first().score) + QStringLiteral(" – ") + all.first().place
                               + QStringLiteral(")."));
        // With no place reached there is nothing to unfold, so the button goes away.
        m_toggle->setVisible(k > 0);
        m_toggle->setText(m_open ? QStringLiteral("Listeyi gizle") : QStringLiteral("Yerleri göster"));
        const int px = calcIconSize(18);
        m_toggle->setIcon(
            QIcon(MaterialIcons::pixmap(m_open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), px,
                                        AppTheme::current().scheme.primary)));
        // The old lines go before the early return below, so a closed list keeps no widgets from
        // an earlier period.
        clearLayout(m_placesColumn);
        // m_open alone is not enough: with k = 0 the area would open empty.
        const bool open = m_open && k > 0;
        m_places->setVisible(open);
        if (!open)
            return;
        // Walks backwards through the rising order, so the place with the highest cut-off still
        // reached comes first.
        for (qsizetype i = k - 1; i >= 0; --i) {
            auto* line = new QWidget;
            auto* row = new QHBoxLayout(line);
            row->setContentsMargins(0, 0, 0, 0);
            row->addWidget(calcText(reached[i].place, 13), 1);
            QLabel* score = calcText(EysPuanScreen::fmt(reached[i].score), 13, QFont::Normal, QStringLiteral("muted"));
            // Keeps the score on one line; the place name has the stretch and takes the wrapping.
            score->setWordWrap(false);
            row->addWidget(score);
            m_placesColumn->addWidget(line);
        }
    }

    double m_score;
    bool m_open = false;
    CalcChoiceBox* m_period;
    QLabel* m_summary;
    QPushButton* m_toggle;
    QWidget* m_places;
    QVBoxLayout* m_placesColumn;
};

// The base text of the formula note; updateFormula() appends a hint to it and returns to it, so it
// must remain usable on its own.
const QString kFormula = QStringLiteral(
    "Formül (Kılavuz m.10): Hizmet puanı = Σ (ilçede geçen yıl × ilçe katsayısı). Doktora bitişinden SONRAKİ "
    "hizmetlerde katsayı dörtte bir artırılır (×1,25). Yerleştirme puanı = meslekte geçirilen toplam yıl + hizmet "
    "puanı. Eczanesini devreden eczacıda, devir öncesine ait hizmetleri kapsayan yerleştirme puanı yarıya düşer.");

} // namespace

// Everything the screen remembers between events. At most one of error and result is set: fail()
// clears the result, calculate() clears the error before storing a result, and render() relies on
// that to show one or the other.
struct EysPuanScreen::State {
    // In screen order; the position gives the row number in headings, object names and error
    // messages.
    QList<RowInput> rows;
    QVBoxLayout* rowsColumn = nullptr;
    SwitchRow* yearsFromRows = nullptr;
    CalcNumberField* totalYears = nullptr;
    SwitchRow* transferred = nullptr;
    // Owned by render(), which empties and refills it; widgets added from elsewhere would be lost
    // at the next call.
    QVBoxLayout* output = nullptr;
    QLabel* formula = nullptr;
    std::optional<QString> error;
    std::optional<EysScoreResult> result;
};

QString EysPuanScreen::title() { return QStringLiteral("EYS Yerleştirme Puanı (eczane açma/nakil)"); }

QString EysPuanScreen::screenTitle() { return QStringLiteral("EYS Yerleştirme Puanı"); }

QStringList EysPuanScreen::sources()
{
    return {
        QStringLiteral("TİTCK, Eczacı Yerleştirme Sistemi (EYS) Kılavuzu, m.10 (hizmet puanı ve yerleştirme puanının "
                       "hesaplanması). Tam metin: HUKUK › KILAVUZLAR."),
        QStringLiteral("Eczacılar ve Eczaneler Hakkında Yönetmelik (RG 12.04.2014/28970) m.8-10 (nüfus kriteri, ilan, "
                       "elektronik başvuru ve yerleştirme)."),
        QStringLiteral("6197 sayılı Eczacılar ve Eczaneler Hakkında Kanun geçici m.3 (nüfusa göre eczane açma ve nakil "
                       "sınırlaması)."),
        QStringLiteral(
            "İlçe katsayısı, Sanayi ve Teknoloji Bakanlığının ilçelerin sosyo-ekonomik gelişmişlik sıralaması "
            "(SEGE) sınıflandırmasına dayanır; TİTCK güncel katsayıları yalnız https://eys.titck.gov.tr "
            "kullanıcı panelinde (\"Katsayı Bilgisi\") gösterir."),
        QStringLiteral(
            "İlçe kademeleri: T.C. Sanayi ve Teknoloji Bakanlığı Kalkınma Ajansları Genel Müdürlüğü, İlçelerin "
            "Sosyo-Ekonomik Gelişmişlik Sıralaması Araştırması SEGE-2022, Yayın No 35, Araştırma Raporu No 8, "
            "Şubat 2022, Ankara (ISBN 978-605-7679-34-5), Ek-1; 973 ilçe, 6 kademe. Uygulamadaki ilçe seçici "
            "bu kademeyi TAHMİNİ katsayı olarak önerir."),
        QStringLiteral(
            "Kurumun yayımladığı tek kamuya açık katsayı listesi 16.02.2015-17.03.2015 dönemine aittir (TİTCK "
            "duyurusu \"EYS Güncel Kontenjan ve Katsayı Bilgileri Yayımı\", 414 ilçe); oradaki katsayılar da "
            "1-6 aralığında tam sayıdır."),
        QStringLiteral(
            "Geçmiş dönem taban puanları: TİTCK \"En Düşük Yerleştirme Puanı Listesi\" — 12.06.2025-11.07.2025 "
            "dönemi ve 2026 yılı 1. dönem."),
    };
}

// Formats with two decimals and a decimal comma, dropping the decimals only when both are zero: 12
// gives "12", while 7.5 gives "7,50".
QString EysPuanScreen::fmt(double value)
{
    QString text = fixedDecimals(value, 2);
    // Tested before the point is replaced, as the check looks for ".00".
    if (text.endsWith(QStringLiteral(".00")))
        text.chop(3);
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

// Builds the page from top to bottom and adds the first row at the very end, because addRow()
// needs rowsColumn and reads the transferred switch, and the tick handlers it connects write to
// the formula note.
EysPuanScreen::EysPuanScreen(QWidget* parent) : QWidget(parent), d(std::make_unique<State>())
{
    setObjectName(QStringLiteral("eysPuanScreen"));
    setWindowTitle(screenTitle());
    calcScreenFrame(this, screenTitle());
    QVBoxLayout* column = calcPageColumn(this);
    const ColorScheme& s = AppTheme::current().scheme;

    auto* info = new PracticeNoticeCard(
        QStringLiteral("info_outline"), QString(),
        {QStringLiteral(
            "Çalıştığınız her ilçe için bir satır ekleyin. İlçe katsayısı, Sanayi ve Teknoloji Bakanlığının "
            "sosyo-ekonomik gelişmişlik sıralamasına göre TİTCK tarafından belirlenir ve EYS ekranında "
            "görünür. Yayımlanan listelerde katsayı, en gelişmiş ilçelerde 0'a kadar iner; gelişmişliği "
            "düşük ilçelerde yükselir.")},
        s.primaryContainer, s.onPrimaryContainer);
    info->setObjectName(QStringLiteral("eys-info"));
    column->addWidget(info);

    auto* rowsHost = new QWidget;
    d->rowsColumn = new QVBoxLayout(rowsHost);
    d->rowsColumn->setContentsMargins(0, 0, 0, 0);
    d->rowsColumn->setSpacing(10);
    column->addWidget(rowsHost);
    QPushButton* add = practiceTextButton(QStringLiteral("add"), QStringLiteral("İlçe ekle"),
                                          QStringLiteral("eys-add-row"));
    connect(add, &QPushButton::clicked, this, [this] { addRow(); });
    column->addWidget(add, 0, Qt::AlignLeft);
    column->addWidget(calcDivider());

    d->yearsFromRows = new SwitchRow(
        QStringLiteral("Meslek yılı = satırların toplamı"),
        QStringLiteral("Meslekte geçen ama yukarıda yer almayan süreniz varsa kapatıp elle "
                       "girin."),
        true);
    d->yearsFromRows->setObjectName(QStringLiteral("eys-row-years"));
    column->addWidget(d->yearsFromRows);
    d->totalYears = new CalcNumberField(QStringLiteral("Meslekte geçirilen toplam yıl"), true,
                                        {.hint = QStringLiteral("örn. 12"),
                                         .onSubmit = [this] { calculate(); },
                                         .key = QStringLiteral("eys-total-years")});
    // The switch above starts on, so the total is taken from the rows and the manual field starts
    // hidden. The toggled signal does not fire for this starting state.
    d->totalYears->setVisible(false);
    column->addWidget(d->totalYears);
    // Hiding the field keeps its text, so switching back and forth loses nothing; calculate()
    // ignores it while the switch is on.
    connect(d->yearsFromRows->toggle(), &QAbstractButton::toggled, this, [this](bool on) {
        d->totalYears->setVisible(!on);
        clearResult();
    });
    d->transferred = new SwitchRow(QStringLiteral("Eczanemi devrettim"),
                                   QStringLiteral("Devir öncesine ait hizmetlere isabet eden puan yarı orana düşürülür "
                                                  "(m.10/7)."),
                                   false);
    d->transferred->setObjectName(QStringLiteral("eys-transfer"));
    column->addWidget(d->transferred);
    // The tick for service before the transfer makes sense only after a transfer, so it follows
    // this switch in the existing rows; addRow() does the same for new ones. Hiding it does not
    // untick it.
    connect(d->transferred->toggle(), &QAbstractButton::toggled, this, [this](bool on) {
        for (const RowInput& row : d->rows)
            row.beforeTransfer->setVisible(on);
        clearResult();
    });
    column->addWidget(new CalcSubmitButton([this] { calculate(); }));
    d->output = calcOutputArea(column);

    d->formula = calcNote(kFormula, QStringLiteral("eys-formula"));
    column->addWidget(d->formula);
    auto* warning = new PracticeNoticeCard(
        QStringLiteral("warning_amber"), QString(),
        {QStringLiteral("Bu bir ÖN TAHMİNDİR. Resmî yerleştirme puanı, TEB/SGK belgelerindeki hizmet süreleri ve "
                        "TİTCK'nın ilan ettiği güncel ilçe katsayıları üzerinden EYS tarafından hesaplanır.")},
        s.errorContainer, s.onErrorContainer);
    warning->setObjectName(QStringLiteral("eys-warning"));
    column->addWidget(warning);
    column->addWidget(new CalcSourcesCard(sources()));
    column->addStretch(1);

    // The form starts with one blank row, and removeRow() keeps it from ever being without one.
    addRow();
    // With neither error nor result yet, this first call just hides the output area.
    render();
}

// Defined here, after State, because unique_ptr needs the complete type to delete it.
EysPuanScreen::~EysPuanScreen() = default;

// Creates the widgets of a blank row, connects them and appends the row. The handlers capture the
// card rather than an index, so they still hit the right row after others have been removed.
void EysPuanScreen::addRow()
{
    RowInput row;
    row.card = new PracticeCard;
    auto* column = new QVBoxLayout(row.card);
    column->setContentsMargins(14, 10, 10, 12);
    column->setSpacing(8);
    auto* head = new QHBoxLayout;
    row.heading = calcText(QString(), 15, QFont::Bold);
    head->addWidget(row.heading, 1);
    row.remove = practiceIconButton(QStringLiteral("delete_outline"), QStringLiteral("Satırı sil"), QString());
    head->addWidget(row.remove);
    column->addLayout(head);

    auto* districtLine = new QHBoxLayout;
    districtLine->setSpacing(4);
    row.district = new CalcNumberField(QStringLiteral("İlçe"), false, {.hint = QStringLiteral("örn. Sorgun")});
    // This field holds a name, not a number, so the input hints are cleared to get the ordinary
    // keyboard.
    row.district->lineEdit()->setInputMethodHints(Qt::ImhNone);
    districtLine->addWidget(row.district, 1);
    row.pick = practiceIconButton(QStringLiteral("list_alt"), QStringLiteral("İlçe listesinden seç"), QString());
    districtLine->addWidget(row.pick, 0, Qt::AlignBottom);
    column->addLayout(districtLine);
    row.tierLine = calcText(QString(), 12, QFont::Normal, QStringLiteral("muted"));
    row.tierLine->setVisible(false);
    column->addWidget(row.tierLine);

    const auto submit = [this] { calculate(); };
    row.years = new CalcNumberField(QStringLiteral("Süre (yıl)"), true, {.hint = QStringLiteral("örn. 7.5")});
    row.coefficient = new CalcNumberField(QStringLiteral("İlçe katsayısı"), true,
                                          {.hint = QStringLiteral("örn. 4"), .onSubmit = submit});
    column->addWidget(new CalcFieldRow({row.years, row.coefficient}, 360));
    row.afterDoctorate = new TickRow(QStringLiteral("Doktora bitişinden sonraki dönem (katsayı ×1,25)"), false);
    column->addWidget(row.afterDoctorate);
    row.beforeTransfer = new TickRow(QStringLiteral("Devir işleminden önceki dönem"), false);
    // A row added after the switch was turned on must show this tick at once, as the switch
    // handler reaches only the rows that exist when it fires.
    row.beforeTransfer->setVisible(d->transferred && d->transferred->isOn());
    column->addWidget(row.beforeTransfer);

    PracticeCard* card = row.card;
    // Looks the position up at the moment of the click. If the first of three rows is deleted, the
    // third moves from index 2 to 1, and a stored index would point past the end. A card no longer
    // in the list gives -1, which removeRow() and pickDistrict() both ignore.
    const auto indexOf = [this, card] {
        for (int i = 0; i < d->rows.size(); ++i)
            if (d->rows[i].card == card)
                return i;
        return -1;
    };
    connect(row.remove, &QAbstractButton::clicked, this, [this, indexOf] { removeRow(indexOf()); });
    // The picker is a coroutine that waits for the dialog, so it is started detached and the click
    // handler returns at once.
    connect(row.pick, &QAbstractButton::clicked, this,
            [this, indexOf] { startDetached(pickDistrict(indexOf()), QStringLiteral("EysPuanScreen.pick")); });
    // This tick changes both the score and the hint below the formula, hence two updates; the
    // transfer tick further down affects just the score.
    connect(row.afterDoctorate->box(), &QCheckBox::toggled, this, [this] {
        updateFormula();
        clearResult();
    });
    connect(row.beforeTransfer->box(), &QCheckBox::toggled, this, [this] { clearResult(); });

    // Appended once the pointers are filled in, since the list keeps a copy; relabelRows() then
    // names the new row along with the others.
    d->rows << row;
    d->rowsColumn->addWidget(card);
    relabelRows();
}

// Takes the row out of the list first and its widgets off the screen second, so the code below
// sees just the remaining rows. An index out of range, such as -1 from the lookup, does nothing.
void EysPuanScreen::removeRow(int index)
{
    if (index < 0 || index >= d->rows.size())
        return;
    RowInput row = d->rows.takeAt(index);
    // The click comes from a button inside this card, so the card must not be deleted during the
    // signal. deleteLater() waits for the event loop, and hide() makes the row vanish meanwhile.
    row.card->hide();
    row.card->deleteLater();
    if (d->rows.isEmpty())
        addRow();
    relabelRows();
    // The removed row may have been the last one with the doctorate tick, in which case the extra
    // hint has to go.
    updateFormula();
    clearResult();
}

// Renumbers after each insertion or removal. Object names count from 0 and headings from 1: the
// first row is "eys-row-0" with the heading "1. ilçe".
void EysPuanScreen::relabelRows()
{
    for (int i = 0; i < d->rows.size(); ++i) {
        const RowInput& row = d->rows[i];
        const QString n = QString::number(i);
        row.card->setObjectName(QStringLiteral("eys-row-") + n);
        row.heading->setText(QString::number(i + 1) + QStringLiteral(". ilçe"));
        row.remove->setObjectName(QStringLiteral("eys-remove-") + n);
        // A single remaining row cannot be removed from the screen; the button comes back with the
        // second row.
        row.remove->setVisible(d->rows.size() >= 2);
        row.pick->setObjectName(QStringLiteral("eys-pick-") + n);
        row.district->setObjectName(QStringLiteral("eys-district-") + n);
        row.years->setObjectName(QStringLiteral("eys-years-") + n);
        row.coefficient->setObjectName(QStringLiteral("eys-coef-") + n);
        row.afterDoctorate->setObjectName(QStringLiteral("eys-doctorate-") + n);
        row.beforeTransfer->setObjectName(QStringLiteral("eys-before-transfer-") + n);
        row.tierLine->setObjectName(QStringLiteral("eys-tier-") + n);
    }
}

// One ticked row is enough to add the hint about splitting a period. The text is set from kFormula
// afresh, so repeated calls do not pile up hints.
void EysPuanScreen::updateFormula()
{
    const bool doctorate = std::any_of(d->rows.begin(), d->rows.end(),
                                       [](const RowInput& r) { return r.afterDoctorate->box()->isChecked(); });
    d->formula->setText(doctorate ? kFormula
                                        + QStringLiteral("\n\nDoktora bitiş tarihini ortasında bırakan bir dönemi, "
                                                         "öncesi ve sonrası olmak üzere iki satıra bölün.")
                                  : kFormula);
}

// Opens the picker for one row and writes the chosen district into it. The screen, the row or the
// dialog may be gone when the wait ends, so each is held by a QPointer and checked before use.
QCoro::Task<> EysPuanScreen::pickDistrict(int index)
{
    QPointer<EysPuanScreen> self(this);
    if (index < 0 || index >= d->rows.size())
        co_return;
    // The card is remembered instead of the index, because rows may be added or removed while the
    // dialog is open.
    QPointer<PracticeCard> card = d->rows[index].card;
    QPointer<EysDistrictPicker> picker = new EysDistrictPicker(dialogParent(this));
    // Execution is suspended here and resumes once the dialog has an answer; members may be
    // touched again only after the check on self.
    const int answer = co_await showDialog(picker);
    std::optional<SegeDistrict> picked;
    // The dialog can already have been destroyed along with its parent. Otherwise the choice is
    // copied out before the dialog is scheduled for deletion.
    if (picker) {
        picked = picker->picked();
        picker->deleteLater();
    }
    // Cancelling, or losing the screen or the row, leaves the fields as they were.
    if (!self || !card || answer != QDialog::Accepted || !picked)
        co_return;
    // Finds the row again by its card. If it has been taken out of the list while the card still
    // awaits deletion, nothing matches and nothing is written.
    for (RowInput& row : self->d->rows) {
        if (row.card != card)
            continue;
        row.district->setText(picked->name);
        // The tier is entered as the coefficient, so tier 4 writes "4". The field stays an
        // ordinary input, and calculate() reads whatever text it holds then.
        row.coefficient->setText(QString::number(picked->tier));
        row.pickedTier = picked->tier;
        row.tierLine->setText(QStringLiteral("SEGE-2022 gelişmişlik kademesi: ") + QString::number(picked->tier)
                              + QStringLiteral(" → katsayı olarak yazıldı (TAHMİNİ; kesin katsayı EYS panelinizde "
                                               "görünür)."));
        row.tierLine->setVisible(true);
    }
    self->clearResult();
}

// Replaces a shown result with the message. calculate() returns through here at the first failed
// check, so one error shows at a time.
void EysPuanScreen::fail(const QString& message)
{
    d->error = message;
    d->result.reset();
    render();
}

// Drops a score that no longer matches the inputs.
void EysPuanScreen::clearResult()
{
    // Without a result the output is left alone, so an error message stays visible until the next
    // calculation.
    if (!d->result)
        return;
    d->result.reset();
    render();
}

// Checks the rows from top to bottom, then the total, and stops at the first error. Only when
// everything passes are the collected values handed to calculateEysScore(). It reads the widgets
// afresh on each call and keeps nothing from an earlier one.
void EysPuanScreen::calculate()
{
    dropFocusWithin(this);
    QList<EysServiceRow> rows;
    double sum = 0;
    for (int i = 0; i < d->rows.size(); ++i) {
        const RowInput& row = d->rows[i];
        // Counted by position on screen, with blank rows included: if row 2 is blank, a mistake in
        // the next one is still reported as row 3.
        const QString n = QString::number(i + 1);
        const QString yearsText = row.years->text().trimmed();
        const QString coefText = row.coefficient->text().trimmed();
        // A row is skipped only when its three text fields are blank. One with just a district
        // name goes on and fails the check on years.
        if (yearsText.isEmpty() && coefText.isEmpty() && row.district->text().trimmed().isEmpty())
            continue;
        const std::optional<double> years = parseCalcNumber(yearsText);
        // Written as !(x > 0) so that a NaN is refused too, along with 0 and negative numbers.
        if (!years || !(*years > 0))
            return fail(
                n + QStringLiteral(". satır: hizmet süresi 0'dan büyük bir sayı olmalıdır (yıl, örn. 7 veya 7.5)."));
        // Exactly 60 is still accepted.
        if (*years > 60)
            return fail(n + QStringLiteral(". satır: hizmet süresi 60 yıldan uzun olamaz. Girilen ")
                        + shortestDecimal(*years) + QStringLiteral(" yıl olası değil."));
        const std::optional<double> coefficient = parseCalcNumber(coefText);
        // Unlike the years, 0 is a valid coefficient here, so only negative or unreadable input
        // fails.
        if (!coefficient || *coefficient < 0)
            return fail(n
                        + QStringLiteral(". satır: ilçe katsayısı 0 veya daha büyük bir sayı olmalıdır (örn. 4). En "
                                         "gelişmiş ilçelerde katsayı 0 olabilir."));
        if (*coefficient > 10)
            return fail(n
                        + QStringLiteral(". satır: ilçe katsayısı 10'dan büyük olamaz. Katsayıyı TİTCK'nın ilan ettiği "
                                         "listeden kontrol edin."));
        // The district name is not passed on; it matters only for telling a blank row from a
        // started one. The transfer tick is passed even when it is out of sight, together with the
        // state of the transferred switch below.
        rows << EysServiceRow{*years, *coefficient, row.afterDoctorate->box()->isChecked(),
                              row.beforeTransfer->box()->isChecked()};
        sum += *years;
    }
    if (rows.isEmpty())
        return fail(QStringLiteral("En az bir hizmet satırı girin: ilçe, süre (yıl) ve ilçe katsayısı."));
    // Stays empty while the total is to come from the rows; otherwise it holds the checked manual
    // value.
    std::optional<double> total;
    if (!d->yearsFromRows->isOn()) {
        total = parseCalcNumber(d->totalYears->text());
        if (!total || !(*total > 0))
            return fail(QStringLiteral("Meslekte geçirilen toplam yıl 0'dan büyük bir sayı olmalıdır (örn. 12)."));
        if (*total > 60)
            return fail(QStringLiteral("Meslekte geçirilen toplam yıl 60'tan büyük olamaz."));
        // The small tolerance absorbs rounding in the sum: rows of 0.1 and 0.2 add up to slightly
        // more than 0.3, and an entered total of 0.3 would be refused without it. A larger total
        // is fine, as it may include years not listed above.
        if (*total < sum - 1e-9)
            return fail(QStringLiteral("Meslekte geçirilen toplam yıl (") + fmt(*total)
                        + QStringLiteral("), ilçe satırlarındaki sürelerin toplamından (") + fmt(sum)
                        + QStringLiteral(") küçük olamaz."));
    }
    // Clears the message of an earlier failed attempt, so that error and result are not both set.
    d->error.reset();
    d->result = calculateEysScore(d->transferred->isOn(), rows, total);
    render();
}

// Redraws the output area from error and result alone. Whoever changes one of them calls this
// afterwards; it does no calculation of its own.
void EysPuanScreen::render()
{
    clearLayout(d->output);
    // The host widget is hidden when there is nothing to show, so the empty area takes no room in
    // the page.
    d->output->parentWidget()->setVisible(d->error || d->result);
    if (d->error)
        d->output->addWidget(new CalcErrorBox(*d->error));
    if (d->result) {
        d->output->addWidget(resultCard(*d->result));
        // Gets the unrounded score, so the comparison with the cut-offs does not depend on the two
        // decimals shown.
        d->output->addWidget(new CutoffCard(d->result->placementScore));
        d->output->addWidget(calcRelatedNotes(QStringLiteral("eczane açılış")));
    }
}

int EysPuanScreen::rowCount() const { return int(d->rows.size()); }

// An empty string means that no error is showing.
QString EysPuanScreen::error() const { return d->error.value_or(QString()); }

// Empty before the first calculation, after a failed one and after a change that cleared the
// result. The value is the unrounded score, not the formatted text.
std::optional<double> EysPuanScreen::shownScore() const
{
    return d->result ? std::optional<double>(d->result->placementScore) : std::nullopt;
}

} // namespace rudo
