// The simulator's lively demo core: reproducible from its seed, and a program that logs
// in to it sees a believable state that keeps moving: downloads progress and complete,
// a friend writes, uploads go on, searches are answered.

#include "chat/chats.h"
#include "downloads/link_fixture.h"
#include "fakecore/demo_core.h"
#include "search/result_list.h"
#include "search/search_query.h"
#include "search/searches.h"
#include "servers/servers.h"
#include "uploads/uploads.h"

#include <QSignalSpy>

namespace torvane::test {
namespace {

using fakecore::DemoCore;

TEST(DemoCore, TheSameSeedGivesTheSameBytesSecondBySecond) {
    DemoCore a(5), b(5), other(6);
    EXPECT_EQ(a.login(), b.login());
    EXPECT_NE(a.login(), other.login());
    for (int s = 0; s < 45; ++s) {
        const QByteArray bytes = a.second();
        ASSERT_EQ(bytes, b.second()) << "second " << s + 1;
        EXPECT_FALSE(bytes.isEmpty());
    }
    // Every 15 seconds one completes and a new one takes its place.
    EXPECT_EQ(a.completedDownloads(), 3);
    EXPECT_EQ(a.runningDownloads(), 40);
}

TEST(DemoCore, SearchAnswersNeedAReadableQuery) {
    DemoCore core;
    const QByteArray leaf = QueryLeaf(query_node::Keywords, "sintel");
    struct Case {
        const char* what;
        QByteArray payload;
        bool answered;
    } cases[] = {
        {"keywords alone", WireWriter().int32(1).raw(leaf).int32(2000).int32(1).take(), true},
        {"and-node of media and keywords",
         WireWriter().int32(2).int8(query_node::And).int16(2).raw(QueryLeaf(query_node::Media, "Video")).raw(leaf).take(),
         true},
        {"cut short", WireWriter().int32(3).int8(query_node::Keywords).int16(0).int16(50).take(), false},
        {"no keywords", WireWriter().int32(4).raw(QueryLeaf(query_node::Media, "Video")).take(), false},
        {"empty", QByteArray(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray answer = core.answerSearch(c.payload);
        EXPECT_EQ(!answer.isEmpty(), c.answered);
    }
}

class DemoOnProgram : public ::testing::Test, protected LinkedProgram {
protected:
    void SetUp() override { ASSERT_TRUE(start()); }
    DemoCore demo{3};
};

TEST_F(DemoOnProgram, AProgramSeesABelievableStateThatKeepsMoving) {
    QSignalSpy completed(&downloads(), &Downloads::downloadCompleted);
    core.sendRaw(demo.login());
    ASSERT_TRUE(waitUntil([&] { return program->uploads().uploadlist().count() == DemoCore::SharedFiles; }));
    ReportList& running = list("dllist");
    ASSERT_EQ(running.count(), 40);  // the paused ones (every 10th) too
    ASSERT_EQ(program->downloads().files().count(), 40);
    EXPECT_EQ(program->servers().table().count(), 300);
    EXPECT_GE(program->servers().list().count(), 5);  // the ones it is on or going to
    for (int r = 0; r < running.count(); ++r) {
        EXPECT_FALSE(running.text(r, DlFilename).startsWith("bigcore-")) << running.text(r, DlFilename).toStdString();
    }
    const file_info* first = program->downloads().files().find(1);
    ASSERT_NE(first, nullptr);
    const quint32 before = first->downloaded;

    // Half a minute and a bit, second by second.
    for (int s = 0; s < 31; ++s) core.sendRaw(demo.second());
    ASSERT_TRUE(settle());
    EXPECT_EQ(completed.size(), 2);
    EXPECT_EQ(list("downloaded").count(), 2);
    EXPECT_GT(program->downloads().files().find(1)->downloaded, before);
    // A friend wrote at 5 and 25 seconds.
    ASSERT_EQ(program->chats().table().count(), 2);
    EXPECT_FALSE(program->chats().table().at(0).lines.isEmpty());
    EXPECT_TRUE(program->chats().table().at(0).nameKnown);
    EXPECT_TRUE(program->console().lines().join('\n').contains("Download complete: "));

    // The program searches; the core answers with results named after the words.
    SearchInput input;
    input.keywords = QStringLiteral("night owl");
    ASSERT_EQ(program->searches().start(input).outcome, SearchStart::Sent);
    ASSERT_TRUE(waitUntil([&] { return !core.receivedWith(opcode::StartSearch).isEmpty(); }));
    core.sendRaw(demo.answerSearch(core.receivedWith(opcode::StartSearch).first().payload));
    ReportList& results = program->resultList().searchresult();
    ASSERT_TRUE(waitUntil([&] { return results.count() == DemoCore::ResultsPerSearch; }));
    for (int r = 0; r < results.count(); ++r)
        EXPECT_TRUE(results.text(r, 2).startsWith("night owl")) << results.text(r, 2).toStdString();
}

}  // namespace
}  // namespace torvane::test
