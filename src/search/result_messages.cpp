#include "search/result_messages.h"

#include "foundation/wire/wire_codec.h"

namespace torvane {

std::optional<result_info> DecodeResultInfo(QByteArrayView body) {
    WireReader r(body, 2);
    result_info record;
    try {
        record.num = r.int32();
        record.network = r.int32();
        // Counted loops that run to the count: a list cut short must show as an overrun.
        const int nameCount = r.int16();
        for (int i = 0; i < nameCount && !r.overrun(); ++i) record.names.append(r.string());
        record.md4 = r.md4().toHex().toUpper();
        record.size = r.uint32();
        record.format = r.string();
        record.media = r.string();
        const int tagCount = r.int16();
        for (int i = 0; i < tagCount && !r.overrun(); ++i) record.tags.append(r.tag());
    } catch (const DecodeError&) {
        return std::nullopt;  // a tag of a type nobody knows: the rest cannot be read
    }
    if (r.overrun()) return std::nullopt;
    return record;
}

std::optional<SearchResultMessage> DecodeSearchResult(QByteArrayView body) {
    WireReader r(body, 2);
    SearchResultMessage m;
    m.search = r.int32();
    m.result = r.int32();
    if (r.overrun()) return std::nullopt;
    return m;
}

}  // namespace torvane
