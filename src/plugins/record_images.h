#pragma once
// The packed record images plug-ins read (torvane/plugin.h), made from the program's own
// records for the length of one call into a plug-in. Each record is one buffer: the fixed
// part, then the blocks of its lists and texts, referred to by their distance from the
// record's start.

#include "foundation/wire/wire_codec.h"

#include <torvane/plugin.h>

#include <QByteArray>
#include <QList>
#include <vector>

namespace torvane {

struct file_info;
struct client_info;
struct shared_info;
class FileTable;
class SharedTable;
template <typename Record>
class ArrivalTable;
using ClientTable = ArrivalTable<client_info>;

// A search result as plug-ins see it, filled by whoever keeps the results.
struct PluginResult {
    qint32 num = 0;
    qint32 search_num = -1;
    qint32 network = 0;
    QList<QByteArray> names;
    QByteArray md4;  // 32 upper-case hex digits
    quint32 size = 0;
    QByteArray format;
    QByteArray media;
    QList<Tag> tags;
};

QByteArray FileImage(const file_info& file);
QByteArray ClientImage(const client_info& client);
QByteArray SharedImage(const shared_info& shared);
QByteArray ResultImage(const PluginResult& result);

// A list of record images and the table that points at them. Moving keeps the pointers
// valid; copying is not offered.
class TableImage {
public:
    TableImage() = default;
    TableImage(TableImage&&) = default;
    TableImage& operator=(TableImage&&) = default;
    TableImage(const TableImage&) = delete;
    TableImage& operator=(const TableImage&) = delete;

    void append(QByteArray image);
    int count() const { return int(m_images.size()); }
    const QByteArray& image(int i) const { return m_images[size_t(i)]; }
    // Valid while this object lives and is not changed.
    const torvane_plugin_table* table();

private:
    std::vector<QByteArray> m_images;
    std::vector<const void*> m_records;
    torvane_plugin_table m_table{0, nullptr};
};

TableImage ImageOf(const FileTable& files);
TableImage ImageOf(const ClientTable& clients);
TableImage ImageOf(const SharedTable& shared);
TableImage ImageOf(const std::vector<PluginResult>& results);

}  // namespace torvane
