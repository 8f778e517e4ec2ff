#pragma once
#include <QLoggingCategory>
#include <QObject>
#include <QStringList>

Q_DECLARE_LOGGING_CATEGORY(lcConsole)

namespace torvane {

// The program's log: one line per event, no time stamp, no prefix. The console strip
// shows it; each line also goes to the torvane.console logging category.
//
// Only the newest maxLines() lines are kept: a core can answer a console command with
// tens of megabytes, and a log that kept all of it would grow without end. Older lines
// fall off the top, one for each line added, so memory stays flat whatever comes in.
class Console : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultMaxLines = 10000;

    explicit Console(QObject* parent = nullptr, int maxLines = DefaultMaxLines);

    void addLine(const QString& line);
    void clear();
    const QStringList& lines() const { return m_lines; }
    bool contains(const QString& line) const { return m_lines.contains(line); }

    int maxLines() const { return m_maxLines; }
    // Below 1 is taken as 1. A smaller bound drops the oldest lines at once.
    void setMaxLines(int maxLines);

signals:
    void lineAdded(const QString& line);
    void cleared();
    void maxLinesChanged(int maxLines);

private:
    void dropOldest();

    QStringList m_lines;
    int m_maxLines;
};

}  // namespace torvane
