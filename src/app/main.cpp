#include "foundation/clock.h"
#include "program/lifecycle.h"
#include "program/lifecycle_signals.h"
#include "program/program.h"
#include "program/program_folder.h"
#include "ui/main_window.h"
#include "ui/qt_prompter.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

namespace {

const char* const Usage =
    "Usage: torvane [--dir DIR] [LINK]\n"
    "A desktop front end for an MLDonkey core.\n"
    "\n"
    "  LINK        an ed2k:// or fha:// link to hand to the running program\n"
    "  --dir DIR   keep config.ini, default.lst and plugins/ in DIR\n"
    "  --help      show this text and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Without --dir, Torvane keeps its files in $XDG_CONFIG_HOME/torvane\n"
    "(~/.config/torvane when XDG_CONFIG_HOME is not set); here that is:\n"
    "  %s\n";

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
    const torvane::ProgramFolderChoice folder = torvane::ChooseProgramFolder(args);
    QString problem = folder.error;
    if (problem.isEmpty()) problem = torvane::PrepareProgramFolder(folder.folder);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "torvane: %s\n", qPrintable(problem));
        return 2;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Torvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Torvane"));
    QApplication::setOrganizationName(QStringLiteral("Torvane"));
    // The window may sit in the tray with no window shown; the program ends when the
    // main window's close is allowed, not when the last window disappears.
    QApplication::setQuitOnLastWindowClosed(false);

    torvane::QtPrompter prompter;
    torvane::QtDesktop desktop;
    torvane::Clock clock;
    torvane::Program program(prompter, desktop, clock, folder.folder);
    torvane::MainWindow window(program);
    prompter.setParentWidget(&window);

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
