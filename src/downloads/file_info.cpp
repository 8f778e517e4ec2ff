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
        found.append({m_files.position(file->num), file});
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
