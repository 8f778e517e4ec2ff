#include "foundation/console.h"

Q_LOGGING_CATEGORY(lcConsole, "torvane.console", QtWarningMsg)

namespace torvane {

void Console::addLine(const QString& line) {
    m_lines.append(line);
    qCInfo(lcConsole).noquote() << line;
    emit lineAdded(line);
}

void Console::clear() {
    m_lines.clear();
    emit cleared();
}

}  // namespace torvane
