#include "reference/ui/library_submissions_screen.h"

#include "reference/ui/placeholder_page.h"

namespace rudo {

LibrarySubmissionsScreen::LibrarySubmissionsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("librarySubmissionsScreen"));
    buildPlaceholderPage(this, QStringLiteral("Gönderilerim"));
}

} // namespace rudo
