/*
 * Checks how network names told by the core fill a table, enable the matching settings boxes and
 * choose icons. Most tests hand packet bodies straight to the program's dispatcher and then look
 * at the table and the settings; one goes through a TCP connection to a fake core instead, to
 * cover the path from socket to table and the clean-up when the connection is lost. Table and
 * boxes are tied together: a name changes both, and a disconnect clears both. The icon test needs
 * no program, since icons depend on the name alone.
 */
#include "fakecore/fake_core.h"
#include "settings/settings.h"
#include "foundation/clock.h"
#include "foundation/wire/wire_codec.h"
#include "program/program.h"
#include "servers/network_icons.h"
#include "servers/networks.h"
#include "settings/network_boxes.h"
#include "support/scripted_prompter.h"
#include "support/test_support.h"
#include "support/headless_program.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace torvane;
using torvane::test::hex;

namespace {

// Lets a case list its expected boxes in any order, since enabledBoxes returns them sorted.
QStringList sorted(QStringList names) {
    names.sort();
    return names;
}

// Body of a NetworkInfo packet as the dispatcher hands it over: opcode 20, then the fields.
QByteArray networkInfo(qint32 num, const QByteArray& name) {
    return WireWriter().int16(opcode::NetworkInfo).int32(num).string(name).take();
}

// The base class holds the program and is built before these members, so both references bind to a
// finished object.
struct Fixture : test::HeadlessProgram {
    Networks& networks = program.networks();
    Settings& settings = program.settings();

    // The names of the usable boxes, sorted.
    QStringList enabledBoxes() const {
        QStringList out;
        for (const NetworkBox& box : NetworkBoxes)
            if (settings.isEnabled(box.setting)) out << Settings::nameOf(box.setting);
        out.sort();
        return out;
    }
};

}  // namespace

TEST(Networks, DecoderKeepsTheFirstNameOfANumber) {
    Fixture f;
    // Written out by hand, so the layout is checked without WireWriter: 14 00 is opcode 20, then
    // number 1 in four bytes, length 6 in two, and the six letters.
    EXPECT_TRUE(f.program.dispatcher().dispatch(hex("14 00  01 00 00 00  06 00") + "Donkey"));
    // A second name for number 1 is still dispatched successfully, but it must neither replace
    // "Donkey" nor add an entry, which is why the table ends with 3 entries after four packets.
    EXPECT_TRUE(f.program.dispatcher().dispatch(networkInfo(1, "Renamed")));
    EXPECT_TRUE(f.program.dispatcher().dispatch(networkInfo(7, "BitTorrent") + hex("01 02 03")));  // tail ignored
    // Numbers are signed: -3 has to work as a key like the others.
    EXPECT_TRUE(f.program.dispatcher().dispatch(networkInfo(-3, "Fasttrack")));
    ASSERT_EQ(f.networks.table().size(), 3);
    EXPECT_EQ(f.networks.networkName(1), QByteArray("Donkey"));
    EXPECT_EQ(f.networks.networkName(7), QByteArray("BitTorrent"));
    EXPECT_EQ(f.networks.networkName(-3), QByteArray("Fasttrack"));
    EXPECT_EQ(f.networks.networkName(2), std::nullopt);
    EXPECT_EQ(f.networks.networkNameText(2, "?"), QStringLiteral("?"));
    EXPECT_EQ(f.networks.table().entries()[1].num, 7);  // order of first telling
    // The download list asks the table for its Network cells.
    ASSERT_TRUE(f.program.downloads().networkName);
    // The download list hands on the missing name as nullopt, while networkNameText puts the
    // caller's fallback in its place.
    EXPECT_EQ(f.program.downloads().networkName(7), QStringLiteral("BitTorrent"));
    EXPECT_EQ(f.program.downloads().networkName(2), std::nullopt);
}

TEST(Networks, NamesAreKeptAsBytesAndShownAsText) {
    Fixture f;
    // The literal is split because a hex escape takes in all hex digits that follow it: without
    // the break, the "a" of "ant" would become part of the escape.
    f.program.dispatcher().dispatch(networkInfo(1, "G\xc3\xa9" "ant"));  // UTF-8
    // A lone e9 byte followed by "a" is not valid UTF-8, so the text has to come from reading the
    // bytes as Latin-1. Both names then show the same text although their stored bytes differ.
    f.program.dispatcher().dispatch(networkInfo(2, "G\xe9" "ant"));     // Latin-1
    EXPECT_EQ(f.networks.networkName(2), QByteArray("G\xe9" "ant"));
    EXPECT_EQ(f.networks.networkNameText(1), QString::fromUtf8("G\xc3\xa9" "ant"));
    EXPECT_EQ(f.networks.networkNameText(2), QString::fromUtf8("G\xc3\xa9" "ant"));
}

TEST(Networks, NamesEnableTheirCheckBoxesOnly) {
    // Three boxes are usable before any name arrives, so they stand in every row; a name can just
    // add to them. "Donkey" adds two, edonkey and overnet_keywords, while "BitTorrent" adds none
    // because its box is usable already.
    struct Case {
        const char* name;
        QStringList boxes;  // enabled afterwards
    } cases[] = {
        {"Donkey", {"edonkey", "efasttrack", "ebittorrent", "eovernet", "overnet_keywords"}},
        {"Open Napster", {"eopennap", "efasttrack", "ebittorrent", "eovernet"}},
        {"Direct Connect", {"edc", "efasttrack", "ebittorrent", "eovernet"}},
        {"Gnutella", {"egnutella", "efasttrack", "ebittorrent", "eovernet"}},
        {"Soulseek", {"efasttrack", "ebittorrent", "esoulseek", "eovernet"}},
        {"BitTorrent", {"efasttrack", "ebittorrent", "eovernet"}},
        {"donkey", {"efasttrack", "ebittorrent", "eovernet"}},  // names match exactly
        {"G2", {"efasttrack", "ebittorrent", "eovernet"}},
    };
    // Each case gets its own program, as boxes enabled by one name would otherwise still be
    // enabled for the next.
    for (const Case& c : cases) {
        Fixture f;
        EXPECT_EQ(f.enabledBoxes(), sorted({"efasttrack", "ebittorrent", "eovernet"})) << "at start";
        // Ticked while the box is still disabled for most cases, to show that being ticked and
        // being usable are separate: the packet changes the second and leaves the first.
        f.settings.set(S::edonkey, true);
        f.program.dispatcher().dispatch(networkInfo(1, c.name));
        EXPECT_EQ(f.enabledBoxes(), sorted(c.boxes)) << c.name;
        EXPECT_TRUE(f.settings.get(S::edonkey)) << "ticks are left alone";
        EXPECT_EQ(f.networks.table().size(), 1) << "every name adds an entry";
    }
}

TEST(Networks, DisconnectEmptiesTheTableAndResetsTheBoxes) {
    Fixture f;
    f.program.dispatcher().dispatch(networkInfo(1, "Donkey"));
    f.program.dispatcher().dispatch(networkInfo(2, "Soulseek"));
    f.settings.set(S::edonkey, true);
    f.settings.set(S::esoulseek, true);
    f.program.hooks().runDisconnected();
    EXPECT_TRUE(f.networks.table().isEmpty());
    EXPECT_EQ(f.networks.networkName(1), std::nullopt);
    // This is not the state at start: the three boxes usable from the beginning are disabled too.
    // That is why "BitTorrent" alone gives exactly one usable box below, where a new program would
    // show three.
    EXPECT_TRUE(f.enabledBoxes().isEmpty());
    for (const NetworkBox& box : NetworkBoxes) EXPECT_FALSE(f.settings.get(box.setting)) << box.caption;
    // A new connection fills the table again, first name first.
    f.program.dispatcher().dispatch(networkInfo(1, "BitTorrent"));
    EXPECT_EQ(f.networks.networkName(1), QByteArray("BitTorrent"));
    EXPECT_EQ(f.enabledBoxes(), QStringList{"ebittorrent"});
}

TEST(Networks, ACoreConnectionFillsAndALossEmptiesTheTable) {
    fakecore::FakeCore core;
    ASSERT_TRUE(core.listen());
    Fixture f;
    f.settings.set(S::host, "127.0.0.1");
    f.settings.set(S::port, QString::number(core.port()));
    f.settings.set(S::recon, false);
    f.program.connection().connectToCore();
    // Waits until the core has a client and has received something from it, so the packet is not
    // sent into a connection that is still being set up.
    ASSERT_TRUE(test::waitUntil([&] { return core.hasClient() && !core.received().isEmpty(); }));
    // The opcode is passed on its own here, so the body starts with the number, unlike the bodies
    // networkInfo builds for the dispatcher.
    core.send(opcode::NetworkInfo, WireWriter().int32(3).string("Donkey").take());
    ASSERT_TRUE(test::waitUntil([&] { return f.networks.table().size() == 1; }));
    EXPECT_EQ(f.networks.networkName(3), QByteArray("Donkey"));
    EXPECT_TRUE(f.settings.isEnabled(S::edonkey));
    core.closeClient();
    ASSERT_TRUE(test::waitUntil([&] { return f.networks.table().isEmpty(); }));
    EXPECT_FALSE(f.settings.isEnabled(S::edonkey));
}

TEST(NetworkIcons, SixDistinctIconsChosenByExactName) {
    // The order matters: each name's place in this array is the icon index expected for it.
    const char* names[] = {"Direct Connect", "Open Napster", "Donkey", "Soulseek", "OpenFT", "LimeWire"};
    QSet<QByteArray> pictures;
    for (int i = 0; i < NetworkIconCount; ++i) {
        EXPECT_EQ(NetworkIconIndex(QString::fromLatin1(names[i])), i);
        const QImage icon = NetworkIcon(i);
        ASSERT_EQ(icon.size(), QSize(16, 16)) << names[i];
        EXPECT_EQ(NetworkIconFor(QString::fromLatin1(names[i])), icon);
        int opaque = 0;
        QSet<QRgb> colours;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const QRgb p = icon.pixel(x, y);
                if (qAlpha(p) == 255) ++opaque;
                colours.insert(p);
            }
        EXPECT_GE(opaque, 64) << names[i] << ": a good part of the square is drawn";
        EXPECT_GE(colours.size(), 3) << names[i] << ": a sign on a ground";
        // QByteArray copies the pixels, so the entry outlives the icon. Equal pictures would fall
        // together in the set and leave it smaller than the icon count.
        pictures.insert(QByteArray(reinterpret_cast<const char*>(icon.constBits()), icon.sizeInBytes()));
    }
    EXPECT_EQ(pictures.size(), NetworkIconCount);
    // Known networks without an icon, a wrong case, a trailing space and an empty name all give -1
    // and a null image.
    for (const char* other : {"BitTorrent", "Fasttrack", "Gnutella", "donkey", "Donkey ", ""}) {
        EXPECT_EQ(NetworkIconIndex(QString::fromLatin1(other)), -1) << other;
        EXPECT_TRUE(NetworkIconFor(QString::fromLatin1(other)).isNull()) << other;
    }
    // The first index past the end and the first below zero.
    EXPECT_TRUE(NetworkIcon(6).isNull());
    EXPECT_TRUE(NetworkIcon(-1).isNull());
}
