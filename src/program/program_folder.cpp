/*
 * Works out the program's folder from the arguments or the environment, then creates it.
 * ChooseProgramFolder only computes a path, falling back to DefaultProgramFolder when no --dir is
 * given, and hands back the arguments it did not use. PrepareProgramFolder is the step that
 * changes the disk. It takes the folder chosen before, so a caller looks at the choice's error
 * first.
 */
#include "program/program_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace torvane {

namespace {

// Adds the slash only when it is missing, so the root folder stays "/" and does not become "//".
QString withSlash(QString dir) {
    if (!dir.endsWith('/')) dir += '/';
    return dir;
}

}  // namespace

QString DefaultProgramFolder() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value is to be ignored, as if unset.
    if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + QStringLiteral("/.config");
    // A base of "/cfg/" first gives "/cfg//torvane"; cleanPath folds the double slash, and the
    // result is "/cfg/torvane/".
    return withSlash(QDir::cleanPath(base + QStringLiteral("/torvane")));
}

// When --dir is given more than once the last value wins. The other arguments keep their order in
// rest.
ProgramFolderChoice ChooseProgramFolder(const QStringList& args) {
    ProgramFolderChoice choice;
    QString given;
    bool seen = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--dir")) {
            if (i + 1 >= args.size()) {
                choice.error = QStringLiteral("--dir needs a folder");
                return choice;
            }
            // The next argument is taken whatever it looks like, and the increment keeps it out of
            // rest.
            given = args[++i];
            seen = true;
        } else if (a.startsWith(QLatin1String("--dir="))) {
            // Six is the length of "--dir=", so "--dir=/tmp/t" gives "/tmp/t", and a bare "--dir="
            // gives an empty value, refused below.
            given = a.mid(6);
            seen = true;
        } else {
            choice.rest << a;
        }
    }
    // An empty value is an error, not a request for the default folder; seen tells the two apart.
    if (seen && given.isEmpty()) {
        choice.error = QStringLiteral("--dir needs a folder");
        return choice;
    }
    // Made absolute here, so a later change of working directory does not move it: from /tmp,
    // "a/../b" becomes "/tmp/b/".
    choice.folder = seen ? withSlash(QDir::cleanPath(QDir::current().absoluteFilePath(given)))
                         : DefaultProgramFolder();
    return choice;
}

QString PrepareProgramFolder(const QString& folder) {
    const QFileInfo info(QDir::cleanPath(folder));
    if (info.exists()) {
        // A folder that is already there is accepted with whatever mode it has.
        if (!info.isDir()) return QStringLiteral("%1 is not a folder").arg(folder);
        return {};
    }
    // Parents are made with the usual mode; only the program's own folder is private.
    const QString parent = QFileInfo(QDir::cleanPath(folder)).path();
    // The path was cleaned before its parent was taken: with the trailing slash left on, "/a/b/"
    // would have the parent "/a/b", and the private folder itself would be made here with the
    // usual mode.
    if (!QDir().mkpath(parent)) return QStringLiteral("cannot create %1").arg(parent);
    const QByteArray path = QFile::encodeName(QDir::cleanPath(folder));
    // The mode is given at creation, so the folder is at no moment open to other users.
    if (::mkdir(path.constData(), 0700) != 0) {
        if (errno == EEXIST && QFileInfo(QDir::cleanPath(folder)).isDir()) return {};  // made meanwhile
        return QStringLiteral("cannot create %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    }
    ::chmod(path.constData(), 0700);  // whatever the umask took away or left
    return {};
}

}  // namespace torvane
