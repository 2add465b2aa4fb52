/*
 * Draws the backup settings page and runs the work its rows start. The page has no incremental
 * updates: rebuild() throws the body away and draws it again from the stored settings, the login
 * state and what readPassword() last learned of the keychain and the password. Taps start detached
 * coroutines, which hold the screen through a QPointer and look at it again after a wait before
 * touching it. Setting changes go through store(), which writes and then redraws. Backups gather a
 * request in buildRequest(), then either write to the switched-on destinations and list each
 * result, or build one archive and ask where to save it.
 */
#include "backup/ui/backup_settings_screen.h"

#include "accounts/auth_controller.h"
#include "backup/auto_backup_readiness.h"
#include "backup/auto_backup_service.h"
#include "backup/backup_boxes.h"
#include "backup/backup_errors.h"
#include "backup/backup_password_store.h"
#include "backup/ui/backup_dialogs.h"
#include "backup/ui/backup_password_dialog.h"
#include "backup/ui/backup_restore_screen.h"
#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "core/record_time.h"
#include "core/run_heavy.h"
#include "core/size_text.h"
#include "core/tr_date.h"
#include "system/personal_boxes.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/elided_label.h"
#include "widgets/file_dialogs.h"
#include "widgets/material_icons.h"
#include "widgets/page_builders.h"
#include "widgets/page_keys.h"
#include "widgets/save_error.h"
#include "widgets/screen_layout.h"
#include "widgets/settings_section_header.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace rudo {

namespace {

// Looked up at each call, so a widget takes the colours of the theme that is current when it is
// built; ActionRow asks again at each paint of its overlay.
const ColorScheme& settingsScheme() { return AppTheme::current().scheme; }
// Marks a successful line in the results dialog. It is fixed, whereas the error colour beside it
// comes from the scheme.
const QColor kGreen(0x2E, 0x7D, 0x32);

// A settings row: icon, title, second line, optional trailing view; a tap runs
// the action (nothing while disabled).
class ActionRow : public QFrame {
public:
    // Lays out icon, texts and room for a trailing view. The key becomes the object name, and the
    // row starts enabled, with a hand cursor and no action until setAction() is called.
    ActionRow(const QString& key, const QString& icon, const QString& title, const QString& subtitle, QWidget* parent)
        : QFrame(parent)
    {
        setObjectName(key);
        setCursor(Qt::PointingHandCursor);
        // Lets the row take focus by Tab as well as by click. Without it keyPressEvent() would get
        // no keys, and the row could be run by mouse only.
        setFocusPolicy(Qt::StrongFocus);
        m_row = new QHBoxLayout(this);
        m_row->setContentsMargins(16, 10, 12, 10);
        m_row->setSpacing(16);
        m_icon = MaterialIcons::label(icon, scaled(24), settingsScheme().onSurfaceVariant, this);
        m_row->addWidget(m_icon, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        m_title = backupLabel(title, 16, this);
        m_title->setObjectName(QStringLiteral("rowTitle"));
        texts->addWidget(m_title);
        m_subtitle = backupMutedLabel(subtitle, 13, this);
        m_subtitle->setObjectName(QStringLiteral("rowSubtitle"));
        // An empty second line is hidden so that it takes no height and the title is centred
        // against the icon; the frequency row is built this way.
        m_subtitle->setVisible(!subtitle.isEmpty());
        texts->addWidget(m_subtitle);
        // The texts take all spare width, so a view added later by addTrailing() ends up at the
        // right edge.
        m_row->addLayout(texts, 1);
    }
    // Replaces the earlier action, if there was one. Rows that only carry a control, such as the
    // frequency and last-backup rows, are given none, and run() then does nothing.
    void setAction(std::function<void()> action) { m_action = std::move(action); }
    void addTrailing(QWidget* w) { m_row->addWidget(w, 0, Qt::AlignVCenter); }
    QString subtitle() const { return m_subtitle->text(); }

protected:
    // Greys the title and changes the cursor when the enabled state really flips, whether on the
    // row itself or through a parent. Calling setEnabled(true) on a row that is already enabled
    // sends no event, so an arrow cursor set by the caller beforehand survives it; the password
    // row in rebuild() relies on this.
    void changeEvent(QEvent* event) override
    {
        QFrame::changeEvent(event);
        if (event->type() == QEvent::EnabledChange) {
            setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
            m_title->setStyleSheet(
                isEnabled() ? QString() : QStringLiteral("color: %1;").arg(rgba(settingsScheme().onSurface, 0.38)));
        }
    }
    // Draws a translucent layer over the frame but beneath the labels, as Qt paints children after
    // their parent. The layer has 10 percent opacity while pressed and 6 percent for hover or
    // keyboard focus; a disabled or idle row gets none.
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        if (!isEnabled() || !(m_hover || m_pressed || hasFocus()))
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor overlay = settingsScheme().onSurface;
        overlay.setAlphaF(m_pressed ? 0.10 : 0.06);
        p.setPen(Qt::NoPen);
        p.setBrush(overlay);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
    // Only the left button arms the row. Every press is accepted all the same, so that it does not
    // travel on to the parent widget.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) {
            m_pressed = true;
            update();
        }
        event->accept();
    }
    // Runs the action only when a left press began on the row and the left button is let go inside
    // it. Press, drag below the row and release: the position lies outside rect(), so nothing
    // runs. If the right button is released while the left is still held, m_pressed is cleared,
    // and the later left release runs nothing either.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const bool pressed = m_pressed;
        // Cleared and repainted before run(), because the action may open a dialog or redraw the
        // page, and the row should not stay drawn as pressed meanwhile.
        m_pressed = false;
        update();
        if (pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            run();
        event->accept();
    }
    // Gives the keyboard the same effect as a click. Other keys go to the base class, which leaves
    // them unhandled, so they can still reach the parent.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
            run();
            return;
        }
        QFrame::keyPressEvent(event);
    }
    void enterEvent(QEnterEvent* event) override
    {
        m_hover = true;
        update();
        QFrame::enterEvent(event);
    }
    // Leaves m_pressed alone: Qt keeps sending mouse events to the widget that took the press, so
    // the release still arrives here and is judged by its position.
    void leaveEvent(QEvent* event) override
    {
        m_hover = false;
        update();
        QFrame::leaveEvent(event);
    }

private:
    // The single way to the action for both mouse and keys. The check for an empty function
    // matters, since calling an empty std::function throws.
    void run()
    {
        if (isEnabled() && m_action)
            m_action();
    }

    QHBoxLayout* m_row;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_subtitle;
    std::function<void()> m_action;
    bool m_hover = false;
    bool m_pressed = false;
};

// The second line of a destination card: the path, until the folder check
// answers that the folder is missing.
class FolderLine : public QWidget {
public:
    // Shows the path straight away and lets the folder check correct it later, so that a slow or
    // disconnected drive does not hold up the page.
    FolderLine(const BackupDestination& d, QWidget* parent) : QWidget(parent), m_destination(d)
    {
        setObjectName(QStringLiteral("backup-dest-exists-") + d.id() + QStringLiteral("-") + d.path());
        m_layout = new QHBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(6);
        auto* path = new ElidedLabel(d.path(), this);
        path->setObjectName(QStringLiteral("backup-dest-path-") + d.id());
        path->setTextColor(settingsScheme().onSurfaceVariant);
        TextScale::setFont(path, 12);
        m_layout->addWidget(path, 1);
        m_path = path;
        // Must stay last: a QCoro task starts running at the call, and check() uses m_destination,
        // m_layout and m_path.
        startDetached(check(), QStringLiteral("BackupSettingsScreen.folderCheck"));
    }

private:
    // Static and with its own copy of the path, so it needs neither the widget nor the destination
    // while it runs. A link to a folder counts as present; a plain file at that path counts as
    // missing.
    static bool exists(QString path) { return QFileInfo(path).isDir(); }

    // Swaps the path for a warning if the folder is not there. Each redraw of the page builds new
    // cards, so the check runs anew each time and a drive plugged in since is noticed at the next
    // redraw.
    QCoro::Task<> check()
    {
        QPointer<FolderLine> self(this);
        auto asking = runHeavy(exists, m_destination.path(), true);
        const bool there = co_await std::move(asking);
        // A redraw may have destroyed this line while the folder was being looked up, hence the
        // pointer test first. When the folder exists the path already on show is right and nothing
        // changes.
        if (!self || there)
            co_return;
        // The path widget is hidden, not removed: it stays in the layout behind the icon put at 0
        // and the text put at 1, and takes no room there.
        m_path->hide();
        auto* icon = MaterialIcons::label(QStringLiteral("warning"), scaled(18), settingsScheme().error, this);
        m_layout->insertWidget(0, icon, 0, Qt::AlignTop);
        auto* text = backupLabel(QStringLiteral("Bulunamadı: ") + m_destination.path()
                                     + QStringLiteral(" — bağlı/açık mı, yolu değişmiş olabilir mi kontrol edin; "
                                                      "\"Yolu Güncelle\" ile düzeltin."),
                                 12, this);
        text->setObjectName(QStringLiteral("backup-dest-missing-") + m_destination.id());
        text->setStyleSheet(QStringLiteral("color: %1;").arg(settingsScheme().error.name()));
        m_layout->insertWidget(1, text, 1);
    }

    BackupDestination m_destination;
    QHBoxLayout* m_layout;
    // Held as a plain QWidget because check() only needs to hide it.
    QWidget* m_path;
};

// One success is enough, and an empty list gives false. With three destinations of which two
// failed the answer is still true, so backupTo() moves the last-backup time forward.
bool anySuccess(const QList<BackupWriteResult>& results)
{
    for (const BackupWriteResult& r : results)
        if (r.outcome == BackupWriteOutcome::success)
            return true;
    return false;
}

// Asks before a destination is removed and answers true only if the dialog was accepted. The label
// is taken by value so that it lives in the coroutine while the dialog is open.
QCoro::Task<bool> confirmRemoval(QWidget* context, QString label)
{
    QPointer<QDialog> d = makeBackupDialog(context, QStringLiteral("Konumu Kaldır"));
    d->setObjectName(QStringLiteral("backup-dest-remove-confirm"));
    auto* text = backupLabel(QStringLiteral("\"") + label
                                 + QStringLiteral("\" yedekleme konumlarından kaldırılsın mı? Daha önce oraya yazılmış "
                                                  "yedek dosyaları silinmez."),
                             14, d);
    text->setObjectName(QStringLiteral("dialogContent"));
    contentLayout(d)->addWidget(text);
    auto* cancel = backupTextButton(QStringLiteral("Vazgeç"), QStringLiteral("backup-dest-remove-cancel"), d);
    auto* ok = backupFilledButton(QStringLiteral("Kaldır"), QStringLiteral("backup-dest-remove-ok"), d);
    buttonRow(d)->addWidget(cancel);
    buttonRow(d)->addWidget(ok);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
    const int code = co_await showDialog(d);
    // The dialog may have been destroyed together with its parent during the wait; the QPointer is
    // then null and there is nothing left to delete.
    if (d)
        d->deleteLater();
    co_return code == QDialog::Accepted;
}

// Returns the kind and the name, or nothing if the dialog was destroyed while open. The answer is
// read from the dialog itself and not from its close code, so it has to be copied out before
// deleteLater().
QCoro::Task<std::optional<std::pair<BackupDestinationKind, QString>>> askNewDestination(QWidget* context)
{
    QPointer<AddBackupDestinationDialog> d = new AddBackupDestinationDialog(dialogParent(context));
    co_await showDialog(d);
    std::optional<std::pair<BackupDestinationKind, QString>> result;
    if (d) {
        result = d->result();
        d->deleteLater();
    }
    co_return result;
}

// The destinations whose "Otomatik" (or "Manuel") switch is on, in stored order.
QList<BackupDestination> switchedOn(const AutoBackupSettingsRepository& repo, bool automatic)
{
    QList<BackupDestination> out;
    for (const BackupDestination& d : repo.destinations())
        if (automatic ? d.autoEnabled() : d.manualEnabled())
            out << d;
    return out;
}

QString mustLogIn()
{
    return QStringLiteral("Yedek almak ve yedekleme ayarlarını değiştirmek için giriş yapmalısınız.");
}

} // namespace

// ---------------------------------------------------------------------------

AddBackupDestinationDialog::AddBackupDestinationDialog(QWidget* parent) : QDialog(parent)
{
    // Asks for kind and name only. The folder is picked after this dialog has closed, by
    // addDestination(), which uses the name in the folder picker's title.
    setObjectName(QStringLiteral("backup-dest-add-dialog"));
    setWindowTitle(QStringLiteral("Yedekleme Konumu Ekle"));
    setMinimumWidth(460);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 12);
    layout->setSpacing(12);
    auto* heading = backupLabel(QStringLiteral("Yedekleme Konumu Ekle"), 20, this, true);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    layout->addWidget(heading);
    layout->addWidget(backupLabel(QStringLiteral("Tür"), 14, this, true));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    // One chip for each kind, appended to m_chips in the order of backupDestinationKinds().
    // choose() matches the two lists by index, so this order must be kept and no kind may be
    // skipped.
    for (const BackupDestinationKindInfo& info : backupDestinationKinds()) {
        auto* chip = new QPushButton(MaterialIcons::icon(info.glyph, settingsScheme().onSurfaceVariant),
                                     info.displayName, this);
        chip->setObjectName(QStringLiteral("backup-dest-kind-") + QLatin1String(info.name));
        chip->setCheckable(true);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the name
        // field could then press a chip.
        chip->setAutoDefault(false);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setMinimumHeight(34);
        chip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 8px; padding: 4px 12px;"
                                           " background: transparent; color: %2; }"
                                           "QPushButton:checked { background: %3; color: %4; border-color: %3; }")
                                .arg(settingsScheme().outline.name(), settingsScheme().onSurface.name(),
                                     settingsScheme().primaryContainer.name(),
                                     settingsScheme().onPrimaryContainer.name()));
        TextScale::setFont(chip, 13);
        const BackupDestinationKind kind = info.kind;
        // The chips are in no button group. Qt toggles a clicked chip by itself, and choose() then
        // sets the state of all of them, so clicking the chip already chosen leaves it checked.
        connect(chip, &QPushButton::clicked, this, [this, kind] { choose(kind); });
        chips->addWidget(chip);
        m_chips << chip;
    }
    chips->addStretch(1);
    layout->addLayout(chips);
    layout->addWidget(backupLabel(QStringLiteral("Ad (ör. \"Google Drive\", \"İş Bilgisayarı\")"), 13, this));
    // Starts with the cloud kind's own default name, which choose() recognises as not typed by the
    // user.
    m_label = new QLineEdit(backupDestinationKindInfo(BackupDestinationKind::cloud).defaultLabel, this);
    m_label->setObjectName(QStringLiteral("backup-dest-label"));
    m_label->setMinimumHeight(36);
    TextScale::setFont(m_label, 14);
    layout->addWidget(m_label);
    layout->addWidget(
        backupMutedLabel(QStringLiteral("Sonraki adımda bu konum için bir klasör seçmeniz istenecek (bulut "
                                        "hesabınızın masaüstü uygulamasının senkronladığı klasör, "
                                        "bilgisayarınızda bir klasör ya da takılı harici disk/flash bellek "
                                        "üzerinde bir klasör)."),
                         12, this));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = backupTextButton(QStringLiteral("Vazgeç"), QStringLiteral("backup-dest-cancel"), this);
    auto* next = backupFilledButton(QStringLiteral("Klasör Seç"), QStringLiteral("backup-dest-next"), this);
    row->addWidget(cancel);
    row->addWidget(next);
    layout->addLayout(row);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A name of blanks only, such as three spaces, trims to nothing, and the dialog simply stays
    // open. Otherwise the result is stored before accept(), because the waiting caller reads it
    // once the dialog has finished.
    connect(next, &QPushButton::clicked, this, [this] {
        const QString label = m_label->text().trimmed();
        if (label.isEmpty())
            return;
        m_result = std::make_pair(m_kind, label);
        accept();
    });
    // Called after the chips and the name field exist, since choose() reads and writes both. It
    // sets m_kind and checks the first choice.
    choose(BackupDestinationKind::cloud);
    fitHeightToWidth(this);
}

// Selects a kind and keeps the name in step with it as long as the user has not written one. The
// field counts as untouched when its text equals the default name of some kind. Going from the
// cloud default to another kind therefore replaces the name, while a typed "Yedek diskim" stays;
// so does a default name with one space added, as the comparison is exact.
void AddBackupDestinationDialog::choose(BackupDestinationKind kind)
{
    bool untouched = false;
    for (const BackupDestinationKindInfo& info : backupDestinationKinds())
        untouched = untouched || m_label->text() == info.defaultLabel;
    m_kind = kind;
    if (untouched)
        m_label->setText(backupDestinationKindInfo(kind).defaultLabel);
    // Relies on m_chips having been filled in this same order. Exactly the chips whose kind
    // matches end up checked.
    const auto& kinds = backupDestinationKinds();
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setChecked(kinds[i].kind == kind);
}

// ---------------------------------------------------------------------------

QString manualBackupFileName(const QDateTime& time, BackupScope scope)
{
    // The year, then month and day, an underscore, then hour and minute. The seventh of March at
    // 09:05 gives 0307_0905 after the year, followed by _kisisel for a personal backup and nothing
    // for a full one. The quotes in the format make the underscore literal. Two backups within one
    // minute get the same name.
    return kManualBackupPrefix + QString::number(time.date().year()) + time.toString(QStringLiteral("MMdd'_'HHmm"))
           + (scope == BackupScope::personal ? QStringLiteral("_kisisel") : QString()) + QStringLiteral(".zip");
}

QString chosenFileBackupName(const QDateTime& time, BackupScope scope)
{
    // Only suggested in the save dialog, so it leaves out the time: backups of the same scope on
    // one day get the same suggestion. The prefix is the one used for manual backups written to
    // destinations.
    return kManualBackupPrefix + QString::number(time.date().year()) + time.toString(QStringLiteral("MMdd"))
           + (scope == BackupScope::personal ? QStringLiteral("_kisisel") : QString()) + QStringLiteral(".zip");
}

BackupSettingsScreen::BackupSettingsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("backupSettingsScreen"));
    setWindowTitle(QStringLiteral("Yedekleme"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("Yedekleme"), this));
    // A login or logout made anywhere redraws the page, so the banner and the disabled controls
    // follow the current user.
    connect(&AuthController::instance(), &AuthController::changed, this, &BackupSettingsScreen::rebuild);
    // The page is drawn first without knowing about the password; readPassword() then draws it
    // again once the keychain has answered.
    rebuild();
    startDetached(readPassword(), QStringLiteral("BackupSettingsScreen.readPassword"));
}

// Redraws everything below the app bar. It needs the layout made in the constructor and may be
// called at any time on the GUI thread, also from a signal of one of the widgets it replaces.
void BackupSettingsScreen::rebuild()
{
    // The scroll position has to be read before the old body goes; it is put back at the end, when
    // the new column has been laid out.
    int scroll = 0;
    if (m_body) {
        if (auto* area = m_body->findChild<QScrollArea*>())
            scroll = area->verticalScrollBar()->value();
        // Hidden at once but deleted later: a click on a check box or a choice in the combo box
        // comes here through store(), while that very widget is still delivering its signal.
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("backup-settings-body"));
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    static_cast<QVBoxLayout*>(layout())->addWidget(m_body, 1);
    QScrollArea* area = nullptr;
    QVBoxLayout* list = scrollColumn(m_body, 720, {QMargins(8, 8, 8, 24), Qt::AlignTop, true, 4, 1}, &area);
    QWidget* column = list->parentWidget();
    // Without a user the page can still be read, but the controls that change settings or take
    // backups are disabled.
    const bool allowed = AuthController::instance().currentUser().has_value();

    QList<BackupDestination> destinations;
    // If the settings cannot be read, the list stays empty and an error line stands at the top, so
    // the rest of the page is still drawn. The home folder is masked in the text shown.
    try {
        destinations = m_repo.destinations();
    } catch (const std::exception& e) {
        auto* error = backupLabel(
            QStringLiteral("Yedekleme ayarları okunamadı: ") + maskHomeDir(QString::fromUtf8(e.what())), 13, column);
        error->setStyleSheet(QStringLiteral("color: %1;").arg(settingsScheme().error.name()));
        list->addWidget(error);
    }

    if (!allowed) {
        auto* banner = new QFrame(column);
        banner->setObjectName(QStringLiteral("backup-login-banner"));
        banner->setStyleSheet(QStringLiteral("QFrame#backup-login-banner { background: %1; border-radius: 12px; }")
                                  .arg(settingsScheme().surfaceContainerHighest.name()));
        auto* row = new QHBoxLayout(banner);
        row->setContentsMargins(14, 10, 10, 10);
        row->setSpacing(12);
        row->addWidget(MaterialIcons::label(QStringLiteral("lock"), scaled(22), settingsScheme().primary, banner));
        auto* text = backupLabel(mustLogIn(), 13, banner);
        text->setObjectName(QStringLiteral("backup-login-text"));
        row->addWidget(text, 1);
        auto* login = backupFilledButton(QStringLiteral("Giriş Yap"), QStringLiteral("backup-login"), banner);
        row->addWidget(login);
        connect(login, &QPushButton::clicked, this,
                [this] { startDetached(openLogin(), QStringLiteral("BackupSettingsScreen.login")); });
        list->addWidget(banner);
    }

    // One pass gathers what two later parts need: the labels decide how the backup row words its
    // target, and a single automatic destination is enough to bring up the schedule rows.
    QStringList manualLabels;
    bool anyAuto = false;
    for (const BackupDestination& d : destinations) {
        if (d.manualEnabled())
            manualLabels << d.label();
        anyAuto = anyAuto || d.autoEnabled();
    }
    // While a personal box stands locked every backup is refused before a
    // password is asked: no row promises a backup or an ask then.
    const bool refused = BackupLockedBoxException::refusesNow();
    // What the backup holds, then where it goes. With a data pack installed the
    // backup is personal: it holds no reference content.
    const bool personal = defaultBackupScope() == BackupScope::personal;
    QString nowLine;
    if (refused) {
        nowLine = QStringLiteral("Kişisel veriler açılamadığı için bu giderilene kadar yedek alınmıyor.")
                  + lockedRecordsKeptClause();
    } else {
        nowLine = personal ? QStringLiteral("Kendi verilerinizi (kayıtlar, şerhler, taslaklar) ")
                           : QStringLiteral("Tüm menü, içerik ve belgeleri ");
        // Follows the choice manualBackup() makes. With no manual destination the row speaks of a
        // single .zip file; with one labelled A it says "1 konuma kaydeder: A"; with A and B it
        // says "2 konuma birden kaydeder: A, B".
        if (manualLabels.isEmpty())
            nowLine += QStringLiteral("tek bir .zip dosyasına kaydeder");
        else
            nowLine += QString::number(manualLabels.size())
                       + (manualLabels.size() == 1 ? QStringLiteral(" konuma kaydeder: ")
                                                   : QStringLiteral(" konuma birden kaydeder: "))
                       + manualLabels.join(QStringLiteral(", "));
        if (personal)
            nowLine += QStringLiteral("; referans içerik veri paketinden gelir");
    }
    auto* now = new ActionRow(QStringLiteral("backup-now"), QStringLiteral("backup"),
                              QStringLiteral("Veritabanını Yedekle"), nowLine, column);
    now->setAction([this] { startDetached(manualBackup(), QStringLiteral("BackupSettingsScreen.manualBackup")); });
    now->setEnabled(allowed);
    list->addWidget(now);

    auto* restore = new ActionRow(
        QStringLiteral("backup-restore"), QStringLiteral("restore"),
        QStringLiteral("Yedekten Geri Yükle (Eski Versiyona Dön)"),
        QStringLiteral("Yedekleme konumlarındaki yedeklerden birine ya da seçeceğiniz bir .zip yedeğine döner"),
        column);
    restore->addTrailing(
        MaterialIcons::label(QStringLiteral("chevron_right"), scaled(24), settingsScheme().onSurfaceVariant, restore));
    restore->setAction([this] { startDetached(openRestore(), QStringLiteral("BackupSettingsScreen.openRestore")); });
    list->addWidget(restore);

    // Without a keychain nothing can keep the password: the row says how
    // backups are encrypted then, and opens nothing.
    const bool noKeychain = m_passwordRead && !m_keychainUsable;
    QString passwordLine;
    // The two keychain cases come before m_passwordSet, because readPassword() reports the
    // password as not set when there is no keychain, and the last line would then speak of
    // unencrypted backups.
    if (noKeychain && refused)
        passwordLine = QStringLiteral("Sistem anahtarlığı yok: parola saklanamaz. Kişisel veriler açılamadığı için "
                                      "şu an yedek alınmıyor, parola da sorulmuyor.")
                       + lockedRecordsKeptClause();
    else if (noKeychain)
        passwordLine = QStringLiteral("Sistem anahtarlığı yok: parola saklanamaz. Kişisel kayıtlar yedeğe girdiğinde "
                                      "burada alınan her yedekte parola sorulur ve yedek AES ile şifrelenir.");
    else if (m_passwordSet)
        passwordLine = QStringLiteral("Açık: yedek .zip dosyaları AES ile şifreleniyor");
    else
        passwordLine = QStringLiteral("Kapalı: yedek .zip dosyaları şifresiz, kopyalayan herkes açabilir");
    auto* password = new ActionRow(QStringLiteral("backup-password"),
                                   m_passwordSet || noKeychain ? QStringLiteral("lock") : QStringLiteral("lock_open"),
                                   QStringLiteral("Yedek parolası"), passwordLine, column);
    // The row stays enabled so that its explanation is not greyed out. It only loses the hand
    // cursor and gets no action, and a tap then ends in run() without effect.
    if (noKeychain)
        password->setCursor(Qt::ArrowCursor);
    else
        password->setAction(
            [this] { startDetached(changePassword(), QStringLiteral("BackupSettingsScreen.changePassword")); });
    password->setEnabled(allowed);
    list->addWidget(password);

    list->addWidget(new SettingsSectionHeader(QStringLiteral("Yedekleme konumları"), column));
    auto* note = backupMutedLabel(
        QStringLiteral("Bulut hesabı (Google Drive/OneDrive/iCloud Drive masaüstü uygulamasının klasörü), bu "
                       "bilgisayarda bir klasör ya da harici disk/flash bellek — istediğiniz kadar ekleyin. Her konum "
                       "için \"Manuel\" (Veritabanını Yedekle ile) ve \"Otomatik\" (zamanlanmış) yazma ayrı ayrı "
                       "açılır."),
        12, column);
    note->setContentsMargins(16, 0, 16, 8);
    list->addWidget(note);

    for (const BackupDestination& d : destinations)
        buildDestination(list, d, allowed);

    auto* add = new QPushButton(MaterialIcons::icon(QStringLiteral("add"), settingsScheme().primary),
                                QStringLiteral("Konum Ekle"), column);
    add->setObjectName(QStringLiteral("backup-dest-add"));
    add->setCursor(Qt::PointingHandCursor);
    add->setMinimumHeight(40);
    add->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2;"
                                      " border-radius: 20px; padding: 6px 18px; }"
                                      "QPushButton:hover { background: %3; }"
                                      "QPushButton:disabled { color: %4; border-color: %5; }")
                           .arg(settingsScheme().primary.name(), settingsScheme().outline.name(),
                                rgba(settingsScheme().primary, 0.08), rgba(settingsScheme().onSurface, 0.38),
                                rgba(settingsScheme().onSurface, 0.12)));
    TextScale::setFont(add, 14, QFont::DemiBold);
    add->setEnabled(allowed);
    connect(add, &QPushButton::clicked, this,
            [this] { startDetached(addDestination(), QStringLiteral("BackupSettingsScreen.addDestination")); });
    auto* addRow = new QHBoxLayout;
    addRow->setContentsMargins(16, 8, 16, 8);
    addRow->addWidget(add);
    addRow->addStretch(1);
    list->addLayout(addRow);

    // The schedule and the last-backup line appear only while at least one destination is switched
    // to automatic.
    if (anyAuto) {
        // These values stand if reading fails: weekly, and no last backup. The frequency is read
        // first, so it is kept when only the second read throws.
        int frequency = 7;
        std::optional<QDateTime> last;
        try {
            frequency = m_repo.frequencyDays();
            last = m_repo.lastBackupAt();
        } catch (const std::exception&) {
        }
        auto* freqRow = new ActionRow(QStringLiteral("backup-frequency-row"), QStringLiteral("schedule"),
                                      QStringLiteral("Otomatik Yedekleme Sıklığı"), QString(), column);
        freqRow->setCursor(Qt::ArrowCursor);
        auto* combo = new QComboBox(freqRow);
        combo->setObjectName(QStringLiteral("backup-frequency"));
        for (const auto& [days, name] :
             {std::pair{1, QStringLiteral("Günlük")}, std::pair{7, QStringLiteral("Haftalık")},
              std::pair{30, QStringLiteral("Aylık")}})
            combo->addItem(name, days);
        // A stored frequency outside the three offered would leave the box blank. With 14 days
        // findData(14) gives -1, an entry "14 gün" is added as the fourth, and the next line
        // selects it at index 3.
        if (combo->findData(frequency) < 0)
            combo->addItem(QString::number(frequency) + QStringLiteral(" gün"), frequency);
        combo->setCurrentIndex(combo->findData(frequency));
        TextScale::setFont(combo, 14);
        styleFilledComboBox(combo);
        combo->setEnabled(allowed);
        // The activated signal comes only from a choice by the user, so setting the index above
        // writes nothing. The days and a copy of the repository go into the write, which therefore
        // needs neither the combo box nor the screen.
        connect(combo, &QComboBox::activated, this, [this, combo](int index) {
            const int days = combo->itemData(index).toInt();
            const AutoBackupSettingsRepository repo = m_repo;
            startDetached(
                store([repo, days] { repo.setFrequencyDays(days); }, QStringLiteral("Yedekleme sıklığı kaydedilemedi")),
                QStringLiteral("BackupSettingsScreen.setFrequencyDays"));
        });
        freqRow->addTrailing(combo);
        list->addWidget(freqRow);

        // Shows the time stored by either way of backing up: backupTo() and backupToChosenFile()
        // both set it, so a backup taken by hand counts here too.
        auto* lastRow = new ActionRow(
            QStringLiteral("backup-last-row"), QStringLiteral("history"), QStringLiteral("Son Yedek"),
            last ? formatDateTimeLong(*last) : QStringLiteral("Henüz yedek alınmadı"), column);
        lastRow->setCursor(Qt::ArrowCursor);
        auto* takeNow = backupTextButton(QStringLiteral("Şimdi Al"), QStringLiteral("backup-auto-now"), lastRow);
        takeNow->setEnabled(allowed);
        connect(takeNow, &QPushButton::clicked, this, [this] {
            startDetached(takeAutoBackupNow(), QStringLiteral("BackupSettingsScreen.takeAutoBackupNow"));
        });
        lastRow->addTrailing(takeNow);
        list->addWidget(lastRow);
        // Without a keychain the note depends on whether backups are refused altogether at the
        // moment or only the automatic one cannot ask for its password.
        if (noKeychain) {
            const QString keyringLine =
                QStringLiteral("Otomatik yedek parolayı soramaz; saklamak için de sistem anahtarlığı gerekir ve bu "
                               "oturumda anahtarlık yok. ")
                + (refused ? QStringLiteral("Kişisel veriler açılamadığı için şu an otomatik de elle de yedek "
                                            "alınmıyor.")
                           : QStringLiteral("Kişisel kayıtlar (mali/personel/hasta/şifre kasası) yedeğe girdiğinde "
                                            "otomatik yedek alınmaz: yedeği \"Şimdi Al\" ya da \"Veritabanını "
                                            "Yedekle\" ile parolayı girerek alın. Kişisel kayıt yoksa otomatik yedek "
                                            "parolasız alınır."));
            auto* keyring = backupMutedLabel(keyringLine, 12, column);
            keyring->setObjectName(QStringLiteral("backup-auto-keyring"));
            keyring->setContentsMargins(16, 0, 16, 8);
            // Waits until readPassword() has finished; before that the keychain state is not
            // known, and a warning could appear only to vanish on the next redraw.
            list->addWidget(keyring);
        } else if (m_passwordRead) {
            // With a keychain the automatic backup still stops when personal
            // records go in and no password is set: said before it runs.
            if (const std::optional<QString> block = autoBackupBlock(backupPasswordNeed(), m_keychainUsable)) {
                auto* blocked = backupLabel(*block, 12, column);
                blocked->setObjectName(QStringLiteral("backup-auto-blocked"));
                blocked->setStyleSheet(QStringLiteral("color: %1;").arg(settingsScheme().error.name()));
                blocked->setContentsMargins(16, 0, 16, 8);
                list->addWidget(blocked);
            }
        }
    }
    list->addStretch(1);
    m_body->show(); // at once, not by the layout's queued call
    if (area && scroll > 0) {
        // Keep the place after a redraw (the new column is laid out first).
        QPointer<QScrollArea> keep(area);
        // Queued because the scroll bar limits a value to its present range, and the new column
        // has no final height yet. Another redraw may come before the call runs, so the area is
        // tested again inside it.
        QMetaObject::invokeMethod(
            area,
            [keep, scroll] {
                if (keep)
                    keep->verticalScrollBar()->setValue(scroll);
            },
            Qt::QueuedConnection);
    }
}

// Adds one destination's card: name, kind and menu on the first line, the folder line on the
// second, the two switches on the third. The reference points into a list local to rebuild(), so
// everything that runs later has to capture its own copy.
void BackupSettingsScreen::buildDestination(QVBoxLayout* list, const BackupDestination& d, bool allowed)
{
    QWidget* column = list->parentWidget();
    auto* card = new QFrame(column);
    card->setObjectName(QStringLiteral("backup-dest-row-") + d.id());
    // The selector names this card by its object name, so that the background does not spread to
    // child widgets. Both texts are built from the same id and must be changed together.
    card->setStyleSheet(QStringLiteral("QFrame#backup-dest-row-%1 { background: %2; border-radius: 12px; }")
                            .arg(d.id(), settingsScheme().surfaceContainerLow.name()));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 10, 8, 8);
    layout->setSpacing(4);

    const BackupDestinationKindInfo& kind = backupDestinationKindInfo(d.kind());
    auto* first = new QHBoxLayout;
    first->setSpacing(10);
    first->addWidget(MaterialIcons::label(kind.glyph, scaled(24), settingsScheme().primary, card));
    auto* label = backupLabel(d.label(), 15, card, true);
    label->setObjectName(QStringLiteral("backup-dest-label-") + d.id());
    first->addWidget(label);
    first->addWidget(backupMutedLabel(kind.displayName, 12, card), 0, Qt::AlignVCenter);
    first->addStretch(1);
    auto* menuButton = new QToolButton(card);
    menuButton->setObjectName(QStringLiteral("backup-dest-menu-") + d.id());
    menuButton->setAutoRaise(true);
    menuButton->setCursor(Qt::PointingHandCursor);
    menuButton->setFont(MaterialIcons::font(scaled(22)));
    menuButton->setText(MaterialIcons::resolve(QStringLiteral("more_vert")));
    menuButton->setToolTip(QStringLiteral("Konum işlemleri"));
    menuButton->setAccessibleName(QStringLiteral("Konum işlemleri"));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    // The button is made the parent because setMenu() does not take ownership; this way the menu
    // goes away with the card.
    auto* menu = new QMenu(menuButton);
    auto* update = menu->addAction(QStringLiteral("Yolu Güncelle"));
    update->setObjectName(QStringLiteral("backup-dest-update-") + d.id());
    auto* remove = menu->addAction(QStringLiteral("Kaldır"));
    remove->setObjectName(QStringLiteral("backup-dest-delete-") + d.id());
    menuButton->setMenu(menu);
    menuButton->setEnabled(allowed);
    // Captures the destination by value, since the list it came from is gone by the time the menu
    // is used.
    connect(update, &QAction::triggered, this,
            [this, d] { startDetached(updatePath(d), QStringLiteral("BackupSettingsScreen.updatePath")); });
    connect(remove, &QAction::triggered, this, [this, d] {
        startDetached(removeDestination(d), QStringLiteral("BackupSettingsScreen.removeDestination"));
    });
    first->addWidget(menuButton);
    layout->addLayout(first);

    layout->addWidget(new FolderLine(d, card));

    auto* third = new QHBoxLayout;
    third->setSpacing(16);
    auto* manual = new QCheckBox(QStringLiteral("Manuel"), card);
    manual->setObjectName(QStringLiteral("backup-dest-manual-") + d.id());
    manual->setChecked(d.manualEnabled());
    manual->setEnabled(allowed);
    auto* automatic = new QCheckBox(QStringLiteral("Otomatik"), card);
    automatic->setObjectName(QStringLiteral("backup-dest-auto-") + d.id());
    automatic->setChecked(d.autoEnabled());
    automatic->setEnabled(allowed);
    TextScale::setFont(manual, 13);
    TextScale::setFont(automatic, 13);
    // The writes work on a copy of the repository, so they do not reach back into the screen.
    const AutoBackupSettingsRepository repo = m_repo;
    // Uses clicked and not toggled, so setting the initial state writes nothing. The changed value
    // is derived from the destination as it was when the card was drawn. store() then redraws from
    // the repository, so the box ends up showing the stored state and the next click starts from a
    // fresh copy.
    connect(manual, &QCheckBox::clicked, this, [this, repo, d](bool on) {
        startDetached(store([repo, d, on] { repo.updateDestination(d.withManualEnabled(on)); },
                            QStringLiteral("Yedekleme konumu kaydedilemedi")),
                      QStringLiteral("BackupSettingsScreen.manual"));
    });
    // Independent of the manual switch: a destination can have both on, one, or neither.
    connect(automatic, &QCheckBox::clicked, this, [this, repo, d](bool on) {
        startDetached(store([repo, d, on] { repo.updateDestination(d.withAutoEnabled(on)); },
                            QStringLiteral("Yedekleme konumu kaydedilemedi")),
                      QStringLiteral("BackupSettingsScreen.auto"));
    });
    third->addWidget(manual);
    third->addWidget(automatic);
    third->addStretch(1);
    layout->addLayout(third);

    // The extra layout is there only for its margins, which keep the card off the column's edges
    // and apart from its neighbours.
    auto* wrap = new QHBoxLayout;
    wrap->setContentsMargins(8, 4, 8, 4);
    wrap->addWidget(card);
    list->addLayout(wrap);
}

// Learns whether a keychain is usable and whether a password is kept, then redraws once. Only the
// presence of the password is remembered, not its text. Runs when the page opens and again after a
// password change.
QCoro::Task<> BackupSettingsScreen::readPassword()
{
    QPointer<BackupSettingsScreen> self(this);
    // The answers are collected in locals and copied to the fields together at the end, so no
    // redraw sees half of them. If asking for the keychain throws, these starting values hold:
    // keychain usable, no password.
    bool keychain = true;
    bool set = false;
    try {
        keychain = co_await backupPasswordStore().keychainUsable();
        if (keychain) {
            const std::optional<QString> password = co_await backupPasswordStore().read();
            set = password.has_value();
        }
    } catch (...) {
        // Unread or failed: shown as not set, silently.
    }
    // The keychain may answer after the page has been closed; the fields must not be touched then.
    if (!self)
        co_return;
    m_keychainUsable = keychain;
    m_passwordSet = set;
    m_passwordRead = true;
    rebuild();
}

// The common way for settings changes: write, then redraw. There is no wait in it, so by the time
// the call returns the write has been tried and the page is new. The text in what goes to
// guardedWriteSync() along with the write. Both arguments are taken by value, as coroutine
// parameters should be.
QCoro::Task<> BackupSettingsScreen::store(std::function<void()> write, QString what)
{
    QPointer<BackupSettingsScreen> self(this);
    guardedWriteSync(this, write, what);
    // Tested again because the screen could be destroyed while the guarded write runs.
    if (self)
        rebuild();
    // Makes the function a coroutine. With no co_await in the body, it would otherwise have no way
    // to return its task.
    co_return;
}

// Opens the login page from the banner. If no builder is registered for it, or the screen is not
// inside a shell, the button has no effect. The redraw after the push does not depend on whether a
// login took place.
QCoro::Task<> BackupSettingsScreen::openLogin()
{
    QPointer<BackupSettingsScreen> self(this);
    const PageBuilder build = pageBuilder(PageKey::LoginScreen);
    AppShell* shell = AppShell::of(this);
    if (!build || !shell)
        co_return;
    co_await shell->push(build());
    if (self)
        rebuild();
}

// Needs both a user and a shell. The restore page is created without a parent and handed to the
// shell; afterwards the settings are read and drawn anew.
QCoro::Task<> BackupSettingsScreen::openRestore()
{
    QPointer<BackupSettingsScreen> self(this);
    AppShell* shell = AppShell::of(this);
    if (!AuthController::instance().currentUser() || !shell)
        co_return;
    co_await shell->push(new BackupRestoreScreen);
    if (self)
        rebuild();
}

QCoro::Task<> BackupSettingsScreen::changePassword()
{
    QPointer<BackupSettingsScreen> self(this);
    if (!AuthController::instance().currentUser())
        co_return;
    const bool changed = co_await showBackupPasswordDialog(this);
    // No rebuild() of its own is needed, as readPassword() ends with one. If the dialog reports no
    // change, the page stays as it is.
    if (changed && self)
        co_await readPassword();
}

// Adds a destination in two steps, name and kind first and the folder second. Giving up at either
// step writes nothing. The screen is tested after both waits because each of them can outlast it.
QCoro::Task<> BackupSettingsScreen::addDestination()
{
    QPointer<BackupSettingsScreen> self(this);
    if (!AuthController::instance().currentUser())
        co_return;
    const auto chosen = co_await askNewDestination(this);
    if (!chosen || !self)
        co_return;
    const QString title = chosen->second + QStringLiteral(" İçin Klasör Seç");
    const std::optional<QString> folder = co_await pickFolder(title);
    if (!folder || !self)
        co_return;
    // The id is new for each addition, so the same folder or the same name can be added twice as
    // separate entries. The pair from the dialog holds the kind first and the name second.
    const BackupDestination d(newRecordId(), chosen->second, chosen->first, *folder, true, false);
    const AutoBackupSettingsRepository repo = m_repo;
    const std::function<void()> write = [repo, d] { repo.addDestination(d); };
    const QString what = QStringLiteral("Yedekleme konumu kaydedilemedi");
    co_await store(write, what);
}

// Points an existing destination at another folder. The rest comes from the copy taken when the
// card was drawn, and cancelling the picker leaves everything unchanged. The menu that leads here
// is disabled without a user.
QCoro::Task<> BackupSettingsScreen::updatePath(BackupDestination destination)
{
    QPointer<BackupSettingsScreen> self(this);
    const QString title = destination.label() + QStringLiteral(" İçin Yeni Klasör Seç");
    const std::optional<QString> folder = co_await pickFolder(title);
    if (!folder || !self)
        co_return;
    const AutoBackupSettingsRepository repo = m_repo;
    const BackupDestination changed = destination.withPath(*folder);
    const std::function<void()> write = [repo, changed] { repo.updateDestination(changed); };
    const QString what = QStringLiteral("Yedekleme konumu kaydedilemedi");
    co_await store(write, what);
}

QCoro::Task<> BackupSettingsScreen::removeDestination(BackupDestination destination)
{
    QPointer<BackupSettingsScreen> self(this);
    const bool confirmed = co_await confirmRemoval(this, destination.label());
    if (!confirmed || !self)
        co_return;
    const AutoBackupSettingsRepository repo = m_repo;
    // Only the id goes into the write, so a path or switch changed since the card was drawn makes
    // no difference to what is removed.
    const QString id = destination.id();
    const std::function<void()> write = [repo, id] { repo.removeDestination(id); };
    const QString what = QStringLiteral("Yedekleme konumu kaldırılamadı");
    co_await store(write, what);
}

// Stays until dismissed, so that the reason for a failed backup can be read in full. Where no
// snack bar host is found for this screen, nothing is shown.
void BackupSettingsScreen::showFailure(const QString& error)
{
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->showMessage(QStringLiteral("Yedekleme başarısız: ") + maskHomeDir(error), SnackBarHost::kUntilDismissed);
}

// Lists the outcome for each destination in the order received, so a partial failure is visible:
// one line may say saved while the next gives its error in red. A failure that carries no message
// shows the label alone. Returns once the dialog has been closed.
QCoro::Task<> BackupSettingsScreen::showResults(QList<BackupWriteResult> results)
{
    QPointer<QDialog> d = makeBackupDialog(this, QStringLiteral("Yedekleme Sonucu"));
    d->setObjectName(QStringLiteral("backup-results"));
    for (const BackupWriteResult& r : results) {
        const bool ok = r.outcome == BackupWriteOutcome::success;
        auto* line = new QWidget(d);
        line->setObjectName(QStringLiteral("backup-result-") + r.destination.id());
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addWidget(MaterialIcons::label(ok ? QStringLiteral("check_circle") : QStringLiteral("error"), scaled(20),
                                            ok ? kGreen : settingsScheme().error, line),
                       0, Qt::AlignTop);
        auto* text = backupLabel(r.destination.label() + QStringLiteral(": ")
                                     + (ok ? QStringLiteral("kaydedildi") : r.message.value_or(QString())),
                                 14, line);
        text->setObjectName(QStringLiteral("backup-result-text"));
        if (!ok)
            text->setStyleSheet(QStringLiteral("color: %1;").arg(settingsScheme().error.name()));
        row->addWidget(text, 1);
        contentLayout(d)->addWidget(line);
    }
    auto* close = backupFilledButton(QStringLiteral("Tamam"), QStringLiteral("backup-results-ok"), d);
    buttonRow(d)->addWidget(close);
    connect(close, &QPushButton::clicked, d, &QDialog::accept);
    co_await showDialog(d);
    if (d)
        d->deleteLater();
}

// Fills in a request and builds nothing yet. Its two callbacks hold the screen weakly, so the
// password question gets a null context, and no progress dialog is opened, if the page is gone by
// then.
BackupBuildRequest BackupSettingsScreen::buildRequest(const QString& workPrefix, const QString& fileName,
                                                      BackupScope scope, QPointer<QDialog>* progress)
{
    QPointer<BackupSettingsScreen> self(this);
    BackupBuildRequest request;
    request.workPrefix = workPrefix;
    request.fileName = fileName;
    request.scope = scope;
    request.ask = [self] { return askOneBackupPassword(self.data()); };
    // Writes through a pointer to the caller's own QPointer, so the request must not be used after
    // that caller has ended. backupTo() and backupToChosenFile() both keep to this by awaiting the
    // build before they return.
    request.building = [self, progress] {
        if (self)
            *progress = showBackupProgress(self, QStringLiteral("Yedek hazırlanıyor..."));
    };
    return request;
}

// Decides by the stored switches at the moment of the tap: with at least one manual destination
// all of those are written, with none the user chooses a file.
QCoro::Task<> BackupSettingsScreen::manualBackup()
{
    if (!AuthController::instance().currentUser())
        co_return;
    const QList<BackupDestination> manual = switchedOn(m_repo, false);
    if (manual.isEmpty())
        co_await backupToChosenFile();
    else
        co_await backupTo(manual, false);
}

QCoro::Task<> BackupSettingsScreen::takeAutoBackupNow()
{
    if (!AuthController::instance().currentUser())
        co_return;
    const QList<BackupDestination> automatic = switchedOn(m_repo, true);
    // The button is drawn only while an automatic destination exists. Should none be left when it
    // is pressed, nothing happens.
    if (!automatic.isEmpty())
        co_await backupTo(automatic, true);
}

// Builds one archive for all the given destinations and reports on each. An exception ends in a
// failure message; an empty result ends in neither message nor dialog. In all these cases the
// progress dialog is closed and, if the screen still exists, the page is redrawn.
QCoro::Task<> BackupSettingsScreen::backupTo(QList<BackupDestination> destinations, bool automatic)
{
    QPointer<BackupSettingsScreen> self(this);
    QPointer<QDialog> progress;
    QString error;
    bool failed = false;
    try {
        // "Şimdi Al" writes an unmarked automatic name, so it builds a full
        // archive whatever the data pack: a restore of it brings everything back.
        const BackupScope scope = automatic ? BackupScope::full : defaultBackupScope();
        // Taken once, before the build, so that the file name and the stored last-backup time
        // agree however long the work takes.
        const QDateTime time = TrClock::now();
        const QString name = automatic ? AutoBackupService::autoBackupFileName(time, scope)
                                       : manualBackupFileName(time, scope);
        const BackupBuildRequest request = buildRequest(QStringLiteral("rudo_yedek_ekran_"), name, scope, &progress);
        auto backingUp = backUpToDestinations(request, destinations);
        const std::optional<QList<BackupWriteResult>> results = co_await std::move(backingUp);
        if (self && results) {
            // If every destination failed, the earlier last-backup time is kept.
            if (anySuccess(*results))
                m_repo.setLastBackupAt(time);
            // Closed before the results open, so that the two dialogs do not lie on top of each
            // other.
            closeProgress(progress);
            co_await showResults(*results);
        }
    } catch (...) {
        failed = true;
        // The text has to be taken inside the handler, since current_exception() is empty once it
        // has ended.
        error = exceptionText(std::current_exception());
    }
    // Covers the ways that did not close the dialog above, an exception or an empty result. It
    // comes before the screen test so that the dialog is closed even when the page is gone.
    closeProgress(progress);
    if (!self)
        co_return;
    if (failed)
        showFailure(error);
    rebuild();
}

// Builds first and asks for the place afterwards, so a build that fails or yields nothing never
// opens the save dialog. Cancelling the save leaves the last-backup time and the page untouched
// and shows no message.
QCoro::Task<> BackupSettingsScreen::backupToChosenFile()
{
    QPointer<BackupSettingsScreen> self(this);
    QPointer<QDialog> progress;
    QString error;
    bool failed = false;
    try {
        // Built in a work folder and copied to the chosen place: never held in memory.
        const BackupScope scope = defaultBackupScope();
        // This name is used only inside the work folder; the user is offered the one from
        // chosenFileBackupName().
        const BackupBuildRequest request = buildRequest(QStringLiteral("rudo_yedek_cikti_"),
                                                        QStringLiteral("yedek.zip"), scope, &progress);
        auto building = buildBackupInWorkFolder(request);
        const std::optional<BuiltBackup> built = co_await std::move(building);
        // The progress dialog has to be gone before the save dialog appears, and also when there
        // is no archive or no screen any more.
        closeProgress(progress);
        if (!built || !self)
            co_return;
        const QDateTime time = TrClock::now();
        SaveFileRequest save;
        save.suggestedName = chosenFileBackupName(time, scope);
        save.mimeType = QStringLiteral("application/zip");
        save.dialogTitle = QStringLiteral("Yedeği Kaydet");
        // The saved file is copied from this archive, so built has to stay alive until the save
        // dialog has answered.
        save.sourceFile = built->archive;
        const std::optional<QString> saved = co_await saveFileWithDialog(save);
        if (!saved || !self)
            co_return;
        // Set only after the save has returned a path; an archive that was built but not saved
        // does not count as a backup.
        m_repo.setLastBackupAt(time);
        // Each addition starts with its own line break, so the text can be joined straight onto
        // the path. With no warnings, no skipped documents and a full scope it stays empty.
        QString details;
        for (const QString& warning : BackupReport::warnings())
            details += QStringLiteral("\n") + warning;
        if (BackupReport::skippedPublishedDocuments() != 0)
            details += QStringLiteral("\nYayınlanmış belgeler (")
                       + QString::number(BackupReport::skippedPublishedDocuments()) + QStringLiteral(" dosya · ")
                       + fileSizeText(BackupReport::skippedPublishedBytes())
                       + QStringLiteral(") yedeğe alınmadı; veri paketinden gelirler.");
        if (BackupReport::scope() == BackupScope::personal)
            details += QStringLiteral("\nKişisel yedek: kendi verileriniz ve taslaklarınız. Referans içerik veri "
                                      "paketinden gelir.");
        // Shown for 10000 when there are details to read and for 4000 when there is only the path.
        if (SnackBarHost* host = SnackBarHost::of(this))
            host->showMessage(QStringLiteral("Yedek kaydedildi: ") + *saved + details,
                              details.isEmpty() ? 4000 : 10000);
        rebuild();
    } catch (...) {
        failed = true;
        error = exceptionText(std::current_exception());
    }
    // A finished save has already shown its message and redrawn the page inside the try block;
    // only the failure path goes on from here.
    if (!failed)
        co_return;
    // An exception during the build skips the close above, so the dialog may still be open. It is
    // closed whether or not the screen has survived, and the message is shown only if it has.
    closeProgress(progress);
    if (self)
        showFailure(error);
}

} // namespace rudo
