#include "downloads/file_messages.h"

#include "downloads/file_texts.h"
#include "foundation/wire/wire_codec.h"

namespace torvane {

namespace {

// The file's format block: a kind byte and the fields that kind carries.
void skipFormat(WireReader& r) {
    switch (r.int8()) {
    case 1:
        r.string();
        r.string();
        break;
    case 2:
        r.string();
        r.skip(4 * 4);
        break;
    case 3:
        for (int i = 0; i < 5; ++i) r.string();
        r.skip(2 * 4);
        break;
    default:
        break;  // 0 carries nothing; unknown kinds are not described
    }
}

char stateChar(quint8 state) { return QByteArray::number(state).at(0); }

}  // namespace

file_info DecodeFileInfo(QByteArrayView body) {
    WireReader r(body, 2);
    file_info f;
    f.num = r.int32();
    f.network = r.int32();
    const int nameCount = r.int16();
    for (int i = 0; i < nameCount && !r.atEnd(); ++i) f.names.append(DecodeBlanks(r.string()));
    f.md4 = r.md4().toHex().toUpper();
    f.size = r.uint32();
    f.downloaded = r.uint32();
    f.core_count1 = r.int32();
    f.core_count2 = r.int32();
    f.state = stateChar(r.int8());
    f.chunks = r.string();
    f.availability = r.string();
    f.rate = StoreRateText(r.string());
    f.chunk_age_count = r.int16();
    for (int i = 0; i < f.chunk_age_count && !r.atEnd(); ++i) f.chunk_ages.append(r.string());
    f.age = r.string();
    skipFormat(r);
    f.name = r.string();
    return f;
}

FileProgress DecodeFileDownloaded(QByteArrayView body) {
    WireReader r(body, 2);
    FileProgress p;
    p.num = r.int32();
    p.downloaded = r.uint32();
    p.rate = r.string();
    return p;
}

}  // namespace torvane
