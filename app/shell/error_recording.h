#pragma once
// The recording of errors that no code handled: exceptions that escape an event
// handler or slot (framework errors, place "widgets") and failures of work that
// nobody waits for (platform errors, place "platform"). Both go to the usage
// records; neither can raise a second error, and neither ends the program.
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QObject;

namespace rudo {

struct BoxDamage;

// Where recorded errors go: (message, stack or nothing, place). By default the
// usage records' error list; the ServiceRegistry's reset returns to it.
using ErrorSink =
    std::function<void(const QString& message, const std::optional<QString>& stack, const QString& where)>;
void setErrorSink(ErrorSink sink);

// Installs both handlers (start-up step "_installErrorRecording"). The
// ServiceRegistry's reset removes them and restores the handler of uncaught
// errors found at install.
void installErrorRecording();
bool isErrorRecordingInstalled();

// Copies of damaged box files: the box store cuts a damaged file short after
// copying it aside and reports each case to the hook installed here (at the
// start of the start-up, before any box opens). Each is recorded with the place
// "platform", naming the box and its copy, before the box is cut (the start-up
// opens the usage records first); those made before the usage records are
// open (their own) wait for recordPendingBoxDamage (once the boxes are open). The
// ServiceRegistry's reset drops the waiting ones. `alsoTell` (when given) is
// told of each case at once, before it is recorded or set to wait; what it
// throws goes to the box store, which then leaves the file uncut (and nothing
// is recorded).
void installBoxDamageRecording(std::function<void(const BoxDamage&)> alsoTell = {});
void recordPendingBoxDamage();

// An exception escaped an event handler: recorded (once installed) with the
// place "widgets", then printed to the console. Never throws.
void handleFrameworkError(const std::exception_ptr& error);

// Delivers an event (the application's notify) so that an exception escaping
// its handler is handled as a framework error; the event then counts as not
// handled.
template <typename Deliver>
bool deliverGuarded(Deliver&& deliver) noexcept
{
    try {
        return deliver();
    } catch (...) {
        handleFrameworkError(std::current_exception());
        return false;
    }
}

} // namespace rudo
