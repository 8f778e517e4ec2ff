/*
 * Holds the table of downloads together with a reverse index from each client to the files listing
 * it. Adding a source writes the index, the file's source list and its counters; a client's state
 * change goes through the index to the files concerned. Index and source lists must change
 * together, so sources are indexed or unindexed whenever a record enters, leaves or is replaced.
 */
#include "downloads/file_info.h"

#include <algorithm>

namespace torvane {

void file_info::setChunkAges(const QList<QByteArray>& ages) {
    chunk_ages = ChunkAges::fromTexts(ages);
    chunk_age_count = qint32(ages.size());
}

file_info& FileTable::append(std::unique_ptr<file_info> file) {
    // Indexed first, because the move leaves `file` empty.
    indexSources(*file);
    return m_files.append(std::move(file));
}

file_info& FileTable::replace(std::unique_ptr<file_info> file) {
    const file_info* old = find(file->num);
    // The usual record keeps the old one's source list (the same shared data): nothing to
    // do. Any other list is indexed afresh, an empty one too (comparing an emptied list
    // with one never filled hands a null pointer to memcmp).
    if (!old || !old->sources.isSharedWith(file->sources)) {
        if (old) unindexSources(*old);
        indexSources(*file);
    }
    return m_files.replace(std::move(file));
}

void FileTable::remove(qint32 num) {
    // The record holds the list of clients to unindex, so it is read before removal.
    if (const file_info* file = find(num)) unindexSources(*file);
    m_files.remove(num);
}

void FileTable::clear() {
    m_files.clear();
    m_sourceSlot.clear();
    // Swapping with an empty container gives the memory back, which clear() on a vector would
    // keep.
    std::deque<FileNums>().swap(m_sourceFiles);
    std::vector<int>().swap(m_freeSlots);
}

const FileTable::FileNums* FileTable::filesOfClient(qint32 client) const {
    const int slot = m_sourceSlot.value(client);
    return slot < 0 ? nullptr : &m_sourceFiles[size_t(slot)];
}

void FileTable::dropClient(qint32 client) {
    const int slot = m_sourceSlot.value(client);
    if (slot < 0) return;
    // The slot must be emptied before it is freed, or the next client to get it would inherit
    // these files.
    m_sourceFiles[size_t(slot)].clear();
    m_freeSlots.push_back(slot);
    m_sourceSlot.remove(client);
}

// Only the file's number is used, so a copy of the record works as well.
bool FileTable::hasSource(const file_info& file, qint32 client) const {
    const FileNums* files = filesOfClient(client);
    return files && files->contains(file.num);
}

bool FileTable::indexSource(qint32 client, qint32 fileNum) {
    // A negative slot means the client is new here: it takes the last freed slot, or a new one at
    // the end.
    int slot = m_sourceSlot.value(client);
    if (slot < 0) {
        if (m_freeSlots.empty()) {
            slot = int(m_sourceFiles.size());
            m_sourceFiles.emplace_back();
        } else {
            slot = m_freeSlots.back();
            m_freeSlots.pop_back();
        }
        m_sourceSlot.insert(client, slot);
    }
    FileNums& files = m_sourceFiles[size_t(slot)];
    if (files.contains(fileNum)) return false;
    files.append(fileNum);
    return true;
}

void FileTable::unindexSource(qint32 client, qint32 fileNum) {
    const int slot = m_sourceSlot.value(client);
    if (slot < 0) return;
    FileNums& files = m_sourceFiles[size_t(slot)];
    files.removeOne(fileNum);
    // The last file gone frees the client's slot.
    if (files.isEmpty()) dropClient(client);
}

void FileTable::unindexSources(const file_info& file) {
    for (qint32 c : file.sources) unindexSource(c, file.num);
}

void FileTable::indexSources(const file_info& file) {
    for (qint32 c : file.sources) indexSource(c, file.num);
}

namespace {

// Going from 5 to 3 leaves source_count as it was and raises connected_count by 1; from 6 to 3
// raises both.
void countSource(file_info& file, char clientState, int delta) {
    if (clientState != '6') file.source_count += delta;
    if (clientState == '3') file.connected_count += delta;
}

}  // namespace

bool FileTable::addSource(file_info& file, qint32 client, char clientState) {
    // The index detects a duplicate without a scan of the source list.
    if (!indexSource(client, file.num)) return false;
    file.sources.append(client);
    countSource(file, clientState, +1);
    return true;
}

QList<file_info*> FileTable::sourceStateChanged(qint32 client, char oldState, char newState) {
    // `oldState` must be the state last counted for this client, or the counters drift.
    QList<file_info*> files = filesWithSource(client);
    for (file_info* file : files) {
        countSource(*file, oldState, -1);
        countSource(*file, newState, +1);
    }
    return files;
}

QList<file_info*> FileTable::sourceRemoved(qint32 client, char lastState) {
    QList<file_info*> files = filesWithSource(client);
    for (file_info* file : files) {
        countSource(*file, lastState, -1);
        file->sources.removeOne(client);
    }
    // Dropped last, since filesWithSource needs the index entry.
    dropClient(client);
    return files;
}

QList<file_info*> FileTable::filesWithSource(qint32 client) {
    const FileNums* nums = filesOfClient(client);
    if (!nums) return {};
    QList<std::pair<int, file_info*>> found;
    for (qint32 num : *nums)
        if (file_info* file = find(num)) found.append({m_files.position(num), file});
    // Index order is the order of adding: file 8 at position 3 and file 5 at position 0 come out
    // as 5, 8.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<file_info*> out;
    out.reserve(found.size());
    for (const auto& p : found) out.append(p.second);
    return out;
}

}  // namespace torvane
