#pragma once

#include <QString>

#include <memory>

#include "decoder/alarm_watch.h"

namespace orva::ui {

// Tells the desktop about an alarm, for an operator who is looking at
// another window. The window only knows this interface; tests record.
class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    virtual void Notify(const AlarmEvent& event) = 0;
};

// Through org.freedesktop.Notifications on the session bus, when a
// notification service is running there; nothing without a session bus or
// a service, or in a build without QtDBus.
std::unique_ptr<DesktopNotifier> MakeSessionBusNotifier();
// The same on the bus at `address` (a D-Bus address such as "unix:path=…").
std::unique_ptr<DesktopNotifier> MakeBusNotifier(const QString& address);

}  // namespace orva::ui
