#pragma once
// Decoding of the core's file messages into records, without touching any table.

#include "downloads/file_info.h"

#include <QByteArrayView>

namespace torvane {

// FileInfo body (opcode included) -> a fresh record; fields the core does not send stay
// empty. A body cut short, or a rate that does not read as a number, throws DecodeError.
file_info DecodeFileInfo(QByteArrayView body);

struct FileProgress {
    qint32 num = 0;
    quint32 downloaded = 0;
    QByteArray rate;
};
// FileDownloaded body (opcode included); throws DecodeError like DecodeFileInfo.
FileProgress DecodeFileDownloaded(QByteArrayView body);

}  // namespace torvane
