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

file_info* FileTable::find(qint32 num) {
    auto it = m_position.constFind(num);
    return it == m_position.constEnd() ? nullptr : m_files[*it].get();
}

const file_info* FileTable::find(qint32 num) const {
    auto it = m_position.constFind(num);
    return it == m_position.constEnd() ? nullptr : m_files[*it].get();
}

file_info& FileTable::append(std::unique_ptr<file_info> file) {
    m_position.insert(file->num, int(m_files.size()));
    indexSources(*file);
    m_files.push_back(std::move(file));
    return *m_files.back();
}

file_info& FileTable::replace(std::unique_ptr<file_info> file) {
    auto it = m_position.constFind(file->num);
    if (it == m_position.constEnd()) return append(std::move(file));
    indexSources(*file);
    m_files[*it] = std::move(file);
    return *m_files[*it];
}

void FileTable::remove(qint32 num) {
    auto it = m_position.constFind(num);
    if (it == m_position.constEnd()) return;
    const int at = *it;
    m_position.remove(num);
    m_files.erase(m_files.begin() + at);
    reindexFrom(at);
}

void FileTable::clear() {
    m_files.clear();
    m_position.clear();
    m_filesOfClient.clear();
}

void FileTable::reindexFrom(int first) {
    for (int i = first; i < int(m_files.size()); ++i) m_position[m_files[i]->num] = i;
}

void FileTable::indexSources(const file_info& file) {
    for (qint32 c : file.sources) m_filesOfClient[c].insert(file.num);
}

bool FileTable::addSource(file_info& file, qint32 client) {
    if (!file.addSource(client)) return false;
    m_filesOfClient[client].insert(file.num);
    return true;
}

bool FileTable::removeSource(file_info& file, qint32 client) {
    return file.removeSource(client);  // the client index is pruned lazily
}

QList<file_info*> FileTable::filesWithSource(qint32 client) {
    auto it = m_filesOfClient.find(client);
    if (it == m_filesOfClient.end()) return {};
    QList<std::pair<int, file_info*>> found;
    for (auto f = it->begin(); f != it->end();) {
        file_info* file = find(*f);
        if (!file || !file->hasSource(client)) {
            f = it->erase(f);
            continue;
        }
        found.append({m_position.value(file->num), file});
        ++f;
    }
    if (it->isEmpty()) m_filesOfClient.erase(it);
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<file_info*> out;
    out.reserve(found.size());
    for (const auto& p : found) out.append(p.second);
    return out;
}

}  // namespace torvane
