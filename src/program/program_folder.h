#pragma once
// Where the program keeps its files: config.ini, default.lst, the plugins folder and its
// scratch files. By default $XDG_CONFIG_HOME/torvane (~/.config/torvane when the variable
// is unset or not absolute), or the folder given on the command line with --dir.

#include <QString>
#include <QStringList>

namespace torvane {

// The folder named by the environment, ending in '/'; nothing is created.
QString DefaultProgramFolder();

struct ProgramFolderChoice {
    QString folder;     // ending in '/', absolute; empty when `error` is set
    QStringList rest;   // the arguments left once --dir and its value are taken out
    QString error;      // why the command line could not be used
};

// Takes "--dir DIR" or "--dir=DIR" out of `args` (program name excluded); without it the
// default folder. A relative DIR is taken from the working directory.
ProgramFolderChoice ChooseProgramFolder(const QStringList& args);

// Creates the folder (and its parents) when missing; a folder the program creates gets
// mode 0700, since config.ini holds the core's password. Returns an error text, or an
// empty one on success.
QString PrepareProgramFolder(const QString& folder);

}  // namespace torvane
