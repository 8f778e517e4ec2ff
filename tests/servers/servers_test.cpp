// The servers of a connection through the simulated core: rows for active servers, the
// scratch file, show-all, countries and the list's commands.

#include "foundation/report_list/report_list.h"
#include "foundation/wire/wire_codec.h"
#include "protocol/commands.h"
#include "servers/servers.h"
#include "servers/fake_whois.h"
#include "settings/settings.h"
#include "support/program_on_core.h"
#include "support/recorded.h"
#include "support/test_support.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace torvane {
namespace {

using test::waitUntil;

QByteArray serverInfo(qint32 num, int state, QByteArrayView address = "10.0.0.1", qint32 score = 25) {
    WireWriter w;
    w.int32(num).int32(1).int8(0).ipv4(address).int16(4661).int32(score).int16(0);
    w.int32(100 + num).int32(2000 + num).int8(quint8(state)).string("Srv" + QByteArray::number(num)).string("Fast server");
    return w.take();
}
QByteArray serverState(qint32 num, int state) { return WireWriter().int32(num).int8(quint8(state)).take(); }

class ServersTest : public ::testing::Test, public test::ProgramOnCore {
protected:
    void SetUp() override {
        ASSERT_TRUE(build());
        const QString whois = QStringLiteral("127.0.0.1:%1").arg(registry.endpoint().port);
        for (auto key : {S::whoisripe, S::whoisapnic, S::whoisarin, S::whoisarin2}) program->settings().set(key, whois);
        program->settings().set(S::displayflags, false);
        servers = &program->servers();
        program->connection().connectToCore();
        ASSERT_TRUE(waitUntil([&] { return core.received().size() >= 2; }));
    }
    void TearDown() override { program->connection().disconnectFromCore(); }
    ReportList& list() { return servers->list(); }
    // Sends a marker state for a server nobody uses and waits until it is stored: what
    // was sent before has been handled.
    void settle() {
        const qint32 marker = 999000 + ++marks;
        core.send(opcode::ServerState, serverState(marker, 0));
        ASSERT_TRUE(waitUntil([&] { return servers->table().find(marker) != nullptr; }));
    }
    QStringList ids() const {
        QStringList out;
        ReportList& l = servers->list();
        for (int r = 0; r < l.count(); ++r) out << l.text(r, SvId);
        return out;
    }

    QStringList lookups;  // queries the registry saw
    test::FakeWhois registry{"whois", lookups};
    Servers* servers = nullptr;
    int marks = 0;
};

TEST_F(ServersTest, ActiveServersHaveRowsAndTheirCells) {
    core.send(opcode::ServerInfo, serverInfo(1, 4));
    core.send(opcode::ServerInfo, serverInfo(2, 0));  // stored, no row
    core.send(opcode::ServerInfo, serverInfo(3, 1, "192.168.7.9"));
    settle();
    EXPECT_EQ(ids(), (QStringList{"1", "3"}));
    EXPECT_EQ(list().rowTexts(0),
              (QStringList{"1", "", "", "10.0.0.1:4661", "Connected", "101", "2001", "Srv1[Fast server - Score: 25]"}));
    EXPECT_EQ(list().text(1, SvState), "Connecting");
    EXPECT_EQ(servers->connectedCount(), 1);

    // Server 2 comes up, server 1 falls back: rows follow.
    core.send(opcode::ServerState, serverState(2, 4));
    core.send(opcode::ServerState, serverState(1, 0));
    settle();
    EXPECT_EQ(ids(), (QStringList{"3", "2"}));
    EXPECT_EQ(list().text(1, SvInfo), "Srv2[Fast server - Score: 25]");  // partial update kept the rest
    EXPECT_EQ(servers->connectedCount(), 1);

    // State 7: row and entry go; a later ServerInfo makes a fresh record at the end.
    const qint64 before = servers->table().find(2)->position;
    core.send(opcode::ServerState, serverState(2, 7));
    settle();
    EXPECT_FALSE(servers->table().find(2));
    EXPECT_EQ(ids(), QStringList{"3"});
    core.send(opcode::ServerInfo, serverInfo(2, 4));
    settle();
    EXPECT_GT(servers->table().find(2)->position, before);
}

TEST_F(ServersTest, ScratchFileIsPrivateAndGoneAfterDisconnect) {
    for (int n = 1; n <= 5; ++n) core.send(opcode::ServerInfo, serverInfo(n, n % 2 ? 4 : 0));
    settle();
    const QString path = servers->scratchPath();
    // Five servers and the marker, written by the file's thread.
    EXPECT_TRUE(waitUntil([&] { return QFileInfo(path).size() == 6 * 819; })) << QFileInfo(path).size();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    program->connection().disconnectFromCore();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(servers->table().count(), 0);
    EXPECT_EQ(list().count(), 0);
}

TEST_F(ServersTest, ShowAllCountsAndListsEveryServer) {
    for (int n = 1; n <= 3; ++n) core.send(opcode::ServerInfo, serverInfo(n, n == 2 ? 4 : 0));
    settle();  // four entries with the marker
    QStringList progress;
    QList<bool> running;
    QObject::connect(servers, &Servers::rebuildProgress, [&](const QString& t) { progress << t; });
    QObject::connect(servers, &Servers::rebuildingChanged, [&](bool on) { running << on; });
    servers->toggleShowAll();
    ASSERT_TRUE(waitUntil([&] { return !servers->rebuilding(); }));
    EXPECT_EQ(progress, (QStringList{"Updating Serverlist...(1/4)", "Updating Serverlist...(2/4)",
                                     "Updating Serverlist...(3/4)", "Updating Serverlist...(4/4)"}));
    EXPECT_EQ(running, (QList<bool>{true, false}));
    EXPECT_EQ(ids(), (QStringList{"2", "1", "3", "999001"}));  // the active row kept its place

    // A server that falls back keeps a row, deleted and appended again at the end.
    core.send(opcode::ServerState, serverState(2, 0));
    settle();
    EXPECT_EQ(ids(), (QStringList{"1", "3", "999001", "2", "999002"}));

    servers->toggleShowAll();
    ASSERT_TRUE(waitUntil([&] { return !servers->rebuilding(); }));
    EXPECT_TRUE(ids().isEmpty());
    EXPECT_FALSE(servers->showAll());
}

TEST_F(ServersTest, CountriesComeFromTheRegistryOncePerServer) {
    registry.answer("81.2.3.4", "inetnum: 81.2.3.0\ncountry:  DE\n");
    registry.silentTo("82.1.1.1");  // never answers: that server stays at "REQUEST"
    program->settings().set(S::displayflags, true);
    // Connected, but no server needs a country yet: no look-up thread.
    settle();
    EXPECT_FALSE(servers->lookupRunning());
    core.send(opcode::ServerInfo, serverInfo(1, 4, "81.2.3.4"));
    core.send(opcode::ServerInfo, serverInfo(1, 4, "81.2.3.4"));  // repeated: no second look-up
    core.send(opcode::ServerInfo, serverInfo(2, 0));               // inactive: none
    core.send(opcode::ServerInfo, serverInfo(3, 4, "82.1.1.1"));
    settle();
    EXPECT_EQ(list().text(1, SvCountry), "REQUEST");
    EXPECT_TRUE(servers->lookupRunning());
    ASSERT_TRUE(waitUntil([&] { return list().text(0, SvCountry) == "DE"; }));
    EXPECT_EQ(lookups.first(), "whois 81.2.3.4");
    EXPECT_EQ(lookups.count("whois 81.2.3.4"), 1);
    EXPECT_EQ(servers->record(1)->users, 101);  // the rest of the record kept
    EXPECT_EQ(list().text(1, SvCountry), "REQUEST");

    // Disconnecting stops the thread even while a query hangs.
    program->connection().disconnectFromCore();
    EXPECT_FALSE(servers->lookupRunning());
}

TEST_F(ServersTest, CountryResultsApplyInPlace) {
    core.send(opcode::ServerInfo, serverInfo(1, 4));
    settle();
    servers->ApplyServerCountry(1, "de");
    EXPECT_EQ(list().text(0, SvCountry), "de");
    EXPECT_EQ(servers->record(1)->users, 101);

    // A result for a server that has gone makes a record without a state and no row.
    servers->ApplyServerCountry(77, "FR");
    ASSERT_TRUE(servers->record(77));
    EXPECT_TRUE(servers->record(77)->state.isEmpty());
    EXPECT_EQ(list().findRecord(77), -1);
}

TEST_F(ServersTest, MenuCommandsGoOutForSelectedRowsInListOrder) {
    for (int n : {30, 10, 20}) core.send(opcode::ServerInfo, serverInfo(n, 4));
    settle();
    for (int r = 0; r < list().count(); ++r) list().selectRow(r);
    core.clearReceived();
    servers->connectSelected();
    servers->disconnectSelected();
    servers->removeSelected();
    servers->connectMore();
    servers->removeOld();
    ASSERT_TRUE(waitUntil([&] { return core.received().size() >= 11; }));
    QList<QPair<quint16, QByteArray>> got;
    for (const auto& p : core.received()) got << qMakePair(p.opcode, p.payload);
    QList<QPair<quint16, QByteArray>> want;
    for (quint16 op : {opcode::ConnectServer, opcode::DisconnectServer, opcode::RemoveServer})
        for (qint32 n : {30, 10, 20}) want << qMakePair(op, EncodeInt(4, n));
    want << qMakePair(quint16(opcode::ConnectMoreServers), QByteArray())
         << qMakePair(quint16(opcode::RemoveOldServers), QByteArray());
    EXPECT_EQ(got, want);
}

TEST_F(ServersTest, ARealCoresServersAllLand) {
    const auto frames = test::RecordedLoginFrames();
    ASSERT_FALSE(frames.empty());
    int sent = 0;
    for (const auto& f : frames) {
        if (f.opcode != opcode::ServerInfo) continue;
        program->dispatcher().dispatch(f.body);
        ++sent;
    }
    EXPECT_EQ(sent, 20001);
    EXPECT_EQ(servers->table().count(), 20001);
    settle();  // the last images are handed to the file's thread in the next turn
    const qint64 expected = qint64(servers->table().count()) * 819;
    EXPECT_TRUE(waitUntil([&] { return QFileInfo(servers->scratchPath()).size() == expected; }))
        << QFileInfo(servers->scratchPath()).size() << " bytes, not " << expected;
    int active = 0;
    for (int i = 0; i < servers->table().count(); ++i)
        active += servers->record(servers->table().at(i).num)->isActive();
    EXPECT_EQ(list().count(), active);
}

}  // namespace
}  // namespace torvane
