// A field's message, and the error frame of its control, go as soon as the
// field holds a new value, whether the user or the program put it there; the
// program emptying the field keeps them.
#include "widgets/input_watch.h"
#include "widgets/style_helpers.h"

#include "common/test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace rudo;

namespace {

// A field of the application's own kind: it announces a new value with `changed`.
class PickerField : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    void pick(int value) { emit changed(value); }

signals:
    void changed(int value);
};

struct Shown {
    QWidget page;
    QLabel* message = new QLabel(QStringLiteral("Bu alan zorunludur."), &page);

    bool showing() const { return !message->isHidden() && !message->text().isEmpty(); }
};

} // namespace

TEST(InputWatchTest, TheMessageGoesOnceTheFieldHoldsANewValue)
{
    struct Case {
        const char* name;
        std::function<QWidget*(QWidget*)> make;     // the field, holding a value
        std::function<void(QWidget*)> emptyInCode;  // the program empties it (a reset)
        std::function<void(QWidget*)> fillInCode;   // the program fills it in (a picker, a scan)
        bool fillEndsMessage;                       // whether that counts
        std::function<void(QWidget*)> changeByUser; // a change by the user
        bool framed;                                // its control draws an error frame
    };
    const auto text = [](QWidget* w) { return w->findChild<QLineEdit*>() ? w->findChild<QLineEdit*>() : w; };
    const Case cases[] = {
        {"text field", [](QWidget* p) { return new QLineEdit(QStringLiteral("kod"), p); },
         [&](QWidget* w) { static_cast<QLineEdit*>(text(w))->clear(); },
         [&](QWidget* w) { static_cast<QLineEdit*>(text(w))->setText(QStringLiteral("Ayşe")); }, true,
         [](QWidget* w) { QTest::keyClicks(w, QStringLiteral("Ali")); }, true},
        {"drop-down",
         [](QWidget* p) {
             auto* c = new QComboBox(p);
             c->setPlaceholderText(QStringLiteral("Seçiniz"));
             c->addItems({QStringLiteral("Kadın"), QStringLiteral("Erkek")});
             c->setCurrentIndex(0);
             return c;
         },
         [](QWidget* w) { static_cast<QComboBox*>(w)->setCurrentIndex(-1); },
         [](QWidget* w) { static_cast<QComboBox*>(w)->setCurrentIndex(1); }, true,
         [](QWidget* w) {
             w->setFocus();
             QTest::keyClick(w, Qt::Key_Up);
         },
         true},
        {"check box", [](QWidget* p) { return new QCheckBox(QStringLiteral("Onay"), p); },
         [](QWidget* w) { static_cast<QCheckBox*>(w)->setChecked(false); },
         [](QWidget* w) { static_cast<QCheckBox*>(w)->setChecked(true); }, false,
         [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, w->height() / 2)); }, false},
        {"text field inside a box",
         [](QWidget* p) {
             auto* box = new QWidget(p);
             auto* row = new QHBoxLayout(box);
             row->addWidget(new QLabel(QStringLiteral("Ad"), box));
             row->addWidget(new QLineEdit(QStringLiteral("kod"), box));
             return box;
         },
         [&](QWidget* w) { static_cast<QLineEdit*>(text(w))->clear(); },
         [&](QWidget* w) { static_cast<QLineEdit*>(text(w))->setText(QStringLiteral("x")); }, true,
         [](QWidget* w) { QTest::keyClicks(w->findChild<QLineEdit*>(), QStringLiteral("Ali")); }, true},
        {"own field", [](QWidget* p) { return new PickerField(p); }, [](QWidget*) {},
         [](QWidget* w) { static_cast<PickerField*>(w)->pick(3); }, true,
         [](QWidget* w) { static_cast<PickerField*>(w)->pick(4); }, false},
    };
    for (const Case& c : cases) {
        Shown shown;
        QWidget* field = c.make(&shown.page);
        auto* layout = new QHBoxLayout(&shown.page);
        layout->addWidget(field);
        layout->addWidget(shown.message);
        clearOnInput(field, shown.message);
        shown.page.show();
        test::processEventsFor(5);
        setFieldError(field, true);
        EXPECT_EQ(hasFieldError(field), c.framed) << c.name;

        c.emptyInCode(field);
        EXPECT_TRUE(shown.showing()) << c.name;
        EXPECT_EQ(hasFieldError(field), c.framed) << c.name;
        c.fillInCode(field);
        EXPECT_EQ(shown.showing(), !c.fillEndsMessage) << c.name;
        EXPECT_EQ(hasFieldError(field), c.framed && !c.fillEndsMessage) << c.name;
        shown.message->setText(QStringLiteral("Bu alan zorunludur."));
        shown.message->show();
        setFieldError(field, true);
        c.changeByUser(field);
        EXPECT_FALSE(shown.showing()) << c.name;
        EXPECT_FALSE(hasFieldError(field)) << c.name;
    }

    // In a field of several widgets only the control takes the mark, not its caption.
    QWidget box;
    auto* caption = new QLabel(QStringLiteral("Banka"), &box);
    auto* choice = new QComboBox(&box);
    setFieldError(&box, true);
    EXPECT_TRUE(hasFieldError(choice));
    EXPECT_FALSE(hasFieldError(caption));
    setFieldError(&box, false);
    EXPECT_FALSE(hasFieldError(&box));

    // A text area counts every change of its text.
    Shown area;
    auto* notes = new QPlainTextEdit(&area.page);
    clearOnInput(notes, area.message);
    QTest::keyClicks(notes, QStringLiteral("not"));
    EXPECT_FALSE(area.showing());
}

#include "input_watch_test.moc"
