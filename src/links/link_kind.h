#pragma once
// The three kinds of link the program takes from outside, and the pieces of an fha boot
// link. An ed2k link is never taken apart here: the core receives it whole.

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace torvane {

// Travels as a signed 32-bit number in front of every forwarded link.
enum LinkKind : qint32 {
    Ed2kFileLink = 1,
    Ed2kServerLink = 2,
    FhaBootLink = 3,
};

// Browsers write the bars of a link as %7C. A link whose first bar arrives that way has
// every %7C or %7c turned back into a bar; any other link is returned unchanged, so a
// file name that really holds "%7C" keeps it.
QByteArray DecodeEncodedBars(QByteArrayView link);

// The kind of a link by its prefix, letter case ignored; std::nullopt for any other text.
// Bars written as %7C are accepted. The link itself is not altered.
std::optional<LinkKind> ClassifyLink(QByteArrayView link);

// fha://|boot|HOST|PORT|
struct FhaBootTarget {
    QByteArray host;                // before the first bar after "boot|"
    QByteArray portText;            // between that bar and the next one
    std::optional<quint16> port;    // portText as 1..65535, digits only
    bool hostIsValid = false;       // a host name or a dotted IPv4 address
};
FhaBootTarget ParseFhaBootLink(QByteArrayView link);

// 1..65535 written with decimal digits only.
std::optional<quint16> ParsePortNumber(QByteArrayView text);

// A host name (letters, digits and hyphens in dot-separated labels of at most 63
// characters, no label starting or ending with a hyphen, at most 253 characters) or a
// dotted IPv4 address of four numbers 0..255 without leading zeros. Texts the system
// resolver would read in surprising ways ("1234", "010.1.1.1") are refused.
bool IsHostNameOrDottedAddress(QByteArrayView host);
bool IsDottedIpv4Address(QByteArrayView host);

}  // namespace torvane
