/*
 * Prices a preparation made up in the pharmacy from tariff amounts the user has entered, and shows
 * the result as a breakdown. The stored tariff is read on construction; applyTariff() then shows
 * either a prompt to enter amounts or the form, and fits the type list, labels and hints to it.
 * Fields and switches feed calculate(), which checks them, hands them to majistralHesapla() and
 * leaves either a result or an error in the shared State for render() to draw. Changing a number,
 * switch, type or row drops the shown result. openTariffEntry() opens the entry screen and reloads
 * the tariff when that screen reports a change.
 */
#include "calculators/ui/majistral_hesap_screen.h"

#include "calculators/ui/calc_screen_parts.h"
#include "calculators/ui/majistral_tarife_giris_screen.h"
#include "calculators/ui/practice_parts.h"
#include "compounding/majistral_hesap.h"
#include "compounding/majistral_tarife.h"
#include "core/background_tasks.h"
#include "notes/ui/related_notes_button.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/calc_views.h"
#include "widgets/material_icons.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <variant>

namespace rudo {
namespace {

// Below this window width the notes button in the app bar is an icon.
constexpr int kCompactBelow = 600;

// The widgets of one ingredient row. They live under host, so the struct holds plain pointers and
// can be copied freely. An entry must leave State::rows before its host is destroyed, because
// applyTariff() and calculate() dereference the pointers of every entry.
struct RawRow {
    QWidget* host = nullptr;
    CalcNumberField* name = nullptr;
    CalcNumberField* quantity = nullptr;
    CalcNumberField* price = nullptr;
    QAbstractButton* remove = nullptr;
    TickRow* tick = nullptr;
};

// Callers pass the label the field carries at that moment, so after a type counted in pieces is
// chosen the message names «Adet», just as the user sees it.
QString unreadable(const QString& label)
{
    return QStringLiteral("«") + label + QStringLiteral("» alanındaki sayı okunamadı.");
}

QString tl(double amount) { return majistralTl(amount) + QStringLiteral(" TL"); }

// One line of the breakdown: the label at the left, the amount at the right.
QWidget* priceLine(const QString& label, double amount, const QString& key, bool bold = false, const QString& note = {})
{
    // The widget is created without a parent, so the caller has to add it to a card or layout,
    // which then owns it.
    auto* host = new QWidget;
    host->setObjectName(QStringLiteral("majistral-line-") + key);
    host->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    QLabel* name = calcText(label, bold ? 16 : 14, bold ? QFont::Bold : QFont::Normal);
    left->addWidget(name);
    if (!note.isEmpty()) {
        QLabel* small = calcText(note, 12, QFont::Normal, QStringLiteral("muted"));
        small->setObjectName(QStringLiteral("majistral-note-") + key);
        left->addWidget(small);
    }
    // The stretch of 1 gives spare width to the label column; the amount keeps its natural width
    // and stays at the right edge.
    row->addLayout(left, 1);
    QLabel* value = calcText(tl(amount), bold ? 16 : 14, bold ? QFont::Bold : QFont::Medium,
                             bold ? QStringLiteral("primary") : QString());
    value->setObjectName(QStringLiteral("majistral-") + key);
    // An amount must not break over two lines, so in a narrow window only the left column can give
    // way.
    value->setWordWrap(false);
    value->setAlignment(Qt::AlignRight | Qt::AlignTop);
    row->addWidget(value, 0, Qt::AlignTop);
    return host;
}

// Builds the card from a finished result and the tariff it was calculated with. The tax rate and
// the date come from t, not from s, so passing a tariff loaded after the calculation would label
// the amounts wrongly. openTariffEntry() therefore drops the result whenever it replaces the
// tariff.
CalcResultCard* breakdownCard(const MajistralSonuc& s, const MajistralTarife& t)
{
    auto* card = new CalcResultCard({}, {}, 1.5, 16);
    card->setObjectName(QStringLiteral("majistral-result"));
    card->addChild(calcText(QStringLiteral("Fiyat dökümü"), 16, QFont::Bold));
    // The labour line appears even at zero, and its note only when extra blocks were charged: an
    // ilaveBlok of 2 gives "2 ilave blok dahil".
    card->addChild(
        priceLine(QStringLiteral("İşçilik"), s.iscilik, QStringLiteral("iscilik"), false,
                  s.ilaveBlok > 0 ? QString::number(s.ilaveBlok) + QStringLiteral(" ilave blok dahil") : QString()));
    card->addChild(priceLine(QStringLiteral("Genel gider payı"), s.ggp, QStringLiteral("ggp")));
    // Parts that many preparations do not have. The labels are plain char literals with Turkish
    // letters, so they have to go through fromUtf8() below. Each key becomes part of the object
    // names of its line.
    const struct {
        const char* label;
        double amount;
        const char* key;
    } optional[] = {{"Hammadde", s.hammadde, "hammadde"},
                    {"Tartı ücreti", s.tarti, "tarti"},
                    {"Müstahzar", s.mustahzar, "mustahzar"},
                    {"Steril hazırlama", s.steril, "steril"},
                    {"Ambalaj", s.ambalaj, "ambalaj"}};
    // A part that costs nothing gets no line. Leaving it out does not upset the sum, since it adds
    // zero to the subtotal.
    for (const auto& item : optional)
        if (item.amount > 0)
            card->addChild(priceLine(QString::fromUtf8(item.label), item.amount, QString::fromUtf8(item.key)));
    card->addChild(calcDivider());
    card->addChild(priceLine(QStringLiteral("Ara toplam"), s.araToplam, QStringLiteral("ara-toplam")));
    // kdvOrani is a fraction, so it is multiplied by 100 for the label: 0.10 is shown as 10
    // percent.
    card->addChild(priceLine(QStringLiteral("KDV (%") + majistralTl(t.kdvOrani * 100) + QLatin1Char(')'), s.kdv,
                             QStringLiteral("kdv")));
    // Also a negative surcharge (a multiplier below 1), so that the lines add up.
    if (s.nobetFarki != 0)
        card->addChild(priceLine(QStringLiteral("Nöbet farkı"), s.nobetFarki, QStringLiteral("nobet")));
    card->addChild(calcDivider());
    card->addChild(priceLine(QStringLiteral("GENEL TOPLAM"), s.toplam, QStringLiteral("toplam"), true));
    // The tariff date is optional. Without one the footer asks the user to make sure the amounts
    // are current instead of naming a date.
    const QString footer = t.tarih
                               ? QStringLiteral("Kullanılan tarife: ") + *t.tarih
                                     + QStringLiteral(" (kendi girişiniz).")
                               : QStringLiteral("Kullanılan tarife: tarih girilmemiş — güncel olduğundan emin olun.");
    card->addChild(calcNote(footer, QStringLiteral("majistral-footer")));
    return card;
}

// The notes buttons drawn in the app bar's own text colour.
void styleForAppBar(RelatedNotesButton* notes, bool compact)
{
    const AppTheme& theme = AppTheme::current();
    // The icon and the text get a fixed colour here, so this has to run again after a theme
    // change; changeEvent() does that.
    const QColor fg = theme.isDark() ? theme.scheme.onSurface : QColor(Qt::white);
    const int icon = calcIconSize(compact ? 24 : 18);
    notes->button()->setIcon(MaterialIcons::icon(QStringLiteral("menu_book"), fg, icon));
    // Only the wide button gets a border and text style. One arg() call fills both %1 places, so
    // text and outline share the colour.
    if (!compact)
        notes->button()->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %1;"
                           " border-radius: 18px; padding: 6px 16px; text-align: left; }")
                .arg(fg.name()));
}

} // namespace

// What the screen remembers between events. At most one of result and error is set: calculate()
// clears one when it sets the other. The widget pointers do not own anything, as the widgets
// belong to their Qt parents. They start as null, which addRow() relies on to tell whether the
// form is complete.
struct MajistralHesapScreen::State {
    MajistralTarife tarife;
    // Counts reads from the repository: 1 after construction, and one more for each reload after
    // the entry screen reported a change.
    int tariffReads = 0;
    // The id of the chosen type, not its position in the list. The list is rebuilt by
    // applyTariff(), so an index could point to another type afterwards.
    std::optional<QString> chosen;
    std::optional<MajistralSonuc> result;
    std::optional<QString> error;

    QToolButton* editTariff = nullptr;
    RelatedNotesButton* notesFull = nullptr;
    RelatedNotesButton* notesCompact = nullptr;
    PracticeNoticeCard* emptyCard = nullptr;
    QWidget* form = nullptr;
    CalcChoiceBox* type = nullptr;
    CalcNumberField* quantity = nullptr;
    QLabel* quantityHelp = nullptr;
    QVBoxLayout* rowsColumn = nullptr;
    QList<RawRow> rows;
    CalcNumberField* mustahzar = nullptr;
    CalcNumberField* ambalaj = nullptr;
    SwitchRow* steril = nullptr;
    SwitchRow* nobet = nullptr;
    QVBoxLayout* output = nullptr;
    // The appearance the widgets were last built for, which changeEvent() compares with the
    // current one.
    QString appearance;
};

QString MajistralHesapScreen::title() { return QStringLiteral("Majistral fiyat hesabı (satış fiyatı)"); }

// The shorter name for the window title and the app bar; title() also says in brackets that this
// is the sale price.
QString MajistralHesapScreen::screenTitle() { return QStringLiteral("Majistral Fiyat Hesabı"); }

QStringList MajistralHesapScreen::sources()
{
    return {
        QStringLiteral(
            "6197 sayılı Eczacılar ve Eczaneler Hakkında Kanun m.39: majistral ilaçların fiyat tarifesi Türk "
            "Eczacıları Birliği tarafından hazırlanır ve Sağlık Bakanlığı (TİTCK) tarafından onaylanır."),
        QStringLiteral("6643 sayılı Türk Eczacıları Birliği Kanunu m.4/(e): tarife hazırlama görevi."),
        QStringLiteral(
            "5510 sayılı Kanun m.72: Sağlık Hizmetleri Fiyatlandırma Komisyonu; \"Eczanelerde Üretilen İlaçlar "
            "İçin Tarife\" (Medula) SGK'nın ödeyeceği bedeli belirler ve Majistral Tarife'den FARKLIDIR."),
        QStringLiteral("Sağlık Uygulama Tebliği (SUT) 4.1.4: majistral preparatlarda en fazla 10 günlük tedavi bedeli "
                       "ödenir (rapora bağlı ve doz/formül açıkça belirtilmişse 3 aylık); reçetede günlük doz "
                       "zorunludur; fiyatlandırmada Medula tarifesi esas alınır."),
        QStringLiteral("SGK Eczane Protokolü m.3.2.5 (terkibe giren ilaçların karekodlarının İTS'e bildirimi) ve "
                       "m.3.2.13.4(b) (majistral ilaç içeren reçetelerin manuel düzenlenebilmesi)."),
        QStringLiteral(
            "Resmî Gazete 29.08.2026/33355, Sağlık Hizmetleri Fiyatlandırma Komisyonu kararı: Medula tarifesi "
            "ve üst baremde %40 artış."),
        QStringLiteral(
            "Hesap yapısı (işçilik + genel gider payı + hammadde + tartı + müstahzar + sterilizasyon + ambalaj, "
            "üzerine KDV, nöbette çarpan) TEB'in majistral hesap sırasıyla aynıdır; tutarlar kullanıcı "
            "girişinden gelir."),
    };
}

// The order matters. The frame comes first because the app bar is looked up in it, the tariff is
// read before anything shows it, and applyTariff() comes last because it touches the notice card,
// the form and nearly every field in it.
MajistralHesapScreen::MajistralHesapScreen(QWidget* parent) : QWidget(parent), d(std::make_unique<State>())
{
    setObjectName(QStringLiteral("majistralHesapScreen"));
    setWindowTitle(screenTitle());
    calcScreenFrame(this, screenTitle());
    auto* bar = findChild<AppBar*>();
    d->editTariff = appBarGlyphButton(QStringLiteral("price_change"), QStringLiteral("Tarife tutarlarını düzenle"),
                                      QStringLiteral("majistral-tarife-duzenle"), bar);
    // A click handler cannot await, so the coroutine is started detached. openTariffEntry() guards
    // itself against the screen being gone when it resumes.
    connect(d->editTariff, &QToolButton::clicked, this,
            [this] { startDetached(openTariffEntry(), QStringLiteral("MajistralHesapScreen.tarife")); });
    bar->addAction(d->editTariff);
    d->notesFull = new RelatedNotesButton(QStringLiteral("majistral tarife"), QStringLiteral("İlgili notlar"), false);
    d->notesCompact = new RelatedNotesButton(QStringLiteral("majistral tarife"), QStringLiteral("İlgili notlar"), true);
    bar->addAction(d->notesFull);
    bar->addAction(d->notesCompact);
    styleForAppBar(d->notesFull, false);
    styleForAppBar(d->notesCompact, true);
    // Compact until a resize shows room: the wide button would set a minimum width.
    d->notesFull->setVisible(false);

    // The tariff is kept in memory from here on; calculations use this copy and do not read the
    // repository again.
    d->tarife = MajistralTarifeRepository().read();
    d->tariffReads = 1;
    QVBoxLayout* column = calcPageColumn(this);

    const ColorScheme& s = AppTheme::current().scheme;
    d->emptyCard = new PracticeNoticeCard(
        QStringLiteral("price_change"), QStringLiteral("Önce tarife tutarlarını girin"),
        {QStringLiteral(
            "Majistral Tarife'yi TEB hazırlar, TİTCK onaylar; tutarları programla dağıtmak TEB'in ürününü "
            "çoğaltmak olurdu. Güncel tarifeden yalnız kullandığınız preparat türlerinin tutarlarını bir kez "
            "girin — sonra hesap kendiliğinden çalışır.")},
        s.errorContainer, s.onErrorContainer);
    d->emptyCard->setObjectName(QStringLiteral("majistral-empty"));
    QPushButton* enter = practiceFilledButton(QStringLiteral("edit"), QStringLiteral("Tarife tutarlarını gir"),
                                              QStringLiteral("majistral-tarife-gir"));
    connect(enter, &QPushButton::clicked, this,
            [this] { startDetached(openTariffEntry(), QStringLiteral("MajistralHesapScreen.tarife")); });
    d->emptyCard->footer()->addWidget(enter, 0, Qt::AlignLeft);
    column->addWidget(d->emptyCard);

    d->form = new QWidget;
    d->form->setObjectName(QStringLiteral("majistral-form"));
    column->addWidget(d->form);
    buildForm();

    column->addWidget(new CalcSourcesCard(sources()));
    column->addStretch(1);
    d->appearance = calcAppearanceKey();
    applyTariff();
}

// Defined here rather than inline because the unique_ptr can only delete State where the type is
// complete.
MajistralHesapScreen::~MajistralHesapScreen() = default;

// Creates the form once. Texts that depend on the tariff, such as the switch subtitles and the
// quantity label, are left empty or general here and are filled in by applyTariff().
void MajistralHesapScreen::buildForm()
{
    auto* form = new QVBoxLayout(d->form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(12);
    const ColorScheme& s = AppTheme::current().scheme;

    auto* warning = new PracticeNoticeCard(
        QStringLiteral("warning_amber"),
        QStringLiteral("Bu hesap SATIŞ fiyatını verir, SGK'nın ödeyeceği bedeli vermez"),
        {QStringLiteral(
            "İki ayrı tarife vardır: Majistral Tarife (TEB hazırlar, TİTCK onaylar — eczanenin satış fiyatı) "
            "ve Eczanelerde Üretilen İlaçlar İçin Tarife (Medula; Sağlık Hizmetleri Fiyatlandırma Komisyonu "
            "belirler — SGK'nın ödeyeceği bedel). Aradaki fark hastadan \"fiyat farkı\" olarak alınır. SUT "
            "4.1.4: majistralde en fazla 10 günlük tedavi bedeli ödenir (raporlu ve doz/formül açıksa 3 "
            "aylık) ve reçetede GÜNLÜK DOZ zorunludur.")},
        calcTertiaryContainer(), calcOnTertiaryContainer());
    warning->setObjectName(QStringLiteral("majistral-warning"));
    form->addWidget(warning);

    form->addWidget(calcText(QStringLiteral("Preparat türü"), 13, QFont::Medium));
    d->type = new CalcChoiceBox;
    d->type->setObjectName(QStringLiteral("majistral-tur"));
    d->type->setPlaceholderText(QStringLiteral("Seçin"));
    d->type->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    d->type->setMinimumContentsLength(8);
    d->type->setAccessibleName(QStringLiteral("Preparat türü"));
    styleCalcChoice(d->type);
    TextScale::setFont(d->type, 15);
    // activated is sent only for a choice made by the user. applyTariff() clears and refills this
    // box, and with an index-changed signal that would call typeChosen() again from inside the
    // refill.
    connect(d->type, &QComboBox::activated, this, [this] { typeChosen(); });
    form->addWidget(d->type);

    // Shared by the submit button and the fields outside the ingredient rows, so both ways of
    // submitting run the same checks.
    const auto submit = [this] { calculate(); };
    d->quantity = new CalcNumberField(QStringLiteral("Miktar"), true,
                                      {.onSubmit = submit, .key = QStringLiteral("majistral-miktar")});
    acceptOnlyAmountCharacters(d->quantity->lineEdit());
    // The same hook sits on the other number fields and the switches. It keeps a price from
    // staying on screen next to inputs it was not calculated from.
    connect(d->quantity->lineEdit(), &QLineEdit::textChanged, this, [this] { clearResult(); });
    form->addWidget(d->quantity);
    d->quantityHelp = calcNote(QString(), QStringLiteral("majistral-miktar-yardim"));
    // Limits the hint to two text lines plus 2 pixels: with a line spacing of 16 the label may
    // grow to 34 pixels.
    d->quantityHelp->setMaximumHeight(d->quantityHelp->fontMetrics().lineSpacing() * 2 + 2);
    form->addWidget(d->quantityHelp);

    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(0, 6, 0, 0);
    heading->addWidget(calcText(QStringLiteral("Hammaddeler"), 16, QFont::Bold), 1);
    QAbstractButton* add = practiceIconButton(QStringLiteral("add_circle_outline"), QStringLiteral("Hammadde ekle"),
                                              QStringLiteral("majistral-hammadde-ekle"));
    connect(add, &QAbstractButton::clicked, this, [this] { addRow(); });
    heading->addWidget(add);
    form->addLayout(heading);
    form->addWidget(calcNote(QStringLiteral("Hammadde bedeli tarifede YOKTUR: kendi alış fiyatınızı girin."),
                             QStringLiteral("majistral-hammadde-not")));
    auto* rowsHost = new QWidget;
    d->rowsColumn = new QVBoxLayout(rowsHost);
    d->rowsColumn->setContentsMargins(0, 0, 0, 0);
    d->rowsColumn->setSpacing(10);
    form->addWidget(rowsHost);
    // The form starts with one ingredient row, and removeRow() never goes below that. The switches
    // do not exist yet, so this call skips applyTariff(); the constructor makes up for it at its
    // end.
    addRow();

    d->mustahzar = new CalcNumberField(QStringLiteral("Terkibe giren hazır ilaç (müstahzar) bedeli (TL)"), true,
                                       {.onSubmit = submit, .key = QStringLiteral("majistral-mustahzar")});
    acceptOnlyAmountCharacters(d->mustahzar->lineEdit());
    connect(d->mustahzar->lineEdit(), &QLineEdit::textChanged, this, [this] { clearResult(); });
    form->addWidget(d->mustahzar);
    d->ambalaj = new CalcNumberField(
        QStringLiteral("Ambalaj bedeli (TL)"), true,
        {.help = QStringLiteral("Tarifedeki ambalaj kaleminin tutarı (şişe, merhem kutusu, kilitli torba…)."),
         .onSubmit = submit,
         .key = QStringLiteral("majistral-ambalaj")});
    acceptOnlyAmountCharacters(d->ambalaj->lineEdit());
    connect(d->ambalaj->lineEdit(), &QLineEdit::textChanged, this, [this] { clearResult(); });
    form->addWidget(d->ambalaj);

    d->steril = new SwitchRow(QStringLiteral("Steril hazırlama"), QString(), false);
    d->steril->setObjectName(QStringLiteral("majistral-steril"));
    connect(d->steril->toggle(), &QAbstractButton::toggled, this, [this] { clearResult(); });
    form->addWidget(d->steril);
    d->nobet = new SwitchRow(QStringLiteral("Nöbet"), QString(), false);
    d->nobet->setObjectName(QStringLiteral("majistral-nobet"));
    connect(d->nobet->toggle(), &QAbstractButton::toggled, this, [this] { clearResult(); });
    form->addWidget(d->nobet);

    form->addWidget(new CalcSubmitButton(submit));
    d->output = calcOutputArea(form);
    Q_UNUSED(s);
}

// Appends an empty ingredient row and hooks its inputs to clearResult(). The shown result stays
// when a row is merely added; it goes once a number or the tick in the row changes.
void MajistralHesapScreen::addRow()
{
    RawRow row;
    row.host = new QWidget;
    row.host->setObjectName(QStringLiteral("majistral-hammadde-satir"));
    auto* column = new QVBoxLayout(row.host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    row.name = new CalcNumberField(QStringLiteral("Hammadde"), false, {.key = QStringLiteral("hammadde-ad")});
    // The name is free text in a field type meant for numbers, so the input hints are reset to
    // allow an ordinary keyboard.
    row.name->lineEdit()->setInputMethodHints(Qt::ImhNone);
    row.quantity = new CalcNumberField(QStringLiteral("Miktar"), true, {.key = QStringLiteral("hammadde-miktar")});
    row.price = new CalcNumberField(QStringLiteral("Birim fiyat"), true, {.key = QStringLiteral("hammadde-fiyat")});
    for (CalcNumberField* f : {row.quantity, row.price}) {
        acceptOnlyAmountCharacters(f->lineEdit());
        connect(f->lineEdit(), &QLineEdit::textChanged, this, [this] { clearResult(); });
    }
    row.remove = practiceIconButton(QStringLiteral("remove_circle_outline"), QStringLiteral("Satırı kaldır"),
                                    QStringLiteral("hammadde-kaldir"));
    // The handler keeps the host pointer as the identity of the row. A row number would go stale
    // as soon as an earlier row is removed.
    QWidget* host = row.host;
    connect(row.remove, &QAbstractButton::clicked, this, [this, host] { removeRow(host); });
    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    line->addWidget(new StretchRow({row.name, row.quantity, row.price}, {4, 2, 3}, 420), 1);
    line->addWidget(row.remove, 0, Qt::AlignBottom);
    column->addLayout(line);
    // The text stays empty until applyTariff() puts the current weighing fee into it.
    row.tick = new TickRow(QString(), true);
    row.tick->setObjectName(QStringLiteral("hammadde-tarti"));
    connect(row.tick->box(), &QCheckBox::toggled, this, [this] { clearResult(); });
    column->addWidget(row.tick);
    d->rows << row;
    d->rowsColumn->addWidget(row.host);
    if (d->nobet) // the first row comes before the rest of the form
        applyTariff();
}

// Takes the row out of the list first and destroys its widgets afterwards, so that clearResult()
// and applyTariff() below no longer meet it. A host that is not in the list changes no row.
void MajistralHesapScreen::removeRow(QWidget* host)
{
    // The last row stays. Its remove button is hidden by applyTariff() as well, but this check
    // does not depend on that.
    if (d->rows.size() <= 1)
        return;
    for (int i = 0; i < d->rows.size(); ++i)
        if (d->rows[i].host == host) {
            d->rows.removeAt(i);
            // The call comes from the click of a button inside this host. Deleting it at once
            // would destroy the button while its signal is still being delivered.
            host->deleteLater();
            break;
        }
    clearResult();
    applyTariff();
}

// Brings the widgets in line with the tariff and the chosen type. It can be repeated at will and
// runs after a tariff reload, a type choice and a change in the number of rows. It does not touch
// the result or the error; callers clear the result where needed.
void MajistralHesapScreen::applyTariff()
{
    const MajistralTarife& t = d->tarife;
    const bool empty = t.bos();
    d->emptyCard->setVisible(empty);
    d->form->setVisible(!empty);

    // The drop-down offers the filled types; a choice that is no longer filled goes.
    if (d->chosen) {
        // The type may have vanished from the tariff or lost its amounts since it was chosen.
        // Keeping its id would let calculate() go on with a type the list no longer offers.
        const auto p = t.preparat(*d->chosen);
        if (!p || !p->filled())
            d->chosen.reset();
    }
    // Clearing the box also loses its selection, which is why the choice is kept in State and
    // looked up again by id after the refill.
    d->type->clear();
    for (const MajistralPreparat& p : t.preparatlar)
        if (p.filled())
            d->type->addItem(p.ad, p.id);
    // Set explicitly in both cases, so the selection does not depend on what the box does while
    // items are added. An index of -1 leaves nothing selected and shows the placeholder.
    d->type->setCurrentIndex(d->chosen ? d->type->findData(*d->chosen) : -1);

    const std::optional<MajistralPreparat> p = d->chosen ? t.preparat(*d->chosen) : std::nullopt;
    // The unit of the chosen type decides what the number means: total grams for a type priced by
    // weight, otherwise a count of pieces. With no choice the label stays neutral.
    d->quantity->setLabel(!p                                 ? QStringLiteral("Miktar")
                          : p->birim == MajistralBirim::gram ? QStringLiteral("Toplam miktar (gram)")
                                                             : QStringLiteral("Adet"));
    // The hint about extra blocks makes sense only for types measured in grams that have an upper
    // limit for the base labour fee. A limit of 0 counts as none, and the label is then hidden.
    const bool help = p && p->birim == MajistralBirim::gram && p->ustLimit > 0;
    d->quantityHelp->setText(help ? majistralTl(p->ustLimit) + QStringLiteral(" g'a kadar temel işçilik; üstünde her ")
                                        + majistralTl(p->bolunmusMiktar)
                                        + QStringLiteral(" g tam blok için ilave ücret.")
                                  : QString());
    d->quantityHelp->setVisible(help);

    for (const RawRow& row : d->rows) {
        // With a single row there is nothing to remove, so its button disappears; adding a second
        // row brings back both.
        row.remove->setVisible(d->rows.size() > 1);
        row.tick->setText(QStringLiteral("Tartı ücreti eklensin (") + majistralTl(t.tartiUcreti)
                          + QStringLiteral(" TL)"));
    }
    d->steril->setSubtitle(QStringLiteral("Tarifedeki steril ek ücreti eklenir (") + majistralTl(t.sterilizasyon)
                           + QStringLiteral(" TL)."));
    d->nobet->setSubtitle(QStringLiteral("KDV'li tutar ") + majistralTl(t.nobetCarpani)
                          + QStringLiteral(" ile çarpılır."));
}

void MajistralHesapScreen::typeChosen()
{
    const QVariant id = d->type->currentData();
    // With no current item the data is an invalid QVariant, which becomes "no choice" rather than
    // an empty id.
    d->chosen = id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt;
    // The old price belongs to the previous type. Picking the same type again also sends the
    // signal, so that clears the price too.
    clearResult();
    applyTariff();
}

// Called on each keystroke in a number field. With no result it returns at once, so the output is
// not rebuilt while the user fills in the form.
void MajistralHesapScreen::clearResult()
{
    if (!d->result)
        return;
    d->result.reset();
    render();
}

// Checks the input from top to bottom and stops at the first problem, so one message is shown at a
// time. Nothing is stored in result until majistralHesapla() has accepted everything; every
// earlier exit goes through fail.
void MajistralHesapScreen::calculate()
{
    dropFocusWithin(this);
    // Dropping the result together with setting the error ensures that an old price never stands
    // beside a message about the new input.
    const auto fail = [this](const QString& message) {
        d->error = message;
        d->result.reset();
        render();
    };
    if (!d->chosen)
        return fail(QStringLiteral("Preparat türü seçin."));
    MajistralGirdi in;
    in.preparatId = *d->chosen;
    // Pairs each field with the member it fills, so the three share one reading and error path.
    // The order of the pairs is the order in which problems are reported.
    for (const auto& [field, target] : {std::pair{d->quantity, &in.miktar}, std::pair{d->mustahzar, &in.mustahzar},
                                        std::pair{d->ambalaj, &in.ambalaj}}) {
        const std::optional<double> v = readMajistralNumber(field->text());
        if (!v)
            return fail(unreadable(field->label()));
        *target = *v;
    }
    in.steril = d->steril->isOn();
    in.nobet = d->nobet->isOn();
    for (const RawRow& row : d->rows) {
        // Both numbers are read before the row can be skipped, so unreadable text stops the
        // calculation even in a row without a name.
        const std::optional<double> quantity = readMajistralNumber(row.quantity->text());
        if (!quantity)
            return fail(unreadable(row.quantity->label()));
        const std::optional<double> price = readMajistralNumber(row.price->text());
        if (!price)
            return fail(unreadable(row.price->label()));
        // A row with neither a name nor a quantity above zero counts as unused and is left out,
        // even if it has a price. A nameless row with quantity 5 is kept, and so is a named row
        // with quantity 0, which majistralHesapla() then gets to judge.
        if (row.name->text().trimmed().isEmpty() && !(*quantity > 0))
            continue;
        in.hammaddeler << MajistralHammadde{*quantity, *price, row.tick->box()->isChecked()};
    }
    // The outcome holds either a message or a result. The message is tested first, so the std::get
    // below is reached only when a result is there; on the wrong alternative it would throw.
    auto outcome = majistralHesapla(d->tarife, in);
    if (const QString* message = std::get_if<QString>(&outcome))
        return fail(*message);
    d->error.reset();
    d->result = std::get<MajistralSonuc>(outcome);
    render();
}

// Redraws the output area from State alone, so it can be called at any time, also just to apply
// new colours. The old widgets go first, otherwise each call would add another card below the
// last.
void MajistralHesapScreen::render()
{
    clearLayout(d->output);
    // The widget around the output layout is hidden when there is nothing to show, so no empty
    // block remains under the button.
    d->output->parentWidget()->setVisible(d->error || d->result);
    if (d->error)
        d->output->addWidget(new CalcErrorBox(*d->error));
    if (d->result)
        d->output->addWidget(breakdownCard(*d->result, d->tarife));
}

// Opens the tariff entry screen and waits for it to close. Without a shell around this widget it
// does nothing. If the entry screen reports no change, the tariff and any shown result stay as
// they are.
QCoro::Task<> MajistralHesapScreen::openTariffEntry()
{
    // The screen can be destroyed while the coroutine waits. After the co_await, members may be
    // reached only through this pointer and only once it has been tested.
    QPointer<MajistralHesapScreen> self(this);
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    auto* entry = new MajistralTarifeGirisScreen;
    const QVariant changed = co_await shell->push(entry);
    if (!self || !changed.toBool())
        co_return;
    self->d->tarife = MajistralTarifeRepository().read();
    ++self->d->tariffReads;
    // The price came from the old amounts, and the card would print it with the new tax rate and
    // date. The result is therefore dropped before the widgets are refreshed and redrawn.
    self->d->result.reset();
    self->applyTariff();
    self->render();
}

// Gives an empty string when there is no error.
QString MajistralHesapScreen::error() const { return d->error.value_or(QString()); }

bool MajistralHesapScreen::hasResult() const { return d->result.has_value(); }

int MajistralHesapScreen::tariffReads() const { return d->tariffReads; }

// Shows exactly one of the two notes buttons. A width of 599 gives the icon, 600 the button with
// text.
void MajistralHesapScreen::placeNotesButton()
{
    const bool compact = width() < kCompactBelow;
    d->notesCompact->setVisible(compact);
    d->notesFull->setVisible(!compact);
}

void MajistralHesapScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeNotesButton();
}

// Handles theme and similar appearance changes. Only the parts with colours fixed at creation that
// this class can redo in place are renewed: the two notes buttons and the output card. The typed
// input and the result are kept.
void MajistralHesapScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (calcAppearanceChanged(event, d->appearance))
        calcRebuildLater(this, [this] {
            styleForAppBar(d->notesFull, false);
            styleForAppBar(d->notesCompact, true);
            render();
        });
}

} // namespace rudo
