#include "notes/menu_search_controller.h"

namespace rudo {

MenuSearchController::MenuSearchController(QObject* parent) : QObject(parent)
{
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &MenuSearchController::run);
}

MenuSearchController::~MenuSearchController() { dispose(); }

void MenuSearchController::setText(const QString& text)
{
    if (m_disposed)
        return;
    m_text = text;
    m_debounce.stop();
    if (!text.trimmed().isEmpty())
        prepare();
    m_debounce.start();
}

bool MenuSearchController::active() const { return m_query.trimmed().size() >= kMinQueryLength; }

std::optional<Completer<>> MenuSearchController::prepare() { return std::nullopt; }

void MenuSearchController::run()
{
    if (m_disposed)
        return;
    m_preparing = false;
    m_query = m_text;
    m_result = {};
    emit changed();
}

void MenuSearchController::dispose()
{
    m_disposed = true;
    m_debounce.stop();
}

} // namespace rudo
