/*
 * Sends an alarm to the desktop as a freedesktop notification over D-Bus in a build with QtDBus,
 * and otherwise hands out a notifier that does nothing. Both factories return the same interface.
 * The bus notifier keeps its own connection, checks for the notification service on each alarm,
 * and sends a Notify call without waiting for the reply.
 */
#include "ui/desktop_notifier.h"

#ifdef ORVA_HAVE_QTDBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>
#endif

namespace orva::ui {
namespace {

#ifdef ORVA_HAVE_QTDBUS
constexpr const char* kService = "org.freedesktop.Notifications";

class BusNotifier final : public DesktopNotifier {
public:
    explicit BusNotifier(const QDBusConnection& bus) : bus_(bus) {}

    void Notify(const AlarmEvent& event) override
    {
        // Asked each time: a notification daemon may start or stop while the window runs.
        if (!bus_.isConnected() || !bus_.interface() || !bus_.interface()->isServiceRegistered(kService))
            return;
        // Only the two red states go out as critical; every other state goes as normal urgency.
        const bool red = event.state == AlarmState::RedLow || event.state == AlarmState::RedHigh;
        QDBusMessage call = QDBusMessage::createMethodCall(kService, "/org/freedesktop/Notifications", kService,
                                                           "Notify");
        QVariantMap hints;
        hints["urgency"] = QVariant::fromValue<uchar>(red ? 2 : 1);  // critical, normal
        const QString summary = QString("%1 %2").arg(QString::fromStdString(event.field),
                                                     QString::fromStdString(std::string(AlarmStateName(event.state))));
        // The Notify arguments in order: application name, replaces-id 0 (a new notification), no
        // icon, summary (the field and the state's name), body, no actions, hints, and an expire
        // timeout of -1, which leaves the duration to the server.
        call << QString("ORVA-KX Telemetry Decoder") << 0u << QString() << summary << QString::fromStdString(event.text)
             << QStringList() << hints << -1;
        // Not waited for: a slow daemon must not stall the live frames.
        bus_.asyncCall(call);
    }

private:
    QDBusConnection bus_;
};
#else
class SilentNotifier final : public DesktopNotifier {
public:
    void Notify(const AlarmEvent&) override {}
};
#endif

}  // namespace

std::unique_ptr<DesktopNotifier> MakeSessionBusNotifier()
{
#ifdef ORVA_HAVE_QTDBUS
    return std::make_unique<BusNotifier>(QDBusConnection::sessionBus());
#else
    return std::make_unique<SilentNotifier>();
#endif
}

std::unique_ptr<DesktopNotifier> MakeBusNotifier(const QString& address)
{
#ifdef ORVA_HAVE_QTDBUS
    // The connection's name is built from the address, so asking for the same address again gets
    // the connection Qt already holds under that name.
    return std::make_unique<BusNotifier>(QDBusConnection::connectToBus(address, "orva-notifier:" + address));
#else
    (void)address;
    return std::make_unique<SilentNotifier>();
#endif
}

}  // namespace orva::ui
