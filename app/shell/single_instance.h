#pragma once
// One RUDO per data folder. The start that holds a data folder listens on a
// local socket named after the folder and the user, from before it opens a box
// until its boxes are closed at exit. A later start finds the name taken, asks
// the RUDO holding it to bring its window forward and ends there, before it
// touches a file of the folder. The name lies in Linux's abstract socket
// namespace: taking it is atomic, so of two starts at the same moment exactly
// one gets it, and it ends with its process, so a crashed RUDO leaves nothing
// in the way. The box locks stay the guard of the files themselves.
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <memory>

class QLocalSocket;
class QWidget;

namespace rudo {

// The socket name of the data folder `folder` for this user.
QString instanceServerName(const QString& folder);

struct FolderClaim {
    enum class Holder {
        thisStart, // this start holds the folder and answers later starts
        otherRudo, // another RUDO of this user holds it; `connection` leads to it
        unguarded, // the name could not be had (another user took it, or no socket): the box locks alone guard
    };
    Holder holder = Holder::unguarded;
    std::shared_ptr<QLocalSocket> connection;
};

// Takes the name of `folder` for this start, whose later starts then bring
// `window` forward; or, when another RUDO holds it, connects to that one.
// Does not wait for anything but the connection of a local socket. The name is
// let go at a reset or the shutdown of the ServiceRegistry.
FolderClaim claimDataFolder(const QString& folder, QPointer<QWidget> window);

// Asks the RUDO at the other end of `connection` to bring its window forward;
// true when it answers that it did (within a few seconds).
QCoro::Task<bool> askToComeForward(std::shared_ptr<QLocalSocket> connection);

} // namespace rudo
