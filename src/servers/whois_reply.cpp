/*
 * Turns the bytes of one whois reply into a decision: a final country text or a hand-on to another
 * registry. The reply is cut into lines, which are then scanned once from top to bottom; some keys
 * return at once while others only change the result held so far, so line order matters. No state
 * is kept between calls: the caller tracks the registries asked and passes them in.
 */
#include "servers/whois_reply.h"

namespace torvane {

namespace {

// Blanks and control characters, as trimmed off both ends of a value.
bool isTrimmed(QChar c) { return c.unicode() <= 0x20 || c.unicode() == 0x7f; }

QString trimmedValue(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text[begin])) ++begin;
    while (end > begin && isTrimmed(text[end - 1])) --end;
    return text.mid(begin, end - begin).toString();
}

WhoisOutcome answer(const QString& result) {
    WhoisOutcome out;
    out.result = result;
    return out;
}

WhoisOutcome handOn(WhoisRegistry next, const QByteArray& query) {
    WhoisOutcome out;
    out.askNext = true;
    out.next = next;
    out.nextQuery = query;
    return out;
}

}  // namespace

QStringList SplitWhoisReply(const QByteArray& reply) {
    QStringList lines;
    qsizetype start = 0;
    while (start < reply.size()) {
        qsizetype end = reply.indexOf('\n', start);
        if (end < 0) end = reply.size();
        qsizetype stop = end;
        if (stop > start && reply[stop - 1] == '\r') --stop;
        const qsizetype length = std::min(stop - start, WhoisLineCap);
        lines << QString::fromLatin1(reply.constData() + start, length);
        // Stepping past the LF means a final LF adds no empty line: "a\r\nb\n" gives "a" and "b".
        start = end + 1;
    }
    return lines;
}

WhoisOutcome ReadWhoisReply(const QStringList& lines, WhoisRegistry from, const QByteArray& query,
                            WhoisRegistrySet asked) {
    QString result = QStringLiteral("NONE");
    for (const QString& line : lines) {
        // The key runs to the first space, colon included: "Country:   DE" gives key "country:"
        // and value "DE".
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        if (blank < 0) continue;  // no key on this line
        const QString key = line.left(blank).toLower();
        const QString value = trimmedValue(QStringView(line).mid(blank));

        if (key == QLatin1String("country:")) {
            result = value;  // a later country line wins
        } else if (key == QLatin1String("netname:")) {
            // Deutsche Telekom's dial-up nets have a logo of their own; any other net
            // name after a country line means the country was not the net's.
            if (value.startsWith(QLatin1String("DTAG"))) return answer(QStringLiteral("DTAG"));
            // So "country: DE" followed by "netname: X" ends as NONE, while the reverse order ends
            // as DE.
            result = QStringLiteral("NONE");
        } else if (key == QLatin1String("status:")) {
            if (value == QLatin1String("ALLOCATED UNSPECIFIED")) {
                // When APNIC was asked already, the scan simply goes on with the result unchanged.
                if (!asked.contains(WhoisRegistry::Apnic)) return handOn(WhoisRegistry::Apnic, query);
            } else if ((value == QLatin1String("UNSPECIFIED") || value == QLatin1String("ALLOCATED PORTABLE"))
                       && from == WhoisRegistry::Apnic) {
                if (!asked.contains(WhoisRegistry::Arin)) return handOn(WhoisRegistry::Arin, query);
            }
        } else if (key == QLatin1String("orgid:") && from == WhoisRegistry::Arin) {
            if (value.startsWith(QLatin1String("AOL"))) return answer(QStringLiteral("AOL"));
            // The organisation's own record carries its country.
            if (!asked.contains(WhoisRegistry::ArinSecondSpelling))
                return handOn(WhoisRegistry::ArinSecondSpelling, "!" + value.toLatin1());
        }
    }
    // Reached when no line returned early; without a country line this is still NONE.
    return answer(result);
}

}  // namespace torvane
