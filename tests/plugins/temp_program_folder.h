#pragma once
// A program folder with a "plugins" folder that only its owner may change, as the loader
// wants it, and a way to put library files into it. Temporary unless given a folder.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include <sys/stat.h>

namespace torvane::test {

class TempProgramFolder {
public:
    TempProgramFolder() : m_dir(std::in_place), m_path(m_dir->path()) { emptyPlugins(); }
    // The "plugins" folder of an existing program folder (which may end in '/').
    explicit TempProgramFolder(const QString& programFolder) : m_path(QDir::cleanPath(programFolder)) {
        emptyPlugins();
    }

    bool valid() const { return (!m_dir || m_dir->isValid()) && QDir(pluginsFolder()).exists(); }
    QString programFolder() const { return m_path + u'/'; }
    QString pluginsFolder() const { return m_path + QStringLiteral("/plugins"); }
    QString inPlugins(const QString& name) const { return pluginsFolder() + u'/' + name; }

    // A new, empty plugins folder.
    void emptyPlugins() const {
        QDir(pluginsFolder()).removeRecursively();
        QDir(m_path).mkdir(QStringLiteral("plugins"));
        setPluginsMode(0700);
    }
    bool setPluginsMode(mode_t mode) const { return ::chmod(QFile::encodeName(pluginsFolder()).constData(), mode) == 0; }

    // Copies `from` into the plugins folder as `as` with the given mode.
    bool put(const QString& from, const QString& as, mode_t mode = 0600) const {
        return QFile::copy(from, inPlugins(as)) && ::chmod(QFile::encodeName(inPlugins(as)).constData(), mode) == 0;
    }

private:
    std::optional<QTemporaryDir> m_dir;
    QString m_path;
};

}  // namespace torvane::test
