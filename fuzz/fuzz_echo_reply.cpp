// Arbitrary datagrams on the ICMP echo socket through the reply reader the fha look-up
// uses. Checks that only an echo reply gives a sequence number, the one it carries, and
// that a request the program builds is never taken for a reply.

#include "links/echo_packet.h"

#include <cstdint>
#include <cstdlib>

using namespace torvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView datagram(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto sequence = IcmpEchoReplySequence(datagram);
    if (sequence) {
        if (size < 8 || data[0] != 0 || data[1] != 0) std::abort();
        if (*sequence != (quint16(data[6]) << 8 | data[7])) std::abort();
    }
    if (size >= 4) {
        const quint16 seq = quint16(data[0] << 8 | data[1]);
        const QByteArray request = IcmpEchoRequest(quint16(data[2] << 8 | data[3]), seq, datagram.sliced(4));
        if (IcmpEchoReplySequence(request)) std::abort();
        // A message carrying its own checksum sums to zero.
        if (InternetChecksum(request) != 0) std::abort();
    }
    return 0;
}
