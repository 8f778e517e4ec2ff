// A finished download is told to the desktop: through the notification service on the
// session bus, or the tray when there is none. This program runs under its own session
// bus (dbus-run-session); the tests play the notification service themselves.

#include "downloads/link_fixture.h"
#include "notify/desktop_notifier.h"
#include "supervisor/tray_icons.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QSignalSpy>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace torvane::test {
namespace {

// The desktop's notification service as far as the program sees it: it keeps every
// Notify call, or refuses them all.
class NotificationRecorder : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Notify fills this from a brace list in parameter order, so the members must keep that order:
    // two swapped QStrings would still compile and mix up, say, icon and summary.
    struct Call {
        QString app;
        uint replaces = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
    };
    QList<Call> calls;
    QStringList capabilities = {QStringLiteral("body")};
    bool refuse = false;
    int refused = 0;

public slots:
    // Qt derives the D-Bus signature susssasa{sv}i from these parameter types, so changing a type
    // makes the slot unreachable for callers that send that signature.
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int timeout) {
        if (refuse) {
            ++refused;
            // The error reply goes out here by hand; Qt then drops the slot's return value, so the
            // caller never sees the 0.
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not now"));
            return 0;
        }
        calls.append({app, replaces, icon, summary, body, actions, hints, timeout});
        // Ids count from 1, since the size is read after the append; they start over once a test
        // clears calls.
        return uint(calls.size());
    }
    QStringList GetCapabilities() { return capabilities; }
};

// The service on a connection of its own, so the program's calls go through the bus.
class ServiceOnBus {
public:
    // The chain stops at the first failure and leaves ok() false. The object is registered before
    // the name, so whoever sees the service appear can already call it.
    explicit ServiceOnBus(NotificationRecorder& recorder)
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("notification-service"))) {
        m_ok = m_bus.isConnected() &&
               m_bus.registerObject(QString::fromLatin1(DesktopNotifier::Path), &recorder,
                                    QDBusConnection::ExportAllSlots) &&
               m_bus.registerService(QString::fromLatin1(DesktopNotifier::Service));
    }
    // Undone in reverse: the name goes first, so no caller finds a service without its object.
    // Closing the named connection lets a later ServiceOnBus open a fresh one under the same name.
    ~ServiceOnBus() {
        m_bus.unregisterService(QString::fromLatin1(DesktopNotifier::Service));
        m_bus.unregisterObject(QString::fromLatin1(DesktopNotifier::Path));
        QDBusConnection::disconnectFromBus(QStringLiteral("notification-service"));
    }
    bool ok() const { return m_ok; }

private:
    QDBusConnection m_bus;
    bool m_ok = false;
};

struct Picture {
    int width = 0, height = 0, stride = 0, bitsPerSample = 0, channels = 0;
    bool alpha = false;
    QByteArray bytes;
};

// The picture is a D-Bus structure, which Qt leaves undecoded in the variant, so it is taken apart
// by hand.
Picture readImageData(const QVariant& hint) {
    Picture p;
    // Must be const: on a const QDBusArgument beginStructure() opens the structure for reading, on
    // a non-const one for writing.
    const QDBusArgument arg = hint.value<QDBusArgument>();
    arg.beginStructure();
    // Read in wire order, where alpha comes fourth, not in the order of Picture's members.
    arg >> p.width >> p.height >> p.stride >> p.alpha >> p.bitsPerSample >> p.channels >> p.bytes;
    arg.endStructure();
    return p;
}

class DownloadNotice : public ::testing::Test, protected LinkedProgram {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
        ASSERT_TRUE(start());
    }

    // File `num` is announced running, then finished.
    void completeDownload(qint32 num, const QByteArray& name) {
        FileInfoBody f;
        f.num = num;
        f.names = {name};
        f.name = name;
        // The step from state 0 to state 2 is what makes the file news; a file whose first message
        // already has state 2 is not reported.
        f.state = 0;
        sendFile(f);
        f.state = 2;
        f.downloaded = f.size;
        sendFile(f);
    }

    NotificationRecorder recorder;
};

TEST_F(DownloadNotice, GoesToTheNotificationServiceWithTheProgramsNameIconAndTheFileName) {
    ServiceOnBus service(recorder);
    ASSERT_TRUE(service.ok());
    QSignalSpy balloons(&program->notifier(), &DesktopNotifier::balloonWanted);
    QSignalSpy completed(&downloads(), &Downloads::downloadCompleted);

    // Finished before the program connected: not news.
    FileInfoBody old;
    old.num = 3;
    old.name = old.names[0] = "old & done.iso";
    // This file is sent before number 7; were it announced too, there would be two calls and the
    // first body would be the wrong one.
    old.state = 2;
    sendFile(old);
    completeDownload(7, "Holiday video <final>.avi");

    ASSERT_TRUE(waitUntil([&] { return !recorder.calls.isEmpty(); }));
    ASSERT_EQ(recorder.calls.size(), 1);
    const NotificationRecorder::Call& call = recorder.calls.first();
    EXPECT_EQ(call.app, "Torvane");
    EXPECT_EQ(call.summary, "Download complete");
    // The recorder offers no body-markup by default, so the angle brackets are expected as they
    // are.
    EXPECT_EQ(call.body, "Holiday video <final>.avi");
    EXPECT_EQ(call.replaces, 0u);
    EXPECT_EQ(call.timeout, -1);
    EXPECT_TRUE(call.actions.isEmpty());
    EXPECT_EQ(call.icon, "torvane");
    EXPECT_EQ(call.hints.value("desktop-entry").toString(), "torvane");
    // The icon: the program's own picture, pixel for pixel.
    ASSERT_TRUE(call.hints.contains("image-data"));
    const Picture picture = readImageData(call.hints.value("image-data"));
    // RGBA8888 puts the bytes in R, G, B, A order on any machine. At 4 bytes a pixel a row is 64 *
    // 4 = 256 bytes with no padding, so the whole buffer, 256 * 64 = 16384 bytes, can be compared
    // at once.
    const QImage expected = DrawTrayIcon(2, 64).convertToFormat(QImage::Format_RGBA8888);
    EXPECT_EQ(picture.width, 64);
    EXPECT_EQ(picture.height, 64);
    EXPECT_EQ(picture.stride, 64 * 4);
    EXPECT_TRUE(picture.alpha);
    EXPECT_EQ(picture.bitsPerSample, 8);
    EXPECT_EQ(picture.channels, 4);
    EXPECT_EQ(picture.bytes, QByteArray(reinterpret_cast<const char*>(expected.constBits()), int(expected.sizeInBytes())));

    ASSERT_EQ(completed.size(), 1);
    EXPECT_EQ(completed.first().at(0).toInt(), 7);
    EXPECT_EQ(balloons.size(), 0);
    // The body is the name the finished list shows.
    ReportList& finished = list("downloaded");
    EXPECT_EQ(finished.text(finished.findRecord(7), 1), call.body);
}

TEST_F(DownloadNotice, TheNameIsEscapedForAServiceThatReadsMarkup) {
    ServiceOnBus service(recorder);
    ASSERT_TRUE(service.ok());
    // The expected text needs the ampersand escaped before the brackets: done last, it would
    // escape the ampersands of the new bracket entities again.
    const struct {
        QStringList capabilities;
        const char* body;
    } cases[] = {
        {{"body", "body-markup"}, "Tom &amp; Jerry &lt;b&gt;.avi"},
        {{"body", "actions"}, "Tom & Jerry <b>.avi"},
    };
    qint32 num = 60;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        recorder.calls.clear();
        // The service stays up between the cases, so the second passes only if the capabilities
        // are not remembered from the first.
        recorder.capabilities = c.capabilities;
        completeDownload(++num, "Tom & Jerry <b>.avi");
        ASSERT_TRUE(waitUntil([&] { return !recorder.calls.isEmpty(); }));
        EXPECT_EQ(recorder.calls.first().body, c.body);
    }
}

TEST_F(DownloadNotice, WithoutAServiceOrWhenItRefusesTheTrayShowsIt) {
    struct Case {
        const char* what;
        bool service;
        bool refuse;
    } cases[] = {{"no service on the bus", false, false}, {"the service refuses", true, true}};
    qint32 num = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder.refuse = c.refuse;
        recorder.refused = 0;
        std::unique_ptr<ServiceOnBus> service;
        if (c.service) {
            service = std::make_unique<ServiceOnBus>(recorder);
            ASSERT_TRUE(service->ok());
        } else {
            // Holds only on a bus where no real notification service runs, hence the private
            // session bus.
            ASSERT_FALSE(DesktopNotifier::serviceAvailable());
        }
        QSignalSpy balloons(&program->notifier(), &DesktopNotifier::balloonWanted);
        ++num;
        completeDownload(num, "song " + QByteArray::number(num) + ".ogg");
        ASSERT_TRUE(waitUntil([&] { return !balloons.isEmpty(); }));
        ASSERT_EQ(balloons.size(), 1);
        EXPECT_EQ(balloons.first().at(0).toString(), "Download complete");
        EXPECT_EQ(balloons.first().at(1).toString(), QStringLiteral("song %1.ogg").arg(num));
        // One refusal means the program tried the service once and did not repeat the call before
        // turning to the tray.
        EXPECT_EQ(recorder.refused, c.refuse ? 1 : 0);
        EXPECT_TRUE(recorder.calls.isEmpty());
    }
}

TEST_F(DownloadNotice, SettingOffTellsNobodyAndOnByDefault) {
    EXPECT_TRUE(Settings().get(S::notifydone));
    ServiceOnBus service(recorder);
    ASSERT_TRUE(service.ok());
    QSignalSpy balloons(&program->notifier(), &DesktopNotifier::balloonWanted);
    program->settings().set(S::notifydone, false);
    completeDownload(40, "quiet.avi");
    // Switched on again, the next one is told; it is the only call, so the first never went.
    ASSERT_TRUE(settle());
    // The settle() above must come first: it lets the program take in quiet.avi while the setting
    // is still off. Switched on too early, the program might announce that file.
    program->settings().set(S::notifydone, true);
    completeDownload(41, "loud.avi");
    ASSERT_TRUE(waitUntil([&] { return !recorder.calls.isEmpty(); }));
    ASSERT_EQ(recorder.calls.size(), 1);
    EXPECT_EQ(recorder.calls.first().body, "loud.avi");
    EXPECT_EQ(balloons.size(), 0);
}

}  // namespace
}  // namespace torvane::test

#include "download_notice_test.moc"
