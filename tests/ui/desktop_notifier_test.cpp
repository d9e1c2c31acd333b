/*
 * Starts a private dbus-daemon and registers a recording object as the
 * org.freedesktop.Notifications service on it. It then checks that a notifier made for that bus
 * address delivers an alarm as one Notify call, with the expected application name, summary, body
 * and urgency hint. PrivateBus owns the daemon process for the test's lifetime and leaves its
 * address empty when no daemon can be started, which makes the test skip.
 */
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QVariantMap>

#include <gtest/gtest.h>

#include "decoder/alarm_watch.h"
#include "tests/support/gtest_qtry.h"
#include "ui/desktop_notifier.h"

namespace orva::test {

// The notification service's side of Notify, recording each call.
class RecordingNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // One received call. urgency stays -1 unless the hints carried one.
    struct Call {
        QString appName, summary, body;
        int urgency = -1;
    };
    std::vector<Call> calls;

public slots:
    // Only the arguments the test checks are named; the rest are accepted and ignored. The urgency
    // is taken from the hints map.
    uint Notify(const QString& appName, uint, const QString&, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap& hints, int)
    {
        calls.push_back({appName, summary, body, hints.value("urgency").toInt()});
        // Returns the call count as the notification id, so the first call gets 1.
        return static_cast<uint>(calls.size());
    }
};

namespace {

// A private session bus for one test: dbus-daemon on a socket of its own.
class PrivateBus {
public:
    // Any failure leaves the address empty: no dbus-daemon on the path, or no start within 5
    // seconds.
    PrivateBus()
    {
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        if (daemon.isEmpty())
            return;
        // --print-address=1 makes the daemon write its address to its standard output, the first
        // line read below.
        process_.start(daemon, {"--session", "--nofork", "--print-address=1", "--nopidfile"});
        if (!process_.waitForStarted(5000))
            return;
        // Waits until a whole line can be read, or until a 5-second read wait times out.
        while (!process_.canReadLine() && process_.waitForReadyRead(5000)) {}
        address_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    // Kills the daemon and waits for it, so it does not outlive the test.
    ~PrivateBus()
    {
        process_.kill();
        process_.waitForFinished(5000);
    }
    const QString& address() const { return address_; }

private:
    QProcess process_;
    QString address_;
};

// An alarm in the RedLow state for the Bus Voltage field, with a ready-made text that the body
// must carry unchanged.
AlarmEvent RedBusVoltage()
{
    AlarmEvent event;
    event.state = AlarmState::RedLow;
    event.field = "Bus Voltage";
    event.text = "ALARM 2022-08-18T14:43:28.123Z Bus Voltage 6.9124 V RED_LOW (red low 7)";
    return event;
}

TEST(DesktopNotifier, ANotificationReachesTheServiceOnTheBus)
{
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "no dbus-daemon to start a private bus";
    // The service side uses a named connection of its own to the private bus, separate from the
    // one the notifier opens.
    QDBusConnection service = QDBusConnection::connectToBus(bus.address(), "notification-service");
    ASSERT_TRUE(service.isConnected());
    RecordingNotifications notifications;
    ASSERT_TRUE(
        service.registerObject("/org/freedesktop/Notifications", &notifications, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService("org.freedesktop.Notifications"));

    // QTRY_COMPARE keeps polling until the call arrives.
    ui::MakeBusNotifier(bus.address())->Notify(RedBusVoltage());
    QTRY_COMPARE(notifications.calls.size(), 1u);
    EXPECT_EQ(notifications.calls[0].appName, "ORVA-KX Telemetry Decoder");
    EXPECT_EQ(notifications.calls[0].summary, "Bus Voltage RED_LOW");
    EXPECT_EQ(notifications.calls[0].body, QString::fromStdString(RedBusVoltage().text));
    EXPECT_EQ(notifications.calls[0].urgency, 2);  // critical
    // Drops the named connection so that a later test can open one under the same name.
    QDBusConnection::disconnectFromBus("notification-service");
}

}  // namespace
}  // namespace orva::test

#include "desktop_notifier_test.moc"
