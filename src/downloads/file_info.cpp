#include "downloads/file_info.h"

#include <algorithm>

namespace torvane {

bool file_info::addSource(qint32 client) {
    if (source_set.contains(client)) return false;
    source_set.insert(client);
    sources.append(client);
    return true;
}

bool file_info::removeSource(qint32 client) {
    if (!source_set.remove(client)) return false;
    sources.removeOne(client);
    return true;
}

file_info& FileTable::append(std::unique_ptr<file_info> file) {
    indexSources(*file);
    return m_files.append(std::move(file));
}

file_info& FileTable::replace(std::unique_ptr<file_info> file) {
    indexSources(*file);
    return m_files.replace(std::move(file));
}

void FileTable::clear() {
    m_files.clear();
    m_filesOfClient.clear();
}

void FileTable::indexSource(qint32 client, qint32 fileNum) {
    QVarLengthArray<qint32, 2>& files = m_filesOfClient[client];
    if (!files.contains(fileNum)) files.append(fileNum);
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
    if (!file.addSource(client)) return false;
    indexSource(client, file.num);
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
        file->removeSource(client);  // the client index is pruned lazily
    }
    return files;
}

QList<file_info*> FileTable::filesWithSource(qint32 client) {
    auto it = m_filesOfClient.find(client);
    if (it == m_filesOfClient.end()) return {};
    QList<std::pair<int, file_info*>> found;
    QVarLengthArray<qint32, 2>& nums = *it;
    qsizetype kept = 0;
    for (qint32 num : nums) {
        file_info* file = find(num);
        if (!file || !file->hasSource(client)) continue;  // stale: dropped
        found.append({m_files.position(file->num), file});
        nums[kept++] = num;
    }
    nums.resize(kept);
    if (nums.isEmpty()) m_filesOfClient.erase(it);
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<file_info*> out;
    out.reserve(found.size());
    for (const auto& p : found) out.append(p.second);
    return out;
}

}  // namespace torvane
