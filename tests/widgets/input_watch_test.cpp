// A field's message goes as soon as the user changes the field.
#include "widgets/input_watch.h"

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

TEST(InputWatchTest, TheMessageGoesWhenTheUserChangesTheField)
{
    struct Case {
        const char* name;
        std::function<QWidget*(QWidget*)> make;     // the field
        std::function<void(QWidget*)> setInCode;    // a change by the program
        std::function<void(QWidget*)> changeByUser; // a change by the user
    };
    const Case cases[] = {
        {"text field", [](QWidget* p) { return new QLineEdit(p); },
         [](QWidget* w) { static_cast<QLineEdit*>(w)->setText(QStringLiteral("kod")); },
         [](QWidget* w) { QTest::keyClicks(w, QStringLiteral("Ayse")); }},
        {"drop-down",
         [](QWidget* p) {
             auto* c = new QComboBox(p);
             c->addItems({QStringLiteral("Seçiniz"), QStringLiteral("Kadın"), QStringLiteral("Erkek")});
             return c;
         },
         [](QWidget* w) { static_cast<QComboBox*>(w)->setCurrentIndex(1); },
         [](QWidget* w) {
             w->setFocus();
             QTest::keyClick(w, Qt::Key_Down);
         }},
        {"check box", [](QWidget* p) { return new QCheckBox(QStringLiteral("Onay"), p); },
         [](QWidget* w) { static_cast<QCheckBox*>(w)->setChecked(true); },
         [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, w->height() / 2)); }},
        {"text field inside a box",
         [](QWidget* p) {
             auto* box = new QWidget(p);
             auto* row = new QHBoxLayout(box);
             row->addWidget(new QLabel(QStringLiteral("Ad"), box));
             row->addWidget(new QLineEdit(box));
             return box;
         },
         [](QWidget* w) { w->findChild<QLineEdit*>()->setText(QStringLiteral("x")); },
         [](QWidget* w) { QTest::keyClicks(w->findChild<QLineEdit*>(), QStringLiteral("Ali")); }},
        {"own field", [](QWidget* p) { return new PickerField(p); }, [](QWidget*) {},
         [](QWidget* w) { static_cast<PickerField*>(w)->pick(3); }},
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

        // Filling a field in code (an edited record's values) keeps the message.
        c.setInCode(field);
        EXPECT_TRUE(shown.showing()) << c.name;
        c.changeByUser(field);
        EXPECT_FALSE(shown.showing()) << c.name;
    }

    // A text area counts every change of its text.
    Shown area;
    auto* notes = new QPlainTextEdit(&area.page);
    clearOnInput(notes, area.message);
    QTest::keyClicks(notes, QStringLiteral("not"));
    EXPECT_FALSE(area.showing());
}

#include "input_watch_test.moc"
