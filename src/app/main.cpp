#include "foundation/clock.h"
#include "foundation/console.h"
#include "links/link_forwarder.h"
#include "links/link_handler.h"
#include "links/link_listener.h"
#include "links/startup_decision.h"
#include "program/lifecycle.h"
#include "program/lifecycle_signals.h"
#include "program/program.h"
#include "program/program_folder.h"
#include "ui/main_window.h"
#include "ui/qt_prompter.h"
#include "ui/shell/artwork.h"

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

const char* const Usage =
    "Usage: torvane [--dir DIR] [--link-port PORT] [LINK]\n"
    "A desktop front end for an MLDonkey core.\n"
    "\n"
    "  LINK        an ed2k:// or fha:// link to hand to the running program\n"
    "  --dir DIR   keep config.ini, default.lst and plugins/ in DIR\n"
    "  --link-port PORT\n"
    "              the loopback port on which the running program takes links\n"
    "              from later starts (8192)\n"
    "  --help      show this text and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Without --dir, Torvane keeps its files in $XDG_CONFIG_HOME/torvane\n"
    "(~/.config/torvane when XDG_CONFIG_HOME is not set); here that is:\n"
    "  %s\n";

// Takes "--link-port PORT" (or "--link-port=PORT") out of the arguments; std::nullopt
// when it is given without a valid port number.
std::optional<quint16> takeLinkPort(QStringList& args) {
    quint16 port = torvane::LinkPort;
    for (int i = 0; i < args.size();) {
        QString value;
        if (args[i] == QLatin1String("--link-port")) {
            if (i + 1 >= args.size()) return std::nullopt;
            value = args[i + 1];
            args.remove(i, 2);
        } else if (args[i].startsWith(QLatin1String("--link-port="))) {
            value = args[i].mid(12);
            args.remove(i);
        } else {
            ++i;
            continue;
        }
        const std::optional<quint16> parsed = torvane::ParsePortNumber(value.toLatin1());
        if (!parsed) return std::nullopt;
        port = *parsed;
    }
    return port;
}

// The first argument as the browser passed it: the bytes of argv, not a decoded copy,
// so a link goes on exactly as it came.
QByteArray rawArgument(int argc, char** argv, const QString& decoded) {
    for (int i = 1; i < argc; ++i)
        if (QString::fromLocal8Bit(argv[i]) == decoded) return QByteArray(argv[i]);
    return decoded.toLocal8Bit();
}

}  // namespace

int main(int argc, char** argv) {
    // Answered before any window exists, so they work without a display.
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::printf(Usage, qPrintable(torvane::DefaultProgramFolder()));
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Torvane %s\n", TORVANE_VERSION);
        return 0;
    }

    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    const std::optional<quint16> linkPort = takeLinkPort(args);
    if (!linkPort) {
        std::fprintf(stderr, "torvane: --link-port needs a port number from 1 to 65535\n");
        return 2;
    }
    const torvane::ProgramFolderChoice folder = torvane::ChooseProgramFolder(args);
    if (!folder.error.isEmpty()) {
        std::fprintf(stderr, "torvane: %s\n", qPrintable(folder.error));
        return 2;
    }
    const QByteArray firstArgument =
        folder.rest.isEmpty() ? QByteArray() : rawArgument(argc, argv, folder.rest.first());

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Torvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Torvane"));
    QApplication::setOrganizationName(QStringLiteral("Torvane"));
    // Every window's icon; the desktop entry's name lets Wayland shells match the windows
    // to the menu entry and its icon.
    QApplication::setWindowIcon(torvane::programIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("torvane"));
    // The window may sit in the tray with no window shown; the program ends when the
    // main window's close is allowed, not when the last window disappears.
    QApplication::setQuitOnLastWindowClosed(false);

    torvane::QtPrompter prompter;
    torvane::QtDesktop desktop;

    // Whoever holds the link port is the instance that receives links. A later start
    // hands its link over and ends before it reads or writes any of its files.
    auto* listener = new torvane::LinkListener(&app);
    const torvane::StartupDecision decision = torvane::DecideStartup(listener->listen(*linkPort), firstArgument);
    switch (decision.outcome) {
    case torvane::StartupOutcome::NormalStart:
        break;
    case torvane::StartupOutcome::FirstStartWithLink:
        prompter.message(torvane::startup_text::FirstStartWithLink);
        return 1;
    case torvane::StartupOutcome::ForwardLink:
        if (torvane::ForwardLink(*decision.kind, firstArgument, *linkPort)) return 0;
        std::fprintf(stderr, "%s\n", qPrintable(torvane::startup_text::ForwardFailed(*linkPort)));
        return 1;
    case torvane::StartupOutcome::EndSilently:
        return 0;
    case torvane::StartupOutcome::AskForSecondCopy:
        if (!prompter.askYesNo(torvane::startup_text::AskForSecondCopy)) return 0;
        break;
    }

    const QString problem = torvane::PrepareProgramFolder(folder.folder);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "torvane: %s\n", qPrintable(problem));
        return 2;
    }
    torvane::Clock clock;
    torvane::Program program(prompter, desktop, clock, folder.folder);
    torvane::MainWindow window(program);
    prompter.setParentWidget(&window);
    if (listener->isListening()) {
        QObject::connect(listener, &torvane::LinkListener::linkReceived, &program.linkHandler(),
                         &torvane::LinkHandler::HandleLink);
    } else {
        program.console().addLine(torvane::startup_text::SecondCopyConsoleLine);
    }

    // Start-up: config.ini into the settings, their handlers run, the start-up timer
    // armed (it shows the window, then connects or greets a first run).
    torvane::Lifecycle& lifecycle = program.lifecycle();
    lifecycle.startUp();
    window.applySavedSize();
    torvane::routeExitSignalsTo(lifecycle);  // SIGTERM and SIGINT end the program as Exit does

    QObject::connect(&window, &torvane::MainWindow::closedForGood, &app, [&] {
        lifecycle.shutDown(window.size());  // config.ini written
        QCoreApplication::quit();
    });
    return app.exec();
}
