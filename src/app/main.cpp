#include "foundation/clock.h"
#include "program/lifecycle.h"
#include "program/lifecycle_signals.h"
#include "program/program.h"
#include "ui/main_window.h"
#include "ui/qt_prompter.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

namespace {

const char* const Usage =
    "Usage: torvane [LINK]\n"
    "A desktop front end for an MLDonkey core.\n"
    "\n"
    "  LINK        an ed2k:// or fha:// link to hand to the running program\n"
    "  --help      show this text and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Settings are kept in config.ini in the folder Torvane is started from.\n";

}  // namespace

int main(int argc, char** argv) {
    // Answered before any window exists, so they work without a display.
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Torvane %s\n", qPrintable(torvane::MainWindow::Version));
        return 0;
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
    torvane::Program program(prompter, desktop, clock, torvane::Lifecycle::ProgramDirFromWorkingDirectory());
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
