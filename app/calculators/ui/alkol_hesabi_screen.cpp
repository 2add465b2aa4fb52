/*
 * Builds the three-tab alcohol calculator and turns typed numbers into results. The shared base
 * page wires its button and fields to calculate(), which clears the old result, lets the tab's
 * check() validate and compute, and has render() rebuild the output area from the stored error or
 * result. A concrete tab supplies its fields, checks and result card, while the arithmetic is done
 * by the functions it calls. Each tab's constructor creates its fields first and ends with
 * finish(), which makes the output area that rendering needs. A change of theme or text size
 * renders the stored state again without computing anew.
 */
#include "calculators/ui/alkol_hesabi_screen.h"

#include "calculators/alcohol.h"
#include "calculators/ui/calc_screen_parts.h"
#include "core/app_errors.h"
#include "core/calc_number.h"
#include "core/turkish_text.h"
#include "widgets/app_theme.h"
#include "widgets/calc_views.h"
#include "widgets/style_helpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace rudo {
namespace {

// 100 litres, the upper limit for the total volume in the dilution and alligation tabs. Their
// error messages spell the number out as text, so a change here has to be made in both messages
// too.
constexpr double kMaxVolumeMl = 100000;

// Short names for the screen's public formatters, so that a number reads the same in a tab's
// result, in its error messages and for other callers of the screen.
QString ml(double v) { return AlkolHesabiScreen::mlText(v); }
QString pct(double v) { return AlkolHesabiScreen::pctText(v); }

QLabel* labelText(const QString& text) { return calcText(text, 14, QFont::Medium); }
QLabel* bigText(const QString& text) { return calcText(text, 26, QFont::Bold); }

// The warning about the volume shrinking on mixing, below a result.
class ContractionAlert : public CalcColorBox {
public:
    explicit ContractionAlert(const QString& text) : CalcColorBox(text, look())
    {
        setObjectName(QStringLiteral("contraction-alert"));
    }

private:
    // Static because it runs while the base class is still being constructed, when no member of
    // this object may be used yet. The colours are read once, at that moment; a later theme change
    // reaches the alert because render() builds a new one.
    static CalcBoxLook look()
    {
        const ColorScheme& s = AppTheme::current().scheme;
        return {.background = s.errorContainer,
                .foreground = s.onErrorContainer,
                .border = s.error,
                .icon = QStringLiteral("warning_amber_rounded"),
                .iconColor = s.error,
                .weight = QFont::DemiBold};
    }
};

// One tab page: its fields, the calculate button, the error or the result with
// what follows it, the explanation and the sources. The page owns its state,
// so switching tabs loses nothing.
class AlcoholTab : public QWidget {
public:
    // Makes only the empty column. The fields come from the derived constructor, and the rest of
    // the page from finish(), so the fields end up at the top.
    explicit AlcoholTab(const QString& key)
    {
        setObjectName(key);
        auto* root = new QVBoxLayout(this);
        root->setContentsMargins(0, 0, 0, 0);
        m_column = calcPageColumn(this);
    }

    void calculate()
    {
        dropFocusWithin(this);
        // The old result goes before the checks run, because check() writes a result only when it
        // succeeds. Afterwards the page holds either an error or a result, never a result left
        // over from earlier input.
        clearResult();
        m_error = check();
        render();
    }

protected:
    QVBoxLayout* column() const { return m_column; }
    // Gives the fields and the button the same action. The lambda holds a bare pointer to the
    // page, so it may be handed only to widgets that live no longer than the page, such as those
    // in its column.
    std::function<void()> submitAction()
    {
        return [this] { calculate(); };
    }

    // Overwrites any key and submit action already in the options, so callers set just the hint or
    // the help text. The field is returned without a parent; the tab has to put it into its
    // column.
    CalcNumberField* field(const QString& label, const QString& key, CalcFieldOptions options)
    {
        options.key = key;
        options.onSubmit = submitAction();
        return new CalcNumberField(label, true, std::move(options));
    }

    // Adds what stands below the fields; called last by the tab's constructor.
    void finish(const QString& explanation)
    {
        m_column->addWidget(new CalcSubmitButton(submitAction()));
        m_output = calcOutputArea(m_column);
        m_column->addWidget(calcText(explanation, 12, QFont::Normal, QStringLiteral("muted")));
        m_column->addWidget(new CalcSourcesCard(AlkolHesabiScreen::sources()));
        m_column->addStretch(1);
        // Noted before any change event can be compared with it; otherwise the first palette or
        // font event would count as a change and cause a needless rebuild.
        m_appearance = calcAppearanceKey();
        // This first call finds neither an error nor a result and so hides the empty output area.
        // It reaches the tab's own addResult(), which works because finish() is called from the
        // derived constructor; from the constructor of this base class the call would hit a pure
        // virtual method.
        render();
    }

    // The first failing check's message; on success the tab stores its result.
    virtual std::optional<QString> check() = 0;
    // Has to leave addResult() with nothing to show until the next successful check().
    virtual void clearResult() = 0;
    // The result card and what follows it, when there is a result.
    virtual void addResult(QVBoxLayout* output) = 0;

    static CalcResultCard* resultCard()
    {
        auto* card = new CalcResultCard({}, {}, 1.5, 16);
        card->setObjectName(QStringLiteral("alcohol-result"));
        return card;
    }

    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        // The null test covers events that arrive before finish() has made the output area. The
        // rebuild is queued, not done here, because it deletes widgets that may themselves still
        // be due to receive this same change. It is needed at all because the cards and boxes take
        // their colours from the theme when they are created.
        if (m_output && calcAppearanceChanged(event, m_appearance))
            calcRebuildLater(this, [this] { render(); });
    }

private:
    void render()
    {
        // Deletes the widgets shown so far at once. That is sound when the run was started by the
        // button or a field, since both stand in the column outside this area and so never delete
        // themselves while handling their own signal.
        clearLayout(m_output);
        if (m_error)
            m_output->addWidget(new CalcErrorBox(*m_error, true));
        else
            addResult(m_output);
        // The layout's parent is the holder widget made by calcOutputArea(). Hiding it when
        // nothing was added keeps an empty area from taking up a gap in the column.
        m_output->parentWidget()->setVisible(m_output->count() > 0);
    }

    QVBoxLayout* m_column;
    // Null until finish() has run, which changeEvent() relies on.
    QVBoxLayout* m_output = nullptr;
    // Empty before the first run and after a successful one. While it is set, render() shows it
    // and does not ask for a result.
    std::optional<QString> m_error;
    // The theme colours and text scale of the last rendering, as given by calcAppearanceKey();
    // calcAppearanceChanged() updates it.
    QString m_appearance;
};

// Works out how much stock alcohol to take and how much water to add. By the formula shown on the
// page, 70 % from 96 % with a total of 100 mL takes 70 × 100 / 96 = 72.9166 mL of stock, printed
// as 72.9, and in theory 27.1 mL of water.
class DilutionTab : public AlcoholTab {
public:
    DilutionTab() : AlcoholTab(QStringLiteral("dilution-tab"))
    {
        m_target = field(QStringLiteral("İstenen alkol derecesi (%)"), QStringLiteral("dilution-target"),
                         {.hint = QStringLiteral("örn. 70")});
        m_volume = field(QStringLiteral("İstenen toplam hacim (mL)"), QStringLiteral("dilution-volume"),
                         {.hint = QStringLiteral("örn. 100")});
        m_stock = field(QStringLiteral("Eldeki alkolün derecesi (%)"), QStringLiteral("dilution-stock"),
                        {.help = QStringLiteral("Varsayılan 96; değiştirebilirsiniz.")});
        m_stock->setText(QStringLiteral("96"));
        column()->addWidget(m_target);
        column()->addWidget(m_volume);
        column()->addWidget(m_stock);
        finish(
            QStringLiteral("Formül: V1 = (C2 × V2) / C1; su (teorik) = V2 − V1. Dereceler hacim/hacim (v/v) yüzdesi "
                           "kabul edilir; ağırlıkça (w/w) yüzdelerde sonuç yaklaşıktır. Kesin derece için alkolmetre "
                           "ile doğrulayın."));
    }

protected:
    // The fields are tested from top to bottom and the first failure ends the run, so the user
    // sees one message at a time. The comparison of the two strengths comes last because it needs
    // both of them parsed and in range.
    std::optional<QString> check() override
    {
        const auto t = parseCalcNumber(m_target->text());
        if (!t || *t <= 0)
            return QStringLiteral("İstenen alkol derecesi, 0'dan büyük bir sayı olmalıdır (%, örn. 70).");
        if (*t > 100)
            return QStringLiteral("İstenen alkol derecesi 100'ü aşamaz.");
        const auto v = parseCalcNumber(m_volume->text());
        if (!v || *v <= 0)
            return QStringLiteral("İstenen toplam hacim, 0'dan büyük bir sayı olmalıdır (mL, örn. 100). Negatif veya "
                                  "sıfır hacim girilemez.");
        if (*v > kMaxVolumeMl)
            return QStringLiteral("İstenen toplam hacim 100000 mL'yi aşamaz; birimi (mL) kontrol edin.");
        const auto s = parseCalcNumber(m_stock->text());
        // Zero is refused here also because the stock strength is the divisor in the formula.
        if (!s || *s <= 0)
            return QStringLiteral("Eldeki alkol derecesi, 0'dan büyük bir sayı olmalıdır (%, örn. 96).");
        if (*s > 100)
            return QStringLiteral("Eldeki alkol derecesi 100'ü aşamaz.");
        // Equal strengths pass: 96 from 96 is a valid request that needs no water, and addResult()
        // has a line for that case.
        if (*t > *s)
            return QStringLiteral("HATA: İstenen alkol derecesi (%") + pct(*t)
                   + QStringLiteral("), eldeki alkol derecesinden (%") + pct(*s)
                   + QStringLiteral(") büyük olamaz. Seyreltme ile derece yükseltilemez.");
        m_result = computeAlcoholDilution(*t, *v, *s);
        return std::nullopt;
    }

    void clearResult() override { m_result.reset(); }

    void addResult(QVBoxLayout* output) override
    {
        // Reached with no result when the page is first rendered, and when the appearance changes
        // before anything was calculated.
        if (!m_result)
            return;
        const AlcoholDilution& r = *m_result;
        auto* card = resultCard();
        card->addChild(labelText(QStringLiteral("Majistral talimat")));
        card->addChild(labelText(QStringLiteral("Alınması gereken alkol (%") + pct(r.stockPercent) + QLatin1Char(')')));
        card->addChild(bigText(ml(r.stockVolumeMl) + QStringLiteral(" mL")));
        card->addChild(labelText(QStringLiteral("Eklenecek su (teorik)")));
        card->addChild(bigText(ml(r.waterVolumeMl) + QStringLiteral(" mL")));
        card->addChild(calcDivider());
        // The instruction tells the user to fill up to the final volume and does not repeat the
        // water volume, because the mixture shrinks and the theoretical water would fall short of
        // that total.
        card->addChild(calcText(QStringLiteral("Rp: %") + pct(r.stockPercent) + QStringLiteral(" alkolden ")
                                    + ml(r.stockVolumeMl) + QStringLiteral(" mL alın; distile su ile toplam ")
                                    + ml(r.finalVolumeMl) + QStringLiteral(" mL'ye (q.s.) tamamlayın → %")
                                    + pct(r.targetPercent) + QStringLiteral(" alkol."),
                                14, QFont::DemiBold));
        // Tests the unrounded volume, not the printed text, so a small remainder that prints as 0
        // mL does not bring up this line.
        if (r.waterVolumeMl == 0) {
            auto* same = calcText(QStringLiteral("İstenen derece eldeki dereceye eşit: seyreltme gerekmez."), 14);
            same->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().scheme.outline.name()));
            card->addChild(same);
        }
        output->addWidget(card);
        output->addWidget(new ContractionAlert(
            QStringLiteral("DİKKAT (Hacim Büzülmesi): Alkol ve su karıştırıldığında moleküller arası hidrojen "
                           "bağlarından dolayı hacimde küçülme (kontraksiyon) meydana gelir. Bu nedenle teorik su "
                           "miktarını doğrudan eklemek yerine; hesaplanan alkolü bir mezüre (dereceli silindire) alın "
                           "ve distile su ekleyerek hacmi istenen toplam hacme (q.s. -> ")
            + ml(r.finalVolumeMl) + QStringLiteral(" mL) tamamlayın.")));
        output->addWidget(calcRelatedNotes(QStringLiteral("alkol")));
    }

private:
    CalcNumberField* m_target;
    CalcNumberField* m_volume;
    CalcNumberField* m_stock;
    // Filled only by a check() that passed; empty means there is no card to draw.
    std::optional<AlcoholDilution> m_result;
};

// Splits a total volume between two strengths by their distance from the target. With 90 %, 40 %,
// a target of 70 % and 100 mL, the high alcohol gets 70 − 40 = 30 parts and the low one 90 − 70 =
// 20; of 50 parts in all that makes 60 mL and 40 mL.
class AlligationTab : public AlcoholTab {
public:
    AlligationTab() : AlcoholTab(QStringLiteral("alligation-tab"))
    {
        m_high = field(QStringLiteral("Yüksek derece (%)"), QStringLiteral("alligation-high"),
                       {.hint = QStringLiteral("örn. 90")});
        m_high->setText(QStringLiteral("96"));
        m_low = field(QStringLiteral("Düşük derece (%)"), QStringLiteral("alligation-low"),
                      {.hint = QStringLiteral("örn. 40")});
        m_target = field(QStringLiteral("İstenen derece (%)"), QStringLiteral("alligation-target"),
                         {.hint = QStringLiteral("örn. 70")});
        m_volume = field(QStringLiteral("Toplam hacim (mL)"), QStringLiteral("alligation-volume"),
                         {.hint = QStringLiteral("örn. 100")});
        // Two rows of two fields: the strengths above, the target and the volume below. Equal
        // stretch gives both fields half of the row, and the top alignment keeps them level when
        // one grows taller than the other.
        for (auto pair : {std::pair{m_high, m_low}, std::pair{m_target, m_volume}}) {
            auto* row = new QHBoxLayout;
            row->setSpacing(12);
            row->addWidget(pair.first, 1, Qt::AlignTop);
            row->addWidget(pair.second, 1, Qt::AlignTop);
            column()->addLayout(row);
        }
        finish(QStringLiteral("Çapraz kural: yüksek alkol payı = istenen − düşük; düşük alkol payı = yüksek − istenen. "
                              "Hacimler payların toplamına oranlanarak toplam hacme (V) dağıtılır. Dereceler v/v kabul "
                              "edilir."));
    }

protected:
    std::optional<QString> check() override
    {
        const auto h = parseCalcNumber(m_high->text());
        if (!h || *h <= 0 || *h > 100)
            return QStringLiteral("Yüksek dereceli alkol, 0-100 arasında bir sayı olmalıdır (%, örn. 90).");
        const auto l = parseCalcNumber(m_low->text());
        // Unlike the high strength, the low one may be 0, which stands for plain water;
        // addResult() then words its line as distilled water.
        if (!l || *l < 0 || *l > 100)
            return QStringLiteral("Düşük dereceli alkol, 0-100 arasında bir sayı olmalıdır (%, örn. 40; su için 0).");
        // The parts add up to high − low, so equal strengths would leave nothing to divide the
        // volume by. Refusing them here also guarantees that the range tested below is not empty.
        if (*h <= *l)
            return QStringLiteral("HATA: Yüksek dereceli alkol (%") + pct(*h)
                   + QStringLiteral("), düşük dereceli alkolden (%") + pct(*l) + QStringLiteral(") büyük olmalıdır.");
        const auto t = parseCalcNumber(m_target->text());
        if (!t || *t < 0 || *t > 100)
            return QStringLiteral("İstenen derece, 0-100 arasında bir sayı olmalıdır (%, örn. 70).");
        // No mixture can be weaker than its weaker part or stronger than its stronger one. The
        // limits themselves are allowed: a target equal to the high strength gives the low alcohol
        // 0 parts.
        if (*t < *l || *t > *h)
            return QStringLiteral("HATA: İstenen derece (%") + pct(*t) + QStringLiteral("), iki alkolün dereceleri (%")
                   + pct(*l) + QStringLiteral(" – %") + pct(*h) + QStringLiteral(") arasında olmalıdır.");
        const auto v = parseCalcNumber(m_volume->text());
        if (!v || *v <= 0)
            return QStringLiteral("İstenen toplam hacim, 0'dan büyük bir sayı olmalıdır (mL, örn. 100).");
        if (*v > kMaxVolumeMl)
            return QStringLiteral("İstenen toplam hacim 100000 mL'yi aşamaz; birimi (mL) kontrol edin.");
        m_result = computeAlcoholAlligation(*h, *l, *t, *v);
        return std::nullopt;
    }

    void clearResult() override { m_result.reset(); }

    void addResult(QVBoxLayout* output) override
    {
        if (!m_result)
            return;
        const AlcoholAlligation& r = *m_result;
        auto* card = resultCard();
        card->addChild(labelText(QStringLiteral("%") + pct(r.highPercent) + QStringLiteral(" alkolden")));
        card->addChild(bigText(ml(r.highVolumeMl) + QStringLiteral(" mL")));
        // Strength 0 is named as water, since an instruction to take from a 0 % alcohol would
        // confuse the reader.
        card->addChild(labelText(r.lowPercent != 0
                                     ? QStringLiteral("%") + pct(r.lowPercent) + QStringLiteral(" alkolden")
                                     : QStringLiteral("Distile sudan")));
        card->addChild(bigText(ml(r.lowVolumeMl) + QStringLiteral(" mL")));
        card->addChild(calcDivider());
        // Shows the subtraction behind each volume so that it can be checked by hand: for 90, 40
        // and 70 it reads 30 parts (70 − 40) and 20 parts (90 − 70). Each strength is paired with
        // the difference between the target and the other strength, not its own.
        card->addChild(calcText(QStringLiteral("Çapraz kural payları: %") + pct(r.highPercent) + QStringLiteral(" → ")
                                    + pct(r.highParts) + QStringLiteral(" pay ( ") + pct(r.targetPercent)
                                    + QStringLiteral(" − ") + pct(r.lowPercent) + QStringLiteral(" ), %")
                                    + pct(r.lowPercent) + QStringLiteral(" → ") + pct(r.lowParts)
                                    + QStringLiteral(" pay ( ") + pct(r.highPercent) + QStringLiteral(" − ")
                                    + pct(r.targetPercent) + QStringLiteral(" )."),
                                12, QFont::Normal, QStringLiteral("muted")));
        output->addWidget(card);
        output->addWidget(new ContractionAlert(QStringLiteral(
            "DİKKAT (Hacim Büzülmesi): Alkoller/su karıştırıldığında hacim küçülmesi (kontraksiyon) olur; "
            "iki hacmin toplamı karışım hacminden biraz büyüktür. Kesin dereceyi alkolmetre ile "
            "doğrulayın ve gerekirse ayarlayın.")));
        output->addWidget(calcRelatedNotes(QStringLiteral("alkol")));
    }

private:
    CalcNumberField* m_high;
    CalcNumberField* m_low;
    CalcNumberField* m_target;
    CalcNumberField* m_volume;
    std::optional<AlcoholAlligation> m_result;
};

// Corrects a reading taken at some other temperature to the true strength at 20 °C. Nothing is
// mixed in this tab, so its result carries no contraction alert.
class AlcoholmeterTab : public AlcoholTab {
public:
    AlcoholmeterTab() : AlcoholTab(QStringLiteral("alcoholmeter-tab"))
    {
        m_reading = field(QStringLiteral("Alkolmetrede okunan derece (%)"), QStringLiteral("alcoholmeter-reading"),
                          {.hint = QStringLiteral("örn. 96")});
        m_temperature = field(QStringLiteral("Alkolün sıcaklığı (°C)"), QStringLiteral("alcoholmeter-temperature"),
                              {.hint = QStringLiteral("örn. 25"),
                               .help = QStringLiteral("Alkolmetre 20 °C'ye göre ayarlıdır; başka sıcaklıkta okuma "
                                                      "düzeltilir.")});
        column()->addWidget(m_reading);
        column()->addWidget(m_temperature);
        finish(QStringLiteral("Alkol derecesi 20 °C'de tanımlıdır. Sıcak alkol genleşir ve alkolmetre dereceyi "
                              "olduğundan yüksek, soğuk alkol olduğundan düşük gösterir. Düzeltme OIML R 22 genel "
                              "formülüyle yapılır (cam alkolmetre, % hacim ölçekli). Yalnız su-etanol karışımları için "
                              "geçerlidir; içinde başka madde çözünmüş karışımlarda alkolmetre yanlış gösterir."));
    }

protected:
    std::optional<QString> check() override
    {
        const auto r = parseCalcNumber(m_reading->text());
        if (!r || *r < 0 || *r > 100)
            return QStringLiteral("Alkolmetrede okunan derece, 0-100 arasında bir sayı olmalıdır (%, örn. 96).");
        const auto c = parseCalcNumber(m_temperature->text());
        // Limits the temperature to 0-40 °C, both ends included, before the correction is called.
        if (!c || *c < 0 || *c > 40)
            return QStringLiteral("Sıcaklık, 0-40 °C arasında bir sayı olmalıdır (örn. 25).");
        // Both numbers can be within their own range and still not fit together, which the
        // correction reports by throwing. The assignment then never happens, so m_result stays
        // empty and the message is shown instead. Other exception types are not caught here.
        try {
            m_result = correctAlcoholmeterReading(*r, *c);
        } catch (const ArgumentError&) {
            return QStringLiteral("HATA: %") + pct(*r) + QStringLiteral(" okuması ") + pct(*c)
                   + QStringLiteral(
                       " °C'de su-alkol karışımı için mümkün değildir. Okumayı ve sıcaklığı kontrol edin.");
        }
        return std::nullopt;
    }

    void clearResult() override { m_result.reset(); }

    void addResult(QVBoxLayout* output) override
    {
        if (!m_result)
            return;
        const AlcoholmeterCorrection& r = *m_result;
        // Formatted once and used twice, so the headline and the sentence below show the same
        // digits.
        const QString truePercent = fixedDecimals(r.truePercent, 1);
        auto* card = resultCard();
        card->addChild(labelText(QStringLiteral("Gerçek derece (20 °C, hacimce)")));
        card->addChild(bigText(QStringLiteral("%") + truePercent));
        card->addChild(
            calcText(QStringLiteral("Kütlece derece: %") + fixedDecimals(r.massPercent, 1) + QStringLiteral(" (a/a)"),
                     14, QFont::DemiBold));
        // Dividing by 1000 turns kg/m³ into g/mL: 789.2 becomes 0.7892. Four decimals keep the
        // precision of a density given to a tenth of a kg/m³.
        card->addChild(calcText(QStringLiteral("20 °C yoğunluğu: ") + fixedDecimals(r.density20 / 1000, 4)
                                    + QStringLiteral(" g/mL"),
                                14, QFont::DemiBold));
        card->addChild(calcDivider());
        // The suffix is chosen from the text as printed, because a Turkish ending depends on how
        // the number is read aloud; passing the unrounded value could give an ending that does not
        // fit the digits shown.
        card->addChild(calcText(pct(r.temperatureC) + QStringLiteral(" °C'de %") + pct(r.readingPercent)
                                    + QStringLiteral(" okunan alkolün gerçek derecesi ")
                                    + withNumberSuffix(QLatin1Char('%') + truePercent, NumberSuffix::copula)
                                    + QStringLiteral(". Dilüsyon ve çapraz kural hesabında eldeki alkol olarak bu "
                                                     "değeri girin."),
                                14));
        output->addWidget(card);
    }

private:
    CalcNumberField* m_reading;
    CalcNumberField* m_temperature;
    std::optional<AlcoholmeterCorrection> m_result;
};

// Tabs of one width sharing the whole bar, which spans the page in document
// mode; a label wider than its share widens all three.
class EqualTabBar : public QTabBar {
protected:
    // Gives each tab the larger of the widest label and an equal share of the bar. In a bar 600
    // wide, three tabs get 200 each; if the widest label needs 220, all get 220. The count is
    // tested first because the bar starts out without tabs and the share is a division by it.
    QSize tabSizeHint(int index) const override
    {
        QSize size = minimumTabSizeHint(index);
        if (count() > 0)
            size.setWidth(std::max(size.width(), width() / count()));
        return size;
    }

    // The widest label's natural size: what the bar needs at the least, so
    // that its minimum never follows its width.
    QSize minimumTabSizeHint(int index) const override
    {
        // The base class is named explicitly here and in the loop. A plain tabSizeHint() would
        // call the override above, which calls this method again, and the recursion would not end.
        QSize size = QTabBar::tabSizeHint(index);
        for (int i = 0; i < count(); ++i)
            size.setWidth(std::max(size.width(), QTabBar::tabSizeHint(i).width()));
        return size;
    }
};

// The tab bar in the theme's look (the application's underlined tabs), its
// tabs sharing the bar's width.
class AlcoholTabs : public QTabWidget {
public:
    explicit AlcoholTabs(QWidget* parent) : QTabWidget(parent)
    {
        // Must come before the first tab is added, as Qt requires of setTabBar(), and before the
        // calls below, which style whatever bar tabBar() returns. The tab widget takes ownership
        // of the bar.
        setTabBar(new EqualTabBar);
        setDocumentMode(true);
        // Has to follow setDocumentMode(true), which itself switches expanding off on the tab bar.
        // In the opposite order the tabs would no longer stretch over the pixels left by the
        // rounded-down division.
        tabBar()->setExpanding(true);
        tabBar()->setUsesScrollButtons(false);
        styleUnderlinedTabs(tabBar(), TabFit::shared);
        TextScale::setFont(tabBar(), TextScale::kBodySize, QFont::Medium);
    }
};

} // namespace

QString AlkolHesabiScreen::title() { return QStringLiteral("Alkol Hesabı"); }

// The list goes into the sources card that finish() adds to each tab, so one entry may concern a
// single tab only; the last one names its tab for that reason.
QStringList AlkolHesabiScreen::sources()
{
    return {QStringLiteral("Stoklosa MJ, Ansel HC. Pharmaceutical Calculations (seyreltme, C1·V1 = C2·V2 ve "
                           "alligasyon/çapraz kural bölümleri)."),
            QStringLiteral("OIML R 22 (1975) International Alcoholometric Tables — su-etanol yoğunluğunun genel "
                           "formülü ve katsayıları (s. 12-13), alkolmetre okumasının sıcaklık düzeltmesi (Ek I, Tablo "
                           "VIIIb yöntemi; cam genleşmesi 25·10⁻⁶ °C⁻¹). "
                           "https://www.oiml.org/en/files/pdf_r/r022-e75.pdf. Erişim: 2026-10-04. (Alkolmetre "
                           "sekmesi.)")};
}

QString AlkolHesabiScreen::mlText(double ml)
{
    QString text = fixedDecimals(ml, 1);
    // Only a whole ".0" is removed, after rounding, so the zeros of 100 itself stay: 99.96 becomes
    // "100.0" and then "100", while 72.9 is left as it is.
    if (text.endsWith(QStringLiteral(".0")))
        text.chop(2);
    return text;
}

QString AlkolHesabiScreen::pctText(double percent) { return trimmedDecimals(percent, 2); }

AlkolHesabiScreen::AlkolHesabiScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("alkolHesabiScreen"));
    setWindowTitle(title());
    QVBoxLayout* root = calcScreenFrame(this, title());
    m_tabs = new AlcoholTabs(this);
    // All three pages are built up front and owned by the tab widget, which is how each keeps its
    // input while another is shown. The order of these calls is the tab order that tabs()
    // promises.
    m_tabs->addTab(new DilutionTab, QStringLiteral("Dilüsyon"));
    m_tabs->addTab(new AlligationTab, QStringLiteral("Çapraz Kural"));
    m_tabs->addTab(new AlcoholmeterTab, QStringLiteral("Alkolmetre"));
    // The stretch gives the tabs the height left below the app bar.
    root->addWidget(m_tabs, 1);
}

} // namespace rudo
