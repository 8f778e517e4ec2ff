#pragma once
// Decoding of the core's result messages, without touching any table. A record is only
// produced from a complete message: a cut-off body throws DecodeError.

#include "search/result_table.h"

#include <QByteArrayView>

namespace torvane {

// ResultInfo body (opcode included). Fields newer cores add after the tags are ignored.
result_info DecodeResultInfo(QByteArrayView body);
// Reads a ResultInfo body as DecodeResultInfo does, keeping nothing, and returns the
// result's number: a body it takes, DecodeResultInfo reads. Throws as that does.
qint32 CheckResultInfo(QByteArrayView body);

struct SearchResultMessage {
    qint32 search = 0;
    qint32 result = 0;
};
// SearchResult body (opcode included).
SearchResultMessage DecodeSearchResult(QByteArrayView body);

}  // namespace torvane
