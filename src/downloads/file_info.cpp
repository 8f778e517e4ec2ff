#include "downloads/file_info.h"

#include "foundation/wire/wire_codec.h"

#include <algorithm>

namespace torvane {

QList<QByteArray> file_info::chunk_ages() const {
    WireReader r(chunk_age_bytes);
    return r.stringList();
}

void file_info::setChunkAges(const QList<QByteArray>& ages) {
    chunk_age_bytes = WireWriter().stringList(ages).bytes();
    chunk_age_count = qint32(ages.size());
}

file_info& FileTable::append(std::unique_ptr<file_info> file) {
    indexSources(*file);
    return m_files.append(std::move(file));
}

file_info& FileTable::replace(std::unique_ptr<file_info> file) {
    const file_info* old = find(file->num);
    // The usual record keeps the old one's source list (the same shared data): nothing to do.
    if (!old || old->sources != file->sources) {
        if (old) unindexSources(*old);
        indexSources(*file);
    }
    return m_files.replace(std::move(file));
}

void FileTable::remove(qint32 num) {
    if (const file_info* file = find(num)) unindexSources(*file);
    m_files.remove(num);
}

void FileTable::clear() {
    m_files.clear();
    m_filesOfClient.clear();
}

bool FileTable::hasSource(const file_info& file, qint32 client) const {
    auto it = m_filesOfClient.constFind(client);
    return it != m_filesOfClient.constEnd() && it->contains(file.num);
}

bool FileTable::indexSource(qint32 client, qint32 fileNum) {
    QVarLengthArray<qint32, 2>& files = m_filesOfClient[client];
    if (files.contains(fileNum)) return false;
    files.append(fileNum);
    return true;
}

void FileTable::unindexSource(qint32 client, qint32 fileNum) {
    auto it = m_filesOfClient.find(client);
    if (it == m_filesOfClient.end()) return;
    it->removeOne(fileNum);
    if (it->isEmpty()) m_filesOfClient.erase(it);
}

void FileTable::unindexSources(const file_info& file) {
    for (qint32 c : file.sources) unindexSource(c, file.num);
}

void FileTable::indexSources(const file_info& file) {
    for (qint32 c : file.sources) indexSource(c, file.num);
}

namespace {

void countSource(file_info& file, char clientState, int delta) {
    if (clientState != '6') file.source_count += delta;
    if (clientState == '3') file.connected_count += delta;
}

}  // namespace

bool FileTable::addSource(file_info& file, qint32 client, char clientState) {
    if (!indexSource(client, file.num)) return false;
    file.sources.append(client);
    countSource(file, clientState, +1);
    return true;
}

QList<file_info*> FileTable::sourceStateChanged(qint32 client, char oldState, char newState) {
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
    m_filesOfClient.remove(client);
    return files;
}

QList<file_info*> FileTable::filesWithSource(qint32 client) {
    auto it = m_filesOfClient.find(client);
    if (it == m_filesOfClient.end()) return {};
    QList<std::pair<int, file_info*>> found;
    for (qint32 num : *it)
        if (file_info* file = find(num)) found.append({m_files.position(num), file});
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<file_info*> out;
    out.reserve(found.size());
    for (const auto& p : found) out.append(p.second);
    return out;
}

}  // namespace torvane
