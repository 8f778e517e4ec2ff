/*
 * Checks the scrambling of the stored password with bytes worked out by hand, its form as hex
 * pairs, and the key made from a machine id file. Applying ScramblePassword twice with one key
 * gives the text back, so the same function serves saving and loading.
 */
#include "settings/password_scramble.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace torvane;

TEST(ScramblePassword, KeyWithLowByteZeroLeavesBytesAsTheyAre) {
    EXPECT_EQ(ScramblePassword("abc", 0), QByteArray("abc"));
    EXPECT_EQ(ScramblePassword("abc", 0x1200), QByteArray("abc"));
}

TEST(ScramblePassword, ByteIIsXoredWithLowByteOfKeyTimesI) {
    // key 1: bytes XOR 1, 2, 3; key 0x81: 0x81, 0x02 (0x102), 0x83 (0x183)
    EXPECT_EQ(ScramblePassword("abc", 1), QByteArray("\x60\x60\x60"));
    // The length is given because a zero byte would otherwise end the text.
    EXPECT_EQ(ScramblePassword(QByteArray("\x00\x00\x00", 3), 0x81), QByteArray("\x81\x02\x83"));
    // Only the low byte of the key counts.
    EXPECT_EQ(ScramblePassword("secret password", 0xDEADBE2A), ScramblePassword("secret password", 0x2A));
}

TEST(ScramblePassword, IsItsOwnInverse) {
    QByteArray all;
    // 600 bytes take the position well past 255, and steps of 7 run through all 256 byte values.
    for (int i = 0; i < 600; ++i) all.append(char(i * 7));
    for (quint32 key : {0u, 1u, 0x2Au, 0xFFu, 0x12345678u, 0xFFFFFFFFu}) {
        EXPECT_EQ(ScramblePassword(ScramblePassword(all, key), key), all) << key;
        if (key & 0xff) EXPECT_NE(ScramblePassword(all, key), all) << key;
    }
}

TEST(ScramblePassword, HexPairs) {
    EXPECT_EQ(ToHexPairs(QByteArray("\x0a\xff\x10", 3)), QByteArray("0AFF10"));
    bool ok = false;
    EXPECT_EQ(FromHexPairs("0aFF10", &ok), QByteArray("\x0a\xff\x10", 3));
    EXPECT_TRUE(ok);
    EXPECT_EQ(FromHexPairs("", &ok), QByteArray());
    EXPECT_TRUE(ok);
    // An odd number of digits, letters outside hex, a space between pairs and a 0x prefix are all
    // refused.
    for (const char* bad : {"ABC", "zz", "0A 0B", "0x0A"}) {
        FromHexPairs(bad, &ok);
        EXPECT_FALSE(ok) << bad;
    }
}

TEST(ScramblePassword, MachineKeyFoldsTheMachineId) {
    QTemporaryDir dir;
    auto write = [&](const QByteArray& content) {
        QFile f(dir.filePath("machine-id"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        return f.fileName();
    };
    // The id is read as four groups of eight hex digits joined by XOR: 1, 2, 4 and 8 give 15.
    // Below, 0xFFFFFFFF with 0x2A gives 0xFFFFFFD5.
    EXPECT_EQ(MachinePasswordKey(write("00000001000000020000000400000008\n")), 15u);
    EXPECT_EQ(MachinePasswordKey(write("ffffffff00000000000000000000002a")), 0xFFFFFFD5u);
    // Text that is no id, an empty file and a missing one all give key 0 instead of an error.
    EXPECT_EQ(MachinePasswordKey(write("not a machine id at all, really!")), 0u);
    EXPECT_EQ(MachinePasswordKey(write("")), 0u);
    EXPECT_EQ(MachinePasswordKey(dir.filePath("missing")), 0u);
}
