#include "accounts/ui/central_account_tiles.h"

#include "accounts/account_backend.h"
#include "accounts/auth_controller.h"
#include "central/central_services.h"

namespace rudo {
namespace {

// Zero size and hidden, so that a box layout gives it neither room nor spacing.
void makeEmpty(QWidget* tile)
{
    tile->setFixedSize(0, 0);
    tile->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    tile->hide();
}

} // namespace

CentralAccountTile::CentralAccountTile(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("centralAccountTile"));
    AccountBackend::instance();
    makeEmpty(this);
}

PublisherKeyTile::PublisherKeyTile(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("publisherKeyTile"));
    makeEmpty(this);
    if (CentralServices::instance()) {
        // Rebuilt on every login change, each time as the same empty element.
        connect(&AuthController::instance(), &AuthController::changed, this, [this] { makeEmpty(this); });
    }
}

} // namespace rudo
