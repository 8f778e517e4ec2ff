#pragma once
// The console's behaviour without its widgets: the core's console output, the lines the
// strip starts with, Enter on a typed line (two local commands, everything else goes to
// the core), the ">" menu, debug mode and the strip's height.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace torvane {

class Commands;
class Console;
class Dispatcher;
class Settings;

struct ConsoleMenuItem {
    enum class Kind { Title, Clear, Separator, Command };
    Kind kind;
    QString caption;
    QByteArray command;  // for Kind::Command
};

class ConsoleCommands : public QObject {
    Q_OBJECT
public:
    static constexpr int CollapsedHeight = 42;  // only the two status bars show
    // A line of the core's output longer than this is shown by its start and a note of how
    // many bytes were left out: a one-line answer of tens of megabytes would otherwise be
    // laid out whole, at many times its size in memory.
    static constexpr qsizetype LongLineBytes = 1024;
    static const QStringList InitialLines;

    ConsoleCommands(Settings& settings, Console& console, Commands& commands, Dispatcher& dispatcher,
                    QObject* parent = nullptr);

    // Enter in the console on `line`, the whole line the caret is on. Returns true when
    // the key is swallowed (a local command); otherwise the line went to the core and
    // the text box breaks the line as usual.
    bool enterPressed(const QString& line);

    static const QList<ConsoleMenuItem>& menuItems();
    void runMenuItem(const ConsoleMenuItem& item);
    void clearConsole();

    bool debugMode() const { return m_debugMode; }

    // The strip's height: the remembered one while "Show console" is ticked, else 42.
    int stripHeight() const;
    // The user dropped the splitter above the strip at this height.
    void stripResized(int height);

    // ConsoleText: the core's console output.
    void decodeConsoleText(QByteArrayView body);
    // How a line of that output shows: whole, or cut to LongLineBytes with the note.
    static QString shownLine(QByteArrayView line);

signals:
    void debugModeChanged(bool on);
    // "Show console" changed (or was put into effect at start-up): the strip takes this height.
    void stripHeightChanged(int height);

private:
    Settings& m_settings;
    Console& m_console;
    Commands& m_commands;
    bool m_debugMode = false;
};

}  // namespace torvane
