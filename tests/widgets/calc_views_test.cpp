/*
 * Types into, clicks and measures the views that make up a calculator page: number fields, the
 * unit switch, the submit button and the error, warning, result and source views. The unit button
 * only reports the flag it was asked for; the page's callback sets it and changes the field's
 * hint, and the typed text is converted only when it is read. Theme and text scale hold for the
 * whole application, so the fixture resets them after each test. The last test lays all views on
 * one page and checks at several sizes that no text is cut.
 */
#include "widgets/calc_views.h"

#include "common/test_support.h"
#include "core/calc_number.h"
#include "widgets/app_theme.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace rudo;

namespace {

// Puts a theme and text scale in force the way the application does.
void applyAppearance(Brightness brightness, double scale)
{
    // All four settings are application-wide, so a call reaches widgets that already exist as well
    // as those built later.
    const AppTheme theme = buildAppTheme(brightness);
    AppTheme::setCurrent(theme);
    QApplication::setPalette(theme.palette());
    qApp->setStyleSheet(theme.styleSheet(scale));
    TextScale::apply(scale);
    // The change reaches the widgets as posted events.
    QCoreApplication::processEvents();
}

class CalcViewsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // This call resets the scale and the palette but installs a style sheet again, so the
        // sheet has to be cleared after it, not before.
        applyAppearance(Brightness::light, 1.0);
        qApp->setStyleSheet(QString());
    }
};

// A page holding every view, as a calculator screen lays them out.
class Gallery : public QWidget {
public:
    Gallery()
    {
        auto* frame = new QVBoxLayout(this);
        frame->setContentsMargins(0, 0, 0, 0);
        scroll = new QScrollArea(this);
        frame->addWidget(scroll);
        // The content takes the width of the viewport and no sideways bar may appear, so long
        // texts have to wrap and the column grows downwards.
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(12);
        weight = new CalcNumberField(QStringLiteral("Vücut ağırlığı (kg)"), true,
                                     {.hint = QStringLiteral("örn. 70"), .key = QStringLiteral("kilo")});
        column->addWidget(weight);
        // The lambda uses unit and creatinine before either is assigned. That works because it
        // captures the page and runs only on a click, when both are set.
        unit = new LabUnitButton(LabAnalyte::creatinine, false, [this](bool si) {
            // The button does not switch itself; without this call it would go on showing the old
            // unit. The two hints stand for about the same amount, 1.2 mg/dL being roughly 106
            // µmol/L.
            unit->setSi(si);
            creatinine->setHint(si ? QStringLiteral("örn. 106") : QStringLiteral("örn. 1.2"));
        });
        creatinine = new CalcNumberField(
            QStringLiteral("Serum kreatinin"), true,
            {.hint = QStringLiteral("örn. 1.2"),
             .help = QStringLiteral(
                 "Birimi sağdaki düğmeyle değiştirebilirsiniz; yazılan sayı gösterilen birimde okunur."),
             .unitButton = unit,
             .key = QStringLiteral("kreatinin")});
        column->addWidget(creatinine);
        column->addWidget(new CalcSubmitButton([] {}));
        error = new CalcErrorBox(
            QStringLiteral(
                "Serum kreatinin değeri okunamadı. Lütfen 0.1 ile 20.0 mg/dL arasında bir sayı girin; ondalık "
                "ayırıcı olarak virgül ya da nokta kullanabilirsiniz."),
            true);
        column->addWidget(error);
        auto* value = new QLabel(QStringLiteral("72.4 mL/dk"));
        TextScale::setFont(value, 28, QFont::Bold);
        auto* caption = new QLabel(QStringLiteral("Tahmini kreatinin klirensi, ideal vücut ağırlığıyla hesaplandı ve "
                                                  "bir ondalığa yuvarlandı."));
        caption->setWordWrap(true);
        result = new CalcResultCard({value, caption}, {}, 1.5, 16);
        column->addWidget(result);
        column->addWidget(new CalcWarningLine(QStringLiteral(
            "Kreatinin değeri çok düşük; yaşlı ve kas kütlesi az hastalarda sonuç olduğundan yüksek çıkabilir.")));
        column->addWidget(
            new CalcResultCard({new QLabel(QStringLiteral("Durum kartı"))}, QColor(0x38, 0x8E, 0x3C), 2.5, 12));
        sources = new CalcSourcesCard(
            {QStringLiteral("Cockcroft DW, Gault MH. Prediction of creatinine clearance from serum creatinine. "
                            "Nephron. 1976;16(1):31-41."),
             QStringLiteral("İkinci kaynak satırı")});
        column->addWidget(sources);
        // Takes up spare height at the foot, so the views above are not stretched when the page is
        // taller than they need.
        column->addStretch(1);
        scroll->setWidget(content);
    }

    // Plain pointers through which the tests reach the views. Qt's parent chain owns the widgets,
    // so these are good no longer than the page itself.
    QScrollArea* scroll;
    QWidget* content;
    CalcNumberField* weight;
    CalcNumberField* creatinine;
    LabUnitButton* unit;
    CalcErrorBox* error;
    CalcResultCard* result;
    CalcSourcesCard* sources;
};

// Every label and button of the page is wide and tall enough for its text and
// lies inside the page's width.
void expectNothingClipped(QWidget* page, const QString& name)
{
    const int width = page->width();
    for (QWidget* w : page->findChildren<QWidget*>()) {
        // Hidden widgets are passed over because their geometry need not be laid out yet.
        if (!w->isVisible() || (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w)))
            continue;
        // Names the widget in a failure message, as one loop checks many of them.
        SCOPED_TRACE((name + QStringLiteral(": ") + w->metaObject()->className() + QLatin1Char(' ') + w->objectName())
                         .toStdString());
        // Mapped to the page because a label inside a card has a position relative to that card.
        const QRect r(w->mapTo(page, QPoint(0, 0)), w->size());
        EXPECT_GE(r.left(), 0);
        EXPECT_LE(r.right(), width);
        auto* label = qobject_cast<QLabel*>(w);
        // A wrapped label may be narrow, so it is judged by the height its text needs at the
        // present width. The others have to be at least as wide as their minimum size hint.
        if (label && label->wordWrap() && !label->text().isEmpty())
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        else
            EXPECT_GE(w->width(), w->minimumSizeHint().width());
    }
}

} // namespace

TEST_F(CalcViewsTest, UnitButtonShowsTheUnitInUseAndHandsOverTheOtherFlag)
{
    std::vector<bool> handed;
    // The flag true stands for SI units, so the button starts on µmol/L and a click has to hand
    // over false, the flag of the unit not shown.
    LabUnitButton bilirubin(LabAnalyte::bilirubin, true, [&](bool si) { handed.push_back(si); });
    EXPECT_EQ(bilirubin.text(), QStringLiteral("µmol/L"));
    EXPECT_EQ(bilirubin.toolTip(), QStringLiteral("Birimi değiştir: mg/dL"));
    QTest::mouseClick(&bilirubin, Qt::LeftButton);
    ASSERT_EQ(handed, std::vector<bool>{false});
    // The button shows the screen's flag, not its own guess.
    EXPECT_EQ(bilirubin.text(), QStringLiteral("µmol/L"));
    // Only this call, made by the owner, changes the text and the tool tip, which then swap their
    // units.
    bilirubin.setSi(false);
    EXPECT_EQ(bilirubin.text(), QStringLiteral("mg/dL"));
    EXPECT_EQ(bilirubin.toolTip(), QStringLiteral("Birimi değiştir: µmol/L"));

    LabUnitButton albumin(LabAnalyte::albumin, false, {});
    // The SI unit depends on the analyte: albumin switches to g/L where bilirubin uses µmol/L.
    EXPECT_EQ(albumin.text(), QStringLiteral("g/dL"));
    EXPECT_EQ(albumin.toolTip(), QStringLiteral("Birimi değiştir: g/L"));
    QTest::mouseClick(&albumin, Qt::LeftButton); // no action given: nothing happens
}

TEST_F(CalcViewsTest, EnterRunsTheSubmitActionOnlyWhereOneIsGivenAndNothingIsFiltered)
{
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    int submitted = 0;
    QStringList edits;
    auto* withSubmit = new CalcNumberField(QStringLiteral("Yaş (yıl)"), false,
                                           {.hint = QStringLiteral("örn. 65"),
                                            .onSubmit = [&] { ++submitted; },
                                            .onChanged = [&](const QString& t) { edits << t; },
                                            .key = QStringLiteral("yas")});
    auto* without = new CalcNumberField(QStringLiteral("Boy (cm)"), true, {.key = QStringLiteral("boy")});
    column->addWidget(withSubmit);
    column->addWidget(without);
    page.show();

    // The key given in the options serves as the object name, so a field can be found by it.
    EXPECT_EQ(page.findChild<CalcNumberField*>(QStringLiteral("yas")), withSubmit);
    EXPECT_EQ(withSubmit->label(), QStringLiteral("Yaş (yıl)"));
    EXPECT_EQ(withSubmit->lineEdit()->placeholderText(), QStringLiteral("örn. 65"));
    // The second constructor argument chooses between whole and decimal numbers. It shows here
    // only as a hint for input methods, which does not restrict what a keyboard can type.
    EXPECT_TRUE(withSubmit->lineEdit()->inputMethodHints() & Qt::ImhDigitsOnly);
    EXPECT_TRUE(without->lineEdit()->inputMethodHints() & Qt::ImhFormattedNumbersOnly);

    // Letters, blanks and mixed separators stay as typed. The parser is what refuses such text,
    // with nullopt, so a screen has to handle that case.
    QTest::keyClicks(without->lineEdit(), QStringLiteral("1.000,5 cm"));
    QTest::keyClick(without->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(submitted, 0);
    EXPECT_EQ(without->text(), QStringLiteral("1.000,5 cm"));
    EXPECT_EQ(parseCalcNumber(without->text()), std::nullopt);

    QTest::keyClicks(withSubmit->lineEdit(), QStringLiteral("7a,"));
    // There is one report for each keystroke, carrying the whole text so far and not just the new
    // character.
    EXPECT_EQ(edits, (QStringList{QStringLiteral("7"), QStringLiteral("7a"), QStringLiteral("7a,")}));
    QTest::keyClick(withSubmit->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(submitted, 1);
    // Qt gives the main Return key and the keypad's Enter key different codes, and both have to
    // submit.
    QTest::keyClick(withSubmit->lineEdit(), Qt::Key_Enter);
    EXPECT_EQ(submitted, 2);
    // A text set by the screen is no edit.
    withSubmit->setText(QStringLiteral("12"));
    EXPECT_EQ(edits.size(), 3);

    // Focusing the field by its key puts the cursor in its text.
    page.activateWindow();
    // A widget reports focus only while its window is active, so the check below would fail
    // without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    withSubmit->setFocus();
    EXPECT_TRUE(withSubmit->lineEdit()->hasFocus());
}

TEST_F(CalcViewsTest, UnitSuffixSitsInsideTheFieldAndSwitchingKeepsTheText)
{
    Gallery page;
    page.resize(420, 900);
    page.show();
    test::processEventsFor(10);
    QLineEdit* edit = page.creatinine->lineEdit();
    QTest::keyClicks(edit, QStringLiteral("106"));
    ASSERT_EQ(page.creatinine->unitButton(), page.unit);
    // The button is a child of the line edit itself, so its geometry can be compared directly with
    // the edit's rectangle.
    EXPECT_EQ(page.unit->parentWidget(), edit);
    EXPECT_TRUE(edit->rect().contains(page.unit->geometry()));
    // The text margin is at least as wide as the button, so long input does not run underneath it.
    EXPECT_GE(edit->textMargins().right(), page.unit->width());
    // Noted before the switch: the button has to ask for the same width with either unit, or the
    // field's text area would jump on each click.
    const int width = page.unit->sizeHint().width();

    QTest::mouseClick(page.unit, Qt::LeftButton);
    EXPECT_EQ(page.unit->text(), QStringLiteral("µmol/L"));
    EXPECT_EQ(page.unit->sizeHint().width(), width);
    EXPECT_EQ(page.creatinine->hint(), QStringLiteral("örn. 106"));
    // Switching changes how the number is read, not the number: "106" stays and now means µmol/L.
    EXPECT_EQ(page.creatinine->text(), QStringLiteral("106"));
    const double mgdl = labToConventional(page.unit->analyte(), *parseCalcNumber(page.creatinine->text()),
                                          page.unit->si());
    // 106 µmol/L of creatinine comes to 1.199 mg/dL, close to the 1.2 that the other hint gives as
    // its example.
    EXPECT_EQ(fixedDecimals(mgdl, 3), QStringLiteral("1.199"));

    // Taking the button away has to give back the space reserved for it, so the margin returns to
    // 0.
    page.creatinine->setUnitButton(nullptr);
    EXPECT_EQ(edit->textMargins().right(), 0);
}

TEST_F(CalcViewsTest, SubmitButtonRunsItsAction)
{
    int pressed = 0;
    CalcSubmitButton button([&] { ++pressed; });
    // The caption and the icon come from the button itself; a screen supplies only the action.
    EXPECT_EQ(button.text(), QStringLiteral("Hesapla"));
    EXPECT_FALSE(button.icon().isNull());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(pressed, 1);
}

TEST_F(CalcViewsTest, SourcesCardWithoutSourcesShowsOnlyItsHeadingAndRowsCanBeCopied)
{
    CalcSourcesCard empty({});
    EXPECT_EQ(empty.objectName(), QStringLiteral("calc-sources"));
    QStringList texts;
    // Labels without text are left out, so that only visible wording is compared.
    for (QLabel* l : empty.findChildren<QLabel*>())
        if (!l->text().isEmpty())
            texts << l->text();
    EXPECT_EQ(texts, QStringList{QStringLiteral("Kaynaklar")});
    EXPECT_TRUE(empty.sourceLabels().isEmpty());

    CalcSourcesCard card({QStringLiteral("Birinci kaynak"), QStringLiteral("İkinci kaynak")});
    card.show();
    ASSERT_EQ(card.sourceLabels().size(), 2);
    QLabel* second = card.sourceLabels()[1];
    EXPECT_EQ(second->text(), QStringLiteral("İkinci kaynak"));
    EXPECT_TRUE(second->textInteractionFlags() & Qt::TextSelectableByMouse);
    second->setFocus();
    // The whole row is selected because the copy shortcut takes the selected text only.
    second->setSelection(0, int(second->text().size()));
    QTest::keyClick(second, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("İkinci kaynak"));
    // The bullet stands before each row.
    int bullets = 0;
    // The bullet is a label of its own, which is why the copied text above came without it. Each
    // comparison adds 0 or 1 to the count.
    for (QLabel* l : card.findChildren<QLabel*>())
        bullets += l->text() == QStringLiteral("•  ");
    EXPECT_EQ(bullets, 2);
}

TEST_F(CalcViewsTest, LongErrorWrapsBesideItsIconAndEmphasisIsSemiBold)
{
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    // Eight repeats cannot fit on one line of a window 320 wide, so the message has to wrap.
    auto* box = new CalcErrorBox(QString(QStringLiteral("Lütfen geçerli bir değer girin. ")).repeated(8), true);
    auto* plain = new CalcErrorBox(QStringLiteral("Kısa"), false);
    column->addWidget(box);
    column->addWidget(plain);
    page.resize(320, 400);
    page.show();
    QLabel* text = box->messageLabel();
    // A wrapped label gets its final height only after the layout has run. The result of the wait
    // is not used, as the expectation below checks the same height.
    test::waitFor([&] { return text->height() > 2 * text->fontMetrics().height(); });
    EXPECT_TRUE(text->wordWrap());
    EXPECT_GT(text->height(), 2 * text->fontMetrics().height());
    EXPECT_LE(box->geometry().right(), page.width());
    // The first label found is taken to be the icon, and the assertion after it makes sure that it
    // is not the message.
    auto* icon = box->findChildren<QLabel*>().first();
    ASSERT_NE(icon, text);
    EXPECT_LT(icon->geometry().right(), text->geometry().left());
    // The icon has to start within the first line of the message and not sit halfway down the tall
    // text.
    EXPECT_LE(icon->geometry().top(), text->geometry().top() + text->fontMetrics().height());
    // The flag given to the constructor decides the weight: semi-bold for true, normal for false.
    EXPECT_EQ(text->font().weight(), QFont::DemiBold);
    EXPECT_EQ(plain->messageLabel()->font().weight(), QFont::Normal);
}

TEST_F(CalcViewsTest, ResultCardStacksItsChildrenLeftAlignedInThePrimaryColourByDefault)
{
    auto* big = new QLabel(QStringLiteral("24.9"));
    auto* button = new QPushButton(QStringLiteral("Ayrıntı"));
    CalcResultCard card({big, button});
    card.resize(400, 200);
    card.show();
    test::processEventsFor(10);
    EXPECT_EQ(card.accent(), AppTheme::current().scheme.primary);
    EXPECT_EQ(card.borderWidth(), 1.5);
    EXPECT_EQ(big->x(), button->x());
    EXPECT_LT(big->geometry().top(), button->geometry().top());
    // The button keeps its own width, under 200 on this card of 400, instead of being stretched
    // across it.
    EXPECT_LT(button->width(), card.width() / 2);
    // A colour that is passed in replaces the theme's primary colour.
    EXPECT_EQ(CalcResultCard({}, QColor(Qt::red)).accent(), QColor(Qt::red));
}

TEST_F(CalcViewsTest, ViewsFollowAChangeOfTheme)
{
    applyAppearance(Brightness::light, 1.0);
    // The same widget is kept across the change of theme, so it has to restyle itself; a new one
    // would prove nothing.
    CalcWarningLine warning(QStringLiteral("Uyarı"));
    const QString light = AppTheme::current().scheme.error.name();
    EXPECT_TRUE(warning.findChildren<QLabel*>().last()->styleSheet().contains(light));
    applyAppearance(Brightness::dark, 1.0);
    const QString dark = AppTheme::current().scheme.error.name();
    // If both themes had the same error colour, the last check would hold even without any
    // restyling.
    ASSERT_NE(light, dark);
    EXPECT_TRUE(warning.findChildren<QLabel*>().last()->styleSheet().contains(dark));
}

TEST_F(CalcViewsTest, EveryViewOnOnePageInLightAndDarkAndAtLargerText)
{
    // The narrow looks pair the largest text, 1.3, with the smallest width, 360, where wrapping
    // matters the most.
    const struct {
        Brightness brightness;
        double scale;
        QSize size;
        const char* name;
    } looks[] = {
        {Brightness::light, 1.0, {1000, 720}, "calc_views_light"},
        {Brightness::dark, 1.0, {1000, 720}, "calc_views_dark"},
        {Brightness::light, 1.3, {360, 720}, "calc_views_narrow_large_light"},
        {Brightness::dark, 1.3, {360, 720}, "calc_views_narrow_large_dark"},
    };
    for (const auto& look : looks) {
        SCOPED_TRACE(look.name);
        applyAppearance(look.brightness, look.scale);
        // Built anew for each look, after the appearance is in force.
        Gallery page;
        page.resize(look.size);
        page.show();
        QWidget* content = page.content;
        EXPECT_TRUE(test::saveScreenshot(&page, QString::fromLatin1(look.name), 50));
        expectNothingClipped(content, QString::fromLatin1(look.name));
        // The whole column, also what lies below the fold.
        const int width = content->width();
        // Wrapped labels make the height depend on the width, so the height is asked for at the
        // present width. The size hint serves only a content without that dependence.
        const int height = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
        // The width stays as it was, so the line breaks should too, and the height never drops
        // below that of the look.
        page.resize(look.size.width(), std::max(height, look.size.height()));
        test::saveScreenshot(&page, QString::fromLatin1(look.name) + QStringLiteral("_all"), 20);
        // Checked again because the resize lays the column out anew.
        expectNothingClipped(content, QString::fromLatin1(look.name));
    }
}
