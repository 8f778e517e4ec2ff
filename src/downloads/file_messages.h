#pragma once
// Decoding of the core's file messages into records, without touching any table.

#include "downloads/file_info.h"

#include <QByteArrayView>

namespace torvane {

// FileInfo body (opcode included) -> a fresh record; fields not on the wire stay empty.
file_info DecodeFileInfo(QByteArrayView body);

struct FileProgress {
    qint32 num = 0;
    quint32 downloaded = 0;
    QByteArray rate;
};
// FileDownloaded body (opcode included).
FileProgress DecodeFileDownloaded(QByteArrayView body);

}  // namespace torvane
