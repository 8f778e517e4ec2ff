#pragma once
// The shared services every subsystem is built with. The program owns them; subsystems
// keep references and register their decoders and connect/disconnect steps.

#include <QString>

namespace torvane {

class Clock;
class Commands;
class Console;
class CoreConnection;
class Desktop;
class Dispatcher;
class LinkHooks;
class Prompter;
class ReportLists;
class Settings;
class ShellState;

struct Services {
    Settings& settings;
    Console& console;
    Clock& clock;
    Prompter& prompter;
    Desktop& desktop;
    Dispatcher& dispatcher;
    LinkHooks& hooks;
    Commands& commands;
    ShellState& shell;
    CoreConnection& connection;
    ReportLists& lists;
    QString programDir;  // ends with '/'
};

}  // namespace torvane
