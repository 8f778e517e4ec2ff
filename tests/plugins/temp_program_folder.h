#pragma once
// A temporary program folder with a "plugins" folder that only its owner may change, as
// the loader wants it, and a way to put library files into it.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace torvane::test {

class TempProgramFolder {
public:
    TempProgramFolder() { emptyPlugins(); }

    bool valid() const { return m_dir.isValid() && QDir(pluginsFolder()).exists(); }
    QString programFolder() const { return m_dir.path() + u'/'; }
    QString pluginsFolder() const { return m_dir.path() + QStringLiteral("/plugins"); }
    QString inPlugins(const QString& name) const { return pluginsFolder() + u'/' + name; }

    // A new, empty plugins folder.
    void emptyPlugins() const {
        QDir(pluginsFolder()).removeRecursively();
        QDir(m_dir.path()).mkdir(QStringLiteral("plugins"));
        setPluginsMode(0700);
    }
    bool setPluginsMode(mode_t mode) const { return ::chmod(QFile::encodeName(pluginsFolder()).constData(), mode) == 0; }

    // Copies `from` into the plugins folder as `as` with the given mode.
    bool put(const QString& from, const QString& as, mode_t mode = 0600) const {
        return QFile::copy(from, inPlugins(as)) && ::chmod(QFile::encodeName(inPlugins(as)).constData(), mode) == 0;
    }

private:
    QTemporaryDir m_dir;
};

}  // namespace torvane::test
