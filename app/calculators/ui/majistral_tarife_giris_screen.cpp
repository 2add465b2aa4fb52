/*
 * Shows the stored compounding tariff as an editable form and writes it back or deletes it. The
 * constructor reads the tariff into State and makes a field per value, each remembering the text
 * it opened with. save() reads the fields back, stops at the first unreadable one, and builds a
 * new tariff that replaces the one in State only after the repository has written it. clearAll()
 * asks first and may outlive the screen while its dialog is open. Both close the page with true on
 * success and leave it open on failure.
 */
#include "calculators/ui/majistral_tarife_giris_screen.h"

#include "calculators/ui/calc_screen_parts.h"
#include "calculators/ui/practice_parts.h"
#include "compounding/majistral_tarife.h"
#include "core/background_tasks.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/calc_views.h"
#include "widgets/dialogs.h"
#include "widgets/save_error.h"
#include "widgets/snack_bar.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>

namespace rudo {
namespace {

// A number field with the value it was opened with: left as it was, it saves
// that value unchanged (the shown text is rounded to kuruş).
struct AmountField {
    // Not owned: the layout the field is added to gives it a parent. Copying an AmountField copies
    // only the pointer, so both copies read the same widget.
    CalcNumberField* field = nullptr;
    QString shownText;
    double value = 0;

    // The value, or none with the field's message when its text is no number.
    std::optional<double> read(QString* error) const
    {
        // Comparing the text is what tells an untouched field from an edited one. A stored 12.346,
        // shown as 12.35, would otherwise lose its third decimal at the first save. A field that
        // opened blank and is still blank returns its 0 here and does not reach the parser.
        if (field->text() == shownText)
            return value;
        const std::optional<double> v = readMajistralNumber(field->text());
        if (!v)
            *error = QStringLiteral("«") + field->label() + QStringLiteral("» alanındaki sayı okunamadı.");
        return v;
    }
};

// With showZero off a value of 0 opens as a blank field, which looks like nothing entered; the VAT
// rate and the night-duty multiplier turn it on, so that a 0 is displayed there. shownText must be
// the very text given to setText(), because read() recognises an untouched field by it.
AmountField amountField(const QString& label, double value, const QString& key, const QString& help = {},
                        bool showZero = false)
{
    AmountField a;
    a.field = new CalcNumberField(label, true, {.help = help, .key = key});
    acceptOnlyAmountCharacters(a.field->lineEdit());
    a.value = value;
    a.shownText = value == 0 && !showZero ? QString() : majistralTl(value);
    a.field->setText(a.shownText);
    return a;
}

void notify(QWidget* context, const QString& text)
{
    if (AppShell* shell = AppShell::of(context))
        shell->snackBars()->showMessage(text);
}

} // namespace

// tarife is the tariff last read or written, and save() starts from it. A field in types is tied
// to its value only by its position in the array, so the constructor and save() have to keep the
// same order.
struct MajistralTarifeGirisScreen::State {
    MajistralTarife tarife;
    CalcNumberField* date = nullptr;
    AmountField steril;
    AmountField tarti;
    AmountField kdv;
    AmountField nobet;
    // Per type id: tutar, ustLimit, bolunmusMiktar, bolunmusTutar, ggp.
    std::map<QString, std::array<AmountField, 5>> types;
};

QString MajistralTarifeGirisScreen::screenTitle() { return QStringLiteral("Majistral Tarife (kendi girişiniz)"); }

MajistralTarifeGirisScreen::MajistralTarifeGirisScreen(QWidget* parent) : QWidget(parent), d(std::make_unique<State>())
{
    setObjectName(QStringLiteral("majistralTarifeGirisScreen"));
    setWindowTitle(screenTitle());
    calcScreenFrame(this, screenTitle());
    auto* bar = findChild<AppBar*>();
    QToolButton* clear = appBarGlyphButton(QStringLiteral("delete_outline"), QStringLiteral("Girilen tutarları sil"),
                                           QStringLiteral("tarife-sil"), bar);
    // clearAll() is a coroutine that waits for a dialog; startDetached() lets it run on after the
    // click handler has returned.
    connect(clear, &QToolButton::clicked, this,
            [this] { startDetached(clearAll(), QStringLiteral("MajistralTarifeGirisScreen.sil")); });
    bar->addAction(clear);
    QToolButton* saveAction = appBarGlyphButton(QStringLiteral("check"), QStringLiteral("Kaydet"),
                                                QStringLiteral("tarife-kaydet"), bar);
    connect(saveAction, &QToolButton::clicked, this, [this] { save(); });
    bar->addAction(saveAction);

    d->tarife = MajistralTarifeRepository().read();
    const MajistralTarife& t = d->tarife;
    QVBoxLayout* column = calcPageColumn(this);
    const ColorScheme& s = AppTheme::current().scheme;

    auto* info = new PracticeNoticeCard(
        QStringLiteral("info_outline"), QStringLiteral("Tutarları neden siz giriyorsunuz?"),
        {QStringLiteral(
             "Majistral Tarife'yi Türk Eczacıları Birliği hazırlar, TİTCK/Sağlık Bakanlığı onaylar (6197 "
             "sayılı Kanun m.39). Tutarları programa gömüp dağıtmak TEB'in ürününü çoğaltmak olurdu. Bu yüzden "
             "güncel tarifeden yalnız KULLANDIĞINIZ preparat türlerinin tutarlarını bir kez girin; tarife "
             "değiştiğinde (en son 29.08.2026 Resmî Gazete kararıyla %40 artış) burayı güncellemeniz yeter, "
             "programı güncellemeniz gerekmez."),
         QStringLiteral("Boş bıraktığınız türler hesaplayıcıda görünmez. Hammadde bedeli tarifede yoktur; onu her "
                        "hesapta kendi alış fiyatınızdan girersiniz.")},
        s.primaryContainer, s.onPrimaryContainer);
    info->setObjectName(QStringLiteral("tarife-bilgi"));
    column->addWidget(info);

    d->date = new CalcNumberField(
        QStringLiteral("Tarife tarihi"), false,
        {.hint = QStringLiteral("ör. 29.08.2026"),
         .help = QStringLiteral("Her hesabın altında gösterilir; eski tarifeyle hesaplanan fiyat güncel sanılmasın."),
         .key = QStringLiteral("tarife-tarih")});
    // The date is free text: it is not parsed or checked, only trimmed in save(), so no input
    // hints are set.
    d->date->lineEdit()->setInputMethodHints(Qt::ImhNone);
    d->date->setText(t.tarih.value_or(QString()));
    column->addWidget(d->date);

    column->addWidget(calcText(QStringLiteral("Genel değerler"), 16, QFont::Bold));
    d->steril = amountField(QStringLiteral("Steril hazırlama ek ücreti (TL)"), t.sterilizasyon,
                            QStringLiteral("tarife-steril"));
    d->tarti = amountField(QStringLiteral("Tartı ücreti (TL, tartılı her hammadde için)"), t.tartiUcreti,
                           QStringLiteral("tarife-tarti"));
    // The stored rate is a fraction and the field a percentage: 0.1 opens as 10.
    d->kdv = amountField(QStringLiteral("KDV oranı (%)"), t.kdvOrani * 100, QStringLiteral("tarife-kdv"),
                         QStringLiteral("Reçeteli majistral ilaçta %10 (ilaç KDV'si); kozmetik amaçlı preparatta %20."),
                         true);
    d->nobet = amountField(QStringLiteral("Nöbet çarpanı (ör. 1,5 = %50 fazla)"), t.nobetCarpani,
                           QStringLiteral("tarife-nobet"), {}, true);
    for (const AmountField* a : {&d->steril, &d->tarti, &d->kdv, &d->nobet})
        column->addWidget(a->field);

    column->addWidget(calcText(QStringLiteral("Preparat türleri"), 16, QFont::Bold));
    column->addWidget(calcNote(QStringLiteral("Yalnız kullandığınız türleri doldurun. Gram esaslı türlerde üst limitin "
                                              "üstünde her TAM blok için ilave ücret eklenir."),
                               QStringLiteral("tarife-turler-not")));
    for (const MajistralPreparat& p : t.preparatlar) {
        const bool gram = p.birim == MajistralBirim::gram;
        auto* card = new CollapsibleCard(p.ad, gram ? QStringLiteral("Gram esaslı") : QStringLiteral("Adet esaslı"));
        card->setObjectName(QStringLiteral("tarife-tur-") + p.id);
        const QString key = QStringLiteral("tarife-") + p.id + QLatin1Char('-');
        // Position 0 is tutar, 1 to 3 are the limit and the block values, 4 is ggp. The loop below
        // shows only 0 and 4 for piece-based types, and save() writes back by the same positions,
        // so a new field means changing all of these together with the size 5.
        std::array<AmountField, 5> fields{
            amountField(gram ? QStringLiteral("Temel işçilik (TL)") : QStringLiteral("Adet başına işçilik (TL)"),
                        p.tutar, key + QStringLiteral("tutar")),
            amountField(QStringLiteral("Bu miktara kadar (gram)"), p.ustLimit, key + QStringLiteral("ustLimit")),
            amountField(QStringLiteral("İlave blok miktarı (gram)"), p.bolunmusMiktar,
                        key + QStringLiteral("bolunmusMiktar")),
            amountField(QStringLiteral("İlave blok ücreti (TL)"), p.bolunmusTutar,
                        key + QStringLiteral("bolunmusTutar")),
            amountField(QStringLiteral("Genel gider payı (TL)"), p.ggp, key + QStringLiteral("ggp")),
        };
        for (int i = 0; i < 5; ++i) {
            // Added to the layout before setVisible(): a field shown while it has no parent would
            // open as a window of its own.
            card->content()->addWidget(fields[i].field);
            // The block fields of a piece-based type keep their values unseen.
            fields[i].field->setVisible(gram || i == 0 || i == 4);
        }
        // save() looks the array up with at(), which throws for an unknown id. Filling the map
        // from the same list that save() later walks gives each type its entry.
        d->types[p.id] = fields;
        column->addWidget(card);
    }
    QPushButton* saveButton = practiceFilledButton(QStringLiteral("check"), QStringLiteral("Kaydet"),
                                                   QStringLiteral("tarife-kaydet-dugme"));
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    column->addWidget(saveButton, 0, Qt::AlignLeft);
    column->addStretch(1);
}

MajistralTarifeGirisScreen::~MajistralTarifeGirisScreen() = default;

// Gathers the whole form before anything is stored, so an unreadable field or a failed write
// leaves State and the user's entries as they were.
bool MajistralTarifeGirisScreen::save()
{
    dropFocusWithin(this);
    QString error;
    const auto read = [&error](const AmountField& a) { return a.read(&error); };

    const QString dateText = d->date->text().trimmed();
    const std::optional<QString> date = dateText.isEmpty() ? std::nullopt : std::optional<QString>(dateText);
    // Each read runs only if the one before it succeeded, so error keeps the first bad field. If
    // the weighing fee is unreadable, kdv and nobet stay empty without being read, and the single
    // test of nobet catches it.
    const auto steril = read(d->steril);
    const auto tarti = steril ? read(d->tarti) : std::nullopt;
    const auto kdv = tarti ? read(d->kdv) : std::nullopt;
    const auto nobet = kdv ? read(d->nobet) : std::nullopt;
    if (!nobet) {
        notify(this, error);
        return false;
    }
    // A working copy: if the third type holds an unreadable number, the two already filled in are
    // discarded with it.
    QList<MajistralPreparat> preparatlar = d->tarife.preparatlar;
    for (MajistralPreparat& p : preparatlar) {
        const std::array<AmountField, 5>& f = d->types.at(p.id);
        double* targets[5] = {&p.tutar, &p.ustLimit, &p.bolunmusMiktar, &p.bolunmusTutar, &p.ggp};
        for (int i = 0; i < 5; ++i) {
            // The hidden block fields of a piece-based type are read too; their text is still the
            // one they opened with, so read() returns the stored value.
            const std::optional<double> v = read(f[i]);
            if (!v) {
                notify(this, error);
                return false;
            }
            *targets[i] = *v;
        }
    }
    // The VAT field holds a percentage; a night-duty multiplier of 0 means the usual 1.5.
    const double vat = d->kdv.field->text() == d->kdv.shownText ? d->tarife.kdvOrani : *kdv / 100;
    // An untouched VAT field keeps the stored fraction and skips the trip through a percentage and
    // back; an edited 20 becomes 0.2. The multiplier is replaced only when it is exactly 0, so an
    // entered 1 stays 1.
    const MajistralTarife next = d->tarife.copyWith(preparatlar, date, vat, *nobet == 0 ? 1.5 : *nobet, *steril,
                                                    *tarti);
    const bool written = guardedWriteSync(
        this, [&next] { MajistralTarifeRepository().write(next); }, QStringLiteral("Tarife kaydedilemedi"));
    if (!written)
        return false;
    d->tarife = next;
    // Comes before the page is popped, because notify() finds the shell through this widget. A
    // tariff for which bos() holds is saved as well, only with another message.
    notify(this, next.bos() ? QStringLiteral("Kaydedildi (henüz hiç tutar girilmedi).")
                            : QStringLiteral("Tarife kaydedildi."));
    AppShell::popPageOf(this, true);
    return true;
}

// The screen can be destroyed while the dialog waits, and the coroutine would then resume with a
// dead this. After the co_await it therefore goes through self and dialog, both QPointers, and
// tests them before use.
QCoro::Task<> MajistralTarifeGirisScreen::clearAll()
{
    QPointer<MajistralTarifeGirisScreen> self(this);
    QPointer<QDialog> dialog = new QDialog(dialogParent(this));
    dialog->setObjectName(QStringLiteral("tarife-sil-onay"));
    dialog->setWindowTitle(QStringLiteral("Girilen tutarlar silinsin mi?"));
    dialog->setMinimumWidth(340);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 12);
    layout->setSpacing(14);
    layout->addWidget(calcText(QStringLiteral("Girilen tutarlar silinsin mi?"), 18, QFont::DemiBold));
    layout->addWidget(
        calcText(QStringLiteral("Tüm tarife tutarları silinir; hesaplayıcı yeniden tarife isteyecek."), 14));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* cancel = makeTextButton(QStringLiteral("Vazgeç"), dialog);
    QPushButton* remove = makeFilledButton(QStringLiteral("Sil"), dialog);
    buttons->addWidget(cancel);
    buttons->addWidget(remove);
    layout->addLayout(buttons);
    // The buttons only end the dialog with a result; the deletion comes after the co_await. Any
    // outcome other than Accepted leaves the tariff and the page alone.
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(remove, &QPushButton::clicked, dialog, &QDialog::accept);
    const int answer = co_await showDialog(dialog);
    if (dialog)
        dialog->deleteLater();
    if (answer != QDialog::Accepted || !self)
        co_return;
    const bool done = guardedWriteSync(
        self, [] { MajistralTarifeRepository().clear(); }, QStringLiteral("Tutarlar silinemedi"));
    // self must still be alive to find its page, so it is tested once more after the write.
    if (done && self)
        AppShell::popPageOf(self, true);
}

} // namespace rudo
