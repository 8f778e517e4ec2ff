/*
 * Runs the country look-up thread against fake whois registries on loopback and checks the results
 * it signals and the queries it sends. A test scripts replies by query text, points a WhoisConfig
 * at the fakes, attaches signal spies to the thread and then queues look-ups by id and address.
 * Results come back through countryFound or lookupFailed, while the fakes write each query to one
 * shared log, which shows the order and number of requests. The table-driven part covers how
 * replies are read and handed on; the single tests cover queue order, failures, the pause after
 * them, the size cap and stopping.
 */
#include "servers/threadgetcountry.h"
#include "servers/whois_reply.h"
#include "support/test_support.h"
#include "fake_whois.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace torvane;
using torvane::test::FakeWhois;

namespace {

// Four registries on loopback; the two ARIN spellings are separate servers here so
// the log shows which spelling was asked.
struct Registries {
    // Shared by the four fakes, so its order is the order of queries across registries. It has to
    // be declared before them: members are initialised in declaration order, and each fake is
    // given the log when it is built.
    QStringList log;
    FakeWhois ripe{QStringLiteral("ripe"), log};
    FakeWhois apnic{QStringLiteral("apnic"), log};
    FakeWhois arin{QStringLiteral("arin"), log};
    FakeWhois arin2{QStringLiteral("arin2"), log};

    // The default deadline of ten seconds is longer than the five seconds the tests wait, so a
    // registry that unexpectedly stays silent shows up as a wait that ran out, not as a failed
    // look-up.
    WhoisConfig config(std::chrono::milliseconds deadline = std::chrono::seconds(10)) const {
        WhoisConfig c;
        c.ripeNcc = ripe.endpoint();
        c.apnic = apnic.endpoint();
        c.arin = arin.endpoint();
        c.arinSecondSpelling = arin2.endpoint();
        c.requestDeadline = deadline;
        return c;
    }
    // A name that matches none of the three falls through to ripe, so a misspelt registry in a
    // table row scripts the wrong server without an error here.
    FakeWhois& byName(const QString& name) {
        if (name == "apnic") return apnic;
        if (name == "arin") return arin;
        if (name == "arin2") return arin2;
        return ripe;
    }
};

// The query must be the text the registry receives: the plain address for the first three, and "!"
// followed by the organisation id for arin2, as in "!XYZ-1".
struct Reply {
    const char* registry;
    const char* query;
    QByteArray text;
};

struct RuleCase {
    const char* name;
    std::vector<Reply> replies;
    // "NONE" stands for a reply without a usable country; an empty string is a different result,
    // from a country line whose value is blank.
    QString result;
    QStringList asked;  // registry and query, in the order asked
};

// The key and its blank take 9 characters, so a line cut at WhoisLineCap leaves WhoisLineCap - 9
// of the X's as the country. The row using this needs the cap to stay below the 5009 characters of
// the line.
const QByteArray LongLine = "country: " + QByteArray(5000, 'X') + "\n";

// Line order matters in these replies: a netname line clears a country read before it, so
// "country: FR" then "netname: EXAMPLE-NET" gives "NONE", while the reverse order gives "FR". In
// the full chain, the status at ripe hands the address to apnic and the "XX" after it is not used;
// "ALLOCATED PORTABLE" hands it on to arin; the OrgID there becomes the query "!XYZ-1" to arin2,
// whose "US" is the result. Rows that expect no hand-on script no further registry, and the asked
// list proves that none was contacted.
std::vector<RuleCase> ruleCases() {
    return {
        {"DtagNetNameWinsOverLaterCountry",
         {{"ripe", "1.2.3.4", "inetnum: 1.2.3.0\nnetname: DTAG-DIAL16\ncountry: DE\n"}},
         "DTAG", {"ripe 1.2.3.4"}},
        {"CountryWithoutNetName",
         {{"ripe", "1.2.3.4", "% comment\ncountry:        DE\n"}}, "DE", {"ripe 1.2.3.4"}},
        {"NetNameAfterCountryResets",
         {{"ripe", "1.2.3.4", "country: FR\nnetname: EXAMPLE-NET\n"}}, "NONE", {"ripe 1.2.3.4"}},
        {"CountryAfterNetNameStays",
         {{"ripe", "1.2.3.4", "netname: EXAMPLE-NET\ncountry: FR\n"}}, "FR", {"ripe 1.2.3.4"}},
        {"LaterCountryWins",
         {{"ripe", "1.2.3.4", "country: DE\ncountry: AT\n"}}, "AT", {"ripe 1.2.3.4"}},
        {"KeysIgnoreCaseValuesKeepIt",
         {{"ripe", "1.2.3.4", "CoUnTrY: de\n"}}, "de", {"ripe 1.2.3.4"}},
        {"ValueTrimmedOfBlanksAndControls",
         {{"ripe", "1.2.3.4", "country:  \t GB \t\r\n"}}, "GB", {"ripe 1.2.3.4"}},
        {"EmptyCountryValue",
         {{"ripe", "1.2.3.4", "country:    \r\n"}}, "", {"ripe 1.2.3.4"}},
        {"LineWithoutBlankHasNoKey",
         {{"ripe", "1.2.3.4", "country:DE\n"}}, "NONE", {"ripe 1.2.3.4"}},
        {"LeadingBlankGivesEmptyKey",
         {{"ripe", "1.2.3.4", " country: DE\n"}}, "NONE", {"ripe 1.2.3.4"}},
        {"NoKnownKeys",
         {{"ripe", "1.2.3.4", "inetnum: 1.2.3.0 - 1.2.3.255\ndescr: somewhere\n"}}, "NONE",
         {"ripe 1.2.3.4"}},
        {"EmptyReply", {{"ripe", "1.2.3.4", ""}}, "NONE", {"ripe 1.2.3.4"}},
        {"NetNameDtagIsCaseSensitive",
         {{"ripe", "1.2.3.4", "country: DE\nnetname: dtag-dial\n"}}, "NONE", {"ripe 1.2.3.4"}},
        {"DtagEndsTheScan",
         {{"ripe", "1.2.3.4", "netname: DTAGX\nstatus: ALLOCATED UNSPECIFIED\n"}}, "DTAG",
         {"ripe 1.2.3.4"}},
        {"FullChainToArinSecondSpelling",
         {{"ripe", "1.2.3.4", "country: EU\nstatus: ALLOCATED UNSPECIFIED\ncountry: XX\n"},
          {"apnic", "1.2.3.4", "status: ALLOCATED PORTABLE\n"},
          {"arin", "1.2.3.4", "NetRange: 1.0.0.0\nOrgID: XYZ-1\nCountry: ZZ\n"},
          {"arin2", "!XYZ-1", "OrgName: Example\nCountry: US\n"}},
         "US", {"ripe 1.2.3.4", "apnic 1.2.3.4", "arin 1.2.3.4", "arin2 !XYZ-1"}},
        {"ApnicUnspecifiedGoesToArin",
         {{"ripe", "1.2.3.4", "status: ALLOCATED UNSPECIFIED\n"},
          {"apnic", "1.2.3.4", "status: UNSPECIFIED\n"},
          {"arin", "1.2.3.4", "Country: CA\n"}},
         "CA", {"ripe 1.2.3.4", "apnic 1.2.3.4", "arin 1.2.3.4"}},
        {"AolOrgIdNeedsNoFurtherQuery",
         {{"ripe", "1.2.3.4", "status: ALLOCATED UNSPECIFIED\n"},
          {"apnic", "1.2.3.4", "status: ALLOCATED PORTABLE\n"},
          {"arin", "1.2.3.4", "OrgID: AOL-12\nCountry: US\n"}},
         "AOL", {"ripe 1.2.3.4", "apnic 1.2.3.4", "arin 1.2.3.4"}},
        {"StatusValuesAreCaseSensitive",
         {{"ripe", "1.2.3.4", "status: allocated unspecified\ncountry: IT\n"}}, "IT",
         {"ripe 1.2.3.4"}},
        {"PortableOnlyHandsOnFromApnic",
         {{"ripe", "1.2.3.4", "status: ALLOCATED PORTABLE\ncountry: NL\n"}}, "NL",
         {"ripe 1.2.3.4"}},
        {"OrgIdOnlyFollowedAtArin",
         {{"ripe", "1.2.3.4", "orgid: XYZ-1\ncountry: PL\n"}}, "PL", {"ripe 1.2.3.4"}},
        {"ApnicIsNotAskedTwice",
         {{"ripe", "1.2.3.4", "status: ALLOCATED UNSPECIFIED\n"},
          {"apnic", "1.2.3.4", "status: ALLOCATED UNSPECIFIED\ncountry: JP\n"}},
         "JP", {"ripe 1.2.3.4", "apnic 1.2.3.4"}},
        {"SecondSpellingOrgIdNotFollowed",
         {{"ripe", "1.2.3.4", "status: ALLOCATED UNSPECIFIED\n"},
          {"apnic", "1.2.3.4", "status: UNSPECIFIED\n"},
          {"arin", "1.2.3.4", "OrgID: XYZ-1\n"},
          {"arin2", "!XYZ-1", "OrgID: XYZ-2\nstatus: ALLOCATED UNSPECIFIED\nCountry: MX\n"}},
         "MX", {"ripe 1.2.3.4", "apnic 1.2.3.4", "arin 1.2.3.4", "arin2 !XYZ-1"}},
        {"LongLinesAreCut",
         {{"ripe", "1.2.3.4", LongLine}}, QString(WhoisLineCap - 9, QLatin1Char('X')), {"ripe 1.2.3.4"}},
    };
}

class ReplyRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(ReplyRules, ChainGivesResult) {
    const RuleCase& c = GetParam();
    Registries registries;
    // Scripted before the look-up is queued, because the thread may send its first query right
    // away.
    for (const Reply& r : c.replies) registries.byName(r.registry).answer(r.query, r.text);

    // Declared after the registries so that it is destroyed first, while the servers it talks to
    // still exist.
    Tthreadgetcountry thread(registries.config());
    QSignalSpy found(&thread, &Tthreadgetcountry::countryFound);
    QSignalSpy failed(&thread, &Tthreadgetcountry::lookupFailed);
    thread.QueueLookup(7, "1.2.3.4");

    ASSERT_TRUE(found.wait(5000));
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(found.at(0).at(0).toInt(), 7);
    EXPECT_EQ(found.at(0).at(1).toString(), c.result);
    // Comparing the whole log also catches a query too many, which the result alone would not
    // reveal.
    EXPECT_EQ(registries.log, c.asked);
}

// The row's name becomes part of the test's name, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Whois, ReplyRules, ::testing::ValuesIn(ruleCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The ids have gaps and the three answers differ, so a result delivered under the wrong id or in
// the wrong order cannot match by chance.
TEST(CountryLookupThread, AnswersInQueueOrder) {
    Registries registries;
    registries.ripe.answer("10.0.0.5", "country: DE\n");
    registries.ripe.answer("10.0.0.9", "country: FR\n");
    registries.ripe.answer("10.0.0.12", "netname: DTAG-X\n");
    Tthreadgetcountry thread(registries.config());
    QSignalSpy found(&thread, &Tthreadgetcountry::countryFound);
    thread.QueueLookup(5, "10.0.0.5");
    thread.QueueLookup(9, "10.0.0.9");
    thread.QueueLookup(12, "10.0.0.12");

    ASSERT_TRUE(test::waitUntil([&] { return found.count() == 3; }));
    QList<QPair<int, QString>> got;
    for (const auto& args : found) got.append({args.at(0).toInt(), args.at(1).toString()});
    const QList<QPair<int, QString>> want{{5, "DE"}, {9, "FR"}, {12, "DTAG"}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(registries.log, (QStringList{"ripe 10.0.0.5", "ripe 10.0.0.9", "ripe 10.0.0.12"}));
}

// A registry that stays silent or refuses fails only the request that needed it; the
// thread answers the next one at once (a single failure is no reason to pause).
TEST(CountryLookupThread, AFailingRegistryFailsOnlyItsRequest) {
    struct Case {
        const char* what;
        QByteArray firstReply;  // empty: the first registry stays silent
        bool refuseApnic;       // the first reply sends the request on to APNIC, which refuses
        QByteArray country;
    } cases[] = {
        {"silent", {}, false, "SE"},
        {"refused", "status: ALLOCATED UNSPECIFIED\n", true, "NO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Registries registries;
        if (c.firstReply.isEmpty()) registries.ripe.silentTo("10.0.0.1");
        else registries.ripe.answer("10.0.0.1", c.firstReply);
        registries.ripe.answer("10.0.0.2", "country: " + c.country + "\n");
        // Short enough for the silent case to run out well within the five seconds waited below.
        WhoisConfig config = registries.config(std::chrono::milliseconds(300));
        if (c.refuseApnic) {
            // A port that was just free again: nothing listens there any more.
            QTcpServer closed;
            // Port 0 lets the system pick a free port. The number has to be read while the server
            // listens; the end of this block closes it, before the thread is created.
            ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
            config.apnic = {QStringLiteral("127.0.0.1"), closed.serverPort()};
        }
        Tthreadgetcountry thread(config);
        QSignalSpy found(&thread, &Tthreadgetcountry::countryFound);
        QSignalSpy failed(&thread, &Tthreadgetcountry::lookupFailed);
        thread.QueueLookup(1, "10.0.0.1");
        thread.QueueLookup(2, "10.0.0.2");

        // Request 2 is answered after request 1 has been dealt with, so by the time its country
        // arrives the one failure must already be recorded.
        ASSERT_TRUE(found.wait(5000));
        ASSERT_EQ(failed.count(), 1);
        EXPECT_EQ(failed.at(0).at(0).toInt(), 1);
        EXPECT_EQ(found.at(0).at(0).toInt(), 2);
        EXPECT_EQ(found.at(0).at(1).toString(), QString::fromLatin1(c.country));
    }
}

// Offline, every request fails at once: after two failures in a row the thread waits
// before the next request instead of failing the whole queue, and a stop ends the wait.
TEST(CountryLookupThread, FailuresInARowHoldBackTheNextRequestUntilThePauseEnds) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const WhoisEndpoint refusing{QStringLiteral("127.0.0.1"), closed.serverPort()};
    closed.close();
    WhoisConfig config;
    // With each endpoint refusing, no request can succeed and break the row of failures.
    config.ripeNcc = config.apnic = config.arin = config.arinSecondSpelling = refusing;
    // So long that the third request cannot start because the pause ran out while the test is
    // running.
    config.failurePause = std::chrono::hours(1);
    auto thread = std::make_unique<Tthreadgetcountry>(config);
    QSignalSpy failed(thread.get(), &Tthreadgetcountry::lookupFailed);
    for (int id = 1; id <= 4; ++id) thread->QueueLookup(id, "10.0.0." + QByteArray::number(id));

    ASSERT_TRUE(test::waitUntil([&] { return failed.count() >= 2; }));
    // A refused connection on loopback fails in well under a millisecond: without the
    // pause the other two would have failed by now.
    QTest::qWait(300);
    ASSERT_EQ(failed.count(), 2);
    EXPECT_EQ(failed.at(0).at(0).toInt(), 1);
    EXPECT_EQ(failed.at(1).at(0).toInt(), 2);

    QElapsedTimer stopping;
    stopping.start();
    thread->Stop();
    EXPECT_LT(stopping.elapsed(), 5000);  // not the hour
    // Delivers what the thread posted before it ended, so a failure reported for request 3 or 4
    // during the stop would be counted here.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(failed.count(), 2);
}

TEST(CountryLookupThread, HugeReplyIsReadUpToTheCap) {
    Registries registries;
    // Of two country lines the later one wins, so reading the whole reply would give "NO"; "SE"
    // shows that reading ended early and that the part already read still counts. Each filler line
    // is 100 bytes, which puts the last line just past 1 MiB.
    QByteArray flood = "country: SE\n";
    while (flood.size() < 1024 * 1024) flood += "remarks: " + QByteArray(90, 'r') + "\n";
    flood += "country: NO\n";  // far past the cap: never read
    registries.ripe.answer("10.0.0.1", flood);
    Tthreadgetcountry thread(registries.config());
    QSignalSpy found(&thread, &Tthreadgetcountry::countryFound);
    thread.QueueLookup(1, "10.0.0.1");

    ASSERT_TRUE(found.wait(5000));
    EXPECT_EQ(found.at(0).at(1).toString(), "SE");
}

TEST(CountryLookupThread, StopEndsAHangingQueryAndDropsEverything) {
    Registries registries;
    registries.ripe.silentTo("10.0.0.1");
    registries.ripe.answer("10.0.0.2", "country: SE\n");
    auto thread = std::make_unique<Tthreadgetcountry>(registries.config(std::chrono::minutes(10)));
    QSignalSpy found(thread.get(), &Tthreadgetcountry::countryFound);
    QSignalSpy failed(thread.get(), &Tthreadgetcountry::lookupFailed);
    thread->QueueLookup(1, "10.0.0.1");
    thread->QueueLookup(2, "10.0.0.2");
    // A logged query means request 1 is now waiting for its reply; stopping earlier might only
    // test a thread that had not yet asked.
    ASSERT_TRUE(test::waitUntil([&] { return !registries.log.isEmpty(); }));

    QElapsedTimer stopping;
    stopping.start();
    thread->Stop();
    // Far below the ten minutes the request could otherwise wait.
    EXPECT_LT(stopping.elapsed(), 5000);
    // Queued after the stop, this must have no effect; the answer scripted for its address would
    // otherwise turn up as a found country.
    thread->QueueLookup(3, "10.0.0.2");
    // The thread has ended: whatever it posted is delivered now or never.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(found.count(), 0);
    EXPECT_EQ(failed.count(), 0);
    // One entry proves that neither the waiting request 2 nor the late request 3 reached the
    // registry.
    EXPECT_EQ(registries.log, QStringList{"ripe 10.0.0.1"});
}

}  // namespace
