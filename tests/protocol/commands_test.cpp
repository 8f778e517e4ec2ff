// Every outgoing command's exact bytes.

#include "foundation/wire/wire_codec.h"
#include "protocol/commands.h"
#include "support/recording_sender.h"
#include "support/test_support.h"

#include <functional>
#include <gtest/gtest.h>

using namespace torvane;
using test::hex;

// A frame is an int32 length, an int16 opcode and the arguments, low byte first. The length leaves
// out its own four bytes, and a text carries an int16 count: ConsoleCommand("version") has 2 + 2 +
// 7 = 11 bytes, so it starts with 0b 00 00 00.
TEST(Commands, EveryCommandHasItsExactFrame) {
    struct Case {
        const char* name;
        // A function object lets calls with quite different arguments stand in one table.
        std::function<void(Commands&)> send;
        QByteArray bytes;
    };
    // Values whose bytes differ show the byte order: 300 goes out as 2c 01 00 00 and 258 as 02 01
    // 00 00, while -1 fills all four bytes with ff. StartSearch puts its query bytes in as they
    // are, with no count before them, followed by 2000 (d0 07 00 00) and 1.
    const Case cases[] = {
        {"KillCore", [](Commands& c) { c.KillCore(); }, hex("02 00 00 00 03 00")},
        {"ConsoleCommand version", [](Commands& c) { c.ConsoleCommand("version"); },
         hex("0b 00 00 00 1d 00 07 00") + "version"},
        {"PauseResumeDownload resume 5", [](Commands& c) { c.PauseResumeDownload(5, true); },
         hex("08 00 00 00 17 00 05 00 00 00 01 00")},
        {"PauseResumeDownload pause 5", [](Commands& c) { c.PauseResumeDownload(5, false); },
         hex("08 00 00 00 17 00 05 00 00 00 00 00")},
        {"DownloadResult 300", [](Commands& c) { c.DownloadResult(300); }, hex("08 00 00 00 07 00 00 00 2c 01 00 00")},
        {"Password empty", [](Commands& c) { c.Password({}); }, hex("04 00 00 00 05 00 00 00")},
        {"Password", [](Commands& c) { c.Password("pw"); }, hex("06 00 00 00 05 00 02 00") + "pw"},
        {"SetOption a=1", [](Commands& c) { c.SetCoreOption("a", "1"); }, hex("08 00 00 00 1c 00 01 00 61 01 00 31")},
        {"ProtocolVersion 11", [](Commands& c) { c.ProtocolVersion(11); }, hex("06 00 00 00 00 00 0b 00 00 00")},
        {"ConnectMoreServers", [](Commands& c) { c.ConnectMoreServers(); }, hex("02 00 00 00 01 00")},
        {"RemoveOldServers", [](Commands& c) { c.RemoveOldServers(); }, hex("02 00 00 00 02 00")},
        {"ExtendSearch", [](Commands& c) { c.ExtendSearch(); }, hex("02 00 00 00 04 00")},
        {"AddLink", [](Commands& c) { c.AddLink("ed2k://x"); }, hex("0c 00 00 00 08 00 08 00") + "ed2k://x"},
        {"RemoveServer -1", [](Commands& c) { c.RemoveServer(-1); }, hex("06 00 00 00 09 00 ff ff ff ff")},
        {"CancelDownload", [](Commands& c) { c.CancelDownload(7); }, hex("06 00 00 00 0b 00 07 00 00 00")},
        {"SaveFile", [](Commands& c) { c.SaveFile(7, "a.b"); }, hex("0b 00 00 00 0d 00 07 00 00 00 03 00") + "a.b"},
        {"AddToFriends", [](Commands& c) { c.AddToFriends(2); }, hex("06 00 00 00 0e 00 02 00 00 00")},
        {"RemoveFriend", [](Commands& c) { c.RemoveFriend(2); }, hex("06 00 00 00 10 00 02 00 00 00")},
        {"RemoveAllFriends", [](Commands& c) { c.RemoveAllFriends(); }, hex("02 00 00 00 11 00")},
        {"FindFriend", [](Commands& c) { c.FindFriend("bob"); }, hex("07 00 00 00 12 00 03 00") + "bob"},
        {"ReconnectAll", [](Commands& c) { c.ReconnectAll(3); }, hex("06 00 00 00 14 00 03 00 00 00")},
        {"ConnectServer", [](Commands& c) { c.ConnectServer(4); }, hex("06 00 00 00 15 00 04 00 00 00")},
        {"DisconnectServer", [](Commands& c) { c.DisconnectServer(4); }, hex("06 00 00 00 16 00 04 00 00 00")},
        {"VerifyAllChunks", [](Commands& c) { c.VerifyAllChunks(9); }, hex("06 00 00 00 18 00 09 00 00 00")},
        {"CloseSearch", [](Commands& c) { c.CloseSearch(1); }, hex("06 00 00 00 1b 00 01 00 00 00")},
        {"BrowseFriend", [](Commands& c) { c.BrowseFriend(6); }, hex("06 00 00 00 21 00 06 00 00 00")},
        {"RefreshFileInfo", [](Commands& c) { c.RefreshFileInfo(258); }, hex("06 00 00 00 25 00 02 01 00 00")},
        {"StartSearch", [](Commands& c) { c.StartSearch(1, hex("aa bb")); },
         hex("10 00 00 00 2a 00 01 00 00 00 aa bb d0 07 00 00 01 00 00 00")},
        {"SendChatMessage", [](Commands& c) { c.SendChatMessage(5, "hi"); },
         hex("0a 00 00 00 2b 00 05 00 00 00 02 00") + "hi"},
        {"RefreshUploads", [](Commands& c) { c.RefreshUploads(); }, hex("02 00 00 00 31 00")},
    };
    for (const auto& c : cases) {
        // A new recorder for each case, since the recorder collects everything sent through it.
        test::FrameRecorder sender;
        Commands commands(sender);
        c.send(commands);
        // Compared as hex text, so a failure prints readable bytes beside the command's name.
        EXPECT_EQ(sender.wire.toHex(' '), c.bytes.toHex(' ')) << c.name;
    }
}

// Tests both sides of the limit where a text's count no longer fits the short form.
TEST(Commands, TextsOfAnyLengthGoOut) {
    test::FrameRecorder sender;
    Commands commands(sender);
    // 65534 (fe ff) is the largest count in the short form, because ff ff announces the long one.
    // The frame length is 2 + 2 + 65534 = 65538, or 02 00 01 00.
    commands.ConsoleCommand(QByteArray(65534, 'a'));
    EXPECT_EQ(sender.wire.left(8), hex("02 00 01 00 1d 00 fe ff"));
    // Without this the second frame would stand behind the first and the checks below would read
    // the old header.
    sender.wire.clear();
    // 65535 bytes and more take the long form the core reads: ff ff, int32 count.
    commands.ConsoleCommand(QByteArray(65535, 'a'));
    // Here the length is 2 + 2 + 4 + 65535 = 65543, or 07 00 01 00; the real count follows the ff
    // ff mark as ff ff 00 00.
    EXPECT_EQ(sender.wire.left(12), hex("07 00 01 00 1d 00 ff ff ff ff 00 00"));
    // Twelve bytes come before the text: length 4, opcode 2, mark 2 and count 4.
    EXPECT_EQ(sender.wire.size(), 12 + 65535);
}
