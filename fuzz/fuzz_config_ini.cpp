// Arbitrary config.ini bytes through the reader the program starts with, then the
// column layouts read from them as the lists read them. Checks what must hold whatever
// the file holds: a document written back reads the same values, and a layout that is
// taken fits its list.
//
// Input: the first four bytes are the password key (little-endian), the rest the file.

#include "settings/column_layout.h"
#include "settings/config_file.h"
#include "settings/ini_file.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>

using namespace torvane;

namespace {

void checkLayout(const Settings& settings, const ColumnLayoutKeys& keys) {
    for (int count : {1, 4, 12}) {
        if (const auto widths = ParseColumnWidths(settings.get(keys.widths), count)) {
            if (widths->size() != count) std::abort();
            for (int w : *widths)
                if (w < 0 || w > MaxColumnWidth) std::abort();
        }
        if (const auto order = ParseColumnOrder(settings.get(keys.order), count)) {
            QList<bool> seen(count, false);
            if (order->size() != count) std::abort();
            for (int column : *order) {
                if (column < 0 || column >= count || seen[column]) std::abort();
                seen[column] = true;
            }
        }
        if (const auto sort = ParseColumnSort(settings.get(keys.sort), count))
            if (sort->column < 0 || sort->column >= count) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const quint32 key = quint32(data[0]) | quint32(data[1]) << 8 | quint32(data[2]) << 16 | quint32(data[3]) << 24;
    const QByteArray content(reinterpret_cast<const char*>(data + 4), qsizetype(size - 4));

    Settings settings;
    loadConfigText(settings, content, key);
    checkLayout(settings, DlListColumns);
    checkLayout(settings, ServerListColumns);

    IniFile read;
    read.parse(content);
    IniFile again;
    again.parse(read.serialize());
    for (const QByteArray& section : read.sections())
        for (const QByteArray& name : read.keys(section))
            if (again.value(section, name) != read.value(section, name)) std::abort();
    return 0;
}
