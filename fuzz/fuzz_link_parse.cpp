// Arbitrary links through what the program does with a link from outside before it
// acts: the %7C bars, the kind, the start-up decision and the fha boot link's host and
// port. Checks that the parts found are what the link holds: an accepted port is
// 1..65535, an accepted host is a name or address the resolver cannot misread.

#include "links/link_kind.h"
#include "links/startup_decision.h"

#include <cstdint>
#include <cstdlib>

using namespace torvane;

namespace {

bool HasOnlyHostCharacters(QByteArrayView host) {
    for (char c : host)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView link(reinterpret_cast<const char*>(data), qsizetype(size));

    const QByteArray decoded = DecodeEncodedBars(link);
    if (decoded.size() > link.size()) std::abort();
    const auto kind = ClassifyLink(link);
    if (kind != ClassifyLink(decoded)) std::abort();

    // A later start forwards exactly the links that have a kind, under that kind.
    const StartupDecision later = DecideStartup(false, link);
    if ((later.outcome == StartupOutcome::ForwardLink) != kind.has_value() && !link.isEmpty()) std::abort();
    if (later.kind != kind) std::abort();

    const FhaBootTarget target = ParseFhaBootLink(link);
    if (target.port) {
        if (*target.port == 0 || target.portText.toInt() != *target.port) std::abort();
    }
    if (target.hostIsValid) {
        if (target.host.isEmpty() || target.host.size() > 253 || !HasOnlyHostCharacters(target.host)) std::abort();
        if (target.host.contains('|')) std::abort();
    }
    if (ParsePortNumber(target.portText) != target.port) std::abort();
    if (IsDottedIpv4Address(target.host) && !IsHostNameOrDottedAddress(target.host)) std::abort();
    return 0;
}
