#include "foundation/clock.h"
#include "program/program.h"
#include "ui/main_window.h"
#include "ui/qt_prompter.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Torvane"));
    QApplication::setOrganizationName(QStringLiteral("Torvane"));

    torvane::QtPrompter prompter;
    torvane::QtDesktop desktop;
    torvane::Clock clock;
    torvane::Program program(prompter, desktop, clock, QDir::currentPath());
    torvane::MainWindow window(program);
    prompter.setParentWidget(&window);
    window.show();
    QTimer::singleShot(10, &program, [&program] { program.connection().connectToCore(); });
    return app.exec();
}
