// Link kinds by prefix, the %7C form browsers send, and the pieces of an fha boot link.

#include "links/link_kind.h"

#include <gtest/gtest.h>

using namespace torvane;

TEST(ClassifyLink, KindsByPrefix) {
    struct Case {
        QByteArray link;
        std::optional<LinkKind> kind;
    };
    const Case cases[] = {
        {"ed2k://|file|a.avi|100|0123456789abcdef0123456789abcdef|", Ed2kFileLink},
        {"ED2K://|FILE|A.AVI|1|H|", Ed2kFileLink},
        {"ed2k://|file|", Ed2kFileLink},
        {"ed2k://|file", std::nullopt},
        {"ed2k://|server|1.2.3.4|4661|", Ed2kServerLink},
        {"Ed2k://|SeRvEr|x", Ed2kServerLink},
        {"ed2k://|server", std::nullopt},
        {"fha://|boot|host|4662|", FhaBootLink},
        {"FHA://|BOOT|", FhaBootLink},
        {"fha://|boot", std::nullopt},
        {"ed2k://%7Cfile%7Ca.avi%7C1%7Ch%7C", Ed2kFileLink},
        {"ed2k://%7cserver%7c1.2.3.4%7c4661%7c", Ed2kServerLink},
        {"fha://%7Cboot%7Chost%7C4662%7C", FhaBootLink},
        {"ed2k://%7Dfile|", std::nullopt},
        {"/home/user/a.avi", std::nullopt},
        {"", std::nullopt},
        {" ed2k://|file|", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ClassifyLink(c.link), c.kind) << c.link.constData();
}

TEST(ClassifyLink, EncodedBarsAreDecodedOnlyWhenTheLinkArrivedEncoded) {
    struct Case {
        QByteArray link;
        QByteArray decoded;
    };
    // The start of the link decides for the whole of it. If the bars there are encoded, every %7C
    // or %7c becomes a bar, and other escapes such as %20 stay as they are. Text that does not
    // start like an encoded link comes back unchanged.
    const Case cases[] = {
        {"ed2k://%7Cfile%7Ca%20b.avi%7C1%7CAB%7C", "ed2k://|file|a%20b.avi|1|AB|"},
        {"ED2K://%7cFILE%7ca.avi%7C1%7cAB%7C/", "ED2K://|FILE|a.avi|1|AB|/"},
        {"fha://%7Cboot%7Chost%7C4662%7C", "fha://|boot|host|4662|"},
        // A link with real bars keeps a name that happens to contain %7C.
        {"ed2k://|file|100%7C.avi|1|AB|", "ed2k://|file|100%7C.avi|1|AB|"},
        {"something%7Celse", "something%7Celse"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeEncodedBars(c.link), c.decoded) << c.link.constData();
}

TEST(FhaBootLink, HostAndPortParts) {
    struct Case {
        QByteArray link;
        QByteArray host;
        QByteArray portText;
        // Set only for plain digits from 1 to 65535. portText keeps what stood between the bars,
        // so "+80" and "65536" are still readable there although port is empty.
        std::optional<quint16> port;
        bool hostValid;
    };
    const Case cases[] = {
        {"fha://|boot|peer.example.org|4662|", "peer.example.org", "4662", 4662, true},
        {"fha://|boot|10.0.0.7|1|", "10.0.0.7", "1", 1, true},
        {"FHA://|BOOT|10.0.0.7|65535|", "10.0.0.7", "65535", 65535, true},
        {"fha://|boot|host|4662", "host", "", std::nullopt, true},  // no bar after the port
        {"fha://|boot|host", "", "", std::nullopt, false},
        {"fha://|boot|host|46 62|", "host", "46 62", std::nullopt, true},
        {"fha://|boot|host|abc|", "host", "abc", std::nullopt, true},
        {"fha://|boot|host|0|", "host", "0", std::nullopt, true},
        {"fha://|boot|host|65536|", "host", "65536", std::nullopt, true},
        {"fha://|boot|host|+80|", "host", "+80", std::nullopt, true},
        {"fha://|boot|host|4662|extra|", "host", "4662", 4662, true},
        {"fha://|boot|bad_host|4662|", "bad_host", "4662", 4662, false},
        {"fha://|boot||4662|", "", "4662", 4662, false},
        {"fha://%7Cboot%7Chost%7C4662%7C", "host", "4662", 4662, true},
    };
    for (const Case& c : cases) {
        const FhaBootTarget t = ParseFhaBootLink(c.link);
        EXPECT_EQ(t.host, c.host) << c.link.constData();
        EXPECT_EQ(t.portText, c.portText) << c.link.constData();
        EXPECT_EQ(t.port, c.port) << c.link.constData();
        // Host and port are judged apart: bad_host comes with a usable port, and host with port 0
        // is still a valid name. A caller has to check both.
        EXPECT_EQ(t.hostIsValid, c.hostValid) << c.link.constData();
    }
}

TEST(FhaBootLink, HostNamesAndDottedAddresses) {
    struct Case {
        QByteArray host;
        bool valid;
    };
    const Case cases[] = {
        {"localhost", true},
        {"peer-1.example.org", true},
        {"127.0.0.1", true},
        {"255.255.255.255", true},
        {"0.0.0.0", true},
        {"256.1.1.1", false},
        {"1.2.3", false},
        {"1234", false},
        {"010.1.1.1", false},
        {"1.2.3.4.5", false},
        {"-peer.org", false},
        {"peer-.org", false},
        {"peer..org", false},
        {"peer.org.", false},
        {"pe er.org", false},
        {"peer;rm.org", false},
        {"", false},
        {QByteArray(63, 'a') + ".org", true},
        {QByteArray(64, 'a') + ".org", false},
        {"3com.example", true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsHostNameOrDottedAddress(c.host), c.valid) << c.host.constData();
}
