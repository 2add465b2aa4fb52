/*
 * Presents one form for two uses: adding a library resource directly, or submitting one's own work
 * for approval, which adds a note, a file and a rights box. Field texts stay in their widgets
 * until save() copies them into m_kayit, while the type, access, file and rights are kept in
 * members as they change. save() validates, locks the buttons, awaits LibraryService and then
 * either closes the page or shows the failure. The file and rights widgets exist only for a
 * submission, so the shared helpers test them for null.
 */
#include "reference/ui/library_resource_form_screen.h"

#include "central/central_services.h"
#include "core/app_errors.h"
#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "core/size_text.h"
#include "reference/library_service.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/file_dialogs.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace rudo {
namespace {

constexpr int kFormWidth = 640;

QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    auto* label = textLabel(text, 12, parent, QStringLiteral("muted"));
    label->setWordWrap(false);
    return label;
}

} // namespace

// The labels themselves are what the record stores, so rewording one leaves records with the old
// text outside this list. The first entry is the fallback for an unknown value.
const QStringList& LibraryResourceFormScreen::accessKinds()
{
    static const QStringList kinds = {QStringLiteral("Açık erişim"), QStringLiteral("Üyelik gerekir"),
                                      QStringLiteral("Ücretli"), QStringLiteral("Basılı")};
    return kinds;
}

LibraryResourceFormScreen::LibraryResourceFormScreen(bool asSubmission, std::optional<QString> submittedBy,
                                                     QWidget* parent)
    : QWidget(parent), m_asSubmission(asSubmission), m_submittedBy(std::move(submittedBy))
{
    setObjectName(QStringLiteral("libraryResourceForm"));
    // The record's initial type and access are kept when the lists know them; otherwise the first
    // choice is taken, so that the combo boxes and the members start out equal.
    m_type = LibraryResource::types().contains(m_kayit.type) ? m_kayit.type : LibraryResource::types().first();
    m_access = accessKinds().contains(m_kayit.access) ? m_kayit.access : accessKinds().first();
    const ColorScheme& s = AppTheme::current().scheme;

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(
        new AppBar(m_asSubmission ? QStringLiteral("Eserimi Gönder") : QStringLiteral("Yeni Kaynak"), this));
    QVBoxLayout* column = centredColumn(this, kFormWidth);
    QWidget* host = column->parentWidget();
    column->setSpacing(6);

    if (m_asSubmission) {
        auto* note = textLabel(QStringLiteral("Kendi kitabınızı, tezinizi ya da çalışmanızı meslektaşlarınızla "
                                              "paylaşabilirsiniz. Gönderiniz yönetici onaylayana kadar yalnız size "
                                              "ve yöneticiye görünür."),
                               13, host);
        note->setObjectName(QStringLiteral("library-note"));
        note->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 12px; }")
                                .arg(s.primaryContainer.name(), s.onPrimaryContainer.name()));
        column->addWidget(note);
        column->addSpacing(8);
    }

    m_baslik = lineField(QStringLiteral("library-title"), QStringLiteral("Başlık *"), {}, host, column);
    // Built up front and hidden; validate() shows and hides it, so it sits right under the title
    // field.
    m_baslikError = textLabel(QStringLiteral("Başlık gerekli."), 12, host, QStringLiteral("error"));
    m_baslikError->setObjectName(QStringLiteral("library-title-error"));
    m_baslikError->hide();
    column->addWidget(m_baslikError);

    column->addSpacing(8);
    column->addWidget(fieldLabel(QStringLiteral("Tür"), host));
    m_tur = new QComboBox(host);
    m_tur->setObjectName(QStringLiteral("library-type"));
    m_tur->addItems(LibraryResource::types());
    // Selected before the signal is connected, as m_type already holds this value. The handler
    // then follows the user's changes and ignores -1, which means no selection.
    m_tur->setCurrentText(m_type);
    TextScale::setFont(m_tur, 14);
    styleFilledComboBox(m_tur);
    connect(m_tur, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_type = m_tur->itemText(index);
    });
    column->addWidget(m_tur);

    m_yazar = lineField(QStringLiteral("library-authors"), QStringLiteral("Yazar / Kurum"),
                        QStringLiteral("Ecz. Ad Soyad ya da TİTCK, WHO…"), host, column);

    // Year and access share a row, one third and two thirds.
    column->addSpacing(8);
    auto* yearAccess = new QHBoxLayout;
    yearAccess->setSpacing(12);
    auto* yearColumn = new QVBoxLayout;
    yearColumn->setSpacing(6);
    yearColumn->addWidget(fieldLabel(QStringLiteral("Yıl"), host));
    m_yil = new QLineEdit(host);
    m_yil->setObjectName(QStringLiteral("library-year"));
    // This merely suggests a keyboard; the year stays free text and is stored trimmed, without a
    // check that it is a number.
    m_yil->setInputMethodHints(Qt::ImhPreferNumbers);
    TextScale::setFont(m_yil, 14);
    yearColumn->addWidget(m_yil);
    auto* accessColumn = new QVBoxLayout;
    accessColumn->setSpacing(6);
    accessColumn->addWidget(fieldLabel(QStringLiteral("Erişim"), host));
    m_erisim = new QComboBox(host);
    m_erisim->setObjectName(QStringLiteral("library-access"));
    m_erisim->addItems(accessKinds());
    m_erisim->setCurrentText(m_access);
    TextScale::setFont(m_erisim, 14);
    styleFilledComboBox(m_erisim);
    connect(m_erisim, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_access = m_erisim->itemText(index);
    });
    accessColumn->addWidget(m_erisim);
    // The factors divide what is left after the gap: in a row of 612 pixels, 12 go to the spacing,
    // about 200 to the year and 400 to the access box.
    yearAccess->addLayout(yearColumn, 1);
    yearAccess->addLayout(accessColumn, 2);
    column->addLayout(yearAccess);

    m_yayinci = lineField(QStringLiteral("library-publisher"), QStringLiteral("Yayıncı / Üniversite"), {}, host,
                          column);
    m_kitle = lineField(QStringLiteral("library-audience"), QStringLiteral("Kimin için"),
                        QStringLiteral("Serbest eczacı, hastane eczacısı, öğrenci…"), host, column);
    m_baglanti = lineField(QStringLiteral("library-url"), QStringLiteral("Bağlantı"), QStringLiteral("https://…"), host,
                           column);
    m_baglanti->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    auto* linkHelp = textLabel(QStringLiteral("Eserin kendisi uygulamaya kopyalanmaz; bağlantıdan kaynağa gidilir."),
                               12, host, QStringLiteral("muted"));
    linkHelp->setObjectName(QStringLiteral("library-url-help"));
    column->addWidget(linkHelp);

    column->addSpacing(8);
    column->addWidget(fieldLabel(QStringLiteral("Özet"), host));
    m_ozet = new QPlainTextEdit(host);
    m_ozet->setObjectName(QStringLiteral("library-summary"));
    m_ozet->setPlaceholderText(QStringLiteral("Ne işe yarar, kime ne kazandırır?"));
    // Tab moves on to the next field as in the single-line ones, instead of inserting a tab
    // character.
    m_ozet->setTabChangesFocus(true);
    TextScale::setFont(m_ozet, 14);
    // Room for four lines plus 16 pixels for frame and margins: a line spacing of 20 gives 96. It
    // must follow the font call, since the metrics depend on the font.
    m_ozet->setFixedHeight(m_ozet->fontMetrics().lineSpacing() * 4 + 16);
    column->addWidget(m_ozet);

    m_kaynak = lineField(QStringLiteral("library-source"), QStringLiteral("Kaynak künyesi"),
                         QStringLiteral("Bilginin nereden alındığı"), host, column);

    // From here to updateFileViews() the widgets belong to a submission alone; their pointers stay
    // null on the other form.
    if (m_asSubmission) {
        column->addSpacing(8);
        m_fileButton = new QPushButton(host);
        m_fileButton->setObjectName(QStringLiteral("library-file"));
        m_fileButton->setIcon(MaterialIcons::icon(QStringLiteral("attach_file"), s.primary, 18));
        m_fileButton->setCursor(Qt::PointingHandCursor);
        TextScale::setFont(m_fileButton, 14);
        connect(m_fileButton, &QPushButton::clicked, this, [this] { pickFile(); });
        column->addWidget(m_fileButton, 0, Qt::AlignLeft);
        m_fileInfo = textLabel({}, 12, host, QStringLiteral("muted"));
        m_fileInfo->setObjectName(QStringLiteral("library-file-info"));
        m_fileInfo->hide();
        column->addWidget(m_fileInfo);
        // The statement wraps in a narrow window: a label beside the box.
        auto* rightsRow = new QHBoxLayout;
        rightsRow->setSpacing(6);
        m_rightsBox = new QCheckBox(host);
        m_rightsBox->setObjectName(QStringLiteral("library-rights"));
        // The box has no text of its own, so a screen reader would have nothing to read out
        // without this name.
        m_rightsBox->setAccessibleName(LibraryResource::rightsStatement());
        connect(m_rightsBox, &QCheckBox::toggled, this, [this](bool on) { m_rights = on; });
        rightsRow->addWidget(m_rightsBox, 0, Qt::AlignTop);
        auto* rightsText = textLabel(LibraryResource::rightsStatement(), 13, host);
        rightsText->setObjectName(QStringLiteral("library-rights-text"));
        rightsText->setBuddy(m_rightsBox);
        rightsRow->addWidget(rightsText, 1);
        column->addLayout(rightsRow);
        // Gives the file button its first text; it needs both the button and the info label to
        // exist.
        updateFileViews();
    }

    m_errorBox = textLabel({}, 13, host);
    m_errorBox->setObjectName(QStringLiteral("library-error"));
    m_errorBox->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 10px; }")
            .arg(s.errorContainer.name(), s.onErrorContainer.name()));
    m_errorBox->hide();
    column->addSpacing(8);
    column->addWidget(m_errorBox);

    m_saveButton = themedFilledButton({}, host);
    m_saveButton->setObjectName(QStringLiteral("library-save"));
    m_saveButton->setIcon(
        MaterialIcons::icon(m_asSubmission ? QStringLiteral("send") : QStringLiteral("save"), s.onPrimary, 18));
    connect(m_saveButton, &QPushButton::clicked, this, [this] { save(); });
    column->addSpacing(8);
    column->addWidget(m_saveButton);
    column->addStretch(1);
    // The save button was created without a text, and this call supplies it along with the enabled
    // state. It comes last because it touches the widgets made above.
    setSaving(false);
}

// Adds the label and the field to the end of the column, so the order of the calls is the order on
// the form. The key becomes the object name, and the parent owns the field that is returned.
QLineEdit* LibraryResourceFormScreen::lineField(const QString& key, const QString& label, const QString& hint,
                                                QWidget* parent, QVBoxLayout* column)
{
    column->addSpacing(8);
    column->addWidget(fieldLabel(label, parent));
    auto* field = new QLineEdit(parent);
    field->setObjectName(key);
    field->setPlaceholderText(hint);
    TextScale::setFont(field, 14);
    column->addWidget(field);
    return field;
}

QString LibraryResourceFormScreen::fileLine() const
{
    // Name and bytes belong together; with either one missing there is no line to show.
    if (!m_fileName || !m_fileBytes)
        return {};
    return *m_fileName + QStringLiteral(" · ") + fileSizeText(m_fileBytes->size());
}

void LibraryResourceFormScreen::updateFileViews()
{
    // The form without a submission has no file widgets, and this test covers the info label as
    // well.
    if (!m_fileButton)
        return;
    m_fileButton->setText(m_fileBytes ? QStringLiteral("Dosyayı değiştir")
                                      : QStringLiteral("Eser dosyası ekle (isteğe bağlı)"));
    m_fileInfo->setText(fileLine());
    m_fileInfo->setVisible(m_fileBytes.has_value());
}

void LibraryResourceFormScreen::setError(std::optional<QString> text)
{
    // No value clears the message and hides the box, so callers use the same method to report and
    // to reset.
    m_error = std::move(text);
    m_errorBox->setText(m_error.value_or(QString()));
    m_errorBox->setVisible(m_error.has_value());
}

void LibraryResourceFormScreen::setSaving(bool saving)
{
    // The flag stops a second save() and the disabled buttons show it. The text fields stay
    // editable, but what is typed during a save does not reach the record being sent.
    m_saving = saving;
    if (m_asSubmission)
        m_saveButton->setText(saving ? QStringLiteral("Gönderiliyor…") : QStringLiteral("Onaya Gönder"));
    else
        m_saveButton->setText(saving ? QStringLiteral("Kaydediliyor…") : QStringLiteral("Kaydet"));
    m_saveButton->setEnabled(!saving);
    if (m_fileButton)
        m_fileButton->setEnabled(!saving);
    if (m_rightsBox)
        m_rightsBox->setEnabled(!saving);
}

bool LibraryResourceFormScreen::validate()
{
    // The title is the single required field here, and blanks do not count: "   " trims to nothing
    // and is refused. A later valid title also removes the marks again.
    const bool ok = !m_baslik->text().trimmed().isEmpty();
    m_baslikError->setVisible(!ok);
    setFieldError(m_baslik, !ok);
    return ok;
}

QCoro::Task<> LibraryResourceFormScreen::pickFile()
{
    // The dialog can outlive the form, so the members are touched only through the guarded pointer
    // after the wait.
    QPointer<LibraryResourceFormScreen> self(this);
    PickFileRequest request;
    request.allowedExtensions = {QStringLiteral("pdf"), QStringLiteral("doc"), QStringLiteral("docx"),
                                 QStringLiteral("epub")};
    const std::optional<PickedFile> picked = co_await pickSingleFile(request);
    if (!self || !picked)
        co_return;
    QByteArray bytes;
    try {
        // Read before anything is stored, so a failure here leaves the file picked earlier in
        // place along with its name.
        bytes = picked->readAll();
    } catch (const std::exception&) {
        self->setError(maskHomeDir(exceptionText(std::current_exception())));
        co_return;
    }
    // A file of exactly the limit passes. The size is taken from the bytes that were read, not
    // from what the dialog reports.
    if (bytes.size() > kMaxFileBytes) {
        // The file picked before stays.
        self->setError(QStringLiteral("Dosya çok büyük; en fazla 25 MB."));
        co_return;
    }
    // Both halves are replaced in one go, with no wait in between, since the info line and the
    // submission use them as a pair. The old error is cleared, as the new file has been accepted.
    self->m_fileBytes = std::move(bytes);
    self->m_fileName = picked->name;
    self->setError(std::nullopt);
    self->updateFileViews();
}

QCoro::Task<> LibraryResourceFormScreen::save()
{
    // Covers a second call while the first is still waiting, which would otherwise submit the same
    // work twice.
    if (m_saving)
        co_return;
    // Checked before the form is locked, so that a missing title leaves the buttons usable.
    if (!validate())
        co_return;
    QPointer<LibraryResourceFormScreen> self(this);
    setSaving(true);
    setError(std::nullopt);
    m_kayit.title = m_baslik->text().trimmed();
    m_kayit.authors = m_yazar->text().trimmed();
    m_kayit.year = m_yil->text().trimmed();
    m_kayit.publisher = m_yayinci->text().trimmed();
    m_kayit.summary = m_ozet->toPlainText().trimmed();
    m_kayit.audience = m_kitle->text().trimmed();
    m_kayit.url = m_baglanti->text().trimmed();
    m_kayit.source = m_kaynak->text().trimmed();
    m_kayit.type = m_type;
    m_kayit.access = m_access;
    // A copy held by the coroutine, which stays valid when the form is closed during the wait and
    // is also what the channel receives afterwards.
    const LibraryResource work = m_kayit;

    std::optional<QString> failure;
    bool saved = false;
    try {
        if (m_asSubmission) {
            // The rights flag travels with the work as it stands; validate() does not look at it.
            // The returned item is needed for its id, so the channel can be told only after this
            // step has succeeded.
            const ContentItem item = co_await LibraryService::submit(work, m_fileBytes, m_fileName, m_rights,
                                                                     m_submittedBy.value_or(QString()));
            // Handed over without waiting; the channel's failures stay there.
            if (CentralServices* central = CentralServices::instance())
                startDetached(central->libraryChannel()->submitted(item.id, work),
                              QStringLiteral("LibraryChannel.submitted"));
        } else {
            co_await LibraryService::save(work);
        }
        // Reached when no exception was thrown; a failure in either branch skips it and fills the
        // text instead.
        saved = true;
    } catch (const ArgumentError& error) {
        // The message of an ArgumentError is shown as it is. Other failures get a prefix, and the
        // home folder is masked in their text.
        failure = error.message();
    } catch (const std::exception&) {
        failure = QStringLiteral("Kaydedilemedi: ") + maskHomeDir(exceptionText(std::current_exception()));
    }
    // The work may be saved although the form is gone; there is then nothing left to unlock or
    // close.
    if (!self)
        co_return;
    // Unlocked before the outcome is examined, so that after a failure the user can correct the
    // entry and try again.
    self->setSaving(false);
    if (!saved) {
        self->setError(failure);
        co_return;
    }
    // The page closes with true on this path alone; after a failure it stays open with what was
    // typed.
    AppShell::popPageOf(self, true);
}

} // namespace rudo
