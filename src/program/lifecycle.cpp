#include "program/lifecycle.h"
#include "settings/settings.h"

#include "foundation/console.h"
#include "foundation/prompter.h"
#include "program/program.h"
#include "settings/config_file.h"
#include "settings/password_scramble.h"

#include <QDir>

namespace torvane {

const QString Lifecycle::WelcomeText = QStringLiteral(
    "Welcome to Torvane.\nYou must configure some things to use Torvane.\n"
    "Please do it at the Torvane Settings Tab.");
const QString Lifecycle::NoTrayText = QStringLiteral(
    "No system tray available: Torvane minimises its window instead of hiding it in the tray.");

Lifecycle::Lifecycle(Program& program, QObject* parent)
    : QObject(parent), m_program(program), m_passwordKey(MachinePasswordKey()) {
    m_startupTimer.setObjectName(QStringLiteral("startup"));
    m_startupTimer.setSingleShot(true);
    m_startupTimer.setInterval(StartupDelayMs);
    connect(&m_startupTimer, &QTimer::timeout, this, &Lifecycle::startupTick);

    // Without a password in use the field holds none.
    connect(&program.settings(), &Settings::changed, this, [this](SettingId name) {
        if (name == S::usepw && !m_program.settings().get(S::usepw))
            m_program.settings().set(S::pass, QString());
    });
}

Lifecycle::~Lifecycle() = default;

QString Lifecycle::configPath() const { return m_program.programDir() + QStringLiteral("config.ini"); }

void Lifecycle::startUp() {
    if (m_startedUp) return;
    m_startedUp = true;
    QDir::setCurrent(m_program.programDir());

    const ConfigLoadResult loaded = loadConfig(m_program.settings(), configPath(), m_passwordKey);
    for (const QString& problem : loaded.problems) m_program.console().addLine(problem);

    // Put the loaded values into effect, in this order, whether or not they changed.
    for (SettingId id : {S::showusers.id, S::shownetico.id, S::enableconsole.id, S::privmsginfriends.id,
                         S::displaygrids.id, S::displayflags.id})
        m_program.settings().touch(id);

    m_startupTimer.start();
    m_program.connection().nextServerCleanupTime = 0;

    // Last, before the start-up timer has run: no plug-in ever sees the program connected
    // while it starts.
    m_program.plugins().LoadPlugins();
}

bool Lifecycle::isFirstRun() const {
    return m_program.settings().get(S::pass) == QLatin1String("murkel") &&
           m_program.settings().get(S::port) == QLatin1String("4001");
}

void Lifecycle::startupTick() {
    m_startupTimer.stop();
    runHooks(m_tickHooks, 0, 100);

    const bool toTray = m_program.settings().get(S::autotray);
    if (!toTray) {
        emit showWindowRequested();
    } else if (!m_trayAvailable) {
        // Hiding the only window without a tray would lose it for good.
        reportNoTrayOnce();
        emit minimiseRequested();
    }

    if (!isFirstRun()) {
        m_program.connection().connectToCore();
        return;
    }
    m_program.prompter().message(WelcomeText);
    // The window comes first: the Settings dialog is modal and would hold it back.
    if (toTray) emit showWindowRequested();
    emit settingsRequested();
}

void Lifecycle::reportNoTrayOnce() {
    if (m_noTrayReported) return;
    m_noTrayReported = true;
    m_program.console().addLine(NoTrayText);
}

void Lifecycle::exit() {
    CoreConnection& link = m_program.connection();
    // Shutting down first, so the disconnect does not arm the reconnect timer.
    link.setShuttingDown();
    if (link.isConnected() || link.isConnecting()) link.disconnectFromCore();
    emit closeRequested();
}

bool Lifecycle::shutDown(const QSize& windowSize) {
    if (m_shutDown) return false;
    m_shutDown = true;
    // A start that never read config.ini (the single-instance test ended it) must not
    // overwrite it with the form's values.
    if (!m_startedUp) return false;
    m_startupTimer.stop();
    m_program.connection().setShuttingDown();
    runHooks(m_shutdownHooks, int(ShutdownStep::Plugins), int(ShutdownStep::TrayIcon));

    Settings& settings = m_program.settings();
    if (windowSize.isValid()) {
        settings.set(S::mainheight, windowSize.height());
        settings.set(S::mainwidth, windowSize.width());
    }
    QString error;
    const bool written = saveConfig(settings, configPath(), m_passwordKey, &error);
    if (!written) m_program.console().addLine(QStringLiteral("Settings not saved: %1").arg(error));

    runHooks(m_shutdownHooks, int(ShutdownStep::LinkList), int(ShutdownStep::ServerScratch));
    return written;
}

void Lifecycle::runHooks(const std::map<int, std::vector<Hook>>& hooks, int from, int to) const {
    for (auto it = hooks.lower_bound(from); it != hooks.end() && it->first <= to; ++it)
        for (const Hook& hook : it->second) hook();
}

}  // namespace torvane
