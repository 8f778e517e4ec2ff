// Arbitrary registry replies through the reply reader, from every registry of the
// chain. Checks what must hold whatever a registry sends: lines stay within their cap,
// and a hand-on never goes back to a registry already asked.
//
// Input: the first byte picks the registry that answered (bits 0-1) and which
// registries count as asked before it (bits 2-5); the rest is the reply.

#include "servers/whois_reply.h"

#include <cstdint>
#include <cstdlib>

using namespace torvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const auto from = static_cast<WhoisRegistry>(data[0] & 3);
    WhoisRegistrySet asked;
    asked.insert(from);
    for (int r = 0; r < WhoisRegistryCount; ++r)
        if (data[0] & (4 << r)) asked.insert(static_cast<WhoisRegistry>(r));

    const QByteArray reply(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QStringList lines = SplitWhoisReply(reply);
    for (const QString& line : lines)
        if (line.size() > WhoisLineCap) std::abort();

    const WhoisOutcome outcome = ReadWhoisReply(lines, from, "192.0.2.1", asked);
    if (outcome.askNext && asked.contains(outcome.next)) std::abort();
    if (!outcome.askNext && outcome.result.size() > WhoisLineCap) std::abort();
    return 0;
}
