#include "search/result_messages.h"

#include "foundation/wire/wire_codec.h"

namespace torvane {

result_info DecodeResultInfo(QByteArrayView body) {
    WireReader r(body, 2);
    result_info record;
    record.num = r.int32();
    record.network = r.int32();
    record.names = r.stringList();
    record.md4 = r.md4Hex();
    record.size = r.uint32();
    record.format = r.string();
    record.media = r.string();
    // A tag of a type nobody knows throws: the rest cannot be read.
    record.tags = r.tagList();
    r.requireComplete();
    return record;
}

qint32 CheckResultInfo(QByteArrayView body) {
    WireReader r(body, 2);
    const qint32 num = r.int32();
    r.skip(4);  // network
    r.stringListBytes();
    r.skip(16 + 4);  // hash, size
    r.skipString();  // format
    r.skipString();  // media
    r.tagListBytes();
    r.requireComplete();
    return num;
}

SearchResultMessage DecodeSearchResult(QByteArrayView body) {
    WireReader r(body, 2);
    SearchResultMessage m;
    m.search = r.int32();
    m.result = r.int32();
    r.requireComplete();
    return m;
}

}  // namespace torvane
