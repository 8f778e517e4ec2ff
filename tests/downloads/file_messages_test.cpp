/*
 * Checks that file messages decode into the right fields and that a record with an unreadable rate
 * is refused. Each test fills a FileInfoBody or calls a payload builder, puts the opcode in front
 * with withOpcode and passes the bytes to DecodeFileInfo or DecodeFileDownloaded. The wire carries
 * no field names, so one field read at the wrong width shifts everything behind it; that makes
 * name, the last field, a good witness for the whole record.
 */
#include "downloads/file_bodies.h"
#include "downloads/file_messages.h"

#include <gtest/gtest.h>

using namespace torvane;
using torvane::test::FileInfoBody;
using torvane::test::withOpcode;

TEST(FileMessages, FileInfoFieldsInWireOrder) {
    FileInfoBody b;
    b.num = 12;
    b.network = 3;
    b.names = {"first%20name.avi", "second.avi"};
    b.size = 4'000'000'000u;  // above the signed range
    b.downloaded = 1234;
    b.state = 1;
    b.chunks = "0120";
    // The explicit length keeps the final zero byte, which a plain C string would lose.
    b.availability = QByteArray("\x01\x02\x03\x00", 4);
    b.rate = "512.5";
    b.chunkAges = {"5", "6", "7"};
    b.age = "99";
    b.name = "core name.avi";
    const file_info f = DecodeFileInfo(withOpcode(opcode::FileInfo, b.payload()));
    EXPECT_EQ(f.num, 12);
    EXPECT_EQ(f.network, 3);
    // The %20 sent in the first name comes back as a blank.
    EXPECT_EQ(f.names, (QList<QByteArray>{"first name.avi", "second.avi"}));
    // The hash travels as 16 raw bytes and is held as 32 upper-case hex digits.
    EXPECT_EQ(f.md4, "00112233445566778899AABBCCDDEEFF");
    EXPECT_EQ(f.size, 4'000'000'000u);
    EXPECT_EQ(f.downloaded, 1234u);
    EXPECT_EQ(f.core_count1, 7);
    EXPECT_EQ(f.core_count2, 8);
    // The state byte 1 becomes the character '1', not the number.
    EXPECT_EQ(f.state, '1');
    EXPECT_EQ(f.chunks, "0120");
    EXPECT_EQ(f.availability, QByteArray("\x01\x02\x03\x00", 4));
    EXPECT_EQ(f.rate, "512.5");
    EXPECT_EQ(f.chunk_age_count, 3);
    EXPECT_EQ(f.chunk_ages.texts(), (QList<QByteArray>{"5", "6", "7"}));
    EXPECT_EQ(f.age, "99");
    EXPECT_EQ(f.name, "core name.avi");
    // The message has no source list, so a freshly decoded record starts with none.
    EXPECT_TRUE(f.sources.isEmpty());
    EXPECT_EQ(f.name_index, 0);
}

TEST(FileMessages, FormatBlockOfEveryKindIsSkippedBeforeTheName) {
    const QList<QByteArray> formats = {
        QByteArray(1, '\0'),
        WireWriter().int8(1).string("avi").string("video").take(),
        WireWriter().int8(2).string("divx").int32(640).int32(480).int32(25).int32(1000).take(),
        WireWriter().int8(3).string("a").string("b").string("c").string("d").string("e").int32(1).int32(2).take(),
    };
    // The name follows the format block directly, so it survives only if the reader consumes
    // exactly the fields of that kind: none for 0, two strings for 1, a string and four 32-bit
    // numbers for 2, five strings and two numbers for 3.
    for (const QByteArray& format : formats) {
        FileInfoBody b;
        b.format = format;
        b.name = "the real name.avi";
        EXPECT_EQ(DecodeFileInfo(withOpcode(opcode::FileInfo, b.payload())).name, "the real name.avi")
            << "format kind " << int(format[0]);
    }
}

TEST(FileMessages, LongTextsStayWhole) {
    FileInfoBody b;
    // The four lengths are all above 255, so a length squeezed into one byte would show: 300 would
    // become 44.
    b.names = {QByteArray(400, 'n')};
    b.chunks = QByteArray(600, '0');
    b.availability = QByteArray(600, '\x02');
    b.name = QByteArray(300, 'x');
    const file_info f = DecodeFileInfo(withOpcode(opcode::FileInfo, b.payload()));
    EXPECT_EQ(f.names.value(0).size(), 400);
    EXPECT_EQ(f.chunks.size(), 600);
    EXPECT_EQ(f.availability.size(), 600);
    EXPECT_EQ(f.name.size(), 300);
}

TEST(FileMessages, StateDigitAndProgress) {
    FileInfoBody b;
    b.state = 17;  // its first digit
    // 17 is the text "17", of which the first character is kept, so it reads like state 1.
    EXPECT_EQ(DecodeFileInfo(withOpcode(opcode::FileInfo, b.payload())).state, '1');

    const FileProgress p = DecodeFileDownloaded(withOpcode(opcode::FileDownloaded,
                                                           test::fileDownloadedPayload(4, 3'000'000'000u, "10.5")));
    EXPECT_EQ(p.num, 4);
    EXPECT_EQ(p.downloaded, 3'000'000'000u);
    EXPECT_EQ(p.rate, "10.5");
}

TEST(FileMessages, RateThatIsNoNumberRefusesTheRecord) {
    // The rows read the rate as a number; a record whose rate does not read would be
    // applied only halfway, so it is refused before anything changes.
    FileInfoBody b;
    b.rate = "fast";
    EXPECT_THROW(DecodeFileInfo(withOpcode(opcode::FileInfo, b.payload())), DecodeError);
    EXPECT_THROW(DecodeFileDownloaded(withOpcode(opcode::FileDownloaded, test::fileDownloadedPayload(4, 1, "fast"))),
                 DecodeError);
    // An empty rate is refused too, not taken as 0.
    EXPECT_THROW(DecodeFileDownloaded(withOpcode(opcode::FileDownloaded, test::fileDownloadedPayload(4, 1, ""))),
                 DecodeError);
}
