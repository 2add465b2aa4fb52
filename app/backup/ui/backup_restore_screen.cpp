/*
 * Lists the backups found in the configured folders and restores the one the user chooses, after
 * working out whether it is personal or full and having the user confirm. A load started by the
 * constructor reads the stored password, scans the folders on a worker and keeps the entries;
 * rebuild then draws the body from what is held, so redrawing does not touch the folders. A row
 * button and the file picker both end in restoreFile, which runs in a fixed order: scope, password
 * if needed, question, restore, reload. Since the screen can be destroyed during any wait, the
 * coroutines check a QPointer before they use it again.
 */
#include "backup/ui/backup_restore_screen.h"

#include "accounts/auth_controller.h"
#include "accounts/user_access.h"
#include "backup/backup_archive_scope.h"
#include "backup/backup_boxes.h"
#include "backup/backup_password_store.h"
#include "backup/ui/backup_dialogs.h"
#include "backup/ui/backup_password_dialog.h"
#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "core/run_heavy.h"
#include "core/size_text.h"
#include "core/tr_date.h"
#include "personal/attachment_store.h"
#include "personal/notification_service.h"
#include "system/app_settings.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/file_dialogs.h"
#include "widgets/list_card.h"
#include "widgets/material_icons.h"
#include "widgets/page_builders.h"
#include "widgets/page_keys.h"
#include "widgets/screen_layout.h"
#include "widgets/section_header.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace rudo {

namespace {

// Looked up anew on each call, so widgets built by a later rebuild take the colours of the theme
// in force at that time.
const ColorScheme& restoreScheme() { return AppTheme::current().scheme; }

// True when the dialog ends through the filled button. Both buttons just finish the dialog with a
// result code, and anything other than Accepted counts as a refusal, so closing the dialog some
// other way does not start a restore.
QCoro::Task<bool> confirmRestore(QWidget* context, QString text)
{
    // Held in a QPointer because a parent that goes away during the wait can take the dialog with
    // it; the deleteLater after the wait then has to be skipped.
    QPointer<QDialog> d = makeBackupDialog(context, QStringLiteral("Dikkat: Eski Versiyona Dön"), 460);
    d->setObjectName(QStringLiteral("backup-restore-confirm"));
    auto* label = backupLabel(text, 14, d);
    label->setObjectName(QStringLiteral("dialogContent"));
    contentLayout(d)->addWidget(label);
    auto* cancel = backupTextButton(QStringLiteral("Vazgeç"), QStringLiteral("backup-restore-confirm-cancel"), d);
    auto* ok = backupFilledButton(QStringLiteral("Geri Yükle"), QStringLiteral("backup-restore-confirm-ok"), d,
                                  restoreScheme().error);
    buttonRow(d)->addWidget(cancel);
    buttonRow(d)->addWidget(ok);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
    const int code = co_await showDialog(d);
    if (d)
        d->deleteLater();
    co_return code == QDialog::Accepted;
}

// The stored backup password; nothing when none is stored or the keychain fails.
QCoro::Task<std::optional<QString>> storedBackupPassword()
{
    // Declared outside the try block so that a failed read still reaches the return with an empty
    // value. Callers therefore see one case for "none stored" and "could not be read", and need no
    // handler of their own.
    std::optional<QString> stored;
    try {
        stored = co_await backupPasswordStore().read();
    } catch (...) {
        // No stored password to try.
    }
    co_return stored;
}

// The scope the archive states, read on a worker with the password (or none).
QCoro::Task<BackupArchiveScopeReading> scopeWith(QString path, std::optional<QString> password)
{
    // The lambda captures nothing: path and password travel in the pair, so the worker works on
    // its own values and does not reach into the screen, which may be destroyed meanwhile.
    const auto read = [](const std::pair<QString, std::optional<QString>>& job) {
        return readBackupArchiveScopeOf(job.first, job.second);
    };
    auto reading = runHeavy(read, std::pair{path, password}, true);
    BackupArchiveScopeReading result = co_await std::move(reading);
    co_return result;
}

// The scope the archive states: read plain first, then with the stored backup
// password when it needs one.
QCoro::Task<BackupArchiveScopeReading> statedScope(QString path)
{
    BackupArchiveScopeReading reading = co_await scopeWith(path, std::nullopt);
    // Returns early when the scope is already known, and also when there is none but a password
    // would not help, as with a refused archive. The keychain is read just for archives that ask
    // for a password.
    if (reading.scope || !reading.passwordNeeded)
        co_return reading;
    const std::optional<QString> stored = co_await storedBackupPassword();
    if (!stored)
        co_return reading;
    // The second reading replaces the first even if the stored password did not fit. If it still
    // reports that a password is needed, restoreFile goes on to ask the user.
    reading = co_await scopeWith(path, stored);
    co_return reading;
}

// The entries of one folder whose name begins with the prefix.
void addBackupsOfFolder(const BackupDestination& destination, std::vector<BackupFileEntry>& found)
{
    namespace fs = std::filesystem;
    // Entries are gathered here first and handed over at the end, so a listing that breaks off
    // halfway adds nothing instead of a partial set.
    std::vector<BackupFileEntry> inFolder;
    std::error_code ec;
    // With the error_code overloads a folder that cannot be opened, or an increment that fails,
    // sets ec instead of throwing; the loop condition then ends the scan.
    fs::directory_iterator it(QFile::encodeName(destination.path()).toStdString(), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        // Kept apart from ec on purpose: a single entry whose status cannot be read is skipped,
        // while ec would end the whole listing.
        std::error_code statusError;
        if (!it->is_regular_file(statusError)) // links followed
            continue;
        const QString name = QFile::decodeName(QByteArray::fromStdString(it->path().filename().string()));
        // The automatic prefix is tested first and decides which of the two lists the row goes to.
        // A file with neither prefix, such as a renamed backup, is left out here but can still be
        // opened through the file picker.
        const bool automatic = name.startsWith(kAutoBackupPrefix);
        if (!automatic && !name.startsWith(kManualBackupPrefix))
            continue;
        const QString path = QFile::decodeName(QByteArray::fromStdString(it->path().string()));
        const QFileInfo info(path);
        // The scope stays empty at this point, because reading it means opening the archive;
        // findBackups fills it in once the folders have been scanned.
        inFolder.push_back({path, info.lastModified().toLocalTime(), info.size(), destination, automatic, {}});
    }
    if (ec)
        return; // a folder that cannot be listed is passed over
    found.insert(found.end(), inFolder.begin(), inFolder.end());
}

// One list of backup rows under its heading, or the text for none.
void addBackupRows(BackupRestoreScreen* screen, QVBoxLayout* list, QWidget* column,
                   const std::vector<BackupFileEntry>& found, bool automatic, const QString& none)
{
    // Counts the rows of the requested kind, not the position in found. With found holding
    // automatic, manual, automatic, the call for automatic rows hands out 0 and 1 and ends at 2; a
    // final 0 means that the text for none is needed.
    int row = 0;
    for (const BackupFileEntry& backup : found) {
        if (backup.automatic != automatic)
            continue;
        auto* card = new ListCard(QStringLiteral("history"), restoreScheme().primary,
                                  formatDateLong(backup.modified) + QStringLiteral(" · ") + formatTime(backup.modified),
                                  backupScopeRowText(backup) + QStringLiteral(" · ") + backup.destination.label()
                                      + QStringLiteral(" · ") + fileSizeText(backup.size),
                                  row++, column);
        card->setObjectName(QStringLiteral("backup-restore-card"));
        card->setProperty("file", backup.file);
        card->setProperty("automatic", backup.automatic);
        auto* restore = backupTextButton(QStringLiteral("Geri Yükle"), QStringLiteral("backup-restore-file"), card);
        restore->setProperty("file", backup.file);
        // Copied into the click handler, since the entry belongs to a vector that the screen
        // replaces when a listing finishes. The screen is the connection's context, so the handler
        // is dropped along with it.
        const QString path = backup.file;
        QObject::connect(restore, &QPushButton::clicked, screen, [screen, path] {
            startDetached(screen->restoreFile(path), QStringLiteral("BackupRestoreScreen._restoreFromFile"));
        });
        card->setTrailing(restore);
        list->addWidget(card);
    }
    if (row > 0)
        return;
    auto* empty = backupMutedLabel(none, 14, column);
    empty->setObjectName(automatic ? QStringLiteral("backup-restore-empty")
                                   : QStringLiteral("backup-restore-manual-empty"));
    list->addWidget(empty);
}

// A refusal can name sections and steps to follow: it stays until closed.
void showRestoreFailure(SnackBarHost* snacks, const QString& error)
{
    // The host may be gone by the time a restore fails, and then the message is dropped. The error
    // text can hold file paths, hence the masking of the home folder before it is shown.
    if (snacks)
        snacks->showMessage(QStringLiteral("Geri yükleme başarısız: ") + maskHomeDir(error),
                            SnackBarHost::kUntilDismissed);
}

// What reads restored boxes: the settings (theme, text scale), the feature
// switches (the root rebuilds) and the planned reminder notifications.
void reloadAfterRestore()
{
    // The settings are loaded before the signal goes out, so that whatever rebuilds in response
    // already finds the restored values.
    AppSettings::instance().load();
    emit UserAccess::instance().changed();
    startDetached(NotificationService::resync(), QStringLiteral("NotificationService.resync"));
}

} // namespace

// Builds the complete listing in three passes: scan the folders, read the scope of the entries,
// sort. It opens every archive found, which is why loadAutoBackups runs it on a worker; it must
// stay free of widget access.
std::vector<BackupFileEntry> findBackups(const QList<BackupDestination>& destinations,
                                         const std::optional<QString>& password)
{
    std::vector<BackupFileEntry> found;
    for (const BackupDestination& destination : destinations) {
        // A configured folder that does not exist at the moment, for example on an unplugged
        // drive, is skipped without an error.
        if (QFileInfo(destination.path()).isDir())
            addBackupsOfFolder(destination, found);
    }
    for (BackupFileEntry& entry : found) {
        // Tried without a password first, so plain archives are done after one reading. The
        // password is used just when the archive asks for one and one is stored; if it does not
        // fit, the entry keeps the result of that second attempt.
        entry.scope = readBackupArchiveScopeOf(entry.file, std::nullopt);
        if (!entry.scope.scope && entry.scope.passwordNeeded && password)
            entry.scope = readBackupArchiveScopeOf(entry.file, password);
    }
    // Newest first. The stable sort keeps files with equal times in the order in which the scan
    // found them.
    std::stable_sort(found.begin(), found.end(),
                     [](const BackupFileEntry& a, const BackupFileEntry& b) { return a.modified > b.modified; });
    return found;
}

// Prefers what the archive itself states and falls back to the file name just for an archive that
// is still locked. The fallback wording says that it rests on the name, because a renamed file
// could claim the wrong kind.
QString backupScopeRowText(const BackupFileEntry& entry)
{
    if (entry.scope.scope)
        return *entry.scope.scope == BackupScope::personal ? QStringLiteral("Kişisel yedek")
                                                           : QStringLiteral("Tam yedek");
    // The app names every personal archive it writes with "_kisisel": without
    // the password the row says that this is what the name tells, no more.
    if (entry.scope.passwordNeeded)
        return QFileInfo(entry.file).fileName().contains(QStringLiteral("_kisisel"), Qt::CaseInsensitive)
                   ? QStringLiteral("Parolalı, adına göre kişisel yedek")
                   : QStringLiteral("Parolalı, adına göre tam yedek");
    // Reached when there is neither a scope nor a request for a password, so the file name is not
    // used as a hint here.
    return QStringLiteral("Kapsamı okunamadı");
}

// Chooses among three warnings: personal, unknown and full. The unknown one spells out both
// outcomes, so the user agrees to the wider of the two before going on.
QString backupRestoreConfirmText(const QString& fileName, std::optional<BackupScope> scope)
{
    const QString tail = QStringLiteral("\n\nDevam etmeden önce mevcut verinizi yedeklediğinizden emin olun.\n\nDevam "
                                        "etmek istiyor musunuz?");
    // The name is joined in by concatenation instead of through arg(), so a file name that
    // contains something like "%1" appears as it is.
    const QString quoted = QStringLiteral("\"") + fileName + QStringLiteral("\"");
    // Comparing an empty optional with a value gives false, so an unknown scope passes this test
    // and is caught by the check that follows.
    if (scope == BackupScope::personal)
        return QStringLiteral("Bu bir KİŞİSEL yedek. Bu işlem, kişisel modül kayıtlarınızı ve şerhlerinizi (yedekte "
                              "varsa) ")
               + quoted
               + QStringLiteral(" yedeğindekilerle DEĞİŞTİRECEK; yedekteki taslaklarınız da yedekteki haline döner. "
                                "Geri bildirimleriniz kişisel yedekte yoktur; olduğu gibi kalır, silinmez. Referans "
                                "içeriğe (veri paketinden gelen menü ve notlara) dokunulmaz. Bu yedek tarihinden sonra "
                                "kişisel modüllerde girilen/değiştirilen veriler kaybolacak (kullanıcı hesapları "
                                "etkilenmez).")
               + tail;
    if (!scope)
        return quoted
               + QStringLiteral(" yedeğinin tam mı kişisel mi olduğu okunamadı. Tam yedekse uygulamadaki menüleri, "
                                "içerikleri, geri bildirimleri ve kişisel modül kayıtlarını yedektekilerle "
                                "DEĞİŞTİRECEK; kişisel yedekse yalnız kişisel modül kayıtlarınızı ve şerhlerinizi "
                                "değiştirecek, yedekteki taslaklarınızı yedekteki haline döndürecek, geri "
                                "bildirimlerinize dokunmayacak. Bu yedek tarihinden sonra bunlarda "
                                "girilen/değiştirilen veriler kaybolacak (kullanıcı hesapları etkilenmez).")
               + tail;
    // Stays empty unless the name misleads. For a full archive called "yedek_Kisisel.zip" the
    // match ignores case and the extra paragraph is put in front of the normal full warning.
    QString text;
    // The restore screen tells the user that such names leave the reference
    // content alone: a full archive under one is called out.
    if (scope == BackupScope::full && fileName.contains(QStringLiteral("kisisel"), Qt::CaseInsensitive))
        text = QStringLiteral("Bu yedeğin adında \"kisisel\" yazsa da içeriği TAM yedektir: menüler ve notlar da "
                              "yedekteki haline döner.\n\n");
    return text
           + QStringLiteral(
               "Bu işlem, uygulamadaki TÜM mevcut menüleri, içerikleri, geri bildirimleri ve kişisel modül "
               "kayıtlarını (yedekte varsa) ")
           + quoted
           + QStringLiteral(" yedeğindekilerle DEĞİŞTİRECEK. Bu yedek tarihinden sonra girilen/değiştirilen tüm "
                            "veriler kaybolacak (kullanıcı hesapları etkilenmez).")
           + tail;
}

// Example: 3 menus, 40 contents, 2 feedback, 5 files and 17 records from 2 boxes give "3 menü, 40
// içerik, 2 geri bildirim, 5 belge ve kişisel modüllerden 17 kayıt geri yüklendi."
QString backupRestoreSummaryText(const BackupRestoreSummary& s)
{
    QString text = QString::number(s.menus) + QStringLiteral(" menü, ") + QString::number(s.contents)
                   + QStringLiteral(" içerik, ") + QString::number(s.feedback) + QStringLiteral(" geri bildirim, ")
                   + QString::number(s.files) + QStringLiteral(" belge");
    // The test is on the boxes, not on the records: one restored box without records still gives
    // "0 kayıt", while an archive without boxes leaves the phrase out.
    if (s.boxes > 0)
        text += QStringLiteral(" ve kişisel modüllerden ") + QString::number(s.records) + QStringLiteral(" kayıt");
    text += QStringLiteral(" geri yüklendi.");
    if (s.scope == BackupScope::personal)
        text += QStringLiteral("\n\nBu bir KİŞİSEL yedekti: referans içeriğe (menüler, notlar) dokunulmadı, onlar veri "
                               "paketinden gelir.");
    if (s.keptPublishedMenus > 0)
        text += QStringLiteral("\n\nYayınlanmış menü korundu: ") + QString::number(s.keptPublishedMenus)
                + QStringLiteral(" (yedekteki aynı kimlikli kayıt üstüne yazılmadı).");
    return text;
}

// The root layout has to exist before the first rebuild, which adds the body to it. The first body
// is drawn before the loads start, so the page has content while they run; the loads redraw it as
// their results arrive.
BackupRestoreScreen::BackupRestoreScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("backupRestoreScreen"));
    setWindowTitle(QStringLiteral("Eski Versiyona Dön"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("Eski Versiyona Dön"), this));
    // Signing in or out while the page is open swaps the guest view and the list.
    connect(&AuthController::instance(), &AuthController::changed, this, &BackupRestoreScreen::rebuild);
    rebuild();
    startDetached(loadAutoBackups(), QStringLiteral("BackupRestoreScreen._loadAutoBackups"));
    startDetached(loadAttachmentStats(), QStringLiteral("BackupRestoreScreen._loadAttachmentStats"));
}

// Replaces the whole body instead of updating parts of it, so it may be called at any time after
// the root layout is set. Nothing may keep a pointer to a widget inside the body across a call,
// because those widgets go away with it.
void BackupRestoreScreen::rebuild()
{
    if (m_body) {
        // Hidden at once so that the old and the new body are not seen together. Deletion is
        // deferred because a signal from a widget inside the old body may still be running further
        // up the call stack.
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("backup-restore-body"));
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    // The cast relies on the constructor having installed a QVBoxLayout. The stretch of 1 gives
    // the body the height that the app bar leaves.
    static_cast<QVBoxLayout*>(layout())->addWidget(m_body, 1);
    if (AuthController::instance().currentUser())
        buildList(bodyLayout);
    else
        buildGuest(bodyLayout);
    // A body built while the screen is shown is otherwise shown only by a
    // queued call, after which readers of the screen would see nothing.
    m_body->show();
}

// Shown while nobody is signed in. It builds into m_body, which rebuild must have set before the
// call; the widgets are parented to the column's own host, so they are deleted with that body.
void BackupRestoreScreen::buildGuest(QVBoxLayout* layout)
{
    QVBoxLayout* column = centredColumn(m_body, 420);
    Q_UNUSED(layout);
    QWidget* host = column->parentWidget();
    auto* lock = MaterialIcons::label(QStringLiteral("lock"), scaled(48), restoreScheme().primary, host);
    lock->setAlignment(Qt::AlignHCenter);
    column->addWidget(lock);
    column->addSpacing(12);
    auto* text = backupLabel(QStringLiteral("Eski bir yedeğe dönmek için giriş yapmalısınız."), 16, host);
    text->setObjectName(QStringLiteral("backup-restore-login-text"));
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    column->addSpacing(16);
    auto* login = backupFilledButton(QStringLiteral("Giriş Yap"), QStringLiteral("backup-restore-login"), host);
    column->addWidget(login, 0, Qt::AlignHCenter);
    connect(login, &QPushButton::clicked, this,
            [this] { startDetached(openLogin(), QStringLiteral("BackupRestoreScreen.login")); });
}

// Draws from m_stats, m_loading and m_found as they are now. It is run again for each change of
// these, so it must cope with results that have not arrived yet.
void BackupRestoreScreen::buildList(QVBoxLayout* layout)
{
    Q_UNUSED(layout);
    QVBoxLayout* list = scrollColumn(m_body, 720, {QMargins(16, 16, 16, 24), Qt::AlignTop, true, 12, 1});
    QWidget* column = list->parentWidget();

    auto* panel = new QFrame(column);
    panel->setObjectName(QStringLiteral("backup-restore-info"));
    panel->setStyleSheet(QStringLiteral("QFrame#backup-restore-info { background: %1; border-radius: 12px; }")
                             .arg(restoreScheme().surfaceContainerHighest.name()));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(14, 12, 14, 12);
    panelLayout->addWidget(backupMutedLabel(
        QStringLiteral("Yakın zamandaki bir değişikliği/güncellemeyi beğenmediyseniz, aşağıdan bir yedeğe "
                       "dönebilirsiniz. Yedekleme konumlarındaki otomatik ve elle alınmış yedekler aşağıda listelenir; "
                       "her birinin kişisel mi tam mı olduğu altında yazar. Kişisel yedekler yalnız sizin verinizi "
                       "(kayıtlar, şerhler, taslaklar) geri yükler; referans içeriğe dokunmaz. Tam yedekler menü ve "
                       "notları da seçilen yedekteki haline döndürür — o tarihten sonraki değişiklikler kaybolur."),
        13, panel));
    list->addWidget(panel);

    // Skipped until the statistics are in, and also when there are no attachments. The pair holds
    // bytes first and the file count second.
    if (m_stats && m_stats->second > 0) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(
            MaterialIcons::label(QStringLiteral("attach_file"), scaled(18), restoreScheme().onSurfaceVariant, column));
        auto* line = backupMutedLabel(QStringLiteral("Yedeğe giren ekler: ") + QString::number(m_stats->second)
                                          + QStringLiteral(" dosya · ") + fileSizeText(m_stats->first)
                                          + QStringLiteral(" (fatura, ruhsat, dekont gibi eklediğiniz belgeler)"),
                                      13, column);
        line->setObjectName(QStringLiteral("backup-restore-attachments"));
        row->addWidget(line, 1);
        list->addLayout(row);
    }

    auto* pick = new QPushButton(column);
    pick->setObjectName(QStringLiteral("backup-restore-pick"));
    pick->setCursor(Qt::PointingHandCursor);
    pick->setIcon(MaterialIcons::icon(QStringLiteral("folder_open"), restoreScheme().primary));
    pick->setText(QStringLiteral("Başka Bir Yedek Dosyası Seç (.zip)"));
    pick->setMinimumHeight(44);
    pick->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2;"
                       " border-radius: 12px; padding: 8px 16px; }"
                       "QPushButton:hover { background: %3; }")
            .arg(restoreScheme().primary.name(), restoreScheme().outline.name(), rgba(restoreScheme().primary, 0.08)));
    TextScale::setFont(pick, 14, QFont::DemiBold);
    connect(pick, &QPushButton::clicked, this,
            [this] { startDetached(pickOtherFile(), QStringLiteral("BackupRestoreScreen._pickOtherFile")); });
    list->addWidget(pick);

    list->addSpacing(8);
    list->addWidget(new SectionHeader(QStringLiteral("Otomatik Yedekler"), column));

    if (m_loading) {
        auto* progress = new QProgressBar(column);
        progress->setObjectName(QStringLiteral("backup-restore-loading"));
        // A range of 0 to 0 makes Qt show a busy indicator, as the length of the scan is not
        // known.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setMaximumHeight(6);
        list->addWidget(progress);
    } else {
        // Starts as true so that settings which cannot be read, and therefore throw, end in the
        // same hint as an empty list of destinations.
        bool noDestination = true;
        try {
            noDestination = m_repo.destinations().isEmpty();
        } catch (const std::exception&) {
        }
        if (noDestination) {
            auto* empty = backupMutedLabel(QStringLiteral("Hiç yedekleme konumu ayarlanmamış. Ayarlar → Yedekleme "
                                                          "Konumları'ndan ekleyebilirsiniz."),
                                           14, column);
            empty->setObjectName(QStringLiteral("backup-restore-empty"));
            list->addWidget(empty);
        } else {
            addBackupRows(this, list, column, m_found, true, QStringLiteral("Henüz otomatik yedek alınmadı."));
            list->addSpacing(8);
            list->addWidget(new SectionHeader(QStringLiteral("Elle Alınan Yedekler"), column));
            addBackupRows(this, list, column, m_found, false,
                          QStringLiteral("Yedekleme konumlarında elle alınmış yedek yok. Başka bir yere kaydettiğiniz "
                                         "yedeği yukarıdaki \"Başka Bir Yedek Dosyası Seç\" ile açabilirsiniz."));
        }
    }
    list->addStretch(1);
}

// Keeps m_loading set until the worker's result is in, then swaps in the new entries and redraws.
// The flag is cleared before rebuild, which would otherwise draw the busy bar again.
QCoro::Task<> BackupRestoreScreen::loadAutoBackups()
{
    QPointer<BackupRestoreScreen> self(this);
    // QCoro tasks start running at once, so this is set before the constructor goes on to
    // loadAttachmentStats, whose redraw then shows the busy bar.
    m_loading = true;
    QList<BackupDestination> destinations;
    try {
        // Read before the first wait, and passed to the worker by value, so the worker does not
        // need m_repo.
        destinations = m_repo.destinations();
    } catch (const std::exception&) {
        // A damaged settings value: nothing to list.
    }
    // The stored password tells the scope of the encrypted archives.
    const std::optional<QString> password = co_await storedBackupPassword();
    if (!self)
        co_return;
    const auto find = [](const std::pair<QList<BackupDestination>, std::optional<QString>>& job) {
        return findBackups(job.first, job.second);
    };
    auto listing = runHeavy(find, std::pair{destinations, password}, true);
    std::vector<BackupFileEntry> found = co_await std::move(listing);
    if (!self)
        co_return;
    m_found = std::move(found);
    m_loading = false;
    rebuild();
}

// Has no suspension point: it finishes inside the call, which is why it needs no QPointer to the
// screen.
QCoro::Task<> BackupRestoreScreen::loadAttachmentStats()
{
    const AttachmentStore::Stats stats = AttachmentStore::stats();
    m_stats = {stats.bytes, stats.count};
    rebuild();
    co_return;
}

// Does nothing when no login page is registered or the screen is not inside a shell. Otherwise it
// waits for the pushed page to finish and redraws, whatever the outcome of the login.
QCoro::Task<> BackupRestoreScreen::openLogin()
{
    QPointer<BackupRestoreScreen> self(this);
    const PageBuilder build = pageBuilder(PageKey::LoginScreen);
    AppShell* shell = AppShell::of(this);
    if (!build || !shell)
        co_return;
    co_await shell->push(build());
    if (self)
        rebuild();
}

// A cancelled picker and a file without a path both end here quietly. A picked file takes the same
// route as a listed one, so it gets the same scope check and question.
QCoro::Task<> BackupRestoreScreen::pickOtherFile()
{
    QPointer<BackupRestoreScreen> self(this);
    PickFileRequest request;
    request.dialogTitle = QStringLiteral("Yedek Dosyasını Seç");
    request.allowedExtensions = {QStringLiteral("zip")};
    const std::optional<PickedFile> picked = co_await pickSingleFile(request);
    if (!self || !picked || picked->path.isEmpty())
        co_return;
    co_await restoreFile(picked->path);
}

// Takes the path by value because the coroutine outlives the click that started it. Until the
// question is confirmed it just reads the archive, so leaving at any earlier point changes no
// data.
QCoro::Task<> BackupRestoreScreen::restoreFile(QString path)
{
    QPointer<BackupRestoreScreen> self(this);
    const QString fileName = QFileInfo(path).fileName();
    // When the stored password opened the archive, the prompt below is skipped and password stays
    // empty; restoreBackupFileAskingPassword tries the stored one by itself.
    BackupArchiveScopeReading reading = co_await statedScope(path);
    if (!self)
        co_return;
    // An archive that no password opens is refused before the password and
    // the question.
    if (reading.refusal) {
        showRestoreFailure(SnackBarHost::of(this), *reading.refusal);
        co_return;
    }
    // The scope of an encrypted archive shows only with its password: it is
    // asked first, so that the question says what this archive replaces.
    std::optional<QString> password;
    QString message = QStringLiteral("Bu yedek parolalı. Yedeğin tam mı kişisel mi olduğunu görmek için önce "
                                     "parolasını girin; geri yükleme ondan sonra sorulur.");
    // Repeats until the archive opens or the user cancels. If "a" is wrong and "b" fits, the first
    // round leaves passwordNeeded set and changes the message, and the second stores "b" as the
    // password and ends the loop.
    while (!reading.scope && reading.passwordNeeded) {
        const std::optional<QString> typed = co_await askBackupPassword(this, message);
        if (!typed || !self)
            co_return;
        reading = co_await scopeWith(path, typed);
        if (!self)
            co_return;
        // Just a password that the archive accepted is kept. It is handed to the restore, so the
        // user does not have to type it twice.
        if (!reading.passwordNeeded)
            password = typed;
        message = QStringLiteral("Parola yanlış. Yeniden deneyin.");
    }
    const bool confirmed = co_await confirmRestore(this, backupRestoreConfirmText(fileName, reading.scope));
    if (!confirmed || !self)
        co_return;
    QPointer<QDialog> progress = showBackupProgress(this, QStringLiteral("Geri yükleniyor..."));
    // Fetched while the screen still exists, because AppShell::of and SnackBarHost::of need it. A
    // restore that outlives the screen can still report its failure or return to the root page.
    QPointer<AppShell> shell = AppShell::of(this);
    QPointer<SnackBarHost> snacks = SnackBarHost::of(this);
    QString error;
    bool failed = false;
    try {
        const std::optional<BackupRestoreSummary> summary = co_await restoreBackupFileAskingPassword(this, path,
                                                                                                     password);
        closeProgress(progress);
        // No summary means that the user cancelled a password prompt: the progress dialog is
        // closed and nothing else happens. With a summary the data has changed, so the reload runs
        // even if the screen is gone and the message was skipped.
        if (summary) {
            if (self) {
                const QString text = backupRestoreSummaryText(*summary);
                co_await showBackupMessage(self, QStringLiteral("Geri Yükleme Tamamlandı"), text);
            }
            reloadAfterRestore();
            if (shell)
                shell->popToRoot();
        }
    } catch (...) {
        // The handler just records the failure; closing the progress dialog and showing the text
        // follow after the block, on a path that the successful and cancelled cases leave early.
        failed = true;
        error = exceptionText(std::current_exception());
    }
    if (!failed)
        co_return;
    closeProgress(progress);
    showRestoreFailure(snacks, error);
}

} // namespace rudo
