#pragma once
#include <QLoggingCategory>
#include <QObject>
#include <QStringList>

Q_DECLARE_LOGGING_CATEGORY(lcConsole)

namespace torvane {

// The program's log: one line per event, no time stamp, no prefix. The console strip
// shows it; each line also goes to the torvane.console logging category.
class Console : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void addLine(const QString& line);
    void clear();
    const QStringList& lines() const { return m_lines; }
    bool contains(const QString& line) const { return m_lines.contains(line); }

signals:
    void lineAdded(const QString& line);
    void cleared();

private:
    QStringList m_lines;
};

}  // namespace torvane
