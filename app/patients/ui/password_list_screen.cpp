/*
 * Shows the records as cards and runs the actions on them. reload fills m_all from the repository,
 * and applyFilter passes the matching part to the model with a pointer to m_shown, the set of ids
 * whose password is readable. The delegate draws the cards from the model's roles, finds the
 * clicked button with the same geometry and calls the screen's actions by row number. An add, edit
 * or delete ends in reload, which replaces the model's rows, so a row number holds only until
 * then. The coroutines check a QPointer after waiting, because the screen can be gone by then.
 */
#include "patients/ui/password_list_screen.h"

#include "core/background_tasks.h"
#include "patients/saved_password_repository.h"
#include "patients/session_lock_watcher.h"
#include "patients/ui/secret_clipboard.h"
#include "patients/vault_session.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/delete_confirm.h"
#include "widgets/dialogs.h"
#include "widgets/list_card_delegate.h"
#include "widgets/material_icons.h"
#include "widgets/save_error.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QAction>
#include <QBoxLayout>
#include <QDialog>
#include <QFormLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace rudo {

// The empty test comes first, so the notice appears even for a record that is set to shown.
QString passwordMask(const QString& password, bool shown)
{
    if (password.isEmpty())
        return QStringLiteral("Şifre girilmedi");
    if (shown)
        return password;
    // The dots follow the length only between 4 and 16: 2 characters give 4 dots, 10 give 10 and
    // 40 give 16, so a very short or very long password does not reveal its length.
    return QString(std::clamp<int>(static_cast<int>(password.size()), 4, 16), QChar(0x2022));
}

// Takes over the records but keeps only the pointer to the set, so the set must outlive its use
// here. Later changes to the set are seen by data() at once, but views repaint only after
// refreshRows.
void PasswordListModel::setRecords(std::vector<SavedPassword> records, const QSet<QString>* shown)
{
    // The vector may change only between the begin and end calls; views drop their old rows and
    // indexes there and would otherwise ask for rows that no longer exist.
    beginResetModel();
    m_records = std::move(records);
    m_shown = shown;
    endResetModel();
}

int PasswordListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_records.size());
}

QVariant PasswordListModel::data(const QModelIndex& index, int role) const
{
    // record() indexes the vector without a check, so a row past the end has to stop here.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const SavedPassword& p = record(index.row());
    // Without a set, every password counts as hidden.
    const bool shown = m_shown && m_shown->contains(p.id);
    switch (role) {
    case Qt::DisplayRole:
        return p.label;
    case Subtitle: {
        QStringList parts;
        // A missing and an empty username are treated alike. The username "depo" with a hidden
        // password of 6 characters gives "depo · ••••••"; without the username only the dots
        // remain.
        if (p.username && !p.username->isEmpty())
            parts << *p.username;
        parts << passwordMask(p.value, shown);
        return parts.join(QStringLiteral(" · "));
    }
    // Decides whether the delegate gives the card its show and copy buttons.
    case HasPassword:
        return !p.value.isEmpty();
    case Shown:
        return shown;
    case RecordId:
        return p.id;
    case ListCardRole::Icon:
        return QStringLiteral("lock");
    case ListCardRole::RowPosition:
        return index.row();
    default:
        return {};
    }
}

// Called when the shown set changed but the records did not. Unlike a reset, dataChanged keeps the
// view's rows and scroll position; no roles are named, so all of them count as changed.
void PasswordListModel::refreshRows()
{
    // With no rows the last index would be row -1, which is not a valid range to announce.
    if (!m_records.empty())
        emit dataChanged(index(0), index(rowCount() - 1));
}

namespace {

// Side of the square that reacts to a click; the glyph inside is drawn with size 22.
constexpr int kButton = 40;

// A card: avatar, label, subtitle, then show / copy (with a password) and ⋮.
class PasswordCardDelegate : public QStyledItemDelegate {
public:
    // The screen is held as a plain pointer. The delegate is a child of the view and the view a
    // child of the screen, so the delegate goes away with it.
    PasswordCardDelegate(PasswordListScreen* screen, QObject* parent) : QStyledItemDelegate(parent), m_screen(screen) {}

    // Areas of one card. Without a password, show and copy stay default rectangles, which contain
    // no point, so the hit tests need no extra case.
    struct Parts {
        QRect card, show, copy, menu;
    };
    // The one source of the card's geometry: paint, editorEvent and helpEvent all use it, so what
    // is drawn and what reacts stay in step when the layout changes.
    static Parts parts(const QRect& row, bool hasPassword)
    {
        Parts p;
        p.card = ListCardDelegate::cardRect(row);
        const int y = p.card.center().y() - kButton / 2;
        // Laid out from the right edge inwards. With card.right() at 399 the menu starts at x 355,
        // copy at 315 and show at 275.
        p.menu = QRect(p.card.right() - 4 - kButton, y, kButton, kButton);
        if (hasPassword) {
            p.copy = p.menu.translated(-kButton, 0);
            p.show = p.copy.translated(-kButton, 0);
        }
        return p;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ColorScheme& scheme = AppTheme::current().scheme;
        const bool has = index.data(PasswordListModel::HasPassword).toBool();
        const Parts p = parts(option.rect, has);
        // The same painter goes on to other rows, so the font, pen and render hint set here must
        // be undone by restore.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        ListCardDelegate::paintCardBackground(
            painter, p.card, ListCardDelegate::cardFill(index.data(ListCardRole::RowPosition)), option.state);
        const QRect avatar = ListCardDelegate::paintAvatar(painter, p.card, QStringLiteral("lock"), QColor());
        const int left = avatar.right() + ListCardDelegate::kSpacing;
        // The text ends 4 pixels before the leftmost button, so a card without a password gets 80
        // pixels more for its text.
        const int right = (has ? p.show.left() : p.menu.left()) - 4;
        const QFont titleFont = ListCardDelegate::titleFont();
        const QFont subFont = ListCardDelegate::subtitleFont();
        const int titleH = QFontMetrics(titleFont).height();
        const int subH = QFontMetrics(subFont).height();
        // Centres the two lines and the gap of 2 as one block. With line heights 20 and 18 the
        // block is 40 high: the title starts 20 above the centre and the subtitle 2 below it.
        const int top = p.card.center().y() - (titleH + subH + 2) / 2;
        painter->setFont(titleFont);
        painter->setPen(scheme.onSurface);
        const QRect titleRect(left, top, right - left, titleH);
        painter->drawText(
            titleRect, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(titleFont).elidedText(index.data().toString(), Qt::ElideRight, titleRect.width()));
        painter->setFont(subFont);
        painter->setPen(scheme.onSurfaceVariant);
        const QRect subRect(left, top + titleH + 2, right - left, subH);
        painter->drawText(subRect, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(subFont).elidedText(index.data(PasswordListModel::Subtitle).toString(),
                                                           Qt::ElideRight, subRect.width()));
        if (has) {
            const bool shown = index.data(PasswordListModel::Shown).toBool();
            // The glyph tells what a click will do, not the present state, so a readable password
            // gets the crossed eye.
            ListCardDelegate::paintGlyph(painter, p.show,
                                         shown ? QStringLiteral("visibility_off") : QStringLiteral("visibility"), 22,
                                         scheme.onSurfaceVariant);
            ListCardDelegate::paintGlyph(painter, p.copy, QStringLiteral("content_copy"), 22, scheme.onSurfaceVariant);
        }
        ListCardDelegate::paintGlyph(painter, p.menu, QStringLiteral("more_vert"), 22, scheme.onSurfaceVariant);
        painter->restore();
    }

    // Depends on the fonts and not on the index, so all rows have one height; setUniformItemSizes
    // in the screen relies on that. The minimum of 64 leaves room for the 40 pixel buttons.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        const int h = QFontMetrics(ListCardDelegate::titleFont()).height()
                      + QFontMetrics(ListCardDelegate::subtitleFont()).height() + 2 + 2 * ListCardDelegate::kVPadding
                      + 12;
        return QSize(option.rect.width(), std::max(h, 64));
    }

    // Turns a left click into one of the screen's actions. The action runs on release; a true
    // result tells the view that the event is used up.
    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        // Press and double-click are claimed without doing anything, so a double-click does not
        // start an action of its own; each release does.
        if (event->type() != QEvent::MouseButtonRelease)
            return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const QPoint pos = mouse->position().toPoint();
        const Parts p = parts(option.rect, index.data(PasswordListModel::HasPassword).toBool());
        const int row = index.row();
        // Guards the delayed menu call below, which may come after the screen has gone.
        QPointer<PasswordListScreen> screen = m_screen;
        // The buttons lie on top of the card, so they are tested before it; a click anywhere else
        // on the card opens the form.
        if (p.show.contains(pos)) {
            m_screen->toggleShown(row);
        } else if (p.copy.contains(pos)) {
            m_screen->copy(row);
        } else if (p.menu.contains(pos)) {
            const QPoint global = mouse->globalPosition().toPoint();
            // The menu runs its own event loop, during which the list can be reloaded or closed.
            // Waiting for the next turn of the main loop lets this handler and the view finish
            // with the index first.
            QTimer::singleShot(0, m_screen, [screen, row, global] {
                if (screen)
                    screen->showMenu(row, global);
            });
        } else if (p.card.contains(pos)) {
            // Copied out of the model, since a later reload would end the life of the referenced
            // element.
            const SavedPassword record = m_screen->model()->record(row);
            startDetached(m_screen->openForm(record), QStringLiteral("PasswordListScreen.openForm"));
        }
        return true;
    }

    // Chooses the tip by the button under the pointer, using the same areas as the clicks. The
    // show button's tip follows the state as its glyph does.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        const Parts p = parts(option.rect, index.data(PasswordListModel::HasPassword).toBool());
        QString tip;
        if (p.show.contains(event->pos()))
            tip = index.data(PasswordListModel::Shown).toBool() ? QStringLiteral("Gizle") : QStringLiteral("Göster");
        else if (p.copy.contains(event->pos()))
            tip = QStringLiteral("Kopyala");
        else if (p.menu.contains(event->pos()))
            tip = QStringLiteral("Diğer");
        // Between the buttons the base class decides, so a tip from the model could still appear
        // there.
        if (tip.isEmpty())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QToolTip::showText(event->globalPos(), tip, view);
        return true;
    }

private:
    // Not owned; also the way to the model when a card is clicked.
    PasswordListScreen* m_screen;
};

} // namespace

// Builds the widgets first and loads last: reload ends in applyFilter, which uses the search
// field, the model, the view and the empty label.
PasswordListScreen::PasswordListScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("passwordList"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("Şifrelerim"), this));

    const ColorScheme& scheme = AppTheme::current().scheme;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(QStringLiteral("Ara (şifre adı, kullanıcı adı)"));
    m_search->setAccessibleName(m_search->placeholderText());
    TextScale::setFont(m_search, 15);
    m_search->addAction(MaterialIcons::icon(QStringLiteral("search"), scheme.onSurfaceVariant),
                        QLineEdit::LeadingPosition);
    m_clear = m_search->addAction(MaterialIcons::icon(QStringLiteral("clear"), scheme.onSurfaceVariant),
                                  QLineEdit::TrailingPosition);
    m_clear->setObjectName(QStringLiteral("clearSearch"));
    m_clear->setToolTip(QStringLiteral("Temizle"));
    m_clear->setVisible(false);
    connect(m_clear, &QAction::triggered, m_search, &QLineEdit::clear);
    // Each change of the text filters m_all again in memory; the repository is not read while
    // typing.
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        m_clear->setVisible(!m_search->text().isEmpty());
        applyFilter();
    });
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(12, 8, 12, 8);
    searchRow->addWidget(m_search);
    root->addLayout(searchRow);

    m_model = new PasswordListModel(this);
    m_view = new QListView(this);
    m_view->setObjectName(QStringLiteral("passwords"));
    m_view->setModel(m_model);
    // The view does not take ownership of a delegate, so the parent given here is what deletes it.
    m_view->setItemDelegate(new PasswordCardDelegate(this, m_view));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Tracking and WA_Hover deliver pointer moves without a pressed button, so the state passed to
    // paint can include the hovered card.
    m_view->setMouseTracking(true);
    m_view->setUniformItemSizes(true);
    m_view->viewport()->setAttribute(Qt::WA_Hover);
    root->addWidget(m_view, 1);
    // Shares the place of the view: both have stretch 1, and applyFilter shows exactly one of
    // them.
    m_empty = new QLabel(this);
    m_empty->setObjectName(QStringLiteral("emptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    TextScale::setFont(m_empty, 15);
    root->addWidget(m_empty, 1);

    // Deliberately in no layout, so it can float over the list; resizeEvent gives it its place.
    m_add = new QPushButton(this);
    m_add->setObjectName(QStringLiteral("add"));
    m_add->setToolTip(QStringLiteral("Yeni Şifre"));
    m_add->setAccessibleName(QStringLiteral("Yeni Şifre"));
    m_add->setFixedSize(56, 56);
    m_add->setIconSize(QSize(24, 24));
    m_add->setCursor(Qt::PointingHandCursor);
    const QColor bg = AppTheme::current().isDark() ? scheme.primaryContainer : scheme.primary;
    const QColor fg = AppTheme::current().isDark() ? scheme.onPrimaryContainer : QColor(Qt::white);
    m_add->setStyleSheet(
        QStringLiteral("QPushButton#add { background: %1; border: none; border-radius: 16px; }").arg(bg.name()));
    m_add->setIcon(MaterialIcons::icon(QStringLiteral("add"), fg, 24));
    connect(m_add, &QPushButton::clicked, this,
            [this] { startDetached(openForm(std::nullopt), QStringLiteral("PasswordListScreen.add")); });

    // A locked desktop or a coming sleep closes the list (and so locks the vault).
    connect(&SessionLockWatcher::instance(), &SessionLockWatcher::sessionLocking, this, [this] {
        // Locks at once instead of waiting for the destructor, which runs only when the page is
        // really deleted.
        VaultSession::lock();
        AppShell::popPageOf(this);
    });
    reload();
}

PasswordListScreen::~PasswordListScreen()
{
    // However the page goes away (back, a new root after a logout, the window closing).
    VaultSession::lock();
}

// isHidden reports only the label's own flag. isVisible would also be false while the window is
// not yet on screen, and the text would then seem missing.
QString PasswordListScreen::emptyText() const { return m_empty->isHidden() ? QString() : m_empty->text(); }

void PasswordListScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Keeps the button 16 pixels from the right and bottom edges: in a 400 by 600 page its corner
    // goes to 328, 528. raise keeps the list from covering it.
    m_add->move(width() - 16 - m_add->width(), height() - 16 - m_add->height());
    m_add->raise();
}

// Reads everything again and keeps the current search, since applyFilter takes the query from the
// field.
void PasswordListScreen::reload()
{
    try {
        m_all = SavedPasswordRepository().all();
    } catch (...) {
        // A failed read is reported and the old records are dropped, so no stale cards stay on
        // screen.
        reportUncaughtError(exceptionText(std::current_exception()), QStringLiteral("PasswordListScreen.reload"));
        m_all.clear();
    }
    applyFilter();
}

// Keeps the records whose label or username contains the query, without regard to case or outer
// spaces: " Dep " finds "Depo girişi". The password and the note are not searched. An empty query
// keeps all.
void PasswordListScreen::applyFilter()
{
    const QString query = m_search->text().trimmed().toLower();
    std::vector<SavedPassword> shown;
    for (const SavedPassword& p : m_all) {
        if (query.isEmpty() || p.label.toLower().contains(query)
            || p.username.value_or(QString()).toLower().contains(query))
            shown.push_back(p);
    }
    // Must be asked before the move below, which takes the records out of the vector.
    const bool none = shown.empty();
    m_model->setRecords(std::move(shown), &m_shown);
    // Tells an empty list from a search without a match. The text is set even when the label stays
    // hidden.
    m_empty->setText(m_all.empty() ? QStringLiteral("Henüz şifre eklenmedi.") : QStringLiteral("Sonuç bulunamadı."));
    m_empty->setVisible(none);
    m_view->setVisible(!none);
}

void PasswordListScreen::toggleShown(int row)
{
    const QString id = m_model->record(row).id;
    // remove returns whether the id was there, so one call both hides a shown password and detects
    // a hidden one. Ids are kept instead of rows because filtering and reloading move the rows.
    if (!m_shown.remove(id))
        m_shown.insert(id);
    m_model->refreshRows();
}

// Copies the real value even while the card shows dots. The message names only the label, and
// without a host it is left out.
void PasswordListScreen::copy(int row)
{
    const SavedPassword& record = m_model->record(row);
    SecretClipboard::instance().copy(record.value);
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->showMessage(QStringLiteral("\"%1\" şifresi kopyalandı.").arg(record.label));
}

void PasswordListScreen::showMenu(int row, const QPoint& globalPos)
{
    // The call comes delayed from the delegate, so the list may have become shorter since the
    // click.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // A copy, because the menu's event loop can let a reload replace the model's records.
    const SavedPassword record = m_model->record(row);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("cardMenu"));
    QAction* edit = menu.addAction(QStringLiteral("Düzenle"));
    edit->setData(QStringLiteral("edit"));
    QAction* del = menu.addAction(QStringLiteral("Sil"));
    del->setData(QStringLiteral("delete"));
    // Closing the menu without a choice returns null, which matches neither action.
    QAction* chosen = menu.exec(globalPos);
    if (chosen == edit)
        startDetached(openForm(record), QStringLiteral("PasswordListScreen.edit"));
    else if (chosen == del)
        startDetached(remove(row), QStringLiteral("PasswordListScreen.remove"));
}

QCoro::Task<> PasswordListScreen::remove(int row)
{
    // Copied before the wait, so the record deleted is the one named in the question even if the
    // rows change meanwhile.
    const SavedPassword record = m_model->record(row);
    QPointer<PasswordListScreen> self(this);
    const bool yes = co_await showDeleteConfirm(this, record.label);
    if (!yes || !self)
        co_return;
    const QString id = record.id;
    // The result is not looked at: reload follows either way and shows what the repository holds.
    guardedWriteSync(this, [id] { SavedPasswordRepository().remove(id); });
    reload();
}

// Adds when existing is empty and edits otherwise. The argument is taken by value so that it lives
// in the coroutine through the wait for the dialog.
QCoro::Task<> PasswordListScreen::openForm(std::optional<SavedPassword> existing)
{
    QPointer<PasswordListScreen> self(this);
    QPointer<QDialog> dialog = makeTitledDialog(this, existing ? QStringLiteral("Şifreyi Düzenle")
                                                               : QStringLiteral("Yeni Şifre"));
    dialog->setObjectName(QStringLiteral("passwordForm"));
    dialog->setMinimumWidth(380);
    // Relies on makeTitledDialog giving the dialog a vertical layout.
    auto* layout = static_cast<QVBoxLayout*>(dialog->layout());
    // Appends to the layout, so the order of the calls is the order on screen.
    const auto addField = [&](const QString& label, const QString& key, const QString& value) {
        layout->addWidget(new QLabel(label, dialog));
        auto* edit = new QLineEdit(value, dialog);
        edit->setObjectName(key);
        edit->setAccessibleName(label);
        layout->addWidget(edit);
        return edit;
    };
    QLineEdit* label = addField(QStringLiteral("Şifre Adı (sistem/hesap)"), QStringLiteral("label"),
                                existing ? existing->label : QString());
    // Added between two fields so that the message stands right under the label it belongs to;
    // hidden until a save fails the check.
    auto* labelError = new QLabel(dialog);
    labelError->setObjectName(QStringLiteral("labelError"));
    labelError->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().scheme.error.name()));
    labelError->hide();
    layout->addWidget(labelError);
    QLineEdit* user = addField(QStringLiteral("Kullanıcı Adı (opsiyonel)"), QStringLiteral("username"),
                               existing ? existing->username.value_or(QString()) : QString());
    QLineEdit* password = addField(QStringLiteral("Şifre"), QStringLiteral("password"),
                                   existing ? existing->value : QString());
    // The password starts masked when editing too, whatever the card shows.
    password->setEchoMode(QLineEdit::Password);
    QAction* eye = password->addAction(
        MaterialIcons::icon(QStringLiteral("visibility"), AppTheme::current().scheme.onSurfaceVariant),
        QLineEdit::TrailingPosition);
    eye->setObjectName(QStringLiteral("passwordEye"));
    eye->setToolTip(QStringLiteral("Göster"));
    connect(eye, &QAction::triggered, password, [password, eye] {
        // Read before the change: a field in Normal mode is about to be hidden, and the tip and
        // glyph then offer to show it.
        const bool hide = password->echoMode() == QLineEdit::Normal;
        password->setEchoMode(hide ? QLineEdit::Password : QLineEdit::Normal);
        eye->setToolTip(hide ? QStringLiteral("Göster") : QStringLiteral("Gizle"));
        eye->setIcon(MaterialIcons::icon(hide ? QStringLiteral("visibility") : QStringLiteral("visibility_off"),
                                         AppTheme::current().scheme.onSurfaceVariant));
    });
    layout->addWidget(new QLabel(QStringLiteral("Not (opsiyonel)"), dialog));
    auto* note = new QPlainTextEdit(existing ? existing->note.value_or(QString()) : QString(), dialog);
    note->setObjectName(QStringLiteral("note"));
    // Tab goes on to the next widget instead of entering a tab character in the note.
    note->setTabChangesFocus(true);
    note->setFixedHeight(QFontMetrics(note->font()).lineSpacing() * 2 + 16);
    layout->addWidget(note);
    QHBoxLayout* buttons = dialogButtonRow(dialog);
    QPushButton* cancel = makeTextButton(QStringLiteral("Vazgeç"), dialog);
    QPushButton* save = makeFilledButton(QStringLiteral("Kaydet"), dialog);
    save->setObjectName(QStringLiteral("save"));
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // Only the label is required. One made of spaces counts as empty and keeps the dialog open;
    // the other fields may stay blank.
    connect(save, &QPushButton::clicked, dialog, [dialog, label, labelError] {
        if (label->text().trimmed().isEmpty()) {
            showFieldMessage(label, labelError, QStringLiteral("Zorunlu alan"));
            return;
        }
        dialog->accept();
    });
    // The dialog goes with the list (a locked session closes it).
    connect(this, &QObject::destroyed, dialog, &QDialog::reject);
    label->setFocus();
    const int code = co_await showDialog(dialog);
    // The dialog is a child of the screen and may have been deleted with it, and the field
    // pointers would then be dead.
    if (!dialog)
        co_return;
    const QString labelText = label->text().trimmed();
    const QString userText = user->text().trimmed();
    // Not trimmed like the other fields, since spaces at either end can belong to a password.
    const QString passwordText = password->text();
    const QString noteText = note->toPlainText().trimmed();
    dialog->deleteLater();
    // After a cancel the texts just read are dropped and nothing is written.
    if (code != QDialog::Accepted || !self)
        co_return;
    // An empty field becomes "no value", so the record does not hold an empty string for it.
    const std::optional<QString> userValue = userText.isEmpty() ? std::nullopt : std::optional<QString>(userText);
    const std::optional<QString> noteValue = noteText.isEmpty() ? std::nullopt : std::optional<QString>(noteText);
    guardedWriteSync(this, [&] {
        const SavedPasswordRepository repo;
        if (!existing) {
            repo.add(labelText, userValue, passwordText, noteValue);
            return;
        }
        // Starts from the old record, so what the form does not offer, such as the id, keeps its
        // value.
        SavedPassword record = *existing;
        record.label = labelText;
        record.username = userValue;
        record.value = passwordText;
        record.note = noteValue;
        repo.update(record);
    });
    reload();
}

} // namespace rudo
