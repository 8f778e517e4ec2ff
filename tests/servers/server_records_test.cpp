// Server records: the two messages, the scratch-file image, the index and the file.

#include "foundation/wire/wire_codec.h"
#include "servers/server_info.h"
#include "servers/server_scratch_file.h"
#include "servers/server_table.h"
#include "support/recorded.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

namespace torvane {
namespace {

// Checks the life of a server record, from the core's packet to its fixed-size image and on to the
// scratch file that stores such images. A body built here is decoded either into a record with its
// own texts or into one that borrows them, and ServerImage turns both into the same bytes.
// ServerTable remembers where each server's image lies, and ServerScratchFile gathers appended
// images in a run in memory, writes them out together and falls back to memory when the disk
// fails. The scratch file must be opened before its writes can reach a disk.
QByteArray serverInfoBody(qint32 num, QByteArrayView address, bool byIp, int state, QByteArrayView name,
                          QByteArrayView description, qint32 score = 25, QByteArrayView trailing = {}) {
    WireWriter w;
    w.int16(26).int32(num).int32(4);
    // A byte in front tells the two address forms apart: 0 for an IPv4 address, 1 for a string.
    if (byIp) w.int8(0).ipv4(address);
    else w.int8(1).string(address);
    w.int16(4661).int32(score);
    // A count of 2 and two tags of different kinds. They lie between the score and the user count,
    // so a decoder that misjudges a tag's length gets users, files and everything after them
    // wrong.
    w.int16(2).tag({"te", 2, "text"}).tag({"pair", 6, "1:2"});
    // The state is a single byte. Whatever is in trailing comes after the last known field and
    // must not disturb the decoding.
    w.int32(1200).int32(340000).int8(quint8(state)).string(name).string(description).raw(trailing);
    return w.take();
}

TEST(ServerRecords, ServerInfoFields) {
    struct Case {
        const char* what;
        QByteArray body;
        QByteArray address, state, description;
    } cases[] = {
        {"dotted address", serverInfoBody(7, "10.0.0.1", true, 4, "Big", "Fast server"), "10.0.0.1", "4",
         "Fast server - Score: 25"},
        {"host name", serverInfoBody(7, "srv.example.org", false, 0, "Big", "d"), "srv.example.org", "0",
         "d - Score: 25"},
        {"state 10 gives its first digit", serverInfoBody(7, "h", false, 10, "n", ""), "h", "1", " - Score: 25"},
        {"fields of newer cores ignored", serverInfoBody(7, "h", false, 1, "n", "x", 25, "\x01\x02\x03"), "h", "1",
         "x - Score: 25"},
        {"long description cut to 255", serverInfoBody(7, "h", false, 1, "n", QByteArray(300, 'd')), "h", "1",
         QByteArray(255, 'd')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<server_info> s = DecodeServerInfo(c.body);
        ASSERT_TRUE(s);
        // The record that borrows the packet's texts gives the same image.
        server_borrowed borrowed;
        // The borrowed record depends on c.body, which lives in the table and so outlasts it.
        ASSERT_TRUE(ReadServerInfo(c.body, borrowed));
        EXPECT_EQ(ServerImage(borrowed.info), ServerImage(*s));
        EXPECT_EQ(s->num, 7);
        EXPECT_EQ(s->network, 4);
        EXPECT_EQ(s->address, c.address);
        EXPECT_EQ(s->port, 4661);
        EXPECT_EQ(s->score, 25);
        EXPECT_EQ(s->users, 1200);
        EXPECT_EQ(s->files, 340000);
        EXPECT_EQ(s->state, c.state);
        EXPECT_EQ(s->description, c.description);
        // The packet carries no country, so the decoder has to leave it empty.
        EXPECT_TRUE(s->country.isEmpty());
    }
}

TEST(ServerRecords, TheScoredDescriptionIsCutBetweenCharacters) {
    // Two bytes in UTF-8, so a cut can fall in the middle of this character.
    const QByteArray umlaut = QString(QChar(0xfc)).toUtf8();
    struct Case {
        const char* what;
        QByteArray description;
        qint32 score;
        // The room is 255 bytes. 250 letters leave 5 for " - Sc". After 254 letters a two-byte
        // character would end at 256, so it is dropped whole; after 253 it ends at 255 and stays.
        // The last row has a complete character at the cut but a bad byte behind it: that makes
        // the whole text something other than UTF-8, so the character is split after all.
        QByteArray expected;
    } cases[] = {
        {"fits", "fast", -3, "fast - Score: -3"},
        {"empty", "", 2147483647, " - Score: 2147483647"},
        {"cut inside the score's text", QByteArray(250, 'd'), 25, QByteArray(250, 'd') + " - Sc"},
        {"cut before a character it would split", QByteArray(254, 'd') + umlaut, 1, QByteArray(254, 'd')},
        {"cut after a whole character", QByteArray(253, 'd') + umlaut + "xyz", 1, QByteArray(253, 'd') + umlaut},
        {"not UTF-8: cut plainly", QByteArray(254, 'd') + "\xfc\xfc", 1, QByteArray(254, 'd') + "\xfc"},
        {"not UTF-8 past the room: cut plainly", QByteArray(254, 'd') + umlaut + "\xfc", 1,
         QByteArray(254, 'd') + umlaut.left(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Exactly as large as the room, with no terminating zero. The returned length says how
        // much of it is filled.
        char out[255];
        const int length = PutScoredDescription(c.description, c.score, 255, out);
        EXPECT_EQ(QByteArray(out, length), c.expected);
        // As the whole text would be cut.
        EXPECT_EQ(QByteArray(out, length), CutToRoom(c.description + " - Score: " + QByteArray::number(c.score), 255));
    }
}

TEST(ServerRecords, CutRecordsAreRefusedWhole) {
    const QByteArray info = serverInfoBody(7, "10.0.0.1", true, 4, "Big", "Fast server");
    // Starts at 2 because the opcode takes the first two bytes. Every shorter length is tried, so
    // a cut within any field, be it a number, a tag or a text, must fail the decoding.
    for (int n = 2; n < info.size(); ++n) {
        EXPECT_FALSE(DecodeServerInfo(info.left(n))) << n << " bytes";
        server_borrowed borrowed;
        EXPECT_FALSE(ReadServerInfo(info.left(n), borrowed)) << n << " bytes";
    }
    // Two bytes of opcode, four of number and one of state make 7, so the lengths 2 to 6 must fail
    // and the whole body must decode.
    const QByteArray state = WireWriter().int16(13).int32(7).int8(4).take();
    for (int n = 2; n < state.size(); ++n) EXPECT_FALSE(DecodeServerState(state.left(n))) << n << " bytes";
    const std::optional<server_info> s = DecodeServerState(state);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->num, 7);
    EXPECT_EQ(s->state, "4");
}

TEST(ServerRecords, ImageLayout) {
    server_info s;
    // Four different bytes, so the image shows their order: the lowest comes first.
    s.num = 0x01020304;
    s.network = 5;
    s.address = QByteArray(300, 'a');
    s.port = 4661;
    s.score = -3;
    s.users = 9;
    s.files = 10;
    s.state = "4";
    s.name = "name";
    s.description = "desc - Score: -3";
    s.country = "DE";
    const QByteArray image = ServerImage(s);
    ASSERT_EQ(image.size(), ServerImageSize);
    // A text is stored as a length byte followed by room for 255 bytes. The address starts at 8,
    // so its room ends at 263 and the port follows at 264. In the same way the name at 286 ends at
    // 541, and the description's 256 bytes from 542 lead to the country at 798. Moving or widening
    // one field shifts all those behind it.
    EXPECT_EQ(image.left(4), QByteArray("\x04\x03\x02\x01", 4));
    EXPECT_EQ(quint8(image[8]), 255);  // the address cut to its room
    EXPECT_EQ(DecodeInt(QByteArrayView(image).sliced(264, 4)), 4661);
    // The cast brings back the sign of the -3 stored in these four bytes.
    EXPECT_EQ(qint32(DecodeInt(QByteArrayView(image).sliced(268, 4))), -3);
    EXPECT_EQ(DecodeInt(QByteArrayView(image).sliced(272, 4)), 0);  // the tag reference
    // The literal is split so that the "4" is a character of its own and not a further digit of
    // the escape. The same holds for "DE" below, as D and E are hex digits.
    EXPECT_EQ(image.mid(284, 2), QByteArray("\x01" "4"));
    EXPECT_EQ(image.mid(286, 5), QByteArray("\x04name"));
    EXPECT_EQ(image.mid(798, 3), QByteArray("\x02" "DE"));

    // Reading the image back gives the shortened address: what the cut removed is gone for good.
    const server_info back = ServerFromImage(image);
    EXPECT_EQ(back.address, QByteArray(255, 'a'));
    EXPECT_EQ(back.num, s.num);
    EXPECT_EQ(back.port, s.port);
    EXPECT_EQ(back.score, s.score);
    EXPECT_EQ(back.state, s.state);
    EXPECT_EQ(back.name, s.name);
    EXPECT_EQ(back.description, s.description);
    EXPECT_EQ(back.country, s.country);
}

TEST(ServerRecords, Utf8NamesAreCutBetweenCharacters) {
    const QByteArray umlauts = QString(200, QChar(0xfc)).toUtf8();  // 400 bytes
    // The characters take two bytes each and 255 is odd, so the last whole one ends at 254.
    EXPECT_EQ(CutToRoom(umlauts, 255).size(), 254);
    // Latin-1 bytes: a plain cut, even where a byte looks like the middle of a character.
    EXPECT_EQ(CutToRoom(QByteArray(300, '\xfc'), 255).size(), 255);
    // b0 is a byte that in UTF-8 can only continue a character. Here it follows a plain letter, so
    // the text is not UTF-8 and is cut at exactly 255, keeping one of the two.
    EXPECT_EQ(CutToRoom(QByteArray(254, 'a') + "\xb0\xb0 C", 255), QByteArray(254, 'a') + "\xb0");
}

TEST(ServerRecords, EveryServerOfARealCoreDecodes) {
    const auto frames = test::RecordedLoginFrames();
    ASSERT_FALSE(frames.empty());
    int servers = 0;
    for (const auto& f : frames) {
        if (f.opcode != 26) continue;
        const std::optional<server_info> s = DecodeServerInfo(f.body);
        ASSERT_TRUE(s) << "server frame " << servers;
        EXPECT_FALSE(s->address.isEmpty());
        EXPECT_EQ(s->state.size(), 1);
        // The trip through the image has to keep the number and the texts of each recorded server,
        // which also shows that these addresses and descriptions fit their rooms.
        const server_info back = ServerFromImage(ServerImage(*s));
        EXPECT_EQ(back.num, s->num);
        EXPECT_EQ(back.address, s->address);
        EXPECT_EQ(back.description, s->description);
        ++servers;
    }
    // Pins the number of server frames in the recording, so the loop cannot pass by skipping
    // frames.
    EXPECT_EQ(servers, 20001);
}

TEST(ServerRecords, TableKeepsOrderThroughRemovals) {
    ServerTable table;
    // Each position is derived from the number, so a record that got its neighbour's position
    // shows up: server 7 must be at 7 * 819 = 5733.
    for (qint32 n : {5, 9, 2, 7}) table.append(n, n * 819);
    table.remove(9);
    table.remove(42);  // unknown: nothing
    ASSERT_EQ(table.count(), 3);
    EXPECT_EQ(table.at(0).num, 5);
    EXPECT_EQ(table.at(1).num, 2);
    EXPECT_EQ(table.at(2).num, 7);
    // Server 7 moved from place 3 to place 2 when 9 was removed. Finding it by number shows that
    // the look-up followed the move.
    ASSERT_TRUE(table.find(7));
    EXPECT_EQ(table.find(7)->position, 7 * 819);
    EXPECT_FALSE(table.find(9));
    table.clear();
    EXPECT_EQ(table.count(), 0);
    EXPECT_FALSE(table.find(5));
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    // A path that cannot be examined gives 0, which differs from the 0600 expected below. The mask
    // drops the file type and keeps the permission bits.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

TEST(ServerScratch, PrivateTruncatedAndGoneAfterClose) {
    QTemporaryDir dir;
    const QString path = dir.filePath("serverlist.tmp");
    {
        // Leaves a file with content and wider permissions at the path. The inner block closes it
        // first, so open has to truncate a finished file and narrow its mode, not just create a
        // new one.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content");
        old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    }
    QStringList lines;
    ServerScratchFile file([&](const QString& l) { lines << l; });
    ASSERT_TRUE(file.open(path));
    EXPECT_EQ(modeOf(path), mode_t(0600));
    EXPECT_EQ(QFileInfo(path).size(), 0);
    const QByteArray a(ServerImageSize, 'a'), b(ServerImageSize, 'b');
    file.write(0, a);
    file.write(file.end(), b);
    EXPECT_EQ(file.end(), 2 * ServerImageSize);
    // Rewriting the first image must leave the end and the second image as they are.
    file.write(0, b);  // rewritten in place
    EXPECT_EQ(file.read(0, ServerImageSize), b);
    EXPECT_EQ(file.read(ServerImageSize, ServerImageSize), b);
    file.flush();
    EXPECT_EQ(QFileInfo(path).size(), 2 * ServerImageSize);
    // Read once before and once after the flush, since the image may come from memory the first
    // time and from the disk the second.
    EXPECT_EQ(file.read(0, ServerImageSize), b);
    EXPECT_TRUE(lines.isEmpty());
    file.closeAndRemove();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(file.isOpen());
}

TEST(ServerScratch, ALinkInItsPlaceIsNotFollowed) {
    QTemporaryDir dir;
    const QString target = dir.filePath("elsewhere");
    // The link points to a file that does not exist. Opening through it would create that file, so
    // its absence afterwards shows that the link was not followed.
    QFile::link(target, dir.filePath("serverlist.tmp"));
    QStringList lines;
    ServerScratchFile file([&](const QString& l) { lines << l; });
    EXPECT_FALSE(file.open(dir.filePath("serverlist.tmp")));
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(lines.size(), 1);
    // Still usable, from memory.
    file.write(0, QByteArray(ServerImageSize, 'm'));
    EXPECT_EQ(file.read(0, ServerImageSize), QByteArray(ServerImageSize, 'm'));
}

TEST(ServerScratch, AFullDiskKeepsServersInMemoryWithOneLine) {
    QTemporaryDir dir;
    QStringList lines;
    ServerScratchFile file([&](const QString& l) { lines << l; });
    ASSERT_TRUE(file.open(dir.filePath("serverlist.tmp")));
    const QByteArray first(ServerImageSize, '1');
    file.write(0, first);

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write passes the file size limit. Ignored, it
    // lets the write fail with an error, much as on a full disk.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = saved;
    // Just the soft limit is lowered, so it can be raised again afterwards. The first image fits
    // whole and the second for its first 100 bytes, so a partly written image is covered too.
    tiny.rlim_cur = ServerImageSize + 100;  // the second image does not fit
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    // Images 1 to 3 are filled with the characters '2' to '4', so each can be told apart when read
    // back.
    for (int i = 1; i <= 3; ++i) file.write(file.end(), QByteArray(ServerImageSize, char('1' + i)));
    file.flush();
    file.write(ServerImageSize, QByteArray(ServerImageSize, 'x'));  // rewritten in memory
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and handler are put back before the checks, so a failed check does not leave them
    // changed for later tests.
    std::signal(SIGXFSZ, oldHandler);

    // Several writes came after the limit was set, but the failure is reported once.
    EXPECT_EQ(lines.size(), 1);
    EXPECT_FALSE(file.writesToDisk());
    EXPECT_EQ(file.read(0, ServerImageSize), first);
    EXPECT_EQ(file.read(ServerImageSize, ServerImageSize), QByteArray(ServerImageSize, 'x'));
    for (int i = 2; i <= 3; ++i)
        EXPECT_EQ(file.read(i * ServerImageSize, ServerImageSize), QByteArray(ServerImageSize, char('1' + i)));
}

// A login's images wait in one run and go to disk together; reads see them all the while,
// and a rewrite elsewhere in the file neither waits nor disturbs the run.
TEST(ServerScratch, AppendedImagesWaitInOneRunUntilFlushed) {
    QTemporaryDir dir;
    const QString path = dir.filePath("serverlist.tmp");
    ServerScratchFile file([](const QString&) {});
    ASSERT_TRUE(file.open(path));
    // The letters repeat after 26 images, but neighbours differ, so an image landing one place off
    // is noticed.
    const auto image = [](int i) { return QByteArray(ServerImageSize, char('A' + i % 26)); };
    // Image 0 is flushed on its own, so the run that follows starts at image 1 and position 0 lies
    // before it.
    file.write(0, image(0));
    file.flush();
    // The most images a run holds before it is full.
    const int n = int((ServerScratchFile::RunBytes + ServerImageSize - 1) / ServerImageSize) - 1;
    for (int i = 1; i <= n; ++i) file.write(file.end(), image(i));
    EXPECT_EQ(QFileInfo(path).size(), ServerImageSize) << "the run waits";
    file.write(0, image(99));                            // before the run: written at once
    file.write(5 * ServerImageSize, image(98));          // inside the run: in place
    // Neither rewrite changed the size on disk: the first replaced bytes already there, the second
    // stayed in the run.
    EXPECT_EQ(QFileInfo(path).size(), ServerImageSize);
    EXPECT_EQ(file.read(0, ServerImageSize), image(99));
    EXPECT_EQ(file.read(5 * ServerImageSize, ServerImageSize), image(98));
    EXPECT_EQ(file.read(n * ServerImageSize, ServerImageSize), image(n));
    // Image n + 1 brings the run to its limit, so images 1 to n + 1 go out together. With image 0
    // that makes n + 2 on disk, and the next image waits alone in a new run.
    file.write(file.end(), image(n + 1));  // the run fills and goes to disk
    file.write(file.end(), image(n + 2));  // a new one starts
    EXPECT_EQ(QFileInfo(path).size(), (n + 2) * ServerImageSize);
    EXPECT_EQ(file.waitingBytes(), ServerImageSize);
    file.flush();
    EXPECT_EQ(QFileInfo(path).size(), (n + 3) * ServerImageSize);
    EXPECT_EQ(file.waitingBytes(), 0);
    // Read through a second file object, so the bytes come from the disk and not from the scratch
    // file's memory.
    QFile disk(path);
    ASSERT_TRUE(disk.open(QIODevice::ReadOnly));
    const QByteArray all = disk.readAll();
    for (int i = 0; i <= n + 2; ++i) {
        const QByteArray expected = i == 0 ? image(99) : i == 5 ? image(98) : image(i);
        ASSERT_EQ(all.mid(qsizetype(i) * ServerImageSize, ServerImageSize), expected) << "image " << i;
    }
}

// An image made in place lands where the same image written whole lands: appended to the
// run, inside it, before it, and in memory when the file could not be made; the bytes the
// maker leaves alone are zeros, also where an older image lay.
TEST(ServerScratch, MadeImagesLandWhereWrittenImagesLand) {
    QTemporaryDir dir;
    // Both files get the same steps, one through write and the other through writeMade, so any
    // difference between them comes from the way the image was made.
    ServerScratchFile written([](const QString&) {}), made([](const QString&) {});
    ASSERT_TRUE(written.open(dir.filePath("written.tmp")));
    ASSERT_TRUE(made.open(dir.filePath("made.tmp")));
    // 'x' covers less than the others, so an older image's bytes would show behind it.
    const auto filled = [](char c) { return c == 'x' ? ServerImageSize / 4 : ServerImageSize / 2; };
    // The expected image has its zeros set here, while the maker passed to writeMade fills just
    // the front part and leaves the rest untouched.
    const auto image = [&](char c) {
        QByteArray bytes(ServerImageSize, '\0');
        std::memset(bytes.data(), c, size_t(filled(c)));
        return bytes;
    };
    const auto both = [&](qint64 position, char c) {
        written.write(position, image(c));
        made.writeMade(position, ServerImageSize, [&, c](char* bytes) { std::memset(bytes, c, size_t(filled(c))); });
    };
    // Flushed at once, so 'a' is on disk and the run starts with 'b' at image 1.
    both(0, 'a');
    written.flush(), made.flush();
    for (char c = 'b'; c <= 'f'; ++c) both(written.end(), c);  // appended to the run
    // Replaces 'c', which filled half of the image, with an 'x' that fills a quarter. The second
    // quarter would still show 'c' if the place were not cleared first.
    both(2 * ServerImageSize, 'x');                             // inside the run
    both(0, 'y');                                               // before the run
    both(0, 'z');                                               // again, behind the first
    EXPECT_EQ(made.end(), written.end());
    for (qint64 at = 0; at < written.end(); at += ServerImageSize)
        EXPECT_EQ(made.read(at, ServerImageSize), written.read(at, ServerImageSize)) << at;
    written.flush(), made.flush();
    QFile a(dir.filePath("written.tmp")), b(dir.filePath("made.tmp"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(b.readAll(), a.readAll());
    // 'y' and 'z' went to the same place one after the other, and the later one must win.
    EXPECT_EQ(made.read(0, ServerImageSize), image('z'));

    ServerScratchFile inMemory([](const QString&) {});  // a link in its place: memory only
    QFile::link(dir.filePath("elsewhere"), dir.filePath("linked.tmp"));
    EXPECT_FALSE(inMemory.open(dir.filePath("linked.tmp")));
    // Without a file, the bytes the maker leaves alone must still read as zeros.
    inMemory.writeMade(0, ServerImageSize, [](char* bytes) { std::memset(bytes, 'm', ServerImageSize / 2); });
    EXPECT_EQ(inMemory.read(0, ServerImageSize), image('m'));
}

// Runs and rewrites mixed, many runs long: a read always gets the newest image of its
// place, and the disk ends up with the same.
TEST(ServerScratch, ReadsSeeTheNewestImageWhileWritesAreUnderway) {
    QTemporaryDir dir;
    const QString path = dir.filePath("serverlist.tmp");
    ServerScratchFile file([](const QString&) {});
    ASSERT_TRUE(file.open(path));
    constexpr int Images = 4000;  // about a dozen runs
    QList<QByteArray> newest;
    // The first bytes hold the image's own number, so all 4000 differ; the filler letter shows the
    // version.
    const auto image = [](int i, int version) {
        QByteArray bytes(ServerImageSize, char('a' + version));
        std::memcpy(bytes.data(), &i, sizeof i);
        return bytes;
    };
    for (int i = 0; i < Images; ++i) {
        // This list is the model: it is updated along with each write and says what a read must
        // return.
        newest.append(image(i, 0));
        file.write(file.end(), newest.last());
        // Every 7th image rewrites one written a little earlier, in the run or on disk.
        if (i % 7 == 6) {
            // Up to i = 398 the target is image 0, which is rewritten again and again; from then
            // on it lies 400 images back, so i = 405 rewrites image 5. The version, 1 + i % 20, is
            // never 0, so a rewrite always differs from the first image.
            const int back = i - 400 >= 0 ? i - 400 : 0;
            newest[back] = image(back, 1 + i % 20);
            file.write(qint64(back) * ServerImageSize, newest[back]);
        }
    }
    // Read before the flush, so the images come partly from the waiting run and partly from what
    // has already left it.
    for (int i = 0; i < Images; ++i)
        ASSERT_EQ(file.read(qint64(i) * ServerImageSize, ServerImageSize), newest[i]) << "image " << i;
    file.flush();
    QFile disk(path);
    ASSERT_TRUE(disk.open(QIODevice::ReadOnly));
    const QByteArray all = disk.readAll();
    // The size shows that the rewrites replaced images in place and appended nothing.
    ASSERT_EQ(all.size(), qint64(Images) * ServerImageSize);
    for (int i = 0; i < Images; ++i)
        ASSERT_EQ(all.mid(qsizetype(i) * ServerImageSize, ServerImageSize), newest[i]) << "image " << i;
}

}  // namespace
}  // namespace torvane
