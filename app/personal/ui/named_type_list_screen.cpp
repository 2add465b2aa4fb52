/*
 * Turns a set of callbacks into a list screen for adding, renaming, deleting or picking named
 * types. The constructor gives the scaffold a spec whose lambdas lead back to the screen: a tap
 * opens the editor or, in pick mode, pops the page with the tapped type. The editor awaits the
 * name dialog and then runs the create or rename callback inside guardedWriteSync. The screen may
 * be destroyed while a dialog is open, so it is checked again before the write. Callers unwrap the
 * popped value with pickedNamedType.
 */
#include "personal/ui/named_type_list_screen.h"

#include "personal/required_field.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/save_error.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace rudo {
namespace {

EntityListTexts listTexts(const NamedTypeListConfig& c)
{
    return {c.pickMode ? c.typeName + QStringLiteral(" Seç") : c.title, c.emptyText,
            QStringLiteral("Yeni ") + c.typeName, QStringLiteral("Türe göre ara")};
}

} // namespace

// Each callback captures its own copy of the repository, so the config does not depend on the
// argument's lifetime.
void NamedTypeListConfig::useRepository(const NamedTypeRepository& repository)
{
    load = [repository] { return repository.all(); };
    create = [repository](const QString& name) { return repository.add(name); };
    rename = [repository](const NamedType& type, const QString& name) {
        // Starts from a copy of the stored type, so the id and whatever else it holds go into the
        // update unchanged.
        NamedType renamed = type;
        renamed.name = name;
        repository.update(renamed);
    };
    remove = [repository](const QString& id) { repository.remove(id); };
    boxes = {repository.boxName()};
}

QString NamedTypeListScreen::editorTitle(const QString& typeName, bool isNew)
{
    // The ending is fixed and suits names whose last letter is "ü": "Takip Türü" becomes "Takip
    // Türünü Düzenle".
    return isNew ? QStringLiteral("Yeni ") + typeName : typeName + QStringLiteral("nü Düzenle");
}

// Runs while the base class is still being initialised, before m_config exists. Settings must
// therefore be read from c, and self may only be captured for later calls, not used here.
EntityListSpec<NamedType> NamedTypeListScreen::listSpec(NamedTypeListScreen* self, const NamedTypeListConfig& c)
{
    EntityListSpec<NamedType> spec;
    spec.boxes = c.boxes;
    spec.load = c.load;
    // Copied because the row lambda outlives this call, and with it the reference c.
    const QString icon = c.icon;
    const bool pick = c.pickMode;
    spec.row = [icon, pick](const NamedType& t) {
        RecordRow row;
        row.key = QStringLiteral("kayit-") + t.id;
        row.glyph = icon;
        row.title = t.name;
        if (pick)
            row.trailingGlyph = QStringLiteral("chevron_right");
        return row;
    };
    spec.searchText = [](const NamedType& t) { return t.name; };
    spec.label = [](const NamedType& t) { return t.name; };
    spec.onAdd = [self] { return self->openEditor(std::nullopt); };
    // Pick mode returns early and leaves onEdit, onDelete and deleteNote unset, which is why its
    // rows have no menu.
    if (pick) {
        spec.onTap = [self](NamedType t) { return self->choose(std::move(t)); };
        return spec;
    }
    spec.onEdit = [self](NamedType t) { return self->openEditor(std::move(t)); };
    spec.onTap = spec.onEdit;
    const auto remove = c.remove;
    spec.onDelete = [remove](const NamedType& t) { remove(t.id); };
    spec.deleteNote = c.deleteNote;
    return spec;
}

// The base is initialised before m_config, so both helpers read config before it is moved from.
// The body has to use m_config, as config is empty-handed by then.
NamedTypeListScreen::NamedTypeListScreen(NamedTypeListConfig config, QWidget* parent)
    : EntityListScaffold(listTexts(config), listSpec(this, config), parent), m_config(std::move(config))
{
    setObjectName(m_config.pickMode ? QStringLiteral("namedTypePicker") : QStringLiteral("namedTypeList"));
}

// Nothing is awaited here; it is a coroutine so that the tap handler has a task to return, as in
// the editing case.
QCoro::Task<> NamedTypeListScreen::choose(NamedType type)
{
    AppShell::popPageOf(this, QVariant::fromValue(type));
    co_return;
}

// Handles both cases: with a type it renames, without one it creates. A cancelled dialog ends it
// before any write.
QCoro::Task<> NamedTypeListScreen::openEditor(std::optional<NamedType> existing)
{
    // Becomes null if the screen is destroyed while the dialog is open; this must not be used
    // after the co_await without that check.
    QPointer<NamedTypeListScreen> self(this);
    const QString typeName = m_config.typeName;
    const std::optional<QString> current = existing ? std::optional<QString>(existing->name) : std::nullopt;
    const std::optional<QString> name = co_await promptNamedTypeName(this, typeName, current);
    if (!name || !self)
        co_return;
    if (existing) {
        const NamedType type = *existing;
        guardedWriteSync(self, [&] { self->m_config.rename(type, *name); });
        co_return; // the list reloads after the edit
    }
    std::optional<NamedType> created;
    // created is filled only when the callback returns a type. After a failed write it stays
    // empty, so the picker remains open instead of popping with nothing.
    guardedWriteSync(self, [&] { created = self->m_config.create(*name); });
    if (created && self->m_config.pickMode)
        AppShell::popPageOf(self, QVariant::fromValue(*created));
}

// The strings are taken by value because the coroutine outlives the call expression, and
// references to temporaries would dangle once it suspends.
QCoro::Task<std::optional<QString>> promptNamedTypeName(QWidget* context, QString typeName,
                                                        std::optional<QString> currentName)
{
    // A missing current name means a new type; an empty but present one would still get the edit
    // title.
    QPointer<QDialog> d = makeTitledDialog(context, NamedTypeListScreen::editorTitle(typeName, !currentName));
    d->setObjectName(QStringLiteral("tur-dialogu"));
    const QString fieldLabel = typeName + QStringLiteral(" Adı");
    auto* caption = textLabel(fieldLabel, 13, d, QStringLiteral("muted"));
    auto* field = new QLineEdit(currentName.value_or(QString()), d);
    field->setObjectName(QStringLiteral("tur-adi"));
    field->setAccessibleName(fieldLabel);
    TextScale::setFont(field, 16);
    caption->setBuddy(field);
    auto* error = textLabel({}, 12, d, QStringLiteral("error"));
    error->setObjectName(QStringLiteral("tur-adi-hatasi"));
    error->hide();
    // The static cast relies on makeTitledDialog giving the dialog a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(d->layout());
    layout->addWidget(caption);
    layout->addWidget(field);
    layout->addWidget(error);
    QHBoxLayout* row = dialogButtonRow(d);
    auto* cancel = makeTextButton(QStringLiteral("Vazgeç"), d);
    auto* save = makeFilledButton(QStringLiteral("Kaydet"), d);
    row->addWidget(cancel);
    row->addWidget(save);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    // The dialog is accepted only after the field passes the check, so an accepted result always
    // has a name to read.
    QObject::connect(save, &QPushButton::clicked, d, [dialog = d.data(), field, error] {
        if (const std::optional<QString> problem = requiredField(field->text())) {
            showFieldMessage(field, error, *problem);
            field->setFocus();
            return;
        }
        dialog->accept();
    });
    field->setFocus();
    const int code = co_await showDialog(d);
    std::optional<QString> name;
    // The dialog can be destroyed while it is awaited. The field belongs to it, so its text is
    // read only inside this check and before deletion is scheduled.
    if (d) {
        if (code == QDialog::Accepted)
            name = field->text().trimmed();
        d->deleteLater();
    }
    co_return name;
}

std::optional<NamedType> pickedNamedType(const QVariant& result)
{
    // Compares the exact type first, because value() on an empty or foreign QVariant would return
    // a default NamedType that looks like a real choice.
    if (result.metaType() != QMetaType::fromType<NamedType>())
        return std::nullopt;
    return result.value<NamedType>();
}

} // namespace rudo
