// The images handed to plug-ins, read back both through the structs of the public header
// and at raw byte offsets, so a struct and the builder cannot drift apart unnoticed.
#include "clients/client_info.h"
#include "downloads/file_info.h"
#include "plugins/record_images.h"
#include "uploads/shared_table.h"

#include <QtEndian>
#include <gtest/gtest.h>

using namespace torvane;

namespace {

// Turns records with known values into byte images and compares these with offsets counted by hand
// and, in most tests, with the structs of the public header. int32At, textAt and blockAt decode an
// image without those structs, and text255 builds the expected bytes of one text element. An image
// starts with a fixed part, where a list is only a 4-byte reference; the blocks that the
// references lead to follow it. The last test gathers file images in a table and checks that its
// pointers survive a move.
qint32 int32At(const QByteArray& image, qsizetype offset) {
    return qFromLittleEndian<qint32>(image.constData() + offset);
}

// A text[N] field at `offset`: its length byte and content.
QByteArray textAt(const QByteArray& image, qsizetype offset) {
    // The cast keeps lengths above 127 positive: where char is signed, a length byte of 255 would
    // read as -1, which mid() takes as everything up to the end of the image.
    return image.mid(offset + 1, quint8(image.at(offset)));
}

// The block a reference at `offset` points to: count and the bytes of its elements.
struct Block {
    qint32 count = 0;
    QByteArray elements;
};
// Follows a reference, a byte offset from the start of the image, to a 4-byte count with the
// elements packed behind it. The block doesn't store the element size, so the caller gives it: 256
// for a text, 512 for a tag, 4 for a number, 1 for plain bytes.
Block blockAt(const QByteArray& image, qsizetype referenceOffset, qsizetype elementSize) {
    const qint32 start = int32At(image, referenceOffset);
    // Offset 0 holds the record's own first field, so 0 can stand for a list without a block; the
    // result is count 0 and no bytes.
    if (start == 0) return {};
    const qint32 count = int32At(image, start);
    return {count, image.mid(start + 4, count * elementSize)};
}

// Length byte, content, then zeros up to 256 bytes, so comparisons cover the padding too. The
// content may have at most 255 bytes, the most one length byte can express.
QByteArray text255(const QByteArray& bytes) {
    QByteArray out(256, '\0');
    out[0] = char(bytes.size());
    out.replace(1, bytes.size(), bytes);
    return out;
}

file_info sampleFile() {
    file_info f;
    f.num = 12;
    f.network = 1;
    f.names = {"first.avi", "second name.avi"};
    f.md4 = "0123456789ABCDEF0123456789ABCDEF";
    f.size = 4000000000u;  // above the int32 range: stays unsigned
    f.downloaded = 1234;
    f.state = '1';
    f.chunks = "0120";
    // The explicit length is needed because the second byte is zero; without it the text would end
    // after the first byte.
    f.availability = QByteArray("\x01\x00\x03\x02", 4);
    f.chunk_age_count = 2;
    f.rate = "512.5";
    f.setChunkAges({"10", "20"});
    f.age = "99";
    // A negative number and one above 16 bits check the full width: -3 is stored as fd ff ff ff,
    // and 70000, hexadecimal 11170, as 70 11 01 00.
    f.sources = {7, -3, 70000};
    f.name = "first.avi";
    f.last_info_time = 1700000000;
    f.refresh_count = 2;
    f.source_count = 3;
    f.connected_count = 1;
    f.name_index = 1;
    f.image_availability = "ia";
    f.image_chunks = "ic";
    return f;
}

TEST(RecordImages, FileImageMatchesTheHeaderAndTheOffsets) {
    const file_info f = sampleFile();
    const QByteArray image = FileImage(f);
    // Fixed part, then names (2 x 256), chunk_ages (2 x 256), sources (3 x 4), each with a count.
    ASSERT_EQ(image.size(), 2407 + (4 + 512) + (4 + 512) + (4 + 12));

    // Only a view, valid while image lives unchanged. The struct must have no gaps to fit: md4 at
    // 12 takes 1 + 32 bytes, so size sits at the odd offset 45.
    const auto* rec = reinterpret_cast<const torvane_file_info*>(image.constData());
    EXPECT_EQ(rec->num, 12);
    EXPECT_EQ(rec->size, 4000000000u);
    EXPECT_EQ(rec->name_index, 1);
    EXPECT_EQ(QByteArray(rec->name.bytes, rec->name.length), "first.avi");
    ASSERT_EQ(torvane_plugin_count(rec, rec->names), 2);
    const auto* names = static_cast<const torvane_text255*>(torvane_plugin_items(rec, rec->names));
    EXPECT_EQ(QByteArray(names[1].bytes, names[1].length), "second name.avi");
    ASSERT_EQ(torvane_plugin_count(rec, rec->sources), 3);
    EXPECT_EQ(torvane_plugin_int32_at(rec, rec->sources, 2), 70000);
    EXPECT_EQ(rec->chunk_image, 0);
    EXPECT_EQ(torvane_plugin_count(rec, rec->reserved_list), 0);

    EXPECT_EQ(int32At(image, 0), 12);
    EXPECT_EQ(int32At(image, 4), 1);
    EXPECT_EQ(textAt(image, 12), f.md4);
    // The helper reads this as the signed number -294967296; the cast gives 4000000000 again.
    EXPECT_EQ(quint32(int32At(image, 45)), 4000000000u);
    EXPECT_EQ(int32At(image, 49), 1234);
    EXPECT_EQ(textAt(image, 61), "1");
    EXPECT_EQ(textAt(image, 63), "0120");
    EXPECT_EQ(textAt(image, 319), f.availability);
    EXPECT_EQ(int32At(image, 575), 2);
    EXPECT_EQ(textAt(image, 579), "512.5");
    EXPECT_EQ(image.mid(835, 256), QByteArray(256, '\0'));
    EXPECT_EQ(textAt(image, 1095), "99");
    EXPECT_EQ(image.mid(1351, 256), QByteArray(256, '\0'));
    EXPECT_EQ(textAt(image, 1615), "first.avi");
    EXPECT_EQ(int32At(image, 1871), 1700000000);
    EXPECT_EQ(int32At(image, 1875), 2);
    EXPECT_EQ(int32At(image, 1879), 3);
    EXPECT_EQ(int32At(image, 1883), 1);
    EXPECT_EQ(int32At(image, 1887), 1);
    EXPECT_EQ(textAt(image, 1895), "ia");
    EXPECT_EQ(textAt(image, 2151), "ic");

    // Blocks come right behind the fixed part, in field order.
    EXPECT_EQ(int32At(image, 8), 2407);
    // The names block at 2407 takes 4 + 2 x 256 = 516 bytes, so chunk_ages follows at 2923 and
    // sources at 3439, ending the image at 3455.
    const Block names8 = blockAt(image, 8, 256);
    EXPECT_EQ(names8.count, 2);
    EXPECT_EQ(names8.elements, text255("first.avi") + text255("second name.avi"));
    const Block ages = blockAt(image, 1091, 256);
    EXPECT_EQ(ages.elements, text255("10") + text255("20"));
    const Block sources = blockAt(image, 1607, 4);
    EXPECT_EQ(sources.count, 3);
    EXPECT_EQ(sources.elements, QByteArray::fromHex("07000000" "fdffffff" "70110100"));
    EXPECT_EQ(int32At(image, 1611), 0);  // an empty list refers to nothing
}

// The room is 255 bytes for the names and 32 for md4. 256 is the first length that doesn't fit a
// name: stored uncut, its length byte would wrap to 0.
TEST(RecordImages, TextsLongerThanTheirRoomAreCut) {
    file_info f;
    f.name = QByteArray(300, 'n');
    f.md4 = QByteArray(40, 'A');
    f.names = {QByteArray(256, 'x')};
    const QByteArray image = FileImage(f);
    EXPECT_EQ(textAt(image, 1615), QByteArray(255, 'n'));
    EXPECT_EQ(textAt(image, 12), QByteArray(32, 'A'));
    EXPECT_EQ(blockAt(image, 8, 256).elements, text255(QByteArray(255, 'x')));
    EXPECT_EQ(image.size(), 2407 + 4 + 256);
}

TEST(RecordImages, ClientImage) {
    client_info c;
    c.num = 5;
    c.network = 2;
    c.setLocationName("host.example");
    c.state = '3';
    c.client_type = 1;
    // A tag becomes one 512-byte element, its name and value as two 256-byte texts; the number
    // between them isn't part of the block.
    c.setTags({Tag{"availability", 0, "4"}, Tag{"name", 2, "value"}});
    c.setName("peer");
    c.addBrowsed(100);
    c.addBrowsed(101);
    const QByteArray image = ClientImage(c);
    ASSERT_EQ(image.size(), 534 + (4 + 2 * 512) + (4 + 8));

    const auto* rec = reinterpret_cast<const torvane_client_info*>(image.constData());
    EXPECT_EQ(rec->num, 5);
    EXPECT_EQ(QByteArray(rec->name.bytes, rec->name.length), "peer");
    const auto* tags = static_cast<const torvane_tag*>(torvane_plugin_items(rec, rec->tags));
    EXPECT_EQ(QByteArray(tags[1].value.bytes, tags[1].value.length), "value");

    EXPECT_EQ(int32At(image, 4), 2);
    EXPECT_EQ(textAt(image, 8), "host.example");
    EXPECT_EQ(textAt(image, 264), "3");
    EXPECT_EQ(int32At(image, 266), 1);
    EXPECT_EQ(textAt(image, 274), "peer");
    const Block tagBlock = blockAt(image, 270, 512);
    EXPECT_EQ(tagBlock.count, 2);
    EXPECT_EQ(tagBlock.elements, text255("availability") + text255("4") + text255("name") + text255("value"));
    const Block browsed = blockAt(image, 530, 4);
    EXPECT_EQ(browsed.elements, QByteArray::fromHex("64000000" "65000000"));
}

TEST(RecordImages, ClientWithoutStateHasAnEmptyStateText) {
    client_info c;
    c.state = '\0';
    const QByteArray image = ClientImage(c);
    EXPECT_EQ(image.size(), 534);
    // A state of '\0' must give length 0, so both bytes are zero; as a one-character text it would
    // be 01 00.
    EXPECT_EQ(image.mid(264, 2), QByteArray(2, '\0'));
}

TEST(RecordImages, SharedImage) {
    shared_info s;
    s.num = 9;
    s.network = 3;
    s.name = "shared.iso";
    s.size = 3000000000u;
    s.uploaded = 77;
    s.requests = 4;
    s.md4 = "FEDCBA9876543210FEDCBA9876543210";
    const QByteArray image = SharedImage(s);
    ASSERT_EQ(image.size(), 309);
    const auto* rec = reinterpret_cast<const torvane_shared_info*>(image.constData());
    EXPECT_EQ(rec->size, 3000000000u);
    EXPECT_EQ(int32At(image, 0), 9);
    EXPECT_EQ(int32At(image, 4), 3);
    EXPECT_EQ(textAt(image, 8), "shared.iso");
    EXPECT_EQ(int32At(image, 268), 77);
    EXPECT_EQ(int32At(image, 272), 4);
    EXPECT_EQ(textAt(image, 276), s.md4);
}

TEST(RecordImages, ResultImageKeepsWholeTextsInBlocks) {
    PluginResult r;
    r.num = 40;
    r.search_num = 2;
    r.network = 1;
    r.names = {"found.mp3"};
    r.md4 = "00112233445566778899AABBCCDDEEFF";
    r.size = 5000;
    r.format = "mp3";
    r.tags = {Tag{"availability", 0, "12"}};
    // media left empty: its reference stays 0.
    const QByteArray image = ResultImage(r);
    // A whole text is stored as a count, its bytes and a closing zero that the count leaves out,
    // so md4 takes 4 + 32 + 1 = 37 bytes. In all 41 + 260 + 37 + 8 + 516 = 862.
    ASSERT_EQ(image.size(), 41 + (4 + 256) + (4 + 32 + 1) + (4 + 3 + 1) + (4 + 512));

    const auto* rec = reinterpret_cast<const torvane_result_info*>(image.constData());
    EXPECT_EQ(rec->search_num, 2);
    ASSERT_EQ(torvane_plugin_count(rec, rec->md4), 32);
    // Built from a bare pointer, so it stops at the closing zero; without that it would run on
    // into the next block.
    EXPECT_EQ(QByteArray(static_cast<const char*>(torvane_plugin_items(rec, rec->md4))), r.md4);

    EXPECT_EQ(int32At(image, 0), 40);
    EXPECT_EQ(int32At(image, 8), 1);
    EXPECT_EQ(blockAt(image, 12, 256).elements, text255("found.mp3"));
    EXPECT_EQ(blockAt(image, 16, 1).elements, r.md4);
    EXPECT_EQ(int32At(image, 20), 5000);
    EXPECT_EQ(blockAt(image, 24, 1).elements, "mp3");
    EXPECT_EQ(int32At(image, 28), 0);
    EXPECT_EQ(blockAt(image, 32, 512).elements, text255("availability") + text255("12"));
    EXPECT_EQ(int32At(image, 36), 0);
    EXPECT_EQ(image.at(40), '\0');
}

TEST(RecordImages, TableImagePointsAtEveryRecordInOrder) {
    FileTable files;
    // Not in ascending order, so a table sorted by num would fail below.
    for (qint32 num : {3, 1, 2}) {
        auto f = std::make_unique<file_info>();
        f->num = num;
        files.append(std::move(f));
    }
    TableImage image = ImageOf(files);
    TableImage moved = std::move(image);  // what a caller gets back must stay valid
    const torvane_plugin_table* table = moved.table();
    ASSERT_EQ(table->count, 3);
    for (int i = 0; i < 3; ++i) {
        // Compares addresses, not content: the table must point into the images the object itself
        // holds, also after the move.
        EXPECT_EQ(table->records[i], moved.image(i).constData());
        EXPECT_EQ(static_cast<const torvane_file_info*>(table->records[i])->num, files.at(i).num);
    }
    TableImage none;
    // Even without records there is a table to read, so table() must not return null here.
    EXPECT_EQ(none.table()->count, 0);
}

}  // namespace
