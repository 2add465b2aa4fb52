#include "notes/ui/note_link_opener.h"

#include "core/service_registry.h"
#include "widgets/snack_bar.h"

#include <QPointer>

namespace rudo {
namespace {

struct Hooks {
    NoteLinkExistsHandler exists;
    NoteLinkOpenHandler open;
};

Hooks& hooks()
{
    static Hooks h;
    return h;
}

} // namespace

void setNoteLinkHandlers(NoteLinkExistsHandler exists, NoteLinkOpenHandler open)
{
    hooks() = {std::move(exists), std::move(open)};
    ServiceRegistry::add(QStringLiteral("NoteLinkHandlers"), [] { hooks() = {}; });
}

QCoro::Task<> openNoteLink(QWidget* context, QString ref)
{
    // The messenger is looked up before opening: the context may be gone when
    // the opened page closes.
    QPointer<SnackBarHost> messenger = SnackBarHost::of(context);
    bool opened = false;
    if (hooks().open) {
        // A copy: a later registration replaces the hook while this one runs.
        const NoteLinkOpenHandler open = hooks().open;
        opened = co_await open(context, ref);
    }
    if (!opened && messenger)
        messenger->showMessage(QStringLiteral("Bu içerik bulunamadı."), SnackBarHost::kDefaultDurationMs);
}

bool noteLinkExists(const QString& ref) { return hooks().exists ? hooks().exists(ref) : true; }

} // namespace rudo
