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

class SessionBusNotifier final : public DesktopNotifier {
public:
    void Notify(const AlarmEvent& event) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // Asked each time: a notification daemon may start or stop while the window runs.
        if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kService))
            return;
        const bool red = event.state == AlarmState::RedLow || event.state == AlarmState::RedHigh;
        QDBusMessage call = QDBusMessage::createMethodCall(kService, "/org/freedesktop/Notifications", kService,
                                                           "Notify");
        QVariantMap hints;
        hints["urgency"] = QVariant::fromValue<uchar>(red ? 2 : 1);  // critical, normal
        const QString summary = QString("%1 %2").arg(QString::fromStdString(event.field),
                                                     QString::fromStdString(std::string(AlarmStateName(event.state))));
        call << QString("ORVA-KX Telemetry Decoder") << 0u << QString() << summary
             << QString::fromStdString(event.text) << QStringList() << hints << -1;
        // Not waited for: a slow daemon must not stall the live frames.
        bus.asyncCall(call);
    }
};
#else
class SessionBusNotifier final : public DesktopNotifier {
public:
    void Notify(const AlarmEvent&) override {}
};
#endif

}  // namespace

std::unique_ptr<DesktopNotifier> MakeSessionBusNotifier() { return std::make_unique<SessionBusNotifier>(); }

}  // namespace orva::ui
