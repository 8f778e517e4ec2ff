#pragma once
// How one whois reply is read: the lines that decide a server's country, and the
// lines that send the question on to another registry. Pure text in, outcome out, so
// every rule can be checked without a network.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace torvane {

// The registries a country look-up may ask, in the order the chain visits them.
// ArinSecondSpelling is the same ARIN server under another host name; it is a
// registry of its own here so that its "orgid:" lines are not followed again.
enum class WhoisRegistry { RipeNcc, Apnic, Arin, ArinSecondSpelling };
constexpr int WhoisRegistryCount = 4;

// Registries already asked during one request; the chain never asks one twice.
class WhoisRegistrySet {
public:
    void insert(WhoisRegistry r) { bits_ |= bit(r); }
    bool contains(WhoisRegistry r) const { return bits_ & bit(r); }

private:
    static unsigned bit(WhoisRegistry r) { return 1u << static_cast<unsigned>(r); }
    unsigned bits_ = 0;
};

// Limits on what is read of one reply; anything past them is dropped.
constexpr qsizetype WhoisReplyCap = 64 * 1024;
constexpr qsizetype WhoisLineCap = 4 * 1024;

// The reply cut into lines (LF or CR LF), each line cut to WhoisLineCap characters.
// Whois servers answer in single-byte text, read here as Latin-1.
QStringList SplitWhoisReply(const QByteArray& reply);

// What a reply says: a final text (a country code, "NONE", "DTAG", "AOL" or empty for
// an empty country line), or that the same request goes on to another registry with
// the given query, whose answer then becomes the answer.
struct WhoisOutcome {
    bool askNext = false;
    QString result;            // when !askNext
    WhoisRegistry next{};      // when askNext
    QByteArray nextQuery;      // when askNext
};

// Scans the lines of a reply from `from` to the query `query`. `asked` holds the
// registries this request has asked so far (including `from`); a hand-on to one of
// them is not made, and that line counts as matching nothing.
WhoisOutcome ReadWhoisReply(const QStringList& lines, WhoisRegistry from, const QByteArray& query,
                            WhoisRegistrySet asked);

}  // namespace torvane
