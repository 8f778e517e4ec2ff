/*
 * Packs the program's records into flat buffers with the layouts of torvane/plugin.h. A
 * RecordWriter starts with the zeroed fixed part of one record; fields are then written at their
 * offsets, while lists and whole texts go into blocks appended behind, with their position stored
 * in the fixed part. ImageOf() gathers one such image per record in a TableImage. Its table()
 * turns them into the pointer array a plug-in reads, so it is called once the last image has been
 * appended.
 */
#include "plugins/record_images.h"

#include "clients/client_info.h"
#include "downloads/file_info.h"
#include "uploads/shared_table.h"

#include <QtEndian>
#include <cstring>

namespace torvane {

namespace {

constexpr int TextRoom = int(sizeof(torvane_text255::bytes));
constexpr int Text32Room = int(sizeof(torvane_text32::bytes));
constexpr int Text1Room = int(sizeof(torvane_text1::bytes));

// One record being written: fixed fields at their offsets, blocks appended behind.
class RecordWriter {
public:
    // The zero fill matters: empty texts keep length 0, empty lists keep reference 0, and the
    // unused bytes behind a short text are zero.
    explicit RecordWriter(size_t recordSize) : m_bytes(qsizetype(recordSize), '\0') {}

    void int32(size_t offset, qint32 value) { putInt32(qsizetype(offset), value); }

    // A length byte and `room` bytes; longer texts are cut.
    void text(size_t offset, int room, QByteArrayView bytes) {
        // The count has to fit its single byte, so `room` must not exceed 255. The cut counts
        // bytes, not characters: with a room of 32, a text of 40 bytes is stored as the length 32
        // and its first 32 bytes.
        const QByteArrayView cut = bytes.first(qMin(bytes.size(), qsizetype(room)));
        m_bytes[qsizetype(offset)] = char(quint8(cut.size()));
        if (!cut.isEmpty()) std::memcpy(m_bytes.data() + offset + 1, cut.data(), size_t(cut.size()));
    }

    void textList(size_t reference, const QList<QByteArray>& texts) {
        // The whole block is reserved before the first element is written. For an empty list
        // block() returns 0, the start of the record, but the loop then does not run and nothing
        // is overwritten.
        qsizetype at = block(reference, texts.size(), sizeof(torvane_text255));
        for (const QByteArray& t : texts) {
            text(size_t(at), TextRoom, t);
            at += qsizetype(sizeof(torvane_text255));
        }
    }

    void int32List(size_t reference, const QList<qint32>& values) {
        qsizetype at = block(reference, values.size(), sizeof(qint32));
        for (qint32 v : values) {
            putInt32(at, v);
            at += qsizetype(sizeof(qint32));
        }
    }

    void tagList(size_t reference, const QList<Tag>& tags) {
        qsizetype at = block(reference, tags.size(), sizeof(torvane_tag));
        for (const Tag& tag : tags) {
            text(size_t(at + qsizetype(offsetof(torvane_tag, name))), TextRoom, tag.name);
            text(size_t(at + qsizetype(offsetof(torvane_tag, value))), TextRoom, tag.value);
            at += qsizetype(sizeof(torvane_tag));
        }
    }

    // A whole text behind a reference: its length, its bytes and one uncounted zero.
    void textBlock(size_t reference, const QByteArray& bytes) {
        // A text of 32 bytes takes 4 + 32 + 1 = 37 bytes, with 32 as its count. An empty text gets
        // no block, not even the zero, so a reader has to check the reference for 0 first.
        const qsizetype at = block(reference, bytes.size(), 1, 1);
        if (!bytes.isEmpty()) std::memcpy(m_bytes.data() + at, bytes.constData(), size_t(bytes.size()));
    }

    QByteArray take() { return std::move(m_bytes); }

private:
    QByteArray m_bytes;

    // Offsets need not be multiples of 4: a text block of 37 bytes can leave the next block
    // unaligned. qToLittleEndian copes with that, where a store through a qint32 pointer might
    // not.
    void putInt32(qsizetype offset, qint32 value) { qToLittleEndian<qint32>(value, m_bytes.data() + offset); }

    // Appends a block of `count` elements (plus `extra` zero bytes) and points the reference
    // at it; returns where the elements start. An empty list keeps the reference at 0.
    qsizetype block(size_t reference, qsizetype count, size_t elementSize, qsizetype extra = 0) {
        // The reference points at the count, not at the first element. With a fixed part of 100
        // bytes and three qint32 values, the reference becomes 100, the count 3 goes to bytes 100
        // to 103, the elements start at 104, and the buffer grows to 116 bytes.
        if (count == 0) return 0;
        const qsizetype start = m_bytes.size();
        m_bytes.resize(start + 4 + count * qsizetype(elementSize) + extra, '\0');
        putInt32(qsizetype(reference), qint32(start));
        putInt32(start, qint32(count));
        return start + 4;
    }
};

// A zero state becomes a text of length 0 rather than one of length 1 that holds a zero byte.
QByteArray stateText(char state) { return state ? QByteArray(1, state) : QByteArray(); }

}  // namespace

QByteArray FileImage(const file_info& f) {
    RecordWriter w(sizeof(torvane_file_info));
    w.int32(offsetof(torvane_file_info, num), f.num);
    w.int32(offsetof(torvane_file_info, network), f.network);
    w.textList(offsetof(torvane_file_info, names), f.names);
    w.text(offsetof(torvane_file_info, md4), Text32Room, f.md4);
    w.int32(offsetof(torvane_file_info, size), qint32(f.size));
    w.int32(offsetof(torvane_file_info, downloaded), qint32(f.downloaded));
    w.int32(offsetof(torvane_file_info, core_count1), f.core_count1);
    w.int32(offsetof(torvane_file_info, core_count2), f.core_count2);
    w.text(offsetof(torvane_file_info, state), Text1Room, stateText(f.state));
    w.text(offsetof(torvane_file_info, chunks), TextRoom, f.chunks);
    w.text(offsetof(torvane_file_info, availability), TextRoom, f.availability);
    w.int32(offsetof(torvane_file_info, chunk_age_count), f.chunk_age_count);
    w.text(offsetof(torvane_file_info, rate), TextRoom, f.rate);
    w.textList(offsetof(torvane_file_info, chunk_ages), f.chunk_ages.texts());
    w.text(offsetof(torvane_file_info, age), TextRoom, f.age);
    w.int32List(offsetof(torvane_file_info, sources), f.sources);
    w.int32List(offsetof(torvane_file_info, reserved_list), f.reserved_list);
    w.text(offsetof(torvane_file_info, name), TextRoom, f.name);
    w.int32(offsetof(torvane_file_info, last_info_time), qint32(f.last_info_time));
    w.int32(offsetof(torvane_file_info, refresh_count), f.refresh_count);
    w.int32(offsetof(torvane_file_info, source_count), f.source_count);
    w.int32(offsetof(torvane_file_info, connected_count), f.connected_count);
    w.int32(offsetof(torvane_file_info, name_index), f.name_index);
    w.text(offsetof(torvane_file_info, image_availability), TextRoom, f.image_availability);
    w.text(offsetof(torvane_file_info, image_chunks), TextRoom, f.image_chunks);
    return w.take();
}

QByteArray ClientImage(const client_info& c) {
    RecordWriter w(sizeof(torvane_client_info));
    w.int32(offsetof(torvane_client_info, num), c.num);
    w.int32(offsetof(torvane_client_info, network), c.network);
    w.text(offsetof(torvane_client_info, location_name), TextRoom, c.location_name());
    w.text(offsetof(torvane_client_info, state), Text1Room, stateText(c.state));
    w.int32(offsetof(torvane_client_info, client_type), c.client_type);
    w.tagList(offsetof(torvane_client_info, tags), c.tags());
    w.text(offsetof(torvane_client_info, name), TextRoom, c.name());
    w.int32List(offsetof(torvane_client_info, browsed), c.browsed());
    return w.take();
}

QByteArray SharedImage(const shared_info& s) {
    RecordWriter w(sizeof(torvane_shared_info));
    w.int32(offsetof(torvane_shared_info, num), s.num);
    w.int32(offsetof(torvane_shared_info, network), s.network);
    w.text(offsetof(torvane_shared_info, name), TextRoom, s.name);
    w.int32(offsetof(torvane_shared_info, size), qint32(s.size));
    w.int32(offsetof(torvane_shared_info, uploaded), qint32(s.uploaded));
    w.int32(offsetof(torvane_shared_info, requests), s.requests);
    w.text(offsetof(torvane_shared_info, md4), Text32Room, s.md4);
    return w.take();
}

// Here md4, format and media go into blocks of their own and keep their full length, whereas
// FileImage() writes its md4 into a fixed field that cuts it.
QByteArray ResultImage(const PluginResult& r) {
    RecordWriter w(sizeof(torvane_result_info));
    w.int32(offsetof(torvane_result_info, num), r.num);
    w.int32(offsetof(torvane_result_info, search_num), r.search_num);
    w.int32(offsetof(torvane_result_info, network), r.network);
    w.textList(offsetof(torvane_result_info, names), r.names);
    w.textBlock(offsetof(torvane_result_info, md4), r.md4);
    // Keeps the 32 bits but not the sign: a size of 3,000,000,000 is written as -1,294,967,296,
    // and reading the field as unsigned gives the size back.
    w.int32(offsetof(torvane_result_info, size), qint32(r.size));
    w.textBlock(offsetof(torvane_result_info, format), r.format);
    w.textBlock(offsetof(torvane_result_info, media), r.media);
    w.tagList(offsetof(torvane_result_info, tags), r.tags);
    return w.take();
}

void TableImage::append(QByteArray image) { m_images.push_back(std::move(image)); }

const torvane_plugin_table* TableImage::table() {
    // Rebuilt from scratch at each call, so images appended since the last call are included and
    // none is listed twice. The pointers lead into the buffers that m_images holds.
    m_records.clear();
    m_records.reserve(m_images.size());
    for (const QByteArray& image : m_images) m_records.push_back(image.constData());
    m_table.count = qint32(m_records.size());
    // An empty list is a count of 0 with a null pointer, not a missing table.
    m_table.records = m_records.empty() ? nullptr : m_records.data();
    return &m_table;
}

namespace {
template <typename Table, typename MakeImage>
TableImage imagesOf(const Table& table, MakeImage makeImage) {
    TableImage out;
    for (int i = 0; i < table.count(); ++i) out.append(makeImage(table.at(i)));
    return out;
}
}  // namespace

TableImage ImageOf(const FileTable& files) { return imagesOf(files, FileImage); }
TableImage ImageOf(const ClientTable& clients) { return imagesOf(clients, ClientImage); }

TableImage ImageOf(const SharedTable& shared) {
    TableImage out;
    for (const shared_info& s : shared.entries()) out.append(SharedImage(s));
    return out;
}

TableImage ImageOf(const std::vector<PluginResult>& results) {
    TableImage out;
    for (const PluginResult& r : results) out.append(ResultImage(r));
    return out;
}

}  // namespace torvane
