#include "foundation/console.h"

#include <algorithm>

Q_LOGGING_CATEGORY(lcConsole, "torvane.console", QtWarningMsg)

namespace torvane {

Console::Console(QObject* parent, int maxLines) : QObject(parent), m_maxLines(std::max(1, maxLines)) {}

void Console::addLine(const QString& line) {
    m_lines.append(line);
    dropOldest();
    qCInfo(lcConsole).noquote() << line;
    emit lineAdded(line);
}

void Console::clear() {
    m_lines.clear();
    emit cleared();
}

void Console::setMaxLines(int maxLines) {
    maxLines = std::max(1, maxLines);
    if (maxLines == m_maxLines) return;
    m_maxLines = maxLines;
    dropOldest();
    emit maxLinesChanged(m_maxLines);
}

void Console::dropOldest() {
    // Removing from the front of a QList only moves its start, so dropping one line per
    // line added costs the same however long the list is.
    if (m_lines.size() > m_maxLines) m_lines.remove(0, m_lines.size() - m_maxLines);
}

}  // namespace torvane
