/*
 * Takes a Settings object to config.ini and back through loadConfig and saveConfig, using a real
 * file in a temporary folder, and compares both the settings and the bytes on disk. A typical test
 * writes the file by hand, loads it, saves, and parses the result with a separate IniFile, so that
 * the saved text is not judged by the loader alone. Loading reports through ConfigLoadResult,
 * whose problems are sentences about keys that could not be used; saving returns a bool and can
 * fill in an error text. Saving merges into the file that is already there, so what a test writes
 * before save() is part of the expected result.
 */
#include "settings/config_file.h"
#include "settings/ini_file.h"
#include "settings/password_scramble.h"
#include "settings/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace torvane;

namespace {

// Only the low byte, 0x2A, takes part in the scrambling. The high bytes are not zero, so masking
// them off gives a different number that must still read the password back.
constexpr quint32 Key = 0x5A5A5A2A;

// GoogleTest builds a new fixture for each test, so each one starts with an empty folder and
// settings at their starting values.
class ConfigFile : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath("config.ini"); }
    // Truncating drops the earlier content, so a loop can call this once per case. The file is
    // closed when f goes out of scope, which puts the bytes on disk before a load. A failed ASSERT
    // here leaves only this helper; the test body goes on.
    void write(const QByteArray& content) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    // The marker text keeps a file that cannot be opened apart from one that is empty.
    QByteArray read() const {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // A snapshot of the disk at the time of the call: after another save() it has to be read
    // again.
    IniFile readIni() const {
        IniFile ini;
        ini.parse(read());
        return ini;
    }
    // load() and save() share one Settings object, one path and one key, so a test that needs a
    // different reader makes its own Settings and calls loadConfig itself.
    ConfigLoadResult load() { return loadConfig(settings, path(), Key); }
    bool save() { return saveConfig(settings, path(), Key); }

    QTemporaryDir m_dir;
    Settings settings;
};

}  // namespace

// A setting has a starting value and a file default, and the two may differ. Loading applies the
// file default even when there is no file: port goes from 4000 to 4001 and autoclearservers from
// ticked to unticked.
TEST_F(ConfigFile, MissingFileGivesEveryDefault) {
    // Before reading, the port field shows the form's 4000 and the autoremove box is ticked.
    EXPECT_EQ(settings.get(S::port), "4000");
    EXPECT_TRUE(settings.get(S::autoclearservers));
    const ConfigLoadResult r = load();
    EXPECT_FALSE(r.fileFound);
    EXPECT_TRUE(r.problems.isEmpty());
    int stored = 0;
    for (const SettingDef& d : Settings::definitions()) {
        // An empty section marks a setting that config.ini does not keep, so loading has no file
        // default to give it.
        if (d.section.isEmpty()) continue;
        if (d.section != "columns") ++stored;
        EXPECT_EQ(settings.value(d.id), d.defaultValue) << qPrintable(d.name);
    }
    // 42 keys in cfg, 10 in sizes and 4 in stats, the same ones that
    // FreshFileHasSectionsAndKeysInWritingOrder lists. A new stored setting changes both places.
    EXPECT_EQ(stored, 56);  // in cfg, sizes and stats
    EXPECT_EQ(settings.get(S::port), "4001");
    EXPECT_EQ(settings.get(S::pass), "murkel");
    EXPECT_FALSE(settings.get(S::autoclearservers));
    EXPECT_EQ(settings.get(S::stats_bg), QColor(52, 0, 88));
    EXPECT_EQ(settings.get(S::stats_text), QColor(174, 157, 187));
}

// A file that exists but lacks a key is treated for that key like a missing file: the password and
// the host come from the defaults, only the port from the text.
TEST_F(ConfigFile, OnlyPort4000KeepsThePasswordMurkel) {
    write("[cfg]\nport=4000\n");
    load();
    EXPECT_EQ(settings.get(S::port), "4000");
    EXPECT_EQ(settings.get(S::pass), "murkel");
    EXPECT_EQ(settings.get(S::host), "localhost");
}

// One text is tried on two settings with opposite defaults. Where the two expected results differ,
// as for yes, the text was not understood and the default stood.
struct FlagCase {
    const char* value;
    bool onForDefaultTrue;
    bool onForDefaultFalse;
};

TEST_F(ConfigFile, BooleansAreIntegersAndAnythingElseIsTheDefault) {
    // A text that reads as an integer is on unless it is zero, so 2, -1 and 0x10 all tick the box.
    // The words yes and true and the empty text are no integers, so reconnect stays on and
    // sizeinbyte stays off.
    const FlagCase cases[] = {
        {"1", true, true},    {"0", false, false},  {"2", true, true},     {"-1", true, true},
        {"0x10", true, true}, {"yes", true, false}, {"true", true, false}, {"", true, false},
    };
    for (const FlagCase& c : cases) {
        // recon defaults to ticked, sizeinbyte to unticked
        write(QByteArray("[cfg]\nreconnect=") + c.value + "\nsizeinbyte=" + c.value + "\n");
        // Clears what the previous case loaded, so that each case starts from the same values.
        settings.resetToInitial();
        load();
        EXPECT_EQ(settings.get(S::recon), c.onForDefaultTrue) << c.value;
        EXPECT_EQ(settings.get(S::sizeinbyte), c.onForDefaultFalse) << c.value;
    }
}

TEST_F(ConfigFile, CryptpassWinsOverPassAndPassIsGoneAfterSaving) {
    // Scrambling the same text with the same key gives the same bytes, so this can be compared
    // with the saved value as it stands.
    const QByteArray scrambled = ToHexPairs(ScramblePassword("fromcrypt", Key));
    write("[cfg]\npass=plain\ncryptpass=" + scrambled + "\n");
    load();
    EXPECT_EQ(settings.get(S::pass), "fromcrypt");
    ASSERT_TRUE(save());
    const IniFile ini = readIni();
    // Saving has to remove the old key and not just add the new one, or the plain password would
    // stay in the file beside its scrambled form.
    EXPECT_FALSE(ini.contains("cfg", "pass"));
    EXPECT_EQ(ini.value("cfg", "cryptpass"), scrambled);
    EXPECT_FALSE(read().contains("fromcrypt"));
}

TEST_F(ConfigFile, PlainPassIsReadWhenCryptpassIsMissing) {
    write("[cfg]\npass=plain\n");
    load();
    EXPECT_EQ(settings.get(S::pass), "plain");
}

TEST_F(ConfigFile, CryptpassThatIsNotHexIsIgnoredAndSaid) {
    // The value xyz has an odd length and holds letters that are no hex digits. It counts as
    // absent, so the plain pass is used as in the test above, and the one problem names the key.
    write("[cfg]\ncryptpass=xyz\npass=plain\n");
    const ConfigLoadResult r = load();
    EXPECT_EQ(settings.get(S::pass), "plain");
    ASSERT_EQ(r.problems.size(), 1);
    EXPECT_TRUE(r.problems.first().contains("cryptpass"));
}

// An empty password is written as a key without a value. If the key were left out, the next load
// would bring back the default, murkel.
TEST_F(ConfigFile, EmptyPasswordIsAnEmptyCryptpass) {
    settings.set(S::pass, QString());
    ASSERT_TRUE(save());
    // The line breaks on both sides make sure that nothing follows the equals sign.
    EXPECT_TRUE(read().contains("\ncryptpass=\n"));
    // Another value goes in first, so that the empty result below can only come from the file.
    settings.set(S::pass, "other");
    load();
    EXPECT_EQ(settings.get(S::pass), "");
}

TEST_F(ConfigFile, PasswordReadsBackOnlyWithTheSameLowKeyByte) {
    settings.set(S::pass, QString::fromUtf8("sécret"));
    ASSERT_TRUE(save());
    Settings same;
    loadConfig(same, path(), Key & 0xff);  // the high bytes do not matter
    EXPECT_EQ(same.get(S::pass), QString::fromUtf8("sécret"));
    Settings other;
    // The low byte becomes 0x2B instead of 0x2A. The first byte, s (0x73), was stored XOR 0x2A and
    // is now read XOR 0x2B, so it comes back as r (0x72).
    loadConfig(other, path(), Key ^ 1);
    EXPECT_NE(other.get(S::pass), QString::fromUtf8("sécret"));
}

TEST_F(ConfigFile, UntickedUsePasswordIsReadAfterThePassword) {
    // The reading order is what makes a handler on usepw see the loaded password.
    QStringList order;
    // The signal comes only when a value really changes, so each value in the file below differs
    // from the starting one; a key that repeated it would be missing from the list.
    QObject::connect(&settings, &Settings::changed, [&](SettingId n) { order << Settings::nameOf(n); });
    // The file puts usepw before the password and stats before sizes. The order seen must
    // therefore come from the loader and not from the file.
    write("[cfg]\nusepw=0\ncryptpass=" + ToHexPairs(ScramblePassword("x", Key)) + "\nserver=h\nport=1\n"
          "[stats]\nalldlcounter=1\n[sizes]\nmainwidth=5\n");
    load();
    // These are setting names, not file keys: server is read into host and cryptpass into pass.
    EXPECT_EQ(order.mid(0, 4), (QStringList{"host", "port", "pass", "usepw"}));
    // indexOf gives -1 for a name that never changed, so a missing mainwidth or alldlcounter fails
    // these comparisons.
    EXPECT_LT(order.indexOf("usepw"), order.indexOf("mainwidth"));
    EXPECT_LT(order.indexOf("mainwidth"), order.indexOf("alldlcounter"));
}

// The range is 0 to 100: 250 becomes 100, -5 becomes 0 and 55 stays. The limit applies on loading,
// so the next save writes the corrected number in place of the one in the file.
TEST_F(ConfigFile, GraphIntervalIsPulledIntoRange) {
    // Only the first entry names std::pair; the other two take their type from it.
    for (auto [text, expected] : {std::pair{"250", 100}, {"-5", 0}, {"55", 55}}) {
        write(QByteArray("[cfg]\ngraphupdateint=") + text + "\n");
        load();
        EXPECT_EQ(settings.get(S::graphupdateint), expected) << text;
        ASSERT_TRUE(save());
        EXPECT_EQ(readIni().value("cfg", "graphupdateint"), QByteArray::number(expected));
    }
}

TEST_F(ConfigFile, ColoursAndCountersKeepTheirForms) {
    write("[cfg]\nstats_dl=65280\nstats_ul=0xFF0000\n[stats]\nalldlcounter=9000000000\nallulcounter=abc\n");
    const ConfigLoadResult r = load();
    // Red is in the lowest byte and blue in the third: 65280 is 0x00FF00, pure green, and 0xFF0000
    // is pure blue, not red.
    EXPECT_EQ(settings.get(S::stats_dl), QColor(0, 255, 0));
    EXPECT_EQ(settings.get(S::stats_ul), QColor(0, 0, 255));
    // 9000000000 does not fit in 32 bits. A counter that is no number becomes 0 and is reported.
    EXPECT_EQ(settings.get(S::alldlcounter), 9000000000LL);
    EXPECT_EQ(settings.get(S::allulcounter), 0);
    ASSERT_EQ(r.problems.size(), 1);
    EXPECT_TRUE(r.problems.first().contains("allulcounter"));
    ASSERT_TRUE(save());
    const IniFile ini = readIni();
    // Colours are saved as decimal numbers whatever form they were read in, so 0xFF0000 comes out
    // as 16711680. The default background (52, 0, 88) gives 52 + 88 * 65536 = 5767220.
    EXPECT_EQ(ini.value("cfg", "stats_dl"), QByteArray("65280"));
    EXPECT_EQ(ini.value("cfg", "stats_ul"), QByteArray("16711680"));
    EXPECT_EQ(ini.value("cfg", "stats_bg"), QByteArray("5767220"));
    EXPECT_EQ(ini.value("stats", "alldlcounter"), QByteArray("9000000000"));
}

TEST_F(ConfigFile, FreshFileHasSectionsAndKeysInWritingOrder) {
    // Without this load the file would get the starting values, such as port 4000, instead of the
    // defaults checked below.
    load();
    ASSERT_TRUE(save());
    const IniFile ini = readIni();
    // There is no columns section, because the column layouts are still empty and empty ones are
    // not written.
    EXPECT_EQ(ini.sections(), (QList<QByteArray>{"cfg", "sizes", "stats"}));
    // The expected names are the keys in the file, and they need not match the setting names:
    // reconnect belongs to S::recon and server to S::host.
    EXPECT_EQ(ini.keys("cfg"),
              (QList<QByteArray>{"server", "port", "cryptpass", "reconnect", "usepw", "consoleopen", "useropen",
                                 "sizeinbyte", "colorlists", "updateinterval", "reconnectallinterval",
                                 "doautoupdate", "doautoreconnectall", "autotray", "closetotray", "userelav",
                                 "privmsginfriends", "displaygrids", "autoverifyallchunks", "displayflags",
                                 "autoclearservers", "usechunkbars", "lowercpuondlqueue", "shownetico",
                                 "sended2k", "usefadeeffect", "onlygoodusersinlist", "usemsgtimestamp",
                                 "graphupdateint", "mindlgraph", "minulgraph", "stats_bg", "stats_text",
                                 "stats_dl", "stats_ul", "whoisripe", "whoisapnic", "whoisarin", "whoisarin2",
                                 "lookupname", "lookupaddress", "notifydone"}));
    EXPECT_EQ(ini.keys("sizes"),
              (QList<QByteArray>{"mainheight", "mainwidth", "mainleft", "maintop", "lastdownloadedheight",
                                 "lastconsolepanelheight",
                                 "lastuserpanelwidth", "lastuploadpanelheight", "lastfriendspanelwidth",
                                 "lastprivmsgpanelheight"}));
    EXPECT_EQ(ini.keys("stats"), (QList<QByteArray>{"alldlcounter", "allulcounter", "olddlcounter", "oldulcounter"}));
    EXPECT_EQ(ini.value("cfg", "server"), QByteArray("localhost"));
    EXPECT_EQ(ini.value("cfg", "port"), QByteArray("4001"));
    EXPECT_EQ(ini.value("cfg", "reconnect"), QByteArray("1"));
    EXPECT_EQ(ini.value("cfg", "autoclearservers"), QByteArray("0"));
    EXPECT_EQ(ini.value("sizes", "mainheight"), QByteArray("700"));
    EXPECT_EQ(ini.value("sizes", "mainleft"), QByteArray("-1"));
    // Loading what was saved gives the same settings.
    Settings again;
    loadConfig(again, path(), Key);
    for (const SettingDef& d : Settings::definitions())
        if (!d.section.isEmpty()) EXPECT_EQ(again.value(d.id), settings.value(d.id)) << qPrintable(d.name);
}

// A known key is changed on its own line, and a missing one goes after the last key of its
// section. So allulcounter follows future, cryptpass follows server, and the missing sizes section
// goes to the end.
TEST_F(ConfigFile, ExistingFileKeepsItsOrderAndUnknownKeys) {
    write("# mine\n[stats]\nalldlcounter=7\nfuture=1\n[cfg]\nport=4100\nwhatever=keep\nserver=core\n");
    load();
    settings.set(S::port, "4200");
    ASSERT_TRUE(save());
    const QByteArray text = read();
    EXPECT_TRUE(text.startsWith("# mine\n[stats]\nalldlcounter=7\nfuture=1\nallulcounter=0\n"));
    EXPECT_TRUE(text.contains("[cfg]\nport=4200\nwhatever=keep\nserver=core\ncryptpass="));
    const IniFile ini = readIni();
    EXPECT_EQ(ini.sections(), (QList<QByteArray>{"stats", "cfg", "sizes"}));
}

TEST_F(ConfigFile, WrittenFileIsReadableByTheOwnerOnly) {
    write("[cfg]\nport=4000\n");
    // Starts from mode 0644, so the test shows that saving narrows the rights and does not carry
    // over those of the old file.
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                  QFile::ReadOther));
    ASSERT_TRUE(save());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &st), 0);
    // The mask removes the file type bits, which st_mode holds as well.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The old file is 16 bytes and is written before the limit is set. A full set of settings needs
// far more than 64 bytes, so the save must fail part of the way through.
TEST_F(ConfigFile, FailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    const QByteArray old = "[cfg]\nport=4321\n";
    write(old);
    // A full disk: writes beyond a few bytes fail with EFBIG.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. With the signal ignored, the write returns an error
    // that saveConfig can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. A process without special rights cannot raise its hard limit
    // again, so lowering that one would last for the rest of the run.
    struct rlimit tiny = saved;
    tiny.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    QString error;
    // The result is only stored here. The limit and the handler apply to the whole process, test
    // output included, so both are put back before anything is checked.
    const bool written = saveConfig(settings, path(), Key, &error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(read(), old);
    // A temporary file left in the folder would show up as a second entry.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"config.ini"});
}

TEST_F(ConfigFile, FailedRenameLeavesNoTemporaryFile) {
    // A folder in the way of the file: the temporary file is written, the rename fails.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("config.ini/inside"));
    // IniFile is used directly because saveConfig already refuses a config.ini that it cannot
    // read, as the next test shows.
    IniFile ini;
    ini.setValue("cfg", "port", "4000");
    QString error;
    EXPECT_FALSE(ini.saveAtomically(path(), &error));
    // The word tells a failed replacement from a failure to write the temporary file.
    EXPECT_TRUE(error.contains("replace")) << qPrintable(error);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"config.ini"});
}

TEST_F(ConfigFile, UnreadableExistingFileIsNotOverwritten) {
    // Its unknown keys would be lost; a folder stands for a file that cannot be read.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("config.ini"));
    EXPECT_FALSE(save());
    EXPECT_TRUE(QFileInfo(path()).isDir());
}

// Messages follow the file through cfg, sizes and columns. The key in [other] is kept but gets no
// message, and the declared dllist.widths is read as usual.
TEST_F(ConfigFile, UndeclaredKeysAreNamedOnceAndKeptButNeverRead) {
    // autocommit is a setting, but one that config.ini does not keep.
    write("[cfg]\nUsePw=0\nautocommit=1\nfuture=x\n[sizes]\nmainwidth=700\nsidebar=3\n"
          "[columns]\ndllist.widths=1,2\nuploadlist.widths=1,2\n[other]\nthing=1\n");
    const ConfigLoadResult r = load();
    EXPECT_FALSE(settings.get(S::usepw)) << "keys match without regard to letter case";
    EXPECT_FALSE(settings.get(S::autocommit));
    EXPECT_EQ(settings.get(S::mainwidth), 700);
    EXPECT_EQ(settings.get(S::dllist_widths), "1,2");
    EXPECT_EQ(r.problems,
              (QStringList{"config.ini: [cfg] autocommit is not a setting of this program; it is kept but not used.",
                           "config.ini: [cfg] future is not a setting of this program; it is kept but not used.",
                           "config.ini: [sizes] sidebar is not a setting of this program; it is kept but not used.",
                           "config.ini: [columns] uploadlist.widths is not a setting of this program; it is kept but "
                           "not used."}));
    ASSERT_TRUE(save());
    const IniFile ini = readIni();
    // Section, key and value that must be in the file after the save, including the keys that were
    // reported.
    const std::array<const char*, 3> kept[] = {{"cfg", "future", "x"},
                                               {"cfg", "autocommit", "1"},
                                               {"sizes", "sidebar", "3"},
                                               {"columns", "uploadlist.widths", "1,2"},
                                               {"other", "thing", "1"}};
    for (const auto& [section, key, value] : kept) EXPECT_EQ(ini.value(section, key), QByteArray(value)) << key;
    // UsePw keeps the spelling it has in the file, and server, the first missing key, goes after
    // the three that were there.
    EXPECT_EQ(ini.keys("cfg").mid(0, 4), (QList<QByteArray>{"UsePw", "autocommit", "future", "server"}));
}

TEST_F(ConfigFile, ColumnLayoutsRoundTripAndOnlyChangedOnesAreWritten) {
    settings.set(S::dllist_widths, QStringLiteral("30,60,120"));
    settings.set(S::dllist_order, QStringLiteral("2,0,1"));
    settings.set(S::dllist_sort, QStringLiteral("1,desc"));
    settings.set(S::serverlist_sort, QStringLiteral("0,asc"));
    ASSERT_TRUE(save());
    const IniFile ini = readIni();
    // Only the four layouts that were set are there. Empty ones are left out, and loading reports
    // no problem about their absence.
    EXPECT_EQ(ini.keys("columns"), (QList<QByteArray>{"dllist.widths", "dllist.order", "dllist.sort", "serverlist.sort"}));
    EXPECT_EQ(ini.value("columns", "dllist.widths"), QByteArray("30,60,120"));
    EXPECT_EQ(ini.value("columns", "dllist.sort"), QByteArray("1,desc"));
    Settings again;
    EXPECT_TRUE(loadConfig(again, path(), Key).problems.isEmpty());
    // The .id turns keys of different value types into plain SettingId values, so one loop can
    // compare them through the untyped value().
    for (SettingId id : {S::dllist_widths.id, S::dllist_order.id, S::dllist_sort.id, S::serverlist_widths.id,
                         S::serverlist_order.id, S::serverlist_sort.id})
        EXPECT_EQ(again.value(id), settings.value(id)) << qPrintable(Settings::nameOf(id));
    // Back to the list's own layout: the key leaves the file.
    settings.set(S::dllist_order, QString());
    ASSERT_TRUE(save());
    EXPECT_FALSE(readIni().contains("columns", "dllist.order"));
    EXPECT_TRUE(readIni().contains("columns", "dllist.widths"));
}

// loadConfigText must treat bytes as loadConfig treats a file with the same content. The text
// mixes CRLF line ends, hex numbers, an unknown key and a broken counter, so that the two paths
// are compared on problems as well as on values.
TEST_F(ConfigFile, BytesInMemoryReadAsTheFile) {
    const QByteArray content =
        "[cfg]\r\nserver=core.example\r\nport=0x10\r\ncryptpass=" + ToHexPairs(ScramblePassword("secret", Key)) +
        "\r\nreconnect=0\r\nstats_bg=0x0000FF\r\nmystery=1\r\n[stats]\r\nalldlcounter=nine\r\n"
        "[columns]\r\ndllist.sort=2,desc\r\n";
    write(content);
    const ConfigLoadResult fromFile = load();
    Settings inMemory;
    const ConfigLoadResult fromBytes = loadConfigText(inMemory, content, Key);
    // Bytes handed over count as a file that was found, although no path is involved.
    EXPECT_TRUE(fromBytes.fileFound);
    EXPECT_TRUE(fromBytes.readable);
    EXPECT_EQ(fromBytes.problems, fromFile.problems);
    EXPECT_EQ(fromBytes.problems.size(), 2);  // the unknown key and the counter that is no number
    EXPECT_EQ(inMemory.get(S::pass), "secret");
    for (const SettingDef& d : Settings::definitions())
        EXPECT_EQ(inMemory.value(d.id), settings.value(d.id)) << qPrintable(d.name);
}
