// What the running instance does with each kind of link: texts, messages to the core and
// the link manager, including the look-up of an fha host.

#include "foundation/prompter.h"
#include "foundation/text/raw_text.h"
#include "links/link_handler.h"
#include "links/link_kind.h"
#include "links/link_manager_list.h"
#include "links/link_test_support.h"
#include "protocol/commands.h"
#include "support/scripted_prompter.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace torvane;
using test::RecordingCore;
using test::WireString;

namespace {

// Wires a real LinkHandler and LinkManagerList to a recording core. A link handed to the handler
// can leave traces in four places: the messages in core.sent, the entries of the manager, the
// console lines and the status bar texts. Tests set sendEd2k and core.connected first, then call
// HandleLink and compare those places. Fha links end later, on a signal, so they go through boot()
// when the test needs the outcome.
struct HandlerRig {
    RecordingCore core;
    LinkManagerList manager;
    QStringList console;
    QStringList status;
    bool sendEd2k = true;
    // Declared last because it is built from core and manager and its callbacks use the lists and
    // the flag above. Members are destroyed in reverse order, so the handler goes first and its
    // callbacks never outlive what they write to.
    LinkHandler handler{core, manager,
                        {[this](const QString& l) { console << l; }, [this](const QString& s) { status << s; },
                         [this] { return sendEd2k; }}};

    // The opcode and payload expected in core.sent for a link passed on as AddLink; command() does
    // the same for a console command.
    QPair<quint16, QByteArray> addLink(const QByteArray& link) { return {opcode::AddLink, WireString(link)}; }
    QPair<quint16, QByteArray> command(const QByteArray& line) { return {opcode::ConsoleCommand, WireString(line)}; }

    // Handles an fha link and waits for its look-up to end.
    bool boot(const QByteArray& link) {
        bool done = false;
        // Connected before HandleLink, so that a look-up that ends at once is still noticed.
        auto c = QObject::connect(&handler, &LinkHandler::bootLinkDone, [&] { done = true; });
        handler.HandleLink(FhaBootLink, link);
        const bool ended = test::waitUntil([&] { return done; }, 10000);
        // The lambda writes to the local variable done. After a timeout the look-up may still
        // finish, so the connection must be gone before this function returns.
        QObject::disconnect(c);
        return ended;
    }
};

}  // namespace

TEST(HandleLink, FileAndServerLinks) {
    struct Case {
        const char* name;
        bool sendEd2k;
        bool connected;
        qint32 kind;
        // The link as it arrives. Where a file link has encoded bars, the line, the sent message
        // and the kept entry all carry the decoded text instead.
        QByteArray link;
        QString line;  // console and, when status is set, the status bar
        bool status;
        bool sent;     // AddLink with the link
        bool kept;     // appended to the link manager
    };
    const QByteArray file = "ED2K://|File|A b.avi|100|0123456789ABCDEF0123456789ABCDEF|";
    const QByteArray server = "ed2k://|server|1.2.3.4|4661|";
    // A message on the link port found by fuzzing: kind 1 and these bytes went into the
    // link manager, and default.lst gave them back as two entries.
    const QByteArray fuzzed("\x0a\xfb\xff\xff\xff\xff\xff\x00\xff", 9);
    const QString refused = "Error!: Could not handle ed2k/fha link: ";
    // A CR or LF anywhere in a link refuses it before it reaches the core or the manager, for
    // server links too. Otherwise a file link goes to the core only when sendEd2k is set and the
    // core is connected, and is kept in the manager in the other cases. A server link ignores both
    // settings and is sent even while not connected. Kinds 0 and 7 match no known link and give
    // only the error line.
    const Case cases[] = {
        {"file with a line feed", false, false, Ed2kFileLink, fuzzed, refused + DisplayText(fuzzed), false, false, false},
        {"file with CR LF to core", true, true, Ed2kFileLink, "ed2k://|file|a\r\nb|1|AB|",
         refused + "ed2k://|file|a\r\nb|1|AB|", false, false, false},
        {"server with a carriage return", true, true, Ed2kServerLink, "ed2k://|server|1.2.3.4|4661|\r",
         refused + "ed2k://|server|1.2.3.4|4661|\r", false, false, false},
        {"encoded bars and a line feed", false, true, Ed2kFileLink, "ed2k://%7Cfile%7Ca%7C1%7CAB%7C\n",
         refused + "ed2k://|file|a|1|AB|\n", false, false, false},
        {"file to core", true, true, Ed2kFileLink, file, "Downloading: " + QString(file), true, true, false},
        {"file to manager", false, true, Ed2kFileLink, file, "Adding to Linkmanager: " + QString(file), true, false, true},
        {"file while not connected", true, false, Ed2kFileLink, file,
         "Not connected to the core, keeping link in Linkmanager: " + QString(file), true, false, true},
        {"server", false, true, Ed2kServerLink, server, "Adding server: " + QString(server), true, true, false},
        {"server while not connected", true, false, Ed2kServerLink, server, "Adding server: " + QString(server), true,
         true, false},
        {"unknown kind", true, true, 7, file, "Error!: Could not handle ed2k/fha link: " + QString(file), false, false,
         false},
        {"kind 0 empty link", true, true, 0, "", "Error!: Could not handle ed2k/fha link: ", false, false, false},
        {"file with encoded bars", true, true, Ed2kFileLink, "ed2k://%7Cfile%7Ca.avi%7C1%7CAB%7C",
         "Downloading: ed2k://|file|a.avi|1|AB|", true, true, false},
    };
    for (const Case& c : cases) {
        // A new rig for each row, since the handler's effects add up in the lists.
        HandlerRig rig;
        rig.sendEd2k = c.sendEd2k;
        rig.core.connected = c.connected;
        rig.handler.HandleLink(c.kind, c.link);
        // Mirrors the decoding the handler applies to file links, so the checks below compare with
        // the text that is really sent or kept.
        const QByteArray link = c.kind == Ed2kFileLink ? DecodeEncodedBars(c.link) : c.link;
        EXPECT_EQ(rig.console, QStringList{c.line}) << c.name;
        // Refusals appear on the console alone; a link that is accepted shows the same line in
        // both places.
        EXPECT_EQ(rig.status, c.status ? QStringList{c.line} : QStringList{}) << c.name;
        EXPECT_EQ(rig.core.sent, c.sent ? decltype(rig.core.sent){rig.addLink(link)} : decltype(rig.core.sent){})
            << c.name;
        EXPECT_EQ(rig.manager.links(), c.kept ? QList<QByteArray>{link} : QList<QByteArray>{}) << c.name;
    }
}

// Three links are handled but only two are kept. The second is byte for byte the first and is
// dropped without a console or status line, while the third differs in the case of one letter and
// counts as new.
TEST(HandleLink, LinkManagerKeepsEachLinkOnceLetterCaseCounts) {
    HandlerRig rig;
    rig.sendEd2k = false;
    rig.handler.HandleLink(Ed2kFileLink, "ed2k://|file|a|1|h|");
    rig.handler.HandleLink(Ed2kFileLink, "ed2k://|file|a|1|h|");
    rig.handler.HandleLink(Ed2kFileLink, "ed2k://|file|A|1|h|");
    EXPECT_EQ(rig.manager.links(), (QList<QByteArray>{"ed2k://|file|a|1|h|", "ed2k://|file|A|1|h|"}));
    EXPECT_EQ(rig.console.size(), 2);
    EXPECT_EQ(rig.status.size(), 2);
    EXPECT_TRUE(rig.core.sent.isEmpty());
}

TEST(HandleLink, BootLinkWithBadPortOrHostSendsNothing) {
    struct Case {
        QByteArray link;
        QString line;
        QString status;
    };
    // The first four rows fail on the port: no closing bar, a space inside, a letter, and 70000,
    // which is above 65535. They give the general error on the console and leave the status bar
    // alone. The last row has a valid port but a host name with characters that are not allowed,
    // so it gets the look-up failure text and a shorter one in the status bar.
    const Case cases[] = {
        {"fha://|boot|127.0.0.1|4662", "Error!: Could not handle ed2k/fha link: fha://|boot|127.0.0.1|4662", ""},
        {"fha://|boot|127.0.0.1|46 62|", "Error!: Could not handle ed2k/fha link: fha://|boot|127.0.0.1|46 62|", ""},
        {"fha://|boot|127.0.0.1|x|", "Error!: Could not handle ed2k/fha link: fha://|boot|127.0.0.1|x|", ""},
        {"fha://|boot|127.0.0.1|70000|", "Error!: Could not handle ed2k/fha link: fha://|boot|127.0.0.1|70000|", ""},
        {"fha://|boot|bad_host;x|4662|",
         "Adding Overnet peer: fha://|boot|bad_host;x|4662| faild! (could not lookup hostname)",
         "Adding Overnet peer: fha://|boot|bad_host;x|4662| faild!"},
    };
    for (const Case& c : cases) {
        HandlerRig rig;
        rig.handler.HandleLink(FhaBootLink, c.link);
        EXPECT_EQ(rig.console, QStringList{c.line}) << c.link.constData();
        EXPECT_EQ(rig.status, c.status.isEmpty() ? QStringList{} : QStringList{c.status}) << c.link.constData();
        EXPECT_TRUE(rig.core.sent.isEmpty()) << c.link.constData();
        // Checked right after HandleLink without running the event loop, so neither kind of
        // failure leaves a look-up behind.
        EXPECT_EQ(rig.handler.runningLookups(), 0);
    }
}

TEST(HandleLink, BootLinkWhoseHostAnswersSendsTheBootCommand) {
    HandlerRig rig;
    // The TCP probe connects to the port named in the link, so a plain listening server is enough
    // and the test does not depend on ping sockets.
    rig.handler.setEcho(EchoMethod::TcpConnect, 5000);
    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost));
    const QByteArray port = QByteArray::number(peer.serverPort());
    // Encoded bars and a host name together: the texts show the link decoded but still with
    // localhost, while the boot command carries the address that answered, 127.0.0.1.
    const QByteArray link = "fha://%7Cboot%7Clocalhost%7C" + port + "%7C";
    const QString shown = "fha://|boot|localhost|" + port + "|";
    ASSERT_TRUE(rig.boot(link));
    EXPECT_EQ(rig.console, QStringList{"Adding Overnet peer: " + shown + "( boot 127.0.0.1 " + port + ")"});
    EXPECT_EQ(rig.status, QStringList{"Adding Overnet peer: " + shown});
    EXPECT_EQ(rig.core.sent, decltype(rig.core.sent){rig.command("boot 127.0.0.1 " + port)});
    // By the time bootLinkDone has been seen, the look-up no longer counts towards the cap.
    EXPECT_EQ(rig.handler.runningLookups(), 0);
}

TEST(HandleLink, BootLinkWhoseHostIsSilentFails) {
    HandlerRig rig;
    // The 300 ms limit lies far below the 10 seconds boot() waits, so the failure comes from the
    // probe's limit and not from the wait.
    rig.handler.setEcho(EchoMethod::TcpConnect, 300);
    test::SilentPort silent;
    const QByteArray link = "fha://|boot|127.0.0.1|" + QByteArray::number(silent.port()) + "|";
    ASSERT_TRUE(rig.boot(link));
    EXPECT_EQ(rig.console, QStringList{"Adding Overnet peer: " + QString(link) + " faild! (could not lookup hostname)"});
    EXPECT_EQ(rig.status, QStringList{"Adding Overnet peer: " + QString(link) + " faild!"});
    EXPECT_TRUE(rig.core.sent.isEmpty());
}

TEST(HandleLink, HandlerGoneWhileLookingUpStopsCleanly) {
    // Held by pointer so that the whole rig can be destroyed in the middle of a look-up.
    auto rig = std::make_unique<HandlerRig>();
    rig->handler.setEcho(EchoMethod::TcpConnect, 5000);
    test::SilentPort silent;
    rig->handler.HandleLink(FhaBootLink, "fha://|boot|127.0.0.1|" + QByteArray::number(silent.port()) + "|");
    EXPECT_EQ(rig->handler.runningLookups(), 1);
    // Stops the look-up thread without waiting out the limit; nothing is delivered later.
    rig.reset();
    // Gives events still queued for the destroyed handler a chance to run; the test passes if
    // nothing touches the rig that is gone.
    QCoreApplication::processEvents();
}

TEST(HandleLink, LookupsBeyondTheCapFailAtOnce) {
    HandlerRig rig;
    // With a minute per look-up and a silent peer, none of them can end and free a place while the
    // loop below fills the cap.
    rig.handler.setEcho(EchoMethod::TcpConnect, 60000);
    test::SilentPort silent;
    const QByteArray link = "fha://|boot|127.0.0.1|" + QByteArray::number(silent.port()) + "|";
    for (int i = 0; i < LinkHandler::MaxLookups; ++i) rig.handler.HandleLink(FhaBootLink, link);
    EXPECT_EQ(rig.handler.runningLookups(), LinkHandler::MaxLookups);
    // A look-up prints nothing when it starts; its line comes with the outcome.
    EXPECT_TRUE(rig.console.isEmpty());
    rig.handler.HandleLink(FhaBootLink, link);
    // The link beyond the cap is neither queued nor ignored: its failure is on the console as soon
    // as HandleLink returns, with the same text as a host that cannot be found.
    EXPECT_EQ(rig.console, QStringList{"Adding Overnet peer: " + QString(link) + " faild! (could not lookup hostname)"});
    EXPECT_TRUE(rig.core.sent.isEmpty());
}

TEST(CommandsMenu, InputBoxesHandTheTextToTheCore) {
    struct Case {
        const char* name;
        bool manual;  // "Manual add ed2k url", else "Add server.met from url"
        // std::nullopt is a cancelled box and an empty string is one confirmed without text.
        // Neither sends anything.
        std::optional<QString> answer;
        QStringList console;
        decltype(RecordingCore::sent) sent;
    };
    // The manual box does not check what kind of link it got: "hello" goes out as AddLink and is
    // announced on the console. The server.met box instead puts the address behind "add_url
    // server.met " in a console command and prints no line of its own.
    const Case cases[] = {
        {"word", true, QString("hello"), {"Sending ed2k url to core: hello"}, {{opcode::AddLink, WireString("hello")}}},
        {"cancelled", true, std::nullopt, {}, {}},
        {"empty", true, QString(), {}, {}},
        {"server.met", false, QString("http://x/server.met"), {},
         {{opcode::ConsoleCommand, WireString("add_url server.met http://x/server.met")}}},
        {"server.met cancelled", false, std::nullopt, {}, {}},
    };
    for (const Case& c : cases) {
        HandlerRig rig;
        test::ScriptedPrompter prompter;
        prompter.textAnswers << c.answer;
        if (c.manual) rig.handler.ManualAddEd2kUrl(prompter);
        else rig.handler.AddServerMetFromUrl(prompter);
        // The question must be asked exactly once, also in the rows where the answer leads to
        // nothing.
        EXPECT_EQ(prompter.questions, QStringList{c.manual ? "Please insert ed2k url (file or server link) here:"
                                                           : "Please insert url to server.met here."})
            << c.name;
        EXPECT_EQ(rig.console, c.console) << c.name;
        EXPECT_EQ(rig.core.sent, c.sent) << c.name;
    }
}
