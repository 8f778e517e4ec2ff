/*
 * Recognises links by prefix and takes the host and port out of a boot link. ClassifyLink and
 * ParseFhaBootLink both decode the bars themselves, so they accept a link in raw or decoded form.
 * Input that does not fit comes back as an empty optional, a false result or empty fields, and the
 * functions share no state.
 */
#include "links/link_kind.h"

#include <QList>

namespace torvane {

namespace {

bool StartsWithIgnoringCase(QByteArrayView text, QByteArrayView prefix) {
    // The size test has to come first, because first() requires that many bytes to be there.
    return text.size() >= prefix.size() && text.first(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

bool AllDigits(QByteArrayView text) {
    // Without this test the loop would accept an empty text as all digits.
    if (text.isEmpty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

bool IsHostLabel(QByteArrayView label) {
    if (label.isEmpty() || label.size() > 63) return false;
    if (label.front() == '-' || label.back() == '-') return false;
    for (char c : label) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '-') return false;
    }
    return true;
}

}  // namespace

QByteArray DecodeEncodedBars(QByteArrayView link) {
    QByteArray text = link.toByteArray();
    if (!StartsWithIgnoringCase(link, "ed2k://%7c") && !StartsWithIgnoringCase(link, "fha://%7c")) return text;
    text.replace("%7C", "|");
    text.replace("%7c", "|");
    return text;
}

std::optional<LinkKind> ClassifyLink(QByteArrayView link) {
    const QByteArray text = DecodeEncodedBars(link);
    if (StartsWithIgnoringCase(text, "ed2k://|file|")) return Ed2kFileLink;
    if (StartsWithIgnoringCase(text, "fha://|boot|")) return FhaBootLink;
    if (StartsWithIgnoringCase(text, "ed2k://|server|")) return Ed2kServerLink;
    return std::nullopt;
}

FhaBootTarget ParseFhaBootLink(QByteArrayView link) {
    FhaBootTarget target;
    const QByteArray text = DecodeEncodedBars(link);
    // Letter case is ignored here as it is when the link is classified.
    const qsizetype boot = text.toLower().indexOf("boot|");
    if (boot < 0) return target;
    const QByteArray rest = text.mid(boot + 5);
    const qsizetype hostEnd = rest.indexOf('|');
    if (hostEnd >= 0) {
        target.host = rest.left(hostEnd);
        const QByteArray afterHost = rest.mid(hostEnd + 1);
        const qsizetype portEnd = afterHost.indexOf('|');
        // The port needs its closing bar: without one portText stays empty and port becomes
        // std::nullopt.
        if (portEnd >= 0) target.portText = afterHost.left(portEnd);
    }
    target.port = ParsePortNumber(target.portText);
    target.hostIsValid = IsHostNameOrDottedAddress(target.host);
    return target;
}

std::optional<quint16> ParsePortNumber(QByteArrayView text) {
    // Five digits give at most 99999, so toInt cannot overflow. Leading zeros are accepted:
    // "00080" is port 80.
    if (!AllDigits(text) || text.size() > 5) return std::nullopt;
    const int port = text.toByteArray().toInt();
    if (port < 1 || port > 65535) return std::nullopt;
    return quint16(port);
}

bool IsDottedIpv4Address(QByteArrayView host) {
    const QList<QByteArray> parts = host.toByteArray().split('.');
    // split keeps empty parts, so "1.2.3." also has four; the digit test below refuses the empty
    // one.
    if (parts.size() != 4) return false;
    for (const QByteArray& part : parts) {
        if (!AllDigits(part) || part.size() > 3) return false;
        if (part.size() > 1 && part.front() == '0') return false;
        if (part.toInt() > 255) return false;
    }
    return true;
}

bool IsHostNameOrDottedAddress(QByteArrayView host) {
    if (host.isEmpty() || host.size() > 253) return false;
    const QList<QByteArray> labels = host.toByteArray().split('.');
    bool allNumeric = true;
    for (const QByteArray& label : labels) {
        // A leading, trailing or doubled dot gives an empty label and is refused here.
        if (!IsHostLabel(label)) return false;
        allNumeric = allNumeric && AllDigits(label);
    }
    // The resolver reads digits-only names as addresses in forms of its own.
    return allNumeric ? IsDottedIpv4Address(host) : true;
}

}  // namespace torvane
