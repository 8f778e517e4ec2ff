// Arbitrary default.lst bytes through the link manager's reader. Checks that no entry
// holds a line break and that the list written back reads as the same entries.

#include "links/link_list_file.h"

#include <cstdint>
#include <cstdlib>

using namespace torvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView content(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> entries = ParseLinkList(content);
    qsizetype bytes = 0;
    for (const QByteArray& entry : entries) {
        if (entry.contains('\r') || entry.contains('\n')) std::abort();
        bytes += entry.size();
    }
    if (bytes > content.size()) std::abort();
    if (ParseLinkList(FormatLinkList(entries)) != entries) std::abort();
    return 0;
}
