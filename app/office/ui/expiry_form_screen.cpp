/*
 * Builds the form for one expiry record, fills it from a scanned or typed code, and writes it
 * back. The camera, the search icon and Enter all end in findByBarcode, which splits the code,
 * fills the fields and asks the drug list for the name. The chosen month and year live in m_month
 * and m_year, not in the combo boxes, so code that changes them must also move the boxes. save
 * validates, copies the fields into a record, writes it and closes the page with true, by which
 * the caller knows to reload.
 */
#include "office/ui/expiry_form_screen.h"

#include "core/background_tasks.h"
#include "core/barcode_code.h"
#include "core/tr_date.h"
#include "drugs/paid_drug_repository.h"
#include "drugs/ui/barcode_scan_screen.h"
#include "office/expiry_repository.h"
#include "office/its_barcode.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/input_watch.h"
#include "widgets/material_icons.h"
#include "widgets/save_error.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace rudo {

namespace {

constexpr int kFormWidth = 640;
const QString kHint = QStringLiteral("Kutunun karekodunu okutun: ilaç adı, SKT ve parti numarası kendiliğinden dolar.");

QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    auto* label = textLabel(text, 12, parent, QStringLiteral("muted"));
    return label;
}

// Appends the caption and then the field to the column, so the order of the calls is the order on
// the screen. The key becomes the object name, and the buddy link ties the caption to its field.
QLineEdit* lineField(const QString& key, const QString& label, const QString& text, QWidget* host, QVBoxLayout* column)
{
    auto* caption = fieldLabel(label, host);
    column->addWidget(caption);
    auto* field = new QLineEdit(text, host);
    field->setObjectName(key);
    field->setAccessibleName(label);
    caption->setBuddy(field);
    TextScale::setFont(field, 14);
    column->addWidget(field);
    return field;
}

// Starts hidden, and hidden means no error: nameError and quantityError return an empty text for a
// hidden label, whatever text it still holds.
QLabel* errorLabel(const QString& key, QWidget* host)
{
    auto* label = textLabel({}, 12, host, QStringLiteral("error"));
    label->setObjectName(key);
    label->hide();
    return label;
}

// A label above its field, as one column of a two-field row.
QVBoxLayout* labelledColumn(const QString& label, QWidget* field, QWidget* host)
{
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    auto* caption = fieldLabel(label, host);
    caption->setBuddy(field);
    column->addWidget(caption);
    column->addWidget(field);
    return column;
}

} // namespace

// An existing item supplies the starting values; otherwise the month and year come from now and
// the quantity is 1. The month and year initialisers read m_item and m_now, which works because
// those members are declared before them in the class.
ExpiryFormScreen::ExpiryFormScreen(std::optional<ExpiryItem> item, QDateTime now, QWidget* parent)
    : QWidget(parent), m_item(std::move(item)), m_now(std::move(now)),
      m_month(m_item ? m_item->month : m_now.date().month()), m_year(m_item ? m_item->year : m_now.date().year())
{
    setObjectName(QStringLiteral("expiryFormScreen"));
    // The drug list is needed for the lookup; loading it is a no-op once loaded.
    PaidDrugRepository::instance().ensureLoaded();
    const ColorScheme& s = AppTheme::current().scheme;
    const QString title = m_item ? QStringLiteral("Kaydı Düzenle") : QStringLiteral("SKT Kaydı Ekle");
    setWindowTitle(title);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(title, this));
    ColumnStyle style;
    style.margins = QMargins(16, 16, 16, 24);
    style.spacing = 6;
    style.stretch = 1;
    QVBoxLayout* column = scrollColumn(this, kFormWidth, style);
    QWidget* host = column->parentWidget();

    // 1. The barcode, with the camera and the lookup at its end.
    m_barcode = lineField(QStringLiteral("exp-barcode"), QStringLiteral("Barkod / İTS karekodu (isteğe bağlı)"),
                          m_item ? m_item->barcode : QString(), host, column);
    QAction* scan = m_barcode->addAction(MaterialIcons::icon(QStringLiteral("qr_code_scanner"), s.primary, 20),
                                         QLineEdit::TrailingPosition);
    scan->setObjectName(QStringLiteral("exp-scan"));
    scan->setToolTip(QStringLiteral("Kamerayla karekod okut"));
    connect(scan, &QAction::triggered, this,
            [this] { startDetached(scanWithCamera(), QStringLiteral("ExpiryFormScreen.camera")); });
    QAction* lookup = m_barcode->addAction(MaterialIcons::icon(QStringLiteral("search"), s.primary, 20),
                                           QLineEdit::TrailingPosition);
    lookup->setObjectName(QStringLiteral("exp-lookup"));
    lookup->setToolTip(QStringLiteral("İlaç Veritabanı'nda ara"));
    connect(lookup, &QAction::triggered, this, &ExpiryFormScreen::findByBarcode);
    connect(m_barcode, &QLineEdit::returnPressed, this, &ExpiryFormScreen::findByBarcode);
    // Needs m_barcode to exist, since eventFilter recognises the field by comparing pointers.
    m_barcode->installEventFilter(this);
    m_barcodeHelp = textLabel(kHint, 12, host, QStringLiteral("muted"));
    m_barcodeHelp->setObjectName(QStringLiteral("exp-barcode-help"));
    column->addWidget(m_barcodeHelp);
    column->addSpacing(6);

    // 2. The name.
    m_name = lineField(QStringLiteral("exp-name"), QStringLiteral("Ürün adı"), m_item ? m_item->name : QString(), host,
                       column);
    m_nameError = errorLabel(QStringLiteral("exp-name-error"), host);
    column->addWidget(m_nameError);
    clearOnInput(m_name, m_nameError);
    column->addSpacing(6);

    // 3. Month and year side by side.
    m_monthBox = new QComboBox(host);
    m_monthBox->setObjectName(QStringLiteral("exp-month"));
    m_monthBox->setAccessibleName(QStringLiteral("SKT ay"));
    for (int m = 1; m <= 12; ++m)
        m_monthBox->addItem(pad2(m), m);
    // The index is the month minus one, so March (3) selects index 2. The clamp keeps a stored
    // month outside 1 to 12 from producing an index the box does not have.
    m_monthBox->setCurrentIndex(std::clamp(m_month, 1, 12) - 1);
    TextScale::setFont(m_monthBox, 14);
    styleFilledComboBox(m_monthBox);
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so code that
    // moves the box has to set m_month itself, as findByBarcode does.
    connect(m_monthBox, &QComboBox::activated, this,
            [this](int index) { m_month = m_monthBox->itemData(index).toInt(); });
    m_yearBox = new QComboBox(host);
    m_yearBox->setObjectName(QStringLiteral("exp-year"));
    m_yearBox->setAccessibleName(QStringLiteral("SKT yıl"));
    TextScale::setFont(m_yearBox, 14);
    styleFilledComboBox(m_yearBox);
    connect(m_yearBox, &QComboBox::activated, this, [this](int index) { m_year = m_yearBox->itemData(index).toInt(); });
    fillYears();
    auto* dateRow = new QHBoxLayout;
    dateRow->setSpacing(12);
    dateRow->addLayout(labelledColumn(QStringLiteral("SKT ay"), m_monthBox, host), 1);
    dateRow->addLayout(labelledColumn(QStringLiteral("SKT yıl"), m_yearBox, host), 1);
    column->addLayout(dateRow);
    column->addSpacing(6);

    // 4. Quantity and lot side by side.
    m_quantity = new QLineEdit(m_item ? QString::number(m_item->quantity) : QStringLiteral("1"), host);
    m_quantity->setObjectName(QStringLiteral("exp-quantity"));
    m_quantity->setAccessibleName(QStringLiteral("Adet"));
    m_quantity->setInputMethodHints(Qt::ImhDigitsOnly);
    TextScale::setFont(m_quantity, 14);
    m_lot = new QLineEdit(m_item ? m_item->lot : QString(), host);
    m_lot->setObjectName(QStringLiteral("exp-lot"));
    m_lot->setAccessibleName(QStringLiteral("Lot / seri no"));
    TextScale::setFont(m_lot, 14);
    auto* amountRow = new QHBoxLayout;
    amountRow->setSpacing(12);
    QVBoxLayout* quantityColumn = labelledColumn(QStringLiteral("Adet"), m_quantity, host);
    m_quantityError = errorLabel(QStringLiteral("exp-quantity-error"), host);
    quantityColumn->addWidget(m_quantityError);
    clearOnInput(m_quantity, m_quantityError);
    QVBoxLayout* lotColumn = labelledColumn(QStringLiteral("Lot / seri no"), m_lot, host);
    // The quantity column grows when its error appears; the stretch takes up that height here, so
    // the lot field stays level with the quantity field.
    lotColumn->addStretch(1);
    amountRow->addLayout(quantityColumn, 1);
    amountRow->addLayout(lotColumn, 1);
    column->addLayout(amountRow);
    column->addSpacing(6);

    // 5. and 6. Place and note.
    m_location = lineField(QStringLiteral("exp-location"), QStringLiteral("Raf / konum"),
                           m_item ? m_item->location : QString(), host, column);
    column->addSpacing(6);
    column->addWidget(fieldLabel(QStringLiteral("Not"), host));
    m_note = new QPlainTextEdit(m_item ? m_item->note : QString(), host);
    m_note->setObjectName(QStringLiteral("exp-note"));
    m_note->setAccessibleName(QStringLiteral("Not"));
    m_note->setTabChangesFocus(true);
    TextScale::setFont(m_note, 14);
    // Room for two lines plus a fixed 18 pixels. It is measured after the font is set, because the
    // line spacing depends on the text scale.
    m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 2 + 18);
    column->addWidget(m_note);

    column->addSpacing(14);
    m_save = themedFilledButton(QStringLiteral("Kaydet"), host);
    m_save->setObjectName(QStringLiteral("exp-save"));
    // The object name is the field's key, so the filled look is given here.
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
                                         " padding: 14px 24px; font-weight: 600; }"
                                         "QPushButton:hover { background: %3; }"
                                         "QPushButton:disabled { background: %4; color: %5; }")
                              .arg(rgb(s.primary), rgb(s.onPrimary), rgb(s.primary.lighter(115)),
                                   rgba(s.onSurface, 0.12), rgba(s.onSurface, 0.38)));
    m_save->setIcon(MaterialIcons::icon(QStringLiteral("save"), s.onPrimary, 18));
    connect(m_save, &QPushButton::clicked, this, &ExpiryFormScreen::save);
    column->addWidget(m_save);
    column->addStretch(1);
}

bool ExpiryFormScreen::eventFilter(QObject* watched, QEvent* event)
{
    // A reader types the group separator of a tracking code as Ctrl+]; the line
    // edit drops control characters, so it is inserted here.
    if (watched == m_barcode && event->type() == QEvent::KeyPress) {
        // Two tests, because the separator can arrive as the key's text or just as the bracket key
        // with Ctrl held. Returning true stops the line edit from handling the same key again.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->text() == QString(QChar(kGs1Separator))
            || (key->key() == Qt::Key_BracketRight && (key->modifiers() & Qt::ControlModifier))) {
            m_barcode->insert(QString(QChar(kGs1Separator)));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Offers ten years, from last year to eight years ahead: with now in 2026 that is 2025 to 2034. A
// selected year outside the range, such as 2040 or 2020, is appended at the end so that it can be
// shown and kept. The blocker silences the box's signals while it is emptied and refilled.
void ExpiryFormScreen::fillYears()
{
    const QSignalBlocker block(m_yearBox);
    m_yearBox->clear();
    const int base = m_now.date().year();
    for (int y = base - 1; y <= base + 8; ++y)
        m_yearBox->addItem(QString::number(y), y);
    if (m_yearBox->findData(m_year) < 0)
        m_yearBox->addItem(QString::number(m_year), m_year);
    m_yearBox->setCurrentIndex(m_yearBox->findData(m_year));
}

QString ExpiryFormScreen::barcodeHelpText() const { return m_barcodeHelp->text(); }
// Asks isHidden and not isVisible, because a label also counts as not visible while the form
// itself is not shown.
QString ExpiryFormScreen::nameError() const { return m_nameError->isHidden() ? QString() : m_nameError->text(); }
QString ExpiryFormScreen::quantityError() const
{
    return m_quantityError->isHidden() ? QString() : m_quantityError->text();
}

std::optional<QString> ExpiryFormScreen::validateName(const QString& text)
{
    // Spaces at the ends do not count, so " A " has length 1 and is refused.
    if (text.trimmed().size() < 2)
        return QStringLiteral("Ürün adı en az 2 karakter olmalı.");
    return std::nullopt;
}

std::optional<QString> ExpiryFormScreen::validateQuantity(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    // The ok flag turns false for empty text, letters and numbers too large for an int, so
    // "99999999999" is refused like "abc". The range then refuses 0 and 100001.
    const int n = t.toInt(&ok);
    // Digits only (an optional plus sign aside): "1,5", "1.5" and " " are refused.
    if (!ok || n < 1 || n > 100000)
        return QStringLiteral("Adet 1 ile 100000 arasında olmalı.");
    return std::nullopt;
}

void ExpiryFormScreen::showMessage() { m_barcodeHelp->setText(m_message.value_or(kHint)); }

// Fills the form in steps and collects in notes what came from the code. For a code with expiry
// 3/2027 and lot AB1 whose product is not in the drug list, the message reads "Karekoddan alındı:
// SKT 03/2027, parti AB1. Barkod İlaç Veritabanı'nda yok; adı elle yazın." An empty field changes
// nothing, not even the earlier message.
void ExpiryFormScreen::findByBarcode()
{
    const QString code = m_barcode->text().trimmed();
    if (code.isEmpty())
        return;
    const ItsCode its = parseItsCode(code);
    QStringList notes;
    if (its.barcode)
        m_barcode->setText(*its.barcode);
    // The expiry in the code replaces the month and year chosen before. Both members are set
    // first, because fillYears reads m_year and adds it to the list if it is missing.
    if (its.hasExpiry()) {
        m_month = *its.expiryMonth;
        m_year = *its.expiryYear;
        m_monthBox->setCurrentIndex(m_month - 1);
        fillYears();
        notes << QStringLiteral("SKT ") + pad2(m_month) + QLatin1Char('/') + QString::number(m_year);
    }
    // A lot already typed is kept, and then the message does not mention the code's lot either.
    if (its.lot && m_lot->text().trimmed().isEmpty()) {
        m_lot->setText(*its.lot);
        notes << QStringLiteral("parti ") + *its.lot;
    }
    // Reads the field again and not code: the field now holds the product's barcode if the parser
    // found one, otherwise the text as entered.
    const std::optional<PaidDrug> drug = PaidDrugRepository::instance().lookupBarcode(m_barcode->text().trimmed());
    if (drug) {
        // A hit overwrites the name and puts the drug list's own spelling of the barcode into the
        // field.
        m_name->setText(drug->name);
        m_barcode->setText(drug->barcode);
        m_message = QStringLiteral("Bulundu: ") + drug->name;
        if (!notes.isEmpty())
            *m_message += QStringLiteral(" · karekoddan alındı: ") + notes.join(QStringLiteral(", "));
    } else if (!notes.isEmpty()) {
        m_message = QStringLiteral("Karekoddan alındı: ") + notes.join(QStringLiteral(", "))
                    + QStringLiteral(". Barkod İlaç Veritabanı'nda yok; adı elle yazın.");
    } else {
        m_message = QStringLiteral("Bu barkod İlaç Veritabanı'nda bulunamadı; adı elle yazın.");
    }
    showMessage();
}

QCoro::Task<> ExpiryFormScreen::scanWithCamera()
{
    // The form can be destroyed while the camera page is open. After the co_await, members are
    // reached through self, which is null in that case.
    QPointer<ExpiryFormScreen> self(this);
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    const QVariant result = co_await shell->push(new CameraScanPage);
    // A result that is not a text leaves the form untouched.
    if (!self || result.typeId() != QMetaType::QString)
        co_return;
    self->m_barcode->setText(result.toString());
    self->findByBarcode();
}

void ExpiryFormScreen::save()
{
    // Both checks run before either can stop the save, so a bad name and a bad quantity are
    // reported together.
    const std::optional<QString> nameProblem = validateName(m_name->text());
    const std::optional<QString> quantityProblem = validateQuantity(m_quantity->text());
    showFieldMessage(m_name, m_nameError, nameProblem.value_or(QString()));
    showFieldMessage(m_quantity, m_quantityError, quantityProblem.value_or(QString()));
    if (nameProblem || quantityProblem)
        return;

    // An edit starts from a copy of the stored item, so the fields this form does not show, such
    // as the id, addedAt and resolution, survive. Below this line new and edited records take the
    // same path.
    ExpiryItem record = m_item ? *m_item : ExpiryRepository::newItem(m_month, m_name->text().trimmed(), m_year);
    record.name = m_name->text().trimmed();
    record.barcode = m_barcode->text().trimmed();
    record.lot = m_lot->text().trimmed();
    // The conversion cannot fail here, because validateQuantity has just accepted the same text.
    record.quantity = m_quantity->text().trimmed().toInt();
    record.year = m_year;
    record.month = m_month;
    record.location = m_location->text().trimmed();
    record.note = m_note->toPlainText().trimmed();
    // On a failed write the form stays open with its inputs, so the user can try again.
    if (!guardedWriteSync(this, [record] { ExpiryRepository().save(record); }))
        return;
    // A new record keeps its id if it is saved again before the form closes.
    m_item = record;
    // ExpiryScreen::edit waits for this value and rebuilds its list when it is true.
    AppShell::popPageOf(this, true);
}

} // namespace rudo
