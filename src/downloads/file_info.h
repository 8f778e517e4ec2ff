#pragma once
// One download as the core describes it, and the table of all downloads of the
// connection. Texts are kept whole, as raw bytes, exactly as the core sent them.

#include "downloads/chunk_ages.h"
#include "foundation/arrival_table.h"
#include "foundation/number_index.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QVarLengthArray>
#include <deque>
#include <memory>

namespace torvane {

struct file_info {
    qint32 num = 0;
    qint32 network = 0;
    QList<QByteArray> names;
    QByteArray md4;  // 32 upper-case hex digits
    quint32 size = 0;
    quint32 downloaded = 0;
    qint32 core_count1 = 0;
    qint32 core_count2 = 0;
    char state = '0';  // one decimal digit character
    QByteArray chunks;
    QByteArray availability;
    qint32 chunk_age_count = 0;
    QByteArray rate;  // decimal text as stored (see StoreRateText)
    ChunkAges chunk_ages;  // a text per chunk, as the core sent them
    QByteArray age;
    QList<qint32> sources;  // in the order they were added
    QList<qint32> reserved_list;
    QByteArray name;
    qint64 last_info_time = 0;
    qint32 refresh_count = 0;
    qint32 source_count = 0;
    qint32 connected_count = 0;
    qint32 name_index = 0;
    QImage chunk_image;  // null until first drawn
    QByteArray image_availability;
    QByteArray image_chunks;

    void setChunkAges(const QList<QByteArray>& ages);
    bool isRunning() const { return state == '0' || state == '1'; }
};

// Every download of the connection in order of first arrival, with an index by number
// and, per client, the files that list it as a source. That index is exact and is what
// answers "is this client a source of that file": a login adds hundreds of thousands of
// sources, and one small entry per client costs far less than a set per file.
// The table owns the file-to-source relation: the source lists and their counters
// change only here, told of the clients' states by the clients subsystem.
class FileTable {
public:
    int count() const { return m_files.count(); }
    file_info& at(int i) { return m_files.at(i); }
    const file_info& at(int i) const { return m_files.at(i); }

    file_info* find(qint32 num) { return m_files.find(num); }
    const file_info* find(qint32 num) const { return m_files.find(num); }
    file_info& append(std::unique_ptr<file_info> file);
    // Puts `file` in the place of the entry with the same number.
    file_info& replace(std::unique_ptr<file_info> file);
    void remove(qint32 num);
    void clear();

    bool hasSource(const file_info& file, qint32 client) const;

    // A client counts as a source unless its state is "Unknown" (6), and as connected
    // while "Transfering" (3). Adds `client` to the file's sources and counts it; false
    // (and nothing counted) when it is already listed.
    bool addSource(file_info& file, qint32 client, char clientState);
    // A source's state changed: the counters of every file listing it follow. Returns
    // those files in table order.
    QList<file_info*> sourceStateChanged(qint32 client, char oldState, char newState);
    // A source is gone: uncounted and taken off every file listing it, which are returned.
    QList<file_info*> sourceRemoved(qint32 client, char lastState);
    // Files whose sources contain the client, in table order.
    QList<file_info*> filesWithSource(qint32 client);

private:
    using FileNums = QVarLengthArray<qint32, 2>;

    ArrivalTable<file_info> m_files;
    // Client -> the numbers of the files listing it, kept in a slot of m_sourceFiles. A
    // client is a source of a few files, most of one or two: those stay inside the slot
    // instead of a set of their own. Freed slots are used again. The slots grow in blocks:
    // a vector's doublings would move a big login's hundred thousand slots again and again
    // and fault in twice their memory.
    NumberIndex m_sourceSlot;
    std::deque<FileNums> m_sourceFiles;
    std::vector<int> m_freeSlots;
    const FileNums* filesOfClient(qint32 client) const;
    void dropClient(qint32 client);
    bool indexSource(qint32 client, qint32 fileNum);  // false when already there
    void unindexSource(qint32 client, qint32 fileNum);
    void indexSources(const file_info& file);
    void unindexSources(const file_info& file);
};

}  // namespace torvane
