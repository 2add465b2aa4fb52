/*
 * Shows the form that creates a court case record or edits a stored one, and saves it with an
 * optional document. The constructor fills m_record and builds the fields from it. The combo boxes
 * and the date write back to m_record as soon as the user chooses, while the text fields are read
 * only when save() runs. The document is tracked apart, as picked bytes, a name and a removal
 * flag, and updateDocumentViews() must follow a change to them. Picking and saving are coroutines
 * that check a QPointer after waiting, since the screen may be gone. A successful save closes the
 * page with the stored item as its result, which resultItem() unpacks.
 */
#include "central/ui/legal_case_form_screen.h"

#include "central/legal_case_service.h"
#include "central/ui/growing_text_edit.h"
#include "core/app_errors.h"
#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "core/size_text.h"
#include "core/tr_date.h"
#include "system/usage_service.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/file_dialogs.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace rudo {
namespace {

constexpr int kFormWidth = 720;
// A multi-line field grows this many lines beyond its start.
constexpr int kGrowLines = 6;

QLabel* caseFieldLabel(const QString& text, QWidget* parent)
{
    auto* label = textLabel(text, 12.5, parent, QStringLiteral("muted"));
    return label;
}

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = textLabel(text, 16, parent);
    TextScale::setFont(label, 16, QFont::Bold);
    return label;
}

// A filled button whose look does not hang on its object name (the name is its key).
QPushButton* keyedFilledButton(const QString& text, const QString& icon, const QString& key, QWidget* parent)
{
    const ColorScheme& s = AppTheme::current().scheme;
    auto* button = new QPushButton(text, parent);
    button->setObjectName(key);
    button->setIcon(MaterialIcons::icon(icon, s.onPrimary, 18));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(48);
    TextScale::setFont(button, 14, QFont::DemiBold);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
                                         " padding: 10px 24px; }"
                                         "QPushButton:disabled { background: %3; color: %4; }")
                              .arg(rgb(s.primary), rgb(s.onPrimary), rgba(s.onSurface, 0.12), rgba(s.onSurface, 0.38)));
    return button;
}

QPushButton* keyedOutlinedButton(const QString& text, const QString& icon, const QString& key, QWidget* parent)
{
    const ColorScheme& s = AppTheme::current().scheme;
    auto* button = new QPushButton(text, parent);
    button->setObjectName(key);
    button->setIcon(MaterialIcons::icon(icon, s.primary, 18));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    TextScale::setFont(button, 14, QFont::DemiBold);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                                         " border-radius: 12px; padding: 8px 18px; }"
                                         "QPushButton:disabled { color: %3; border-color: %3; }")
                              .arg(rgb(s.primary), rgb(s.outline), rgba(s.onSurface, 0.38)));
    return button;
}

// Without a snack bar host around the context the message is silently dropped.
void showSnack(QWidget* context, const QString& text)
{
    if (SnackBarHost* host = SnackBarHost::of(context))
        host->showMessage(text);
}

} // namespace

LegalCaseFormScreen::LegalCaseFormScreen(std::optional<ContentItem> item, std::optional<LegalCase> initial,
                                         QWidget* parent)
    : QWidget(parent), m_item(std::move(item))
{
    setObjectName(QStringLiteral("legalCaseForm"));
    // The item's own note wins, then the initial case, then a blank record. If the note cannot be
    // parsed, the form opens with the initial case or empty, yet m_item stays set, so save() still
    // passes that item on.
    std::optional<LegalCase> read;
    if (m_item)
        read = LegalCase::tryParse(m_item->noteText.value_or(QString()), m_item->title);
    m_record = read ? *read : initial ? *initial : LegalCase{};
    const ColorScheme& s = AppTheme::current().scheme;

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(
        new AppBar(m_item ? QStringLiteral("Dava Kaydını Düzenle") : QStringLiteral("Yeni Dava Kaydı"), this));
    ColumnStyle style;
    style.margins = QMargins(16, 16, 16, 24);
    style.spacing = 6;
    QVBoxLayout* column = scrollColumn(this, kFormWidth, style);
    // The fields are created as children of the widget that holds the column, so they scroll with
    // it.
    QWidget* host = column->parentWidget();

    auto* notice = textLabel(QStringLiteral("Kişisel verileri (taraf adı, T.C. kimlik no, adres, hasta bilgisi) "
                                            "yayımlamadan önce anonimleştirin: \"A.B.\" gibi baş harfler ya da "
                                            "\"Davacı eczacı\" kullanın."),
                             13, host);
    notice->setObjectName(QStringLiteral("lc-notice"));
    notice->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 12px; }")
                              .arg(rgb(s.primaryContainer), rgb(s.onPrimaryContainer)));
    column->addWidget(notice);
    column->addSpacing(12);

    column->addWidget(heading(QStringLiteral("Künye"), host));
    column->addSpacing(4);
    column->addWidget(caseFieldLabel(QStringLiteral("Dava türü (kayıt bu başlığın altına konur)"), host));
    m_type = new QComboBox(host);
    m_type->setObjectName(QStringLiteral("lc-type"));
    TextScale::setFont(m_type, 14);
    // A type that is not among the standard ones is appended, so that an existing record shows its
    // own value instead of another. With three standard types it becomes the fourth entry, at
    // index 3.
    QStringList types = LegalCase::caseTypes();
    if (!m_record.caseType.isEmpty() && !types.contains(m_record.caseType))
        types << m_record.caseType;
    m_type->addItems(types);
    // An empty type (read from a note) is kept until the user chooses one.
    m_type->setCurrentIndex(static_cast<int>(std::max<qsizetype>(0, types.indexOf(m_record.caseType))));
    styleFilledComboBox(m_type);
    // The signal activated comes only from the user, not from setCurrentIndex() above, and also
    // when the entry already shown is chosen again. That matters for an empty type: indexOf()
    // gives -1, max() makes it 0 and the box shows the first entry while m_record stays empty, so
    // picking that same entry must still store it.
    connect(m_type, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            m_record.caseType = m_type->itemText(index);
    });
    column->addWidget(m_type);

    lineField(QStringLiteral("title"), QStringLiteral("Başlık (boşsa mahkeme ve karar numarasından üretilir)"), column);
    lineField(QStringLiteral("court"), QStringLiteral("Mahkeme / yargı mercii"), column);
    // Sits directly under the court field and stays hidden until validate() finds that field
    // blank.
    m_courtError = textLabel(QStringLiteral("Mahkeme zorunlu"), 12, host, QStringLiteral("error"));
    m_courtError->setObjectName(QStringLiteral("lc-court-error"));
    m_courtError->hide();
    column->addWidget(m_courtError);

    // Docket and decision numbers side by side.
    auto* numbers = new QHBoxLayout;
    numbers->setSpacing(12);
    for (const auto& [name, label] : {std::pair{QStringLiteral("caseNo"), QStringLiteral("Esas no")},
                                      std::pair{QStringLiteral("decisionNo"), QStringLiteral("Karar no")}}) {
        // This layout has no parent widget while lineField() fills it; its fields reach their
        // final parent when the numbers row is added to the column. Equal stretch gives both
        // halves the same width.
        auto* part = new QVBoxLayout;
        part->setSpacing(6);
        lineField(name, label, part);
        numbers->addLayout(part, 1);
    }
    column->addLayout(numbers);

    column->addSpacing(8);
    column->addWidget(caseFieldLabel(QStringLiteral("Karar tarihi"), host));
    m_date = keyedOutlinedButton(QString(), QStringLiteral("event"), QStringLiteral("lc-date"), host);
    // The button's text is only the date or a prompt, so the description tells assistive tools
    // what the date stands for.
    m_date->setAccessibleDescription(QStringLiteral("Karar tarihi"));
    connect(m_date, &QPushButton::clicked, this,
            [this] { startDetached(pickDecisionDate(), QStringLiteral("LegalCaseFormScreen.date")); });
    column->addWidget(m_date, 0, Qt::AlignLeft);
    updateDateLabel();

    column->addSpacing(8);
    column->addWidget(caseFieldLabel(QStringLiteral("Sonuç"), host));
    m_result = new QComboBox(host);
    m_result->setObjectName(QStringLiteral("lc-result"));
    TextScale::setFont(m_result, 14);
    // As with the type, an unlisted result is kept by appending it.
    QStringList results = LegalCase::caseResults();
    if (!m_record.result.isEmpty() && !results.contains(m_record.result))
        results << m_record.result;
    m_result->addItems(results);
    // There is no fallback to 0 here, unlike for the type: an empty result that is not in the list
    // gives -1, and the box then shows no choice instead of suggesting an outcome nobody entered.
    m_result->setCurrentIndex(static_cast<int>(results.indexOf(m_record.result)));
    styleFilledComboBox(m_result);
    connect(m_result, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            m_record.result = m_result->itemText(index);
    });
    column->addWidget(m_result);

    // textArea() returns the editor, but its parent is the box that also holds the label, and that
    // box is what belongs in the column.
    column->addWidget(textArea(QStringLiteral("parties"), QStringLiteral("Taraflar (anonim)"), 2)->parentWidget());

    column->addSpacing(12);
    column->addWidget(heading(QStringLiteral("İçerik"), host));
    // Each entry holds the field's name, its label and its starting height in lines. The name ties
    // three places together: the table of initial values in textArea(), the lookup in text() and
    // the assignments in save(). A name changed in just one of them would give a field that starts
    // empty or is saved as empty text.
    const std::tuple<QString, QString, int> areas[] = {
        {QStringLiteral("subject"), QStringLiteral("Konu / uyuşmazlık"), 2},
        {QStringLiteral("summary"), QStringLiteral("Olay özeti"), 4},
        {QStringLiteral("reasoning"), QStringLiteral("Gerekçe ve hukuki değerlendirme"), 5},
        {QStringLiteral("legislation"), QStringLiteral("İlgili mevzuat (kanun/yönetmelik maddeleri)"), 2},
        {QStringLiteral("takeaways"), QStringLiteral("Eczacı için sonuç (mahkeme ne dedi, neye dayandı — yorumsuz)"),
         4},
        {QStringLiteral("source"), QStringLiteral("Kaynak (UYAP emsal, Yargıtay/Danıştay, yayın, tarih)"), 2},
    };
    for (const auto& [name, label, lines] : areas)
        column->addWidget(textArea(name, label, lines)->parentWidget());

    column->addSpacing(12);
    column->addWidget(heading(QStringLiteral("Karar belgesi"), host));
    column->addWidget(textLabel(QStringLiteral("Belge veritabanına yüklenir; veri paketi ve yedekle diğer cihazlara "
                                               "taşınır."),
                                12, host, QStringLiteral("muted")));
    m_document = new QFrame(host);
    m_document->setObjectName(QStringLiteral("lc-doc"));
    // The selector names the frame, since the labels inside are QFrames too and would otherwise
    // take on the background and rounded corners themselves.
    m_document->setStyleSheet(
        QStringLiteral("QFrame#lc-doc { background: %1; border-radius: 10px; }").arg(rgb(s.surfaceContainerHigh)));
    auto* docRow = new QHBoxLayout(m_document);
    docRow->setContentsMargins(12, 8, 6, 8);
    docRow->setSpacing(12);
    docRow->addWidget(MaterialIcons::label(QStringLiteral("attach_file"), scaled(22), s.onSurface, m_document));
    auto* docTexts = new QVBoxLayout;
    docTexts->setSpacing(0);
    m_documentTitle = textLabel({}, 14, m_document);
    m_documentTitle->setObjectName(QStringLiteral("lc-doc-title"));
    docTexts->addWidget(m_documentTitle);
    m_documentSubtitle = textLabel({}, 12, m_document, QStringLiteral("muted"));
    m_documentSubtitle->setObjectName(QStringLiteral("lc-doc-subtitle"));
    docTexts->addWidget(m_documentSubtitle);
    docRow->addLayout(docTexts, 1);
    m_documentRemove = new QToolButton(m_document);
    m_documentRemove->setObjectName(QStringLiteral("lc-doc-remove"));
    m_documentRemove->setToolTip(QStringLiteral("Belgeyi kaldır"));
    m_documentRemove->setAccessibleName(QStringLiteral("Belgeyi kaldır"));
    m_documentRemove->setIcon(MaterialIcons::icon(QStringLiteral("close"), s.onSurfaceVariant, 20));
    m_documentRemove->setAutoRaise(true);
    m_documentRemove->setCursor(Qt::PointingHandCursor);
    // One click drops a newly picked file and also marks the stored one for removal, so after
    // replacing a stored document it leaves none rather than going back to the old one. Nothing is
    // deleted yet; the flag takes effect only through save().
    connect(m_documentRemove, &QToolButton::clicked, this, [this] {
        m_pickedBytes.reset();
        m_pickedName.reset();
        m_removeDocument = true;
        updateDocumentViews();
    });
    docRow->addWidget(m_documentRemove);
    column->addWidget(m_document);
    m_pick = keyedOutlinedButton(QString(), QStringLiteral("upload"), QStringLiteral("lc-pick"), host);
    connect(m_pick, &QPushButton::clicked, this,
            [this] { startDetached(pickDocument(), QStringLiteral("LegalCaseFormScreen.pick")); });
    column->addWidget(m_pick, 0, Qt::AlignLeft);
    // Must come after the document row and m_pick exist, because it sets the texts and visibility
    // of all of them.
    updateDocumentViews();

    column->addSpacing(16);
    m_save = keyedFilledButton(QStringLiteral("Kaydet"), QStringLiteral("check"), QStringLiteral("lc-save"), host);
    connect(m_save, &QPushButton::clicked, this,
            [this] { startDetached(save(), QStringLiteral("LegalCaseFormScreen.save")); });
    column->addWidget(m_save);
    column->addStretch(1);
}

QLineEdit* LegalCaseFormScreen::lineField(const QString& name, const QString& label, QVBoxLayout* column)
{
    // A layout that is not yet inside a widget has no parent widget, as with the docket and
    // decision numbers. The field then starts as a child of this screen, and Qt moves it to the
    // right parent once the layout is added to the outer one.
    QWidget* host = column->parentWidget() ? column->parentWidget() : this;
    column->addSpacing(8);
    column->addWidget(caseFieldLabel(label, host));
    auto* field = new QLineEdit(host);
    field->setObjectName(QStringLiteral("lc-") + name);
    field->setAccessibleName(label);
    TextScale::setFont(field, 14);
    column->addWidget(field);
    // text() and validate() find the field again under this name.
    m_lines.insert(name, field);
    const QHash<QString, QString> initial = {{QStringLiteral("title"), m_record.title},
                                             {QStringLiteral("court"), m_record.court},
                                             {QStringLiteral("caseNo"), m_record.caseNo},
                                             {QStringLiteral("decisionNo"), m_record.decisionNo}};
    // A name missing from the table gives an empty string, so a new field also needs an entry
    // there.
    field->setText(initial.value(name));
    return field;
}

QPlainTextEdit* LegalCaseFormScreen::textArea(const QString& name, const QString& label, int lines)
{
    // The label sits on top; the field starts `lines` high and grows by six more.
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(6);
    column->addWidget(caseFieldLabel(label, box));
    // For the summary, which starts at 4 lines, the upper bound is 4 + 6 = 10.
    auto* field = new GrowingTextEdit(lines, lines + kGrowLines, box);
    field->setObjectName(QStringLiteral("lc-") + name);
    field->setAccessibleName(label);
    TextScale::setFont(field, 14);
    const QHash<QString, QString> initial = {{QStringLiteral("parties"), m_record.parties},
                                             {QStringLiteral("subject"), m_record.subject},
                                             {QStringLiteral("summary"), m_record.summary},
                                             {QStringLiteral("reasoning"), m_record.reasoning},
                                             {QStringLiteral("legislation"), m_record.legislation},
                                             {QStringLiteral("takeaways"), m_record.takeaways},
                                             {QStringLiteral("source"), m_record.source}};
    // Set as plain text, so markup in a stored record stays visible as typed.
    field->setPlainText(initial.value(name));
    column->addWidget(field);
    m_areas.insert(name, field);
    return field;
}

// Looks in the single-line fields first, then in the multi-line ones; a missing key yields a null
// pointer and so moves on. A name known to neither gives an empty string without any error, so a
// misspelt one goes unnoticed.
QString LegalCaseFormScreen::text(const QString& name) const
{
    if (const QLineEdit* line = m_lines.value(name))
        return line->text();
    if (const QPlainTextEdit* area = m_areas.value(name))
        return area->toPlainText();
    return {};
}

void LegalCaseFormScreen::updateDateLabel()
{
    // The date is optional, and a record without one shows the prompt instead.
    m_date->setText(m_record.decisionDate ? formatDateLong(m_record.decisionDate->startOfDay())
                                          : QStringLiteral("Seçiniz"));
}

void LegalCaseFormScreen::updateDocumentViews()
{
    // A stored document counts only if the item has both a file id and a file name and the user
    // has not removed it. A freshly picked file is shown whatever the stored state is.
    const bool stored = m_item && m_item->fileId && !m_item->fileId->isEmpty() && m_item->fileName
                        && !m_item->fileName->isEmpty() && !m_removeDocument;
    const bool shown = m_pickedBytes.has_value() || stored;
    m_document->setVisible(shown);
    // The picked file takes precedence over the stored one, as it will replace it on saving. The
    // other branches also run while the row is hidden, for instance after a removal, where their
    // texts are not seen.
    if (m_pickedBytes) {
        m_documentTitle->setText(m_pickedName.value_or(QStringLiteral("Belge")));
        m_documentSubtitle->setText(fileSizeText(m_pickedBytes->size()) + QStringLiteral(" · kaydedilince yüklenecek"));
    } else if (m_item && m_item->fileName && !m_item->fileName->isEmpty()) {
        m_documentTitle->setText(*m_item->fileName);
        m_documentSubtitle->setText(QStringLiteral("Kayıtlı belge"));
    } else {
        m_documentTitle->setText(QStringLiteral("Belge"));
        m_documentSubtitle->setText(QStringLiteral("Kayıtlı belge"));
    }
    m_pick->setText(shown ? QStringLiteral("Belgeyi değiştir") : QStringLiteral("Karar belgesi yükle"));
}

// The flag is what save() checks to refuse a second run; disabling the button only makes that
// visible.
void LegalCaseFormScreen::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setEnabled(!saving);
}

// The court is the only required field. A text of blanks alone fails, but the trimming serves just
// this test: save() takes the text as typed. The error mark is refreshed here, so it stays until
// the next attempt to save.
bool LegalCaseFormScreen::validate()
{
    QLineEdit* court = m_lines.value(QStringLiteral("court"));
    const bool ok = !court->text().trimmed().isEmpty();
    m_courtError->setVisible(!ok);
    setFieldError(court, !ok);
    return ok;
}

QCoro::Task<> LegalCaseFormScreen::pickDecisionDate()
{
    // Taken before the wait, because the screen may be destroyed while the picker is open and this
    // would then dangle. After the wait only self is used.
    QPointer<LegalCaseFormScreen> self(this);
    // Serves twice: as the starting date when the record has none, and as the upper bound, so that
    // a decision cannot be dated in the future.
    const QDate today = TrClock::now().date();
    const QDate initial = m_record.decisionDate.value_or(today);
    const QDate first(1950, 1, 1);
    const QString help = QStringLiteral("Karar tarihi");
    const std::optional<QDate> picked = co_await pickDate(this, initial, first, today, help);
    // Cancelling the picker leaves the earlier date as it was.
    if (!self || !picked)
        co_return;
    self->m_record.decisionDate = *picked;
    self->updateDateLabel();
}

QCoro::Task<> LegalCaseFormScreen::pickDocument()
{
    QPointer<LegalCaseFormScreen> self(this);
    const PickFileRequest request;
    const std::optional<PickedFile> picked = co_await pickSingleFile(request);
    if (!self || !picked)
        co_return;
    // A file known to be too large is not read at all.
    const bool tooLarge = !picked->path.isEmpty() && QFileInfo(picked->path).size() > kMaxFileBytes;
    QByteArray bytes;
    // Only a file with a path can be measured beforehand. One without a path is read first and
    // then caught by the size check on the bytes below.
    if (!tooLarge) {
        try {
            bytes = picked->readAll();
        } catch (const std::exception&) {
            // File errors may contain a full path, so the text goes through maskHomeDir before it
            // is shown. The earlier choice is untouched, since the members are set only after a
            // complete read.
            showSnack(self, maskHomeDir(exceptionText(std::current_exception())));
            co_return;
        }
    }
    // Both tests use a strict comparison, so a file of exactly kMaxFileBytes is accepted.
    if (tooLarge || bytes.size() > kMaxFileBytes) {
        // The earlier choice stays.
        showSnack(self, QStringLiteral("Dosya çok büyük; en fazla 25 MB."));
        co_return;
    }
    self->m_pickedBytes = std::move(bytes);
    self->m_pickedName = picked->name;
    // Picking a file cancels an earlier removal; otherwise save() would be given new bytes and a
    // request to remove the document at once.
    self->m_removeDocument = false;
    self->updateDocumentViews();
}

QCoro::Task<> LegalCaseFormScreen::save()
{
    // The running save is tested first, so a second call neither validates nor writes to m_record.
    if (m_saving || !validate())
        co_return;
    QPointer<LegalCaseFormScreen> self(this);
    // Set before the first wait, so that another click during the save is turned away.
    setSaving(true);
    // Only the text fields are collected here; the type, result and decision date are already in
    // m_record from their own handlers.
    m_record.title = text(QStringLiteral("title"));
    m_record.court = text(QStringLiteral("court"));
    m_record.caseNo = text(QStringLiteral("caseNo"));
    m_record.decisionNo = text(QStringLiteral("decisionNo"));
    m_record.parties = text(QStringLiteral("parties"));
    m_record.subject = text(QStringLiteral("subject"));
    m_record.summary = text(QStringLiteral("summary"));
    m_record.reasoning = text(QStringLiteral("reasoning"));
    m_record.legislation = text(QStringLiteral("legislation"));
    m_record.takeaways = text(QStringLiteral("takeaways"));
    m_record.source = text(QStringLiteral("source"));

    // These copies live in the coroutine's frame, so they stay valid if the screen is destroyed
    // during the wait. They also fix what is saved: only the save button is disabled, so the user
    // can still change fields or the document meanwhile.
    const LegalCase record = m_record;
    const std::optional<QByteArray> bytes = m_pickedBytes;
    const std::optional<QString> name = m_pickedName;
    const std::optional<ContentItem> item = m_item;
    const bool remove = m_removeDocument;
    // After the try block exactly one of these three is set: the stored item on success, the
    // message of a refused input, or the text of any other error.
    std::optional<QString> refused;
    std::optional<QString> failure;
    std::optional<ContentItem> stored;
    try {
        ContentItem saved = co_await LegalCaseService::save(record, bytes, name, item, remove);
        stored = std::move(saved);
    } catch (const ArgumentError& error) {
        // A refusal is about what the user entered, so its message is shown as it is and not
        // recorded as an error.
        refused = error.message();
    } catch (...) {
        failure = maskHomeDir(exceptionText(std::current_exception()));
    }
    // Comes before the check of self, so a failure is recorded even when the user has already left
    // the screen.
    if (failure)
        UsageService::instance().recordError(*failure, std::nullopt, QStringLiteral("LegalCaseFormScreen.save"));
    if (!self)
        co_return;
    // The saving state is not reset on this path, so the form cannot be saved a second time while
    // its page is closing.
    if (stored) {
        AppShell::popPageOf(self, QVariant::fromValue(*stored));
        co_return;
    }
    // After a refusal or failure the form stays open with everything the user entered, ready for
    // another try.
    self->setSaving(false);
    // The prefix belongs to the second branch only: a refusal appears in its own words, while
    // other errors read "Kaydedilemedi: " and then the error text.
    showSnack(self, refused ? *refused : QStringLiteral("Kaydedilemedi: ") + failure.value_or(QString()));
}

std::optional<ContentItem> LegalCaseFormScreen::resultItem(const QVariant& result)
{
    // Leaving the page without saving can yield an invalid QVariant, which does not convert, so
    // the caller gets nullopt and can tell it from a saved item.
    if (!result.canConvert<ContentItem>())
        return std::nullopt;
    return result.value<ContentItem>();
}

} // namespace rudo
