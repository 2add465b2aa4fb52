#pragma once
// Driving a calculator screen in tests: typing into a field by its key,
// pressing Enter, reading what the result area shows, and checking that
// nothing is clipped at a given window size and text scale.
#include "common/test_support.h"
#include "widgets/app_theme.h"
#include "widgets/calc_views.h"
#include "widgets/date_picker_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

namespace rudo::test {

// Puts a theme and text scale in force the way the application does.
inline void applyAppearance(Brightness brightness, double scale)
{
    const AppTheme theme = buildAppTheme(brightness);
    AppTheme::setCurrent(theme);
    QApplication::setPalette(theme.palette());
    qApp->setStyleSheet(theme.styleSheet(scale));
    TextScale::apply(scale);
    QCoreApplication::processEvents();
}

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override { applyAppearance(Brightness::light, 1.0); }
    void TearDown() override
    {
        applyAppearance(Brightness::light, 1.0);
        qApp->setStyleSheet(QString());
    }
};

inline CalcNumberField* field(QWidget* screen, const QString& key)
{
    auto* f = screen->findChild<CalcNumberField*>(key);
    EXPECT_NE(f, nullptr) << key.toStdString();
    return f;
}

// Replaces the field's text as typed.
inline void type(QWidget* screen, const QString& key, const QString& text)
{
    CalcNumberField* f = field(screen, key);
    f->lineEdit()->clear();
    QTest::keyClicks(f->lineEdit(), text);
}

inline void pressEnter(QWidget* screen, const QString& key)
{
    QTest::keyClick(field(screen, key)->lineEdit(), Qt::Key_Return);
}

// Widgets added to a shown page appear once the queued show has run.
inline void settle() { QCoreApplication::processEvents(); }

// The texts of the visible labels under root, in creation order.
inline QStringList visibleTexts(QWidget* root)
{
    settle();
    QStringList texts;
    if (!root)
        return texts;
    for (QLabel* l : root->findChildren<QLabel*>())
        if (!l->text().isEmpty() && l->isVisibleTo(root) && l->pixmap().isNull())
            texts << l->text();
    return texts;
}

// The message of the visible error box under root, or empty.
inline QString shownError(QWidget* root)
{
    settle();
    for (CalcErrorBox* box : root->findChildren<CalcErrorBox*>())
        if (box->isVisibleTo(root))
            return box->message();
    return {};
}

inline CalcResultCard* shownResult(QWidget* root)
{
    settle();
    for (CalcResultCard* card : root->findChildren<CalcResultCard*>())
        if (card->isVisibleTo(root))
            return card;
    return nullptr;
}

// Whether every visible label and button lies inside the page and is large
// enough for its text (what expectNothingClipped checks).
inline bool nothingClipped(QWidget* page)
{
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->isVisible() || (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w))
            || w->inherits("QLineEditIconButton"))
            continue;
        const QRect r(w->mapTo(page, QPoint(0, 0)), w->size());
        auto* label = qobject_cast<QLabel*>(w);
        const bool fits = label && label->wordWrap() && !label->text().isEmpty()
                              ? label->height() >= label->heightForWidth(label->width())
                              : w->width() >= w->minimumSizeHint().width();
        if (r.left() < 0 || r.right() > page->width() || !fits)
            return false;
    }
    return true;
}

// Every visible label and button lies inside the page and is large enough for
// its text, once the page's layout has settled.
inline void expectNothingClipped(QWidget* page, const QString& name)
{
    waitFor([page] { return nothingClipped(page); });
    const int width = page->width();
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->isVisible() || (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w)))
            continue;
        // A line edit sizes the buttons of its actions itself.
        if (w->inherits("QLineEditIconButton"))
            continue;
        SCOPED_TRACE((name + QStringLiteral(": ") + w->metaObject()->className() + QLatin1Char(' ') + w->objectName())
                         .toStdString());
        const QRect r(w->mapTo(page, QPoint(0, 0)), w->size());
        EXPECT_GE(r.left(), 0);
        EXPECT_LE(r.right(), width);
        auto* label = qobject_cast<QLabel*>(w);
        if (label && label->wordWrap() && !label->text().isEmpty())
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        else
            EXPECT_GE(w->width(), w->minimumSizeHint().width());
    }
}

// The date picker a screen opened as a window of its own, once it shows;
// nullptr when none shows in time.
inline DatePickerDialog* openDatePicker()
{
    DatePickerDialog* found = nullptr;
    waitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<DatePickerDialog*>(w); d && d->isVisible())
                found = d;
        return found != nullptr;
    });
    return found;
}

// Shows the screen at the size with the scale, checks for clipping and saves
// a picture of the whole scrolled column.
inline void lookAt(QWidget* screen, QSize size, const QString& name)
{
    screen->resize(size);
    screen->show();
    processEventsFor(20);
    EXPECT_TRUE(saveScreenshot(screen, name, 50));
    // Nothing forces the window wider than asked.
    EXPECT_EQ(screen->width(), size.width()) << name.toStdString();
    for (QScrollArea* area : screen->findChildren<QScrollArea*>()) {
        if (!area->isVisible())
            continue;
        QWidget* content = area->widget();
        expectNothingClipped(content, name);
        // The whole column, also what lies below the fold.
        const int height = content->hasHeightForWidth() ? content->heightForWidth(content->width())
                                                        : content->sizeHint().height();
        const int extra = height - area->viewport()->height();
        if (extra > 0) {
            screen->resize(size.width(), size.height() + extra + 40);
            processEventsFor(20);
            saveScreenshot(screen, name + QStringLiteral("_all"), 20);
            expectNothingClipped(content, name);
            screen->resize(size);
        }
    }
}

} // namespace rudo::test
