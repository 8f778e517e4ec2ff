/*
 * Checks both directions of the console. Text from the core arrives as message 19, is cut into
 * lines, shortened where a line is too long, and lands in the rig's console, which keeps a limited
 * number of lines. Typed lines and menu items go through ConsoleCommands, which handles a few of
 * them itself and passes the others to the recording sender as packet 29. The last test follows
 * the height of the console strip while the settings change.
 */
#include "core_link/console_commands.h"
#include "fakecore/big_core.h"
#include "rig.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace torvane;
using test::SentPacket;

namespace {

class ConsoleTest : public ::testing::Test {
protected:
    // Declared before console, which is built from references to the rig's members.
    test::Rig rig;
    ConsoleCommands console{rig.settings, rig.console, rig.commands, rig.dispatcher};

    QByteArray consoleText(const QByteArray& text) {
        // The int16 in front is not trusted as a length; give it a wrong one on purpose.
        return test::body(19, test::hex("01 00") + text);
    }
};

}  // namespace

TEST_F(ConsoleTest, StartsWithItsTwoLines) {
    EXPECT_EQ(rig.console.lines(),
              (QStringList{"Torvane Console", "Insert \"?\" for help or use \"cls\" to clear this console"}));
}

struct TextCase {
    QByteArray text;
    QStringList lines;
};

TEST_F(ConsoleTest, CoreOutputIsCutAtLineFeeds) {
    // The limit counts bytes, not characters. 1025 bytes show 1024 and leave out 1; 3000 leave out
    // 1976. With 1023 letters before a two-byte character the limit would split it, so the cut
    // moves back to 1023 and the note counts 2 + 3 = 5. With 1022 letters before a three-byte
    // character it moves back to 1022 and leaves out 3. Text that is not UTF-8 is cut at 1024 as
    // it stands.
    const TextCase cases[] = {
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\n", {"a\r", "b"}},       // only the line feed goes
        {"x\n\ny\n", {"x", "", "y"}},     // empty lines show as empty lines
        {"tail", {"tail"}},               // so does a last fragment
        {"one\ntwo", {"one", "two"}},
        {"", {}},
        {"caf\xc3\xa9\n", {QString::fromUtf8("caf\xc3\xa9")}},
        {"caf\xe9\n", {QString::fromLatin1("caf\xe9")}},  // not UTF-8: shown as Latin-1
        // Lines longer than 1024 bytes show their start and how much was left out.
        {QByteArray(1024, 'a') + "\nb\n", {QString(1024, 'a'), "b"}},
        {QByteArray(1025, 'a') + "\nb\n", {QString(1024, 'a') + " [1 more byte not shown]", "b"}},
        {QByteArray(3000, 'c'), {QString(1024, 'c') + " [1976 more bytes not shown]"}},
        // Not cut inside a character: the start stays UTF-8.
        {QByteArray(1023, 'a') + "\xc3\xa9xyz\n",
         {QString(1023, 'a') + " [5 more bytes not shown]"}},
        {QByteArray(1022, 'a') + "\xe2\x82\xac\n", {QString(1022, 'a') + " [3 more bytes not shown]"}},
        {QByteArray(1024, '\xe9') + "\xe9\n", {QString::fromLatin1(QByteArray(1024, '\xe9')) + " [1 more byte not shown]"}},
    };
    for (const TextCase& c : cases) {
        // Drops the two opening lines, or those of the previous case, so the comparison covers
        // this text alone.
        rig.console.clear();
        EXPECT_TRUE(rig.dispatcher.dispatch(consoleText(c.text)));
        EXPECT_EQ(rig.console.lines(), c.lines) << c.text.constData();
    }
}

TEST_F(ConsoleTest, ALongAnswerShowsNoneOfItsCountBytes) {
    // 65535 bytes and more go in the long form: ff ff, then the int32 count.
    const qint64 bytes = 70'000;
    const qint64 lines = fakecore::consoleAnswerLines(bytes);
    ASSERT_LT(lines, rig.console.maxLines());
    rig.console.clear();
    EXPECT_TRUE(rig.dispatcher.dispatch(test::body(19, WireWriter().string(fakecore::consoleAnswerText(bytes)).take())));
    ASSERT_EQ(rig.console.lines().size(), lines);
    // Count bytes taken for text would stand in front of the first line, so an exact match shows
    // that they were removed.
    EXPECT_EQ(rig.console.lines().first(), QString::fromLatin1(fakecore::consoleAnswerLine(0)));
    EXPECT_EQ(rig.console.lines().last(), QString::fromLatin1(fakecore::consoleAnswerLine(lines - 1)));

    // A count that does not match what follows is not the long form: the bytes are text.
    rig.console.clear();
    // The count says 9 but only the 4 bytes of "abc\n" follow. So ff ff is dropped as the ordinary
    // int16 in front, and 09 00 00 00 stays as text before "abc".
    EXPECT_TRUE(rig.dispatcher.dispatch(test::body(19, test::hex("ff ff 09 00 00 00") + "abc\n")));
    // The length 7 is given because the string contains zero bytes, at which it would otherwise
    // end.
    EXPECT_EQ(rig.console.lines(), QStringList{QString::fromLatin1("\x09\0\0\0abc", 7)});
}

TEST_F(ConsoleTest, AHugeAnswerKeepsOnlyItsNewestLines) {
    const qint64 sizes[] = {2 * 1024 * 1024, 60 * 1024 * 1024};
    for (const qint64 bytes : sizes) {
        SCOPED_TRACE(bytes);
        rig.console.clear();
        rig.console.addLine("before the answer");
        const qint64 lines = fakecore::consoleAnswerLines(bytes);
        // More lines than the console holds, so that the oldest have to go.
        ASSERT_GT(lines, rig.console.maxLines());
        EXPECT_TRUE(rig.dispatcher.dispatch(
            test::body(19, WireWriter().string(fakecore::consoleAnswerText(bytes)).take())));
        const QStringList& kept = rig.console.lines();
        ASSERT_EQ(kept.size(), rig.console.maxLines());
        EXPECT_EQ(kept.last(), QString::fromLatin1(fakecore::consoleAnswerLine(lines - 1)));
        // Lines count from 0, so the kept ones run from lines - kept.size() to lines - 1; of 10
        // lines with room for 3 these would be 7, 8 and 9.
        EXPECT_EQ(kept.first(), QString::fromLatin1(fakecore::consoleAnswerLine(lines - kept.size())));
        EXPECT_FALSE(rig.console.contains("before the answer"));
    }
}

// A 60 MB answer that is one line, with and without its line feed: its start and one note.
TEST_F(ConsoleTest, AHugeOneLineAnswerShowsItsStartAndHowMuchWasLeftOut) {
    constexpr qint64 Bytes = 60 * 1024 * 1024;
    for (const bool lineFeed : {false, true}) {
        SCOPED_TRACE(lineFeed);
        QByteArray text(Bytes, 'x');
        // A first character unlike the rest proves that the start of the line is shown and not a
        // later piece.
        text[0] = '<';
        if (lineFeed) text[Bytes - 1] = '\n';
        rig.console.clear();
        EXPECT_TRUE(rig.dispatcher.dispatch(test::body(19, WireWriter().string(text).take())));
        // The line feed ends the line and is not counted as left out: 62914560 - 1024 = 62913536
        // bytes without it, 62913535 with it.
        const qint64 left = Bytes - (lineFeed ? 1 : 0) - ConsoleCommands::LongLineBytes;
        EXPECT_EQ(rig.console.lines(),
                  QStringList{"<" + QString(1023, 'x') + QString(" [%1 more bytes not shown]").arg(left)});
    }
}

TEST_F(ConsoleTest, ClsEmptiesTheConsoleLocally) {
    // enterPressed returns true for a line handled here and false for one handed to the core.
    EXPECT_TRUE(console.enterPressed("cls"));
    EXPECT_TRUE(rig.console.lines().isEmpty());
    EXPECT_TRUE(rig.sender.sent.isEmpty());
}

TEST_F(ConsoleTest, TrvnDebugTogglesDebugMode) {
    QSignalSpy spy(&console, &ConsoleCommands::debugModeChanged);
    rig.console.clear();
    EXPECT_TRUE(console.enterPressed("trvn_debug"));
    EXPECT_TRUE(console.debugMode());
    EXPECT_TRUE(console.enterPressed("trvn_debug"));
    EXPECT_FALSE(console.debugMode());
    // Each switch writes its message and an empty line after it.
    EXPECT_EQ(rig.console.lines(), (QStringList{"Toggle Debug to: True", "", "Toggle Debug to: False", ""}));
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(rig.sender.sent.isEmpty());
}

TEST_F(ConsoleTest, OtherLinesGoToTheCoreExactlyAsTyped) {
    const std::pair<QString, QByteArray> cases[] = {
        {"?", test::hex("01 00") + "?"},
        {"vd 12", test::hex("05 00") + "vd 12"},
        {"  spaced  ", test::hex("0a 00") + "  spaced  "},
        {"", test::hex("00 00")},
        {"cls ", test::hex("04 00") + "cls "},  // the local commands match exactly
        {"CLS", test::hex("03 00") + "CLS"},
        {"Trvn_debug", test::hex("0a 00") + "Trvn_debug"},
        {QString::fromUtf8("n\xc3\xa9"), test::hex("03 00") + "n\xc3\xa9"},
    };
    // Each payload is an int16 byte count and the text as UTF-8. The count is in bytes, so the two
    // characters of "n\xc3\xa9" give 3, and an empty line still goes out as 00 00.
    for (const auto& [line, payload] : cases) {
        rig.sender.sent.clear();
        EXPECT_FALSE(console.enterPressed(line)) << qPrintable(line);
        EXPECT_EQ(rig.sender.sent, (QList<SentPacket>{{29, payload}})) << qPrintable(line);
    }
    EXPECT_FALSE(console.debugMode());
    // Still the two opening lines: typed text is not echoed into the console by this call.
    EXPECT_EQ(rig.console.lines().size(), 2);
}

TEST_F(ConsoleTest, MenuOffersItsItemsInOrder) {
    QStringList captions;
    for (const ConsoleMenuItem& item : ConsoleCommands::menuItems()) captions << item.caption;
    EXPECT_EQ(captions, (QStringList{"Console", "Clear Console", "",
                                     "client_stats  : show breakdown of download/upload by clients brand",
                                     "ovstats : Overnet Stats", "uploaders  : show users currently uploading", "",
                                     "version : get the current version of core",
                                     "recover_temp  : recover lost files from temp directory",
                                     "ovweb : download Overnet peerlist"}));
}

TEST_F(ConsoleTest, MenuCommandsShowTheirWordAndSendIt) {
    rig.console.clear();
    QList<SentPacket> expected;
    QStringList words;
    for (const ConsoleMenuItem& item : ConsoleCommands::menuItems()) {
        // Leaves out the title, "Clear Console" and the items with an empty caption, so six
        // commands remain.
        if (item.kind != ConsoleMenuItem::Kind::Command) continue;
        console.runMenuItem(item);
        words << QString::fromLatin1(item.command);
        // The bare command word is sent, not the caption with its explanation.
        expected.append({29, WireWriter().string(item.command).take()});
    }
    EXPECT_EQ(words, (QStringList{"client_stats", "ovstats", "uploaders", "version", "recover_temp", "ovweb"}));
    EXPECT_EQ(rig.console.lines(), words);
    EXPECT_EQ(rig.sender.sent, expected);

    console.runMenuItem(ConsoleCommands::menuItems().at(0));  // the title does nothing
    EXPECT_EQ(rig.console.lines().size(), 6);
    console.runMenuItem(ConsoleCommands::menuItems().at(1));  // "Clear Console"
    EXPECT_TRUE(rig.console.lines().isEmpty());
    // Still the six from the loop: neither the title nor clearing sends a packet.
    EXPECT_EQ(rig.sender.sent.size(), 6);
}

TEST_F(ConsoleTest, MenuCommandWhileDisconnectedStillShowsItsWord) {
    rig.sender.connected = false;
    // Index 7 is "version", counted from 0 and including the two empty captions.
    console.runMenuItem(ConsoleCommands::menuItems().at(7));
    EXPECT_EQ(rig.console.lines().last(), "version");
    EXPECT_TRUE(rig.sender.sent.isEmpty());
}

TEST_F(ConsoleTest, StripHeightFollowsShowConsoleAndTheDraggedHeight) {
    QSignalSpy spy(&console, &ConsoleCommands::stripHeightChanged);
    // 42 is the height while the console is hidden; when shown it takes the stored height, 200
    // until a resize replaces it.
    EXPECT_EQ(console.stripHeight(), 42);
    rig.settings.set(S::enableconsole, true);
    EXPECT_EQ(console.stripHeight(), 200);
    console.stripResized(150);
    EXPECT_EQ(rig.settings.get(S::lastconsolepanelheight), 150);
    rig.settings.set(S::enableconsole, false);
    EXPECT_EQ(console.stripHeight(), 42);
    console.stripResized(42);  // a hidden console does not forget its height
    EXPECT_EQ(rig.settings.get(S::lastconsolepanelheight), 150);
    rig.settings.set(S::enableconsole, true);
    EXPECT_EQ(console.stripHeight(), 150);
    rig.settings.touch(S::enableconsole);  // start-up puts the loaded value into effect
    // One signal for each of the three changes of enableconsole and one for the touch, which
    // changes no value. The two stripResized calls send none.
    ASSERT_EQ(spy.count(), 4);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 200);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 42);
    EXPECT_EQ(spy.at(3).at(0).toInt(), 150);
}
