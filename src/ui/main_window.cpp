#include "ui/main_window.h"

#include "program/program.h"

#include <QPlainTextEdit>
#include <QStatusBar>

namespace torvane {

MainWindow::MainWindow(Program& program, QWidget* parent) : QMainWindow(parent), m_program(program) {
    setWindowTitle(QStringLiteral("Torvane"));
    m_console = new QPlainTextEdit(this);
    m_console->setObjectName(QStringLiteral("console"));
    m_console->setReadOnly(true);
    setCentralWidget(m_console);
    for (const QString& line : program.console.lines()) m_console->appendPlainText(line);
    connect(&program.console, &Console::lineAdded, m_console, &QPlainTextEdit::appendPlainText);
    connect(&program.console, &Console::cleared, m_console, &QPlainTextEdit::clear);
    connect(&program.shell, &ShellState::statusTextChanged, statusBar(), [this](const QString& t) {
        statusBar()->showMessage(t);
    });
    resize(938, 665);
}

}  // namespace torvane
