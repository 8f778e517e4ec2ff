// Registering Torvane as the handler of ed2k and fha links in a private set of XDG
// folders: finding the current handler, the question, and what is written.

#include "links/scheme_registration.h"
#include "links/link_test_support.h"
#include "support/scripted_prompter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace torvane;

namespace {

using test::ReadAll;
using test::WriteAll;

// A home of its own: every XDG variable points into a temporary folder while the test runs.
class XdgHome : public ::testing::Test {
protected:
    // The order matters: saved holds the old values at the same indexes. A name added here also
    // needs the loop bound in TearDown raised.
    static constexpr const char* Variables[] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS"};

    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        // The old values must be read before the first qputenv below, or TearDown would restore
        // the test's own paths.
        for (const char* name : Variables) saved << qgetenv(name);
        qputenv("XDG_DATA_HOME", data().toUtf8());
        qputenv("XDG_CONFIG_HOME", config().toUtf8());
        // The two system variables are replaced as well. Left alone, they would let handlers
        // installed on the machine running the tests show up in the look-ups.
        qputenv("XDG_CONFIG_DIRS", systemConfig().toUtf8());
        qputenv("XDG_DATA_DIRS", systemData().toUtf8());
    }
    void TearDown() override {
        for (int i = 0; i < 4; ++i) {
            // A null value means the variable was not set before, so it is removed again rather
            // than left behind as an empty one.
            if (saved[i].isNull()) qunsetenv(Variables[i]);
            else qputenv(Variables[i], saved[i]);
        }
    }
    // These helpers only build paths. No folder is made in SetUp; WriteAll creates the ones a test
    // needs, so a look-up may also meet folders that do not exist.
    QString data() const { return root.filePath("data"); }
    QString config() const { return root.filePath("config"); }
    QString systemConfig() const { return root.filePath("etc-xdg"); }
    QString systemData() const { return root.filePath("usr-share"); }
    QString mimeapps() const { return config() + "/mimeapps.list"; }
    QString ourEntry() const { return data() + "/applications/torvane.desktop"; }

    // Puts the entry in the system data folder whatever the list's location, so a test can vary
    // the list alone. The exec text goes into the file as given; the caller does any quoting.
    void installOtherHandler(const QString& listPath, const QByteArray& exec) {
        WriteAll(systemData() + "/applications/other.desktop",
                 "[Desktop Entry]\nType=Application\nName=Other\nExec=" + exec + "\n");
        // Only ed2k gets a default here, so a look-up for fha must still find nothing.
        WriteAll(listPath, "[Default Applications]\nx-scheme-handler/ed2k=other.desktop;\n");
    }

    QTemporaryDir root;
    QList<QByteArray> saved;
};

// The blank in the folder name is deliberate: it forces quoting in the Exec line and shows where
// the command is cut when read back.
const QString Program = "/opt/tor vane/bin/torvane";

}  // namespace

TEST(SchemeRegistrationTexts, QuestionsAndConfirmations) {
    EXPECT_EQ(registration_text::Question(UrlScheme::Ed2k, std::nullopt),
              "Torvane could not find any File Associations for the ED2k-Linktype.\r\nDo you want set Torvane that it "
              "takes ED2k-Links when u click on it on a Webbrowser? (Mozilla, Internet Explorer)");
    EXPECT_EQ(registration_text::Question(UrlScheme::Fha, std::nullopt),
              "Torvane could not find any File Associations for the FHA-Linktype.\r\nDo you want set Torvane that it "
              "takes FHA-Links when u click on it on a Webbrowser? (Mozilla, Internet Explorer)");
    EXPECT_EQ(registration_text::Question(UrlScheme::Ed2k, QString("/usr/bin/other")),
              "Currently \"/usr/bin/other\" handling ed2k links.\r\nDo you want that Torvane overwrite this settings "
              "and take the ed2k links?");
    // An empty command is not the same as no handler. The optional holds a value, so the overwrite
    // question is asked, with nothing between the quotes.
    EXPECT_EQ(registration_text::Question(UrlScheme::Fha, QString()),
              "Currently \"\" handling fha links.\r\nDo you want that Torvane overwrite this settings and take the fha "
              "links?");
    EXPECT_EQ(registration_text::Confirmation(UrlScheme::Ed2k), "Torvane now take all ED2k-Links.");
    EXPECT_EQ(registration_text::Confirmation(UrlScheme::Fha), "Torvane now take all FHA-Links.");
}

TEST(SchemeRegistrationTexts, ExecArguments) {
    struct Case {
        QString path;
        std::optional<QByteArray> exec;
    };
    // Two layers of escaping add up. Quoting puts a backslash before "$" and before a backslash,
    // then the entry file's own string escaping doubles each backslash. So "a$b" ends up with two
    // backslashes before the "$", and the single backslash in "a\b" becomes two and then four. A
    // percent sign is doubled but needs no quotes, while a blank or an apostrophe needs quotes but
    // no backslash. A path that is empty or holds a line break gives no argument at all.
    const Case cases[] = {
        {"/usr/bin/torvane", "/usr/bin/torvane"},
        {"/opt/tor vane/torvane", "\"/opt/tor vane/torvane\""},
        {"/opt/100%/torvane", "/opt/100%%/torvane"},
        {"/opt/a$b/torvane", "\"/opt/a\\\\$b/torvane\""},
        {"/opt/a\\b/torvane", "\"/opt/a\\\\\\\\b/torvane\""},
        {"/opt/it's/torvane", "\"/opt/it's/torvane\""},
        {"/opt/\xc3\xa9t\xc3\xa9/torvane", "/opt/\xc3\xa9t\xc3\xa9/torvane"},
        {"/opt/a\nb", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ExecArgument(c.path), c.exec) << c.path.toStdString();
}

TEST(SchemeRegistrationTexts, DefaultApplicationKeepsEveryOtherLine) {
    struct Case {
        const char* name;
        QByteArray before;
        QByteArray after;
    };
    const QByteArray line = "x-scheme-handler/ed2k=torvane.desktop;";
    // The rules these cases fix: a key already in a [Default Applications] group is replaced where
    // it stands, in each copy of the group that has it, and blanks around "=" do not hide it. If
    // no copy has it, the line goes at the end of the first copy, ahead of the blank line that
    // separates the next group. If the group is missing it is appended, after supplying a missing
    // final line break and a blank line. The same key under [Added Associations] does not count
    // and stays as it was.
    const Case cases[] = {
        {"no file", "", "[Default Applications]\n" + line + "\n"},
        {"other group only, no final break", "[Added Associations]\ntext/plain=gedit.desktop;",
         "[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n" + line + "\n"},
        {"replaces the old default in place",
         "# mine\n[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/ed2k = other.desktop;\n"
         "image/png=eog.desktop\n",
         "# mine\n[Default Applications]\ntext/html=firefox.desktop\n" + line + "\nimage/png=eog.desktop\n"},
        {"added at the end of its group",
         "[Default Applications]\ntext/html=firefox.desktop\n\n[Added Associations]\nx-scheme-handler/ed2k=a;\n",
         "[Default Applications]\ntext/html=firefox.desktop\n" + line +
             "\n\n[Added Associations]\nx-scheme-handler/ed2k=a;\n"},
        {"fha key left alone", "[Default Applications]\nx-scheme-handler/fha=other.desktop;\n",
         "[Default Applications]\nx-scheme-handler/fha=other.desktop;\n" + line + "\n"},
        // Found by fuzzing: the key stood only in a second copy of the group, which the
        // reader takes last, so registering left an empty default.
        {"key in a repeated group", "[Default Applications]\n[Default Applications]\nx-scheme-handler/ed2k=",
         "[Default Applications]\n[Default Applications]\n" + line + "\n"},
        {"key in both copies",
         "[Default Applications]\nx-scheme-handler/ed2k=a;\n[Added Associations]\n\n[Default Applications]\n"
         "x-scheme-handler/ed2k=b;\n",
         "[Default Applications]\n" + line + "\n[Added Associations]\n\n[Default Applications]\n" + line + "\n"},
        {"added to the first copy",
         "[Default Applications]\ntext/html=a;\n[Default Applications]\ntext/plain=b;\n",
         "[Default Applications]\ntext/html=a;\n" + line + "\n[Default Applications]\ntext/plain=b;\n"},
    };
    for (const Case& c : cases) {
        const QByteArray after = WithDefaultApplication(c.before, "x-scheme-handler/ed2k", "torvane.desktop");
        EXPECT_EQ(after, c.after) << c.name;
        // What registration wrote is what the look-up reads back.
        EXPECT_EQ(DefaultApplications(after, "x-scheme-handler/ed2k"), "torvane.desktop;") << c.name;
    }
}

TEST_F(XdgHome, NoHandler) {
    EXPECT_EQ(RegisteredHandlerCommand(UrlScheme::Ed2k, XdgDirs::fromEnvironment()), std::nullopt);
    test::ScriptedPrompter prompter;
    // One scripted No: the user declines to make Torvane the handler.
    prompter.yesNoAnswers << false;
    EXPECT_FALSE(SchemeRegistration(prompter, Program).take(UrlScheme::Ed2k));
    // Comparing the whole list also proves that the question was asked once only.
    EXPECT_EQ(prompter.questions, QStringList{registration_text::Question(UrlScheme::Ed2k, std::nullopt)});
    EXPECT_TRUE(prompter.messages.isEmpty());
    // A No must leave the disk untouched: neither the entry nor the list may appear.
    EXPECT_FALSE(QFile::exists(ourEntry()));
    EXPECT_FALSE(QFile::exists(mimeapps()));
}

TEST_F(XdgHome, AnotherProgramsHandlerIsNamed) {
    struct Case {
        const char* name;
        QString list;
        QByteArray exec;
        QString command;
    };
    // The command is the Exec text up to its first blank, even inside quotes. In the last case the
    // blank in "other client" ends it, so the result keeps its opening quote and has no closing
    // one.
    const Case cases[] = {
        {"user list", "config", "/usr/bin/other-client --link %u", "/usr/bin/other-client"},
        {"system config list", "etc-xdg", "other-client", "other-client"},
        {"system data list", "usr-share/applications", "\"/opt/other client/run\" %u", "\"/opt/other"},
    };
    for (const Case& c : cases) {
        // Clears what the previous case wrote, so that only this case's list can name the handler.
        // The root folder goes too; WriteAll makes it again.
        QDir(root.path()).removeRecursively();
        installOtherHandler(root.filePath(c.list) + "/mimeapps.list", c.exec);
        EXPECT_EQ(RegisteredHandlerCommand(UrlScheme::Ed2k, XdgDirs::fromEnvironment()), c.command) << c.name;
        EXPECT_EQ(RegisteredHandlerCommand(UrlScheme::Fha, XdgDirs::fromEnvironment()), std::nullopt) << c.name;
    }
    // Named as the default, but its entry is gone: the command is empty.
    QFile::remove(systemData() + "/applications/other.desktop");
    // The list of the last case still names other.desktop. The result must be a present but empty
    // string, since std::nullopt would mean that no default is set.
    EXPECT_EQ(RegisteredHandlerCommand(UrlScheme::Ed2k, XdgDirs::fromEnvironment()), QString());
}

TEST_F(XdgHome, RegisteringWritesTheEntryAndTheDefault) {
    installOtherHandler(mimeapps(), "/usr/bin/other-client %u");
    // Replaces the list just written, while other.desktop stays in place. The new text mixes CRLF
    // and LF line ends and has lines around the key, to show that registering changes nothing but
    // the default.
    WriteAll(mimeapps(), "[Added Associations]\r\ntext/plain=gedit.desktop;\r\n\n[Default Applications]\n"
                         "x-scheme-handler/ed2k=other.desktop;\ntext/html=firefox.desktop;\n");
    test::ScriptedPrompter prompter;
    // Two answers for three calls of take: the first ed2k call and the fha call get a Yes, the
    // last call finds the script used up.
    prompter.yesNoAnswers << true << true;
    SchemeRegistration registration(prompter, Program);

    ASSERT_TRUE(registration.take(UrlScheme::Ed2k));
    // The installed menu entry, word for word, but for the program file in its Exec line.
    const QByteArray installed = ReadAll(TORVANE_DESKTOP_ENTRY);
    // If the installed entry lacked this exact line, the replace below would change nothing and
    // the expected text would be wrong.
    ASSERT_TRUE(installed.contains("\nExec=torvane %u\n"));
    QByteArray expected = installed;
    expected.replace("\nExec=torvane %u\n", "\nExec=\"/opt/tor vane/bin/torvane\" %u\n");
    EXPECT_EQ(ReadAll(ourEntry()), expected);
    // These look at the expected text, which the comparison above ties to the written file. They
    // guard the installed entry itself against losing its icon, categories or link types.
    for (const char* line : {"Icon=torvane", "Categories=Network;P2P;FileTransfer;",
                             "MimeType=x-scheme-handler/ed2k;x-scheme-handler/fha;"})
        EXPECT_TRUE(expected.contains(QByteArray("\n") + line + "\n")) << line;
    // Only the ed2k line differs from the text written above; its place in the group and the CRLF
    // ends of the first group are kept.
    EXPECT_EQ(ReadAll(mimeapps()), "[Added Associations]\r\ntext/plain=gedit.desktop;\r\n\n[Default Applications]\n"
                                   "x-scheme-handler/ed2k=torvane.desktop;\ntext/html=firefox.desktop;\n");
    EXPECT_EQ(prompter.messages, QStringList{"Torvane now take all ED2k-Links."});

    // Asked again, the question names this program, cut at its first blank.
    ASSERT_TRUE(registration.take(UrlScheme::Fha));
    EXPECT_FALSE(registration.take(UrlScheme::Ed2k));  // the script has no third Yes: No
    EXPECT_EQ(prompter.questions.first(), registration_text::Question(UrlScheme::Ed2k, QString("/usr/bin/other-client")));
    // Taking ed2k did not touch fha, so the fha question still reports no handler.
    EXPECT_EQ(prompter.questions[1], registration_text::Question(UrlScheme::Fha, std::nullopt));
    EXPECT_EQ(prompter.questions.last(), registration_text::Question(UrlScheme::Ed2k, QString("\"/opt/tor")));
    // The Exec line starts with the quoted path "/opt/tor vane/bin/torvane", so cutting at the
    // first blank leaves the opening quote and /opt/tor.
    EXPECT_EQ(RegisteredHandlerCommand(UrlScheme::Fha, XdgDirs::fromEnvironment()), "\"/opt/tor");
    // The fha key was absent, so it is added at the end of the group and not beside the ed2k line.
    EXPECT_TRUE(ReadAll(mimeapps()).endsWith("text/html=firefox.desktop;\nx-scheme-handler/fha=torvane.desktop;\n"));
    EXPECT_EQ(QDir(config()).entryList(QDir::Files), QStringList{"mimeapps.list"});  // no temporaries left
}

TEST_F(XdgHome, FailedWriteIsReportedWithoutConfirmation) {
    // With a plain file at the path of the config folder, mimeapps.list cannot be created inside
    // it, so the write fails even after a Yes.
    WriteAll(config(), "a file where the folder should be");
    test::ScriptedPrompter prompter;
    prompter.yesNoAnswers << true;
    EXPECT_FALSE(SchemeRegistration(prompter, Program).take(UrlScheme::Ed2k));
    // Exactly one message, the failure: a confirmation as well would make it two. The assertion
    // also guards the index below.
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages[0].startsWith("Torvane could not register itself as the link handler: "));
}

TEST_F(XdgHome, DesktopToolsSeeTheRegistration) {
    const QString xdgMime = QStandardPaths::findExecutable("xdg-mime");
    if (xdgMime.isEmpty()) GTEST_SKIP() << "xdg-mime (xdg-utils) is not installed";
    // Calls RegisterHandler directly, with no prompter, as only the files it leaves matter here.
    ASSERT_TRUE(RegisterHandler(UrlScheme::Ed2k, Program, XdgDirs::fromEnvironment()));

    // The entry, quoted program path included, is one the desktop's validator accepts.
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    // Once xdg-mime is present, a missing validator is a failure and not a skip, so this half of
    // the check cannot drop out unnoticed.
    ASSERT_FALSE(validator.isEmpty()) << "desktop-file-validate (desktop-file-utils) is not installed";
    QProcess validate;
    validate.start(validator, {ourEntry()});
    ASSERT_TRUE(validate.waitForFinished(10000));
    EXPECT_EQ(validate.exitCode(), 0);
    // The validator may print warnings and still exit with 0, so its output must be empty too.
    EXPECT_EQ(validate.readAllStandardOutput() + validate.readAllStandardError(), QByteArray());

    QProcess query;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these variables xdg-mime does not hand the query to the tools of the running desktop
    // and reads the lists itself. The XDG folders set in SetUp are still in the copied
    // environment, so it finds the test's files.
    for (const char* desktop : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
        env.remove(desktop);
    query.setProcessEnvironment(env);
    query.start(xdgMime, {"query", "default", "x-scheme-handler/ed2k"});
    ASSERT_TRUE(query.waitForFinished(10000));
    // xdg-mime ends its answer with a line break, hence the trimming.
    EXPECT_EQ(query.readAllStandardOutput().trimmed(), "torvane.desktop");
}
