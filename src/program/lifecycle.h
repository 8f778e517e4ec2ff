#pragma once
// Start-up and shut-down of the program, the parts that are not widget work: config.ini
// read and written, the loaded values put into effect, the one-shot start-up timer with
// the first-run welcome and the automatic connect, and Exit. The main window calls
// startUp() while it is built, connects the request signals, and calls shutDown() when it
// closes for good.

#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>
#include <vector>

namespace torvane {

class Program;

enum class StartupTickStep {
    LinkList = 2,  // load default.lst into the link manager
};

enum class ShutdownStep {
    Plugins = 1,        // stop and unload the plug-ins
    TrayIcon = 2,       // hide the tray icon
    // 3: config.ini is written here
    LinkList = 4,       // save default.lst, also when empty
    ServerScratch = 5,  // close and delete serverlist.tmp
};

class Lifecycle : public QObject {
    Q_OBJECT
public:
    static const QString WelcomeText;
    static const QString NoTrayText;
    static constexpr int StartupDelayMs = 10;

    explicit Lifecycle(Program& program, QObject* parent = nullptr);
    ~Lifecycle() override;

    // The number that scrambles the stored password; taken from /etc/machine-id unless set.
    void setPasswordKey(quint32 key) { m_passwordKey = key; }
    quint32 passwordKey() const { return m_passwordKey; }
    QString configPath() const;

    // While the main window is built: make ProgramDir current, read config.ini, run the
    // handlers of the loaded settings in their order, arm the start-up timer, load the
    // plug-ins. The window applies mainwidth/mainheight and the panel sizes from Settings
    // afterwards.
    void startUp();
    bool startedUp() const { return m_startedUp; }

    // The start-up timer's one tick (public so tests need not wait for the timer).
    void startupTick();
    bool startupTimerActive() const { return m_startupTimer.isActive(); }
    // Password still "murkel" and port still "4001": what a missing config.ini gives.
    bool isFirstRun() const;

    // Whether a system tray exists; without one "in tray" means minimised.
    void setTrayAvailable(bool available) { m_trayAvailable = available; }
    bool trayAvailable() const { return m_trayAvailable; }
    // Says once per run in the console that the window is minimised, not sent to the tray.
    void reportNoTrayOnce();

    // File and tray menu "Exit", SIGTERM and SIGINT: close the connection if it is up, set
    // ShuttingDown and ask the main window to close.
    void exit();

    // When the main window closes for good, with its current size. Runs once, and only
    // after startUp(); returns whether config.ini was written (a failure is also reported
    // in the console).
    bool shutDown(const QSize& windowSize);
    bool hasShutDown() const { return m_shutDown; }

    using Hook = std::function<void()>;
    void onStartupTick(StartupTickStep step, Hook hook) { m_tickHooks[int(step)].push_back(std::move(hook)); }
    void onShutdown(ShutdownStep step, Hook hook) { m_shutdownHooks[int(step)].push_back(std::move(hook)); }

signals:
    void showWindowRequested();  // show the main window and bring it back from the tray
    void minimiseRequested();    // "start in the tray" without a tray
    void settingsRequested();    // first run: open the Settings dialog
    void closeRequested();       // Exit: ShuttingDown is set, the window may close

private:
    void runHooks(const std::map<int, std::vector<Hook>>& hooks, int from, int to) const;

    Program& m_program;
    QTimer m_startupTimer;
    quint32 m_passwordKey;
    bool m_trayAvailable = true;
    bool m_noTrayReported = false;
    bool m_startedUp = false;
    bool m_shutDown = false;
    std::map<int, std::vector<Hook>> m_tickHooks;
    std::map<int, std::vector<Hook>> m_shutdownHooks;
};

}  // namespace torvane
