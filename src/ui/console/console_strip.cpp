#include "ui/console/console_strip.h"

#include "program/program.h"

#include <QPlainTextEdit>

namespace torvane {

QWidget* createConsoleStrip(Program& program, QWidget* parent) {
    auto* log = new QPlainTextEdit(parent);
    log->setObjectName(QStringLiteral("console"));
    for (const QString& line : program.console.lines()) log->appendPlainText(line);
    QObject::connect(&program.console, &Console::lineAdded, log, &QPlainTextEdit::appendPlainText);
    QObject::connect(&program.console, &Console::cleared, log, &QPlainTextEdit::clear);
    return log;
}

}  // namespace torvane
