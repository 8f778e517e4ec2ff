// Where the program keeps its files, and that a real start writes nowhere else.

#include "program/program_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

namespace torvane {
namespace {

// Sets an environment variable for one test and puts the old value back.
class EnvPin {
public:
    // The old state is read in the initializer list, before the body changes the variable. A null
    // value unsets it while an empty one sets it to an empty text, a difference the cases below
    // rely on. Only the pointer to the name is kept, so the name must outlive the object, as a
    // string literal does.
    EnvPin(const char* name, const QByteArray& value) : m_name(name), m_had(qEnvironmentVariableIsSet(name)),
                                                        m_old(qgetenv(name)) {
        if (value.isNull()) qunsetenv(name);
        else qputenv(name, value);
    }
    ~EnvPin() {
        // A variable that was unset is removed again, not left behind as an empty one.
        if (m_had) qputenv(m_name, m_old);
        else qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// Keeps the permission bits and masks off the file type. If stat fails, the test is marked as
// failed and the zeroed struct gives mode 0.
mode_t modeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

TEST(ProgramFolder, ChosenFromTheEnvironmentOrTheCommandLine) {
    const QString home = QDir::homePath();
    const QString cwd = QDir::currentPath();
    struct Case {
        const char* what;
        QByteArray xdg;  // null: unset
        QStringList args;
        QString folder;
        // The arguments that remain once --dir and its value are taken out; not compared where an
        // error is expected.
        QStringList rest;
        bool error;
    } cases[] = {
        {"XDG_CONFIG_HOME", "/tmp/cfg", {}, "/tmp/cfg/torvane/", {}, false},
        {"unset", QByteArray(), {}, home + "/.config/torvane/", {}, false},
        {"empty", "", {}, home + "/.config/torvane/", {}, false},
        {"relative is ignored", "rel/cfg", {}, home + "/.config/torvane/", {}, false},
        {"--dir DIR", "/tmp/cfg", {"--dir", "/srv/t"}, "/srv/t/", {}, false},
        {"--dir=DIR", "/tmp/cfg", {"--dir=/srv/t/"}, "/srv/t/", {}, false},
        {"relative --dir", "/tmp/cfg", {"--dir", "here"}, cwd + "/here/", {}, false},
        {"link kept", "/tmp/cfg", {"ed2k://|server|1.2.3.4|4661|/", "--dir", "/srv/t"}, "/srv/t/",
         {"ed2k://|server|1.2.3.4|4661|/"}, false},
        {"--dir without a value", "/tmp/cfg", {"--dir"}, "", {}, true},
        {"--dir= empty", "/tmp/cfg", {"--dir="}, "", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so the variable has its old value back before the next one
        // starts.
        EnvPin xdg("XDG_CONFIG_HOME", c.xdg);
        const ProgramFolderChoice choice = ChooseProgramFolder(c.args);
        EXPECT_EQ(choice.error.isEmpty(), !c.error);
        // The folder ends in one '/' whether or not the argument did: /srv/t and /srv/t/ both give
        // /srv/t/. On an error it is empty.
        EXPECT_EQ(choice.folder, c.folder);
        if (!c.error) EXPECT_EQ(choice.rest, c.rest);
    }
}

TEST(ProgramFolder, CreatedPrivateWithItsParents) {
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString folder = base.path() + "/a/b/torvane/";
    // An empty result means success, a non-empty one reports an error. The missing parents a and b
    // have to be made on the way.
    EXPECT_EQ(PrepareProgramFolder(folder), QString());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(modeOf(folder), mode_t(0700));
    // An existing folder is used as it is.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0750), 0);
    // 0750 differs from the 0700 of a new folder, so an unwanted reset of the mode would show.
    EXPECT_EQ(PrepareProgramFolder(folder), QString());
    EXPECT_EQ(modeOf(folder), mode_t(0750));
    // A file in the way is an error, not a crash or a silent success.
    QFile file(base.path() + "/plain");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(PrepareProgramFolder(base.path() + "/plain/").isEmpty());
}

// The real program, started from an empty folder with the offscreen platform and ended
// as a desktop session ends it: its files land in XDG_CONFIG_HOME/torvane, nowhere else.
TEST(ProgramFolder, RealStartWritesOnlyIntoItsFolder) {
    // Three separate folders, so a file dropped into the working directory can't be mistaken for
    // one that belongs to the settings.
    QTemporaryDir config, work, home;
    ASSERT_TRUE(config.isValid() && work.isValid() && home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", config.path());
    env.insert("HOME", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess torvane;
    torvane.setProcessEnvironment(env);
    torvane.setWorkingDirectory(work.path());
    torvane.start(TORVANE_BINARY, {});
    ASSERT_TRUE(torvane.waitForStarted(10000));
    // The folder exists before the window does; give the program time to reach its
    // event loop (reading config.ini), then end it.
    const QString folder = config.path() + "/torvane";
    // waitForFinished(50) serves as the pause between looks, at most 100 x 50 ms = 5 s in all; it
    // returns at once if the program has already ended.
    for (int i = 0; i < 100 && !QFileInfo(folder).isDir(); ++i) torvane.waitForFinished(50);
    ASSERT_TRUE(QFileInfo(folder).isDir());
    torvane.waitForFinished(1000);
    ::kill(pid_t(torvane.processId()), SIGTERM);
    ASSERT_TRUE(torvane.waitForFinished(20000)) << torvane.readAllStandardError().toStdString();
    // Code 0 after SIGTERM means the program handled the signal and ended by itself.
    EXPECT_EQ(torvane.exitCode(), 0) << torvane.readAllStandardError().toStdString();

    EXPECT_EQ(modeOf(folder), mode_t(0700));
    EXPECT_TRUE(QFileInfo::exists(folder + "/config.ini"));
    EXPECT_EQ(modeOf(folder + "/config.ini"), mode_t(0600));
    // Hidden and System are included so that a dot file or a socket left in the working directory
    // counts as well.
    EXPECT_TRUE(QDir(work.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        << QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(' ').toStdString();
}

TEST(ProgramFolder, HelpSaysWhereAndVersionComesFromTheBuild) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", "/tmp/somewhere");
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(TORVANE_BINARY, {"--help"});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    const QString help = QString::fromLocal8Bit(p.readAllStandardOutput());
    EXPECT_TRUE(help.contains("/tmp/somewhere/torvane/")) << help.toStdString();
    EXPECT_TRUE(help.contains("--dir DIR"));

    p.start(TORVANE_BINARY, {"--version"});
    ASSERT_TRUE(p.waitForFinished(10000));
    // TORVANE_VERSION is a string literal joined to the text when the test is compiled; trimmed()
    // drops any line end around the output.
    EXPECT_EQ(QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed(), QStringLiteral("Torvane " TORVANE_VERSION));
}

}  // namespace
}  // namespace torvane
