/*
 * Checks how options from the core become list rows and settings, and how they travel back. A
 * message of name and value pairs is dispatched to CoreOptions, which takes the record as a whole
 * or refuses it; some names also fill a setting. In the other direction the settings go out as
 * thirteen packets in a fixed order, and a single value goes out through the edit question. The
 * last test repeats the round trip between a program and a fake core, while the others read the
 * packets from a recording sender.
 */
#include "core_link/core_options.h"
#include "settings/settings.h"
#include "support/program_on_core.h"
#include "fakecore/fake_core.h"
#include "foundation/report_list/report_list.h"
#include "program/program.h"
#include "settings/network_boxes.h"
#include "rig.h"
#include "support/test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace torvane;
using test::SentPacket;
using test::setOption;

namespace {

using Pairs = QList<std::pair<QByteArray, QByteArray>>;

// Writes an int16 count and then each name and value as strings. With count left at -1 the real
// number of pairs is written; any other value lets a test announce more or fewer pairs than
// follow.
QByteArray optionsPayload(const Pairs& pairs, int count = -1) {
    WireWriter w;
    w.int16(quint16(count < 0 ? pairs.size() : count));
    for (const auto& [name, value] : pairs) w.string(name).string(value);
    return w.take();
}

class OptionsTest : public ::testing::Test {
protected:
    // The order matters: options is built from references into rig, and list refers to a member of
    // options.
    test::Rig rig;
    CoreOptions options{rig.settings, rig.prompter, rig.commands, rig.dispatcher, rig.hooks};
    ReportList& list = options.list();

    // Returns what the dispatcher says: false when the record was refused.
    bool receive(const Pairs& pairs, int count = -1) {
        return rig.dispatcher.dispatch(test::body(1, optionsPayload(pairs, count)));
    }
    QList<QStringList> rows() const {
        QList<QStringList> out;
        for (int r = 0; r < list.count(); ++r) out << list.rowTexts(r);
        return out;
    }
};

}  // namespace

TEST_F(OptionsTest, LaterMessagesUpdateKnownRowsAndAppendNewOnes) {
    EXPECT_TRUE(receive({{"a", "1"}, {"client_name", "first"}}));
    EXPECT_TRUE(receive({{"new1", "x"}, {"client_name", "second"}, {"new2", "y"}}));
    // client_name keeps its place in row 1 with the new value, although it came between two new
    // names that were appended.
    EXPECT_EQ(rows(), (QList<QStringList>{{"a", "1"}, {"client_name", "second"}, {"new1", "x"}, {"new2", "y"}}));
    EXPECT_EQ(rig.settings.get(S::curclientname), "second");
    EXPECT_EQ(options.optionValue("client_name"), QByteArray("second"));
}

TEST_F(OptionsTest, NamesAreExactByteKeys) {
    EXPECT_TRUE(receive({{"Name", "1"}, {"name", "2"}, {"n\xe9", "latin"}, {"n\xc3\xa9", "utf8"}}));
    // Updates only the option whose name is the single byte e9 after the n; the one spelled c3 a9
    // keeps its value.
    EXPECT_TRUE(receive({{"n\xe9", "latin2"}}));
    // The two last names look alike on screen but are different options.
    ASSERT_EQ(list.count(), 4);
    EXPECT_EQ(options.optionValue("n\xe9"), QByteArray("latin2"));
    EXPECT_EQ(options.optionValue("n\xc3\xa9"), QByteArray("utf8"));
    EXPECT_EQ(options.optionValue("Name"), QByteArray("1"));
}

TEST_F(OptionsTest, PairsRunToTheEndWhateverTheCountSays) {
    // A count of 1 does not stop the reading after the first pair. It acts as a minimum: more
    // pairs are taken, while fewer refuse the record.
    EXPECT_TRUE(receive({{"a", "1"}, {"b", "2"}, {"c", "3"}}, 1));
    EXPECT_EQ(list.count(), 3);
}

TEST_F(OptionsTest, ClientNameAndIpFillTheirFields) {
    EXPECT_TRUE(receive({{"client_ip", "10.0.0.7"}, {"client_name", "me"}}));
    EXPECT_EQ(rig.settings.get(S::curip), "10.0.0.7");
    EXPECT_EQ(rig.settings.get(S::curclientname), "me");
}

struct FlagCase {
    QByteArray value;
    std::optional<bool> ticked;  // nullopt: the message fails at this pair
};

TEST_F(OptionsTest, BooleanOptionsTickTheirBoxes) {
    // Words are accepted in upper or lower case. Numbers tick the box when they are not zero,
    // which includes -1 and 0.5, and "0.0" unticks it. Text that is only partly a word or a
    // number, such as "truee" or "1a", fails, as does an empty value.
    const FlagCase cases[] = {
        {"true", true},  {"TRUE", true},  {"False", false},  {"0", false},     {"1", true},
        {"2", true},     {"-1", true},    {"0.0", false},    {"0.5", true},    {"yes", std::nullopt},
        {"", std::nullopt}, {"truee", std::nullopt}, {"1a", std::nullopt},
    };
    for (const FlagCase& c : cases) {
        list.clear();
        // Starts from the opposite of the expected result, so a box that was not touched is
        // noticed. For a value that must fail this gives true, which has to survive.
        rig.settings.set(S::eovernet, !c.ticked.value_or(false));
        // The pair behind the flag shows whether the rest of the record was taken as well.
        const bool ok = receive({{"enable_overnet", c.value}, {"after", "z"}});
        EXPECT_EQ(ok, c.ticked.has_value()) << c.value.constData();
        if (c.ticked) {
            // The row shows the value as the core wrote it.
            EXPECT_EQ(list.text(0, 1), QString::fromLatin1(c.value)) << c.value.constData();
            EXPECT_GE(list.findRow("after"), 0) << c.value.constData();
            EXPECT_EQ(rig.settings.get(S::eovernet), *c.ticked) << c.value.constData();
        } else {
            // A value that does not convert refuses the whole record.
            EXPECT_EQ(list.count(), 0) << c.value.constData();
            EXPECT_TRUE(rig.settings.get(S::eovernet)) << "left as it was: " << c.value.constData();
        }
    }
}

TEST_F(OptionsTest, EveryBooleanOptionReachesItsBox) {
    const std::pair<const char*, SettingKey<bool>> map[] = {
        {"enable_donkey", S::edonkey},       {"enable_overnet", S::eovernet},
        {"overnet_search_keyword", S::overnet_keywords}, {"enable_opennap", S::eopennap},
        {"enable_soulseek", S::esoulseek},   {"enable_gnutella", S::egnutella},
        {"enable_directconnect", S::edc},    {"enable_bittorrent", S::ebittorrent},
        {"enable_fasttrack", S::efasttrack}, {"auto_commit", S::autocommit},
    };
    Pairs all;
    for (const auto& [option, box] : map) all.append(std::pair<QByteArray, QByteArray>(option, "true"));
    // Placed last and false, so that if it reached the Gnutella box it would undo the true from
    // enable_gnutella and the loop below would notice.
    all.append(std::pair<QByteArray, QByteArray>("enable_limewire", "false"));  // not a box of its own
    EXPECT_TRUE(receive(all));
    for (const auto& [option, box] : map) EXPECT_TRUE(rig.settings.get(box)) << option;
}

TEST_F(OptionsTest, NumberThatIsNotAnIntegerRefusesTheWholeRecord) {
    rig.settings.set(S::maxcon, 77);
    EXPECT_FALSE(receive({{"before", "b"}, {"max_opened_connections", "abc"}, {"after", "a"}}));
    EXPECT_EQ(rig.settings.get(S::maxcon), 77);
    // Even "before", which precedes the bad value, has no row: a failure anywhere in the record
    // keeps all its pairs out.
    EXPECT_EQ(list.count(), 0);

    EXPECT_TRUE(receive({{"max_opened_connections", "250"}, {"max_hard_upload_rate", "-3"}}));
    EXPECT_EQ(rig.settings.get(S::maxcon), 250);
    EXPECT_EQ(rig.settings.get(S::maxupload), -3);
    // A fraction is refused here, unlike for the boolean options, and so is the next value, a
    // whole number too large for 32 bits. The -3 set before stays.
    EXPECT_FALSE(receive({{"max_hard_upload_rate", "1.5"}}));
    EXPECT_FALSE(receive({{"max_hard_upload_rate", "99999999999"}}));
    EXPECT_EQ(rig.settings.get(S::maxupload), -3);
    // Counts records, not pairs: "abc", "1.5" and "99999999999" were each refused once.
    EXPECT_EQ(rig.dispatcher.rejectedCount(), 3);
}

TEST_F(OptionsTest, FewerPairsThanTheCountIsARecordCutShort) {
    // Three pairs are announced and two follow. Both are complete and still neither is taken.
    EXPECT_FALSE(receive({{"a", "1"}, {"client_name", "me"}}, 3));
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(rig.dispatcher.rejectedCount(), 1);
}

TEST_F(OptionsTest, SendSettingsSendsThirteenOptionsInOrder) {
    rig.settings.set(S::curclientname, "myname");
    rig.settings.set(S::edonkey, true);
    rig.settings.set(S::autocommit, false);
    rig.settings.set(S::eopennap, false);
    rig.settings.set(S::esoulseek, true);
    // This box goes out under the name enable_limewire, although the core's enable_gnutella is
    // what fills it.
    rig.settings.set(S::egnutella, true);
    rig.settings.set(S::edc, false);
    rig.settings.set(S::ebittorrent, true);
    rig.settings.set(S::efasttrack, false);
    rig.settings.set(S::overnet_keywords, true);
    rig.settings.set(S::eovernet, false);
    rig.settings.set(S::maxupload, 0);
    // Negative numbers and zero are sent as they are, without being raised to some lowest value.
    rig.settings.set(S::maxcon, -12);
    rig.settings.setEnabled(S::edc, false);  // disabled boxes are sent like the others
    options.sendSettingsToCore();
    EXPECT_EQ(rig.sender.sent, (QList<SentPacket>{
                                   setOption("client_name", "myname"),
                                   setOption("enable_donkey", "True"),
                                   setOption("auto_commit", "False"),
                                   setOption("enable_opennap", "False"),
                                   setOption("enable_soulseek", "True"),
                                   setOption("enable_limewire", "True"),
                                   setOption("enable_directconnect", "False"),
                                   setOption("enable_bittorrent", "True"),
                                   setOption("enable_fasttrack", "False"),
                                   setOption("overnet_search_keyword", "True"),
                                   setOption("enable_overnet", "False"),
                                   setOption("max_hard_upload_rate", "0"),
                                   setOption("max_opened_connections", "-12"),
                               }));
}

TEST_F(OptionsTest, ClientNameGoesBackAsTheCoreSentIt) {
    EXPECT_TRUE(receive({{"client_name", "caf\xe9"}}));  // not UTF-8
    options.sendSettingsToCore();
    // The setting holds the name as text, and encoding that as UTF-8 would give c3 a9. As long as
    // the name is unchanged, the byte e9 the core sent goes back instead.
    EXPECT_EQ(rig.sender.sent.value(0), setOption("client_name", "caf\xe9"));
    rig.sender.sent.clear();
    // A changed name no longer matches what the core sent, so it goes out as UTF-8.
    rig.settings.set(S::curclientname, QString::fromUtf8("caf\xc3\xa9!"));
    options.sendSettingsToCore();
    EXPECT_EQ(rig.sender.sent.value(0), setOption("client_name", "caf\xc3\xa9!"));
}

TEST_F(OptionsTest, EditMenuNamesTheSelectedOption) {
    EXPECT_TRUE(receive({{"max_hard_upload_rate", "20"}, {"client_name", "me"}}));
    EXPECT_FALSE(options.editItemEnabled());
    EXPECT_EQ(options.editItemText(), "-- nothing selected --");
    // Without a selected row not even the question is asked.
    options.editSelectedOption();
    EXPECT_TRUE(rig.prompter.questions.isEmpty());
    list.selectRow(1);
    EXPECT_TRUE(options.editItemEnabled());
    EXPECT_EQ(options.editItemText(), "Edit value of client_name");
}

struct EditCase {
    const char* name;
    // nullopt is a cancelled question, as opposed to an empty answer.
    std::optional<QString> answer;
    QList<SentPacket> sent;
};

TEST_F(OptionsTest, EditSendsTheAnswerButNeverAnEmptyOne) {
    EXPECT_TRUE(receive({{"client_name", "me"}, {"empty", ""}, {"raw", "v\xe9"}}));
    // The two ways of giving no new value differ: an empty answer sends nothing, while cancelling
    // sends the present value again.
    const EditCase cases[] = {
        {"answered", QString("you"), {setOption("client_name", "you")}},
        {"empty answer", QString(""), {}},
        {"cancel resends", std::nullopt, {setOption("client_name", "me")}},
    };
    list.selectRow(0);
    for (const EditCase& c : cases) {
        rig.sender.sent.clear();
        rig.prompter.questions.clear();
        rig.prompter.textAnswers = {c.answer};
        options.editSelectedOption();
        EXPECT_EQ(rig.prompter.questions, QStringList{"Edit value of client_name"}) << c.name;
        EXPECT_EQ(rig.sender.sent, c.sent) << c.name;
        // Sending does not change the row; a new value shows when the core reports it back.
        EXPECT_EQ(list.text(0, 1), "me") << "the row waits for the core: " << c.name;
    }
    // Cancel on an empty value sends nothing; an unchanged value goes back as its bytes.
    list.clearSelection();
    list.selectRow(1);
    rig.sender.sent.clear();
    options.editSelectedOption();
    EXPECT_TRUE(rig.sender.sent.isEmpty());
    list.clearSelection();
    list.selectRow(2);
    options.editSelectedOption();
    // The value went through the question as text and still returns as the byte e9, not as its
    // UTF-8 form.
    EXPECT_EQ(rig.sender.sent, QList<SentPacket>{setOption("raw", "v\xe9")});
}

TEST_F(OptionsTest, DisconnectEmptiesTheListAndResetsTheBasicCorePage) {
    EXPECT_TRUE(receive({{"client_name", "me"}, {"client_ip", "1.2.3.4"}, {"enable_donkey", "true"},
                         {"enable_bittorrent", "true"}, {"max_opened_connections", "300"},
                         {"auto_commit", "true"}}));
    // Enabled first, so that the check further down proves that the disconnect disables them.
    for (const NetworkBox& box : NetworkBoxes) rig.settings.setEnabled(box.setting, true);
    rig.hooks.runDisconnected();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(rig.settings.get(S::curclientname), "??");
    EXPECT_EQ(rig.settings.get(S::curip), "??");
    for (const NetworkBox& box : NetworkBoxes) {
        EXPECT_FALSE(rig.settings.get(box.setting)) << box.caption;
        EXPECT_FALSE(rig.settings.isEnabled(box.setting)) << box.caption;
    }
    // The disconnect resets the name, the address and the network boxes. The connection limit and
    // auto commit are left at what the core last sent.
    EXPECT_EQ(rig.settings.get(S::maxcon), 300);
    EXPECT_TRUE(rig.settings.get(S::autocommit));
}

TEST(CoreOptionsOverTheWire, SendSettingsReachesTheCoreInOrder) {
    test::ProgramOnCore wired;
    ASSERT_TRUE(wired.build());
    fakecore::FakeCore& core = wired.core;
    Program& program = *wired.program;
    // Sending settings is offered only once there is a connection; the same check is made again
    // after connecting.
    EXPECT_FALSE(program.shell().sendSettingsEnabled());
    program.connection().connectToCore();
    // Waits for the first two packets of the new connection, so that they are in before the list
    // is cleared and do not mix with the options counted later.
    ASSERT_TRUE(test::waitUntil([&] { return core.received().size() >= 2; }));
    EXPECT_TRUE(program.shell().sendSettingsEnabled());
    core.send(1, optionsPayload({{"client_name", "core"}, {"enable_gnutella", "true"}, {"max_opened_connections", "9"}}));
    // The limit stands in the last pair, so its arrival serves as the sign that the message has
    // been handled.
    ASSERT_TRUE(test::waitUntil([&] { return program.settings().get(S::maxcon) == 9; }));
    core.clearReceived();
    program.coreOptions().sendSettingsToCore();
    // The packets come in over time, so the test waits for thirteen; the comparison of names below
    // would also notice one too many.
    ASSERT_TRUE(test::waitUntil([&] { return core.received().size() >= 13; }));
    QList<QByteArray> names;
    for (const fakecore::Packet& p : core.received()) {
        EXPECT_EQ(p.opcode, 28);
        WireReader in(p.payload);
        // Reads the name alone; two of the values are compared through whole payloads at the end.
        names << in.string();
    }
    EXPECT_EQ(names, (QList<QByteArray>{"client_name", "enable_donkey", "auto_commit", "enable_opennap",
                                        "enable_soulseek", "enable_limewire", "enable_directconnect",
                                        "enable_bittorrent", "enable_fasttrack", "overnet_search_keyword",
                                        "enable_overnet", "max_hard_upload_rate", "max_opened_connections"}));
    // Index 5 is enable_limewire, and its True comes from the enable_gnutella that the core sent
    // above.
    EXPECT_EQ(core.received().at(5).payload, setOption("enable_limewire", "True").payload);
    EXPECT_EQ(core.received().at(0).payload, setOption("client_name", "core").payload);
}
