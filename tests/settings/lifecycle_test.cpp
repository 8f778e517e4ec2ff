/*
 * Drives the program's start and end without a window. startUp loads config.ini and starts a
 * one-shot timer; its tick shows, minimises or hides the window and then connects, or opens the
 * settings on a first run. shutDown saves and runs the registered steps in a fixed order, once,
 * and only after a startUp. Requests to the window arrive as signals, which the fixture collects
 * as words in one list, so that their order and number can be compared. The last tests cover
 * ExitSignalBridge, which brings SIGTERM and SIGINT to the event loop.
 */
#include "fakecore/fake_core.h"
#include "settings/settings.h"
#include "foundation/clock.h"
#include "program/lifecycle.h"
#include "program/lifecycle_signals.h"
#include "program/program.h"
#include "settings/ini_file.h"
#include "settings/password_scramble.h"
#include "support/scripted_prompter.h"
#include "support/test_support.h"
#include "support/headless_program.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

using namespace torvane;

namespace {

class LifecycleTest : public ::testing::Test, protected test::HeadlessProgram {
protected:
    LifecycleTest() {
        // A fixed key lets the tests work out the expected cryptpass on any machine. It has to be
        // set before startUp, which reads the stored password with it.
        program.lifecycle().setPasswordKey(0x33);
        QObject::connect(&program.lifecycle(), &Lifecycle::showWindowRequested, [this] { events << "show"; });
        QObject::connect(&program.lifecycle(), &Lifecycle::minimiseRequested, [this] { events << "minimise"; });
        QObject::connect(&program.lifecycle(), &Lifecycle::settingsRequested, [this] { events << "settings"; });
        QObject::connect(&program.lifecycle(), &Lifecycle::closeRequested, [this] { events << "close"; });
    }
    // The working folder belongs to the whole process, so it is put back for the tests that
    // follow.
    ~LifecycleTest() override { QDir::setCurrent(m_startDir); }

    // Has to run before startUp, which is what reads the file.
    void writeConfig(const QByteArray& content) {
        QFile f(dir.filePath("config.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    // A missing file gives an empty IniFile, so a check that a key is absent also passes when
    // nothing was saved.
    IniFile savedConfig() const {
        QFile f(dir.filePath("config.ini"));
        IniFile ini;
        if (f.open(QIODevice::ReadOnly)) ini.parse(f.readAll());
        return ini;
    }
    // Goes by the status text, so it is true as soon as an attempt starts, whether or not a core
    // answers.
    bool connectAttempted() const { return program.shell().statusText() == "Connecting to core..."; }

    QString m_startDir = QDir::currentPath();
    QStringList events;
};

}  // namespace

TEST_F(LifecycleTest, FirstRunWelcomesOpensSettingsAndConnectsNothing) {
    program.lifecycle().startUp();
    EXPECT_TRUE(program.lifecycle().startupTimerActive());
    EXPECT_TRUE(program.lifecycle().isFirstRun());
    // Lets the real timer fire in the event loop. Most tests below call startupTick() themselves
    // and need not wait.
    ASSERT_TRUE(test::waitUntil([&] { return !program.lifecycle().startupTimerActive(); }));
    EXPECT_EQ(prompter.messages, QStringList{Lifecycle::WelcomeText});
    EXPECT_EQ(Lifecycle::WelcomeText, "Welcome to Torvane.\nYou must configure some things to use Torvane.\n"
                                      "Please do it at the Torvane Settings Tab.");
    EXPECT_EQ(events, (QStringList{"show", "settings"}));
    EXPECT_FALSE(connectAttempted());
    EXPECT_FALSE(program.connection().isConnecting());
    // The one-shot timer never comes back.
    QCoreApplication::processEvents();
    EXPECT_FALSE(program.lifecycle().startupTimerActive());
    EXPECT_EQ(prompter.messages.size(), 1);
}

// A port of 4000 is enough to end the first run: the password falls back to its default and the
// tick connects without a welcome message.
TEST_F(LifecycleTest, Port4000AloneConnectsAtOnce) {
    writeConfig("[cfg]\nport=4000\n");
    program.lifecycle().startUp();
    EXPECT_EQ(program.settings().get(S::pass), "murkel");
    EXPECT_FALSE(program.lifecycle().isFirstRun());
    program.lifecycle().startupTick();
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_TRUE(connectAttempted());
    EXPECT_EQ(events, QStringList{"show"});
}

TEST_F(LifecycleTest, StoredPasswordConnectsToTheCore) {
    fakecore::FakeCore core;
    ASSERT_TRUE(core.listen());
    writeConfig("[cfg]\nserver=127.0.0.1\nport=" + QByteArray::number(core.port()) + "\ncryptpass=" +
                ToHexPairs(ScramblePassword("pw", 0x33)) + "\n");
    program.lifecycle().startUp();
    EXPECT_EQ(program.settings().get(S::pass), "pw");
    // No tick is called here; the startup timer fires while waitUntil runs the event loop, and
    // that makes the connection.
    ASSERT_TRUE(test::waitUntil([&] { return core.received().size() >= 2; }));
    // The core must receive the password in plain form, not the hex text from the file.
    EXPECT_EQ(core.receivedWith(5).value(0).payload, test::hex("02 00") + "pw");
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(LifecycleTest, AutotrayKeepsTheWindowHiddenOrMinimisesWithoutATray) {
    writeConfig("[cfg]\nport=4000\nautotray=1\n");
    program.lifecycle().startUp();
    program.lifecycle().startupTick();
    // With a tray the window gets no request at all, neither to show nor to minimise.
    EXPECT_TRUE(events.isEmpty());

    // A second program on the same folder reads the same config.ini, so only the missing tray
    // makes the difference.
    Program second(prompter, desktop, clock, dir.path());
    QStringList secondEvents;
    QObject::connect(&second.lifecycle(), &Lifecycle::minimiseRequested, [&] { secondEvents << "minimise"; });
    QObject::connect(&second.lifecycle(), &Lifecycle::showWindowRequested, [&] { secondEvents << "show"; });
    second.lifecycle().setTrayAvailable(false);
    second.lifecycle().startUp();
    second.lifecycle().startupTick();
    // The notice must be in the console once in total, counting both the start and this extra
    // call.
    second.lifecycle().reportNoTrayOnce();
    EXPECT_EQ(secondEvents, QStringList{"minimise"});
    EXPECT_EQ(second.console().lines().count(Lifecycle::NoTrayText), 1);
}

// config.ini exists here but holds only autotray, and the run still counts as the first. The user
// has to see the settings, so autotray is overruled.
TEST_F(LifecycleTest, FirstRunShowsTheWindowEvenWithAutotray) {
    writeConfig("[cfg]\nautotray=1\n");
    program.lifecycle().startUp();
    program.lifecycle().startupTick();
    EXPECT_EQ(events, (QStringList{"show", "settings"}));
}

TEST_F(LifecycleTest, LoadedValuesTakeEffectInOrderAndTheLinkListLoadsOnTheTick) {
    QStringList changed;
    QObject::connect(&program.settings(), &Settings::changed, [&](SettingId n) { changed << Settings::nameOf(n); });
    // Has to be registered before the tick, which is when the step runs.
    program.lifecycle().onStartupTick(StartupTickStep::LinkList, [&] { events << "linklist"; });
    program.lifecycle().startUp();
    const QStringList handlers{"showusers", "shownetico", "enableconsole", "privmsginfriends", "displaygrids",
                               "displayflags"};
    // These six must be the last changes of the start, in this order, so that their handlers find
    // the loaded values in place.
    EXPECT_EQ(changed.mid(changed.size() - handlers.size()), handlers);
    program.lifecycle().startupTick();
    // The list comes before the window is shown, as the word show would otherwise be first.
    EXPECT_EQ(events.value(0), "linklist");
}

TEST_F(LifecycleTest, UntickingUsePasswordEmptiesThePassword) {
    program.settings().set(S::pass, "secret");
    // Ticking the box leaves the password alone; only unticking it clears the text.
    program.settings().set(S::usepw, true);
    EXPECT_EQ(program.settings().get(S::pass), "secret");
    program.settings().set(S::usepw, false);
    EXPECT_EQ(program.settings().get(S::pass), "");
}

TEST_F(LifecycleTest, ShutDownRunsItsStepsInOrderOnce) {
    writeConfig("[cfg]\npass=old\nport=4000\n[stats]\nalldlcounter=12\n");
    program.lifecycle().startUp();
    QStringList steps;
    const QString file = dir.filePath("config.ini");
    // Tells from the disk whether the save has happened: the file starts with a plain pass, and
    // saving removes it.
    auto configHasNoPass = [&] { return !savedConfig().contains("cfg", "pass"); };
    program.lifecycle().onShutdown(ShutdownStep::ServerScratch, [&] { steps << "scratch"; });
    // This step writes early if it runs before the save, and the plugin step writes late if it
    // runs after it. So the expected list also fixes the place of the save: after the plugins and
    // before the link list.
    program.lifecycle().onShutdown(ShutdownStep::LinkList, [&] { steps << (configHasNoPass() ? "links" : "early"); });
    program.lifecycle().onShutdown(ShutdownStep::TrayIcon, [&] { steps << "tray"; });
    program.lifecycle().onShutdown(ShutdownStep::Plugins, [&] { steps << (configHasNoPass() ? "late" : "plugins"); });
    program.settings().set(S::lastdownloadedheight, 150);

    // The window size is handed in and stored as mainwidth and mainheight.
    EXPECT_TRUE(program.lifecycle().shutDown(QSize(800, 600)));
    EXPECT_EQ(steps, (QStringList{"plugins", "tray", "links", "scratch"}));
    const IniFile ini = savedConfig();
    EXPECT_EQ(ini.value("sizes", "mainwidth"), QByteArray("800"));
    EXPECT_EQ(ini.value("sizes", "mainheight"), QByteArray("600"));
    EXPECT_EQ(ini.value("sizes", "lastdownloadedheight"), QByteArray("150"));
    EXPECT_EQ(ini.value("stats", "alldlcounter"), QByteArray("12"));
    EXPECT_EQ(ini.value("cfg", "cryptpass"), ToHexPairs(ScramblePassword("old", 0x33)));
    EXPECT_TRUE(program.connection().shuttingDown());

    // A second call returns false, runs no step and saves nothing, so the size of 1 by 1 never
    // reaches the file.
    EXPECT_FALSE(program.lifecycle().shutDown(QSize(1, 1)));
    EXPECT_EQ(steps.size(), 4);
    EXPECT_EQ(savedConfig().value("sizes", "mainwidth"), QByteArray("800"));
}

TEST_F(LifecycleTest, FailedSaveIsReportedInTheConsole) {
    program.lifecycle().startUp();
    // The folder is made after startUp, so loading was normal and only the save meets something it
    // cannot replace.
    ASSERT_TRUE(QDir(dir.path()).mkpath("config.ini"));
    EXPECT_FALSE(program.lifecycle().shutDown(QSize(800, 600)));
    ASSERT_FALSE(program.console().lines().isEmpty());
    EXPECT_TRUE(program.console().lines().last().startsWith("Settings not saved: "));
}

// Before startUp the settings hold starting values and not the user's. Saving them would overwrite
// the file, so shutDown leaves it with its single key.
TEST_F(LifecycleTest, WithoutStartUpNothingIsWritten) {
    writeConfig("[cfg]\nport=4100\n");
    EXPECT_FALSE(program.lifecycle().shutDown(QSize(800, 600)));
    EXPECT_EQ(savedConfig().keys("cfg"), QList<QByteArray>{"port"});
}

TEST_F(LifecycleTest, ExitClosesTheConnectionAndStopsReconnecting) {
    fakecore::FakeCore core;
    ASSERT_TRUE(core.listen());
    program.settings().set(S::host, "127.0.0.1");
    program.settings().set(S::port, QString::number(core.port()));
    program.connection().connectToCore();
    // Waits for both ends, so that exit() closes a connection that is fully up.
    ASSERT_TRUE(test::waitUntil([&] { return core.hasClient() && program.connection().isConnected(); }));
    program.lifecycle().exit();
    EXPECT_FALSE(program.connection().isConnected());
    EXPECT_TRUE(program.connection().shuttingDown());
    // A closed connection must not set off a new attempt once the program is leaving.
    EXPECT_FALSE(program.connection().reconnectArmed());
    EXPECT_EQ(events, QStringList{"close"});
}

TEST_F(LifecycleTest, TermSignalExitsLikeTheMenuItem) {
    ExitSignalBridge* bridge = routeExitSignalsTo(program.lifecycle());
    ASSERT_TRUE(bridge);
    // raise returns after the handler has run, but the request reaches the window only through the
    // event loop, hence the wait.
    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_TRUE(test::waitUntil([&] { return !events.isEmpty(); }));
    EXPECT_EQ(events, QStringList{"close"});
    EXPECT_TRUE(program.connection().shuttingDown());
    // One bridge can be installed at a time, so the install below works only because this one is
    // gone.
    delete bridge;  // the default handlers come back
    ExitSignalBridge next;
    EXPECT_TRUE(next.install());
}

TEST(ExitSignalBridge, TermAndIntArriveOnTheEventLoop) {
    ExitSignalBridge bridge;
    // This has to stop the test on failure: without the handler, the raise below would end the
    // whole test program.
    ASSERT_TRUE(bridge.install());
    ExitSignalBridge second;
    // The second bridge is refused and the first stays in charge, as the signals received below
    // show.
    EXPECT_FALSE(second.install());
    QList<int> received;
    QObject::connect(&bridge, &ExitSignalBridge::exitRequested, [&](int s) { received << s; });
    ASSERT_EQ(std::raise(SIGTERM), 0);
    // The first signal is awaited before the second is raised, which makes the order of arrival
    // certain.
    ASSERT_TRUE(test::waitUntil([&] { return received.size() == 1; }));
    ASSERT_EQ(std::raise(SIGINT), 0);
    ASSERT_TRUE(test::waitUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received, (QList<int>{SIGTERM, SIGINT}));
}

TEST(ExitSignalBridge, CanBeInstalledAgainAfterTheFirstIsGone) {
    {
        // The inner scope ends the first bridge, and its destructor frees the place for the next.
        ExitSignalBridge first;
        ASSERT_TRUE(first.install());
    }
    ExitSignalBridge again;
    EXPECT_TRUE(again.install());
}
