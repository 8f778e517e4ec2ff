#include "downloads/file_messages.h"

#include "downloads/file_texts.h"
#include "foundation/text/number_text.h"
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

// The rows show the rate as a number; one that does not read as a number would stop
// their update halfway, so the whole record is refused before anything changes.
void requireReadableRate(const QByteArray& stored) { ReadRate(stored); }

}  // namespace

file_info DecodeFileInfo(QByteArrayView body) {
    WireReader r(body, 2);
    file_info f;
    f.num = r.int32();
    f.network = r.int32();
    for (const QByteArray& name : r.stringList()) f.names.append(DecodeBlanks(name));
    f.md4 = r.md4Hex();
    f.size = r.uint32();
    f.downloaded = r.uint32();
    f.core_count1 = r.int32();
    f.core_count2 = r.int32();
    f.state = LeadingDigit(r.int8());
    f.chunks = r.string();
    f.availability = r.string();
    bool rateReads = false;
    f.rate = StoreRateText(r.string(), &rateReads);
    f.chunk_age_count = WireReader(r).int16();  // whole, or refused below
    f.chunk_ages = ChunkAges::read(r);
    f.age = r.string();
    skipFormat(r);
    f.name = r.string();
    r.requireComplete();
    if (!rateReads) requireReadableRate(f.rate);
    return f;
}

FileProgress DecodeFileDownloaded(QByteArrayView body) {
    WireReader r(body, 2);
    FileProgress p;
    p.num = r.int32();
    p.downloaded = r.uint32();
    p.rate = r.string();
    r.requireComplete();
    requireReadableRate(StoreRateText(p.rate));
    return p;
}

}  // namespace torvane
