#include "servers/server_scratch_file.h"

#include "foundation/batch_thread.h"
#include "foundation/fresh_memory.h"

#include <QFile>

#include <cerrno>
#include <utility>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace torvane {

ServerScratchFile::~ServerScratchFile() { closeAndRemove(); }

bool ServerScratchFile::open(const QString& path) {
    closeAndRemove();
    m_path = path;
    m_open = true;
    m_end = 0;
    const QByteArray name = QFile::encodeName(path);
    // O_NOFOLLOW: a link planted in the folder must not redirect the writes.
    m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    m_writable = m_fd >= 0;
    if (m_fd < 0) {
        fail(QStringLiteral("create"), errno);
        return false;
    }
    if (::fchmod(m_fd, 0600) != 0) {  // an old file may have had a wider mode
        fail(QStringLiteral("protect"), errno);
        return false;
    }
    m_stopping = false;
    m_refusedError = 0;
    return true;
}

void ServerScratchFile::fail(const QString& what, int error) {
    m_writable = false;  // images already on disk stay readable
    if (m_report)
        m_report(QStringLiteral("Cannot %1 the server file %2 (%3): servers are kept in memory.")
                     .arg(what, m_path, QString::fromLocal8Bit(std::strerror(error))));
}

void ServerScratchFile::write(qint64 position, const QByteArray& image) {
    writeMade(position, int(image.size()),
              [&image](char* bytes) { std::memcpy(bytes, image.constData(), size_t(image.size())); });
}

char* ServerScratchFile::runPlace(qint64 position, int size) {
    if (!m_open) return nullptr;
    takeRefused();
    if (!m_writable) return nullptr;
    const qint64 runEnd = m_runAt + m_run.size();
    char* place = nullptr;
    if (!m_run.isEmpty() && position >= m_runAt && position + size <= runEnd) {
        place = m_run.data() + (position - m_runAt);
    } else if (m_run.isEmpty() || position == runEnd) {
        if (m_run.isEmpty()) {
            m_runAt = position;
            m_run = freshRun(size);
        }
        const qsizetype at = m_run.size();
        m_run.resize(at + size);
        place = m_run.data() + at;
    } else {
        return nullptr;
    }
    m_end = std::max(m_end, position + size);
    std::memset(place, 0, size_t(size));
    return place;
}

QByteArray ServerScratchFile::freshRun(int size) {
    QByteArray run;
    {
        std::lock_guard guard(m_lock);
        if (!m_spareRuns.empty()) {
            run = std::move(m_spareRuns.back());
            m_spareRuns.pop_back();
        }
    }
    run.resize(0);  // keeps the memory; each image's place is zeroed as it is taken
    if (run.capacity() >= RunBytes + size) {
        ++m_runsReused;
        return run;
    }
    run = QByteArray();
    run.reserve(RunBytes + size);
    MapForWriting(run.data(), run.capacity());
    return run;
}

void ServerScratchFile::flushIfFull() {
    if (m_run.size() >= RunBytes) flush();
}

void ServerScratchFile::writeElsewhere(qint64 position, const QByteArray& image) {
    if (!m_open) return;
    m_end = std::max(m_end, position + image.size());
    if (!m_writable) return keepInMemory(position, image);
    // Handed over at once, after the run if the two overlap (the thread writes in order).
    const qint64 runEnd = m_runAt + m_run.size();
    const bool overlapsRun = !m_run.isEmpty() && position < runEnd && position + image.size() > m_runAt;
    if (overlapsRun) flush();
    handOver(position, image);
}

void ServerScratchFile::flush() {
    if (m_run.isEmpty()) return;
    takeRefused();
    QByteArray run = std::exchange(m_run, QByteArray());
    if (m_writable) handOver(m_runAt, std::move(run));
    else keepInMemory(m_runAt, run);
}

void ServerScratchFile::handOver(qint64 position, QByteArray bytes) {
    if (m_fd < 0) return keepInMemory(position, bytes);
    // Started with the first write: a connection without servers never starts it.
    if (!m_writer.joinable()) m_writer = std::thread([this] { writerLoop(); });
    {
        std::unique_lock lock(m_lock);
        // A disk slower than the core: wait rather than gather without end.
        m_idle.wait(lock, [&] { return m_queuedBytes < MaxQueuedBytes || m_refusedError != 0; });
        m_queuedBytes += bytes.size();
        m_queue.push_back(Write{position, std::move(bytes)});
    }
    m_wake.notify_one();
}

void ServerScratchFile::writerLoop() {
    MarkAsBatchThread();
    std::unique_lock lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || (!m_queue.empty() && m_refusedError == 0); });
        if (m_stopping) return;
        // Only this thread removes the front, and the owner adds at the back.
        const Write& next = m_queue.front();
        m_writing = true;
        lock.unlock();
        int error = 0;
        for (qint64 done = 0; done < next.bytes.size();) {
            const ssize_t n = ::pwrite(m_fd, next.bytes.constData() + done, size_t(next.bytes.size() - done),
                                       next.position + done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                error = n < 0 ? errno : ENOSPC;
                break;
            }
            done += n;
        }
        lock.lock();
        m_writing = false;
        if (error != 0) {
            m_refusedError = error;  // the write stays queued; the owner takes it to memory
        } else {
            m_queuedBytes -= next.bytes.size();
            QByteArray& written = m_queue.front().bytes;
            if (m_spareRuns.size() < MaxSpareRuns && written.capacity() >= RunBytes && written.isDetached())
                m_spareRuns.push_back(std::move(written));
            m_queue.pop_front();
        }
        m_idle.notify_all();
    }
}

void ServerScratchFile::waitWritten() {
    {
        std::unique_lock lock(m_lock);
        m_idle.wait(lock, [this] { return m_queue.empty() || (m_refusedError != 0 && !m_writing); });
    }
    takeRefused();
}

void ServerScratchFile::takeRefused() {
    if (m_refusedError == 0 || !m_writable) return;
    std::deque<Write> unwritten;
    {
        std::unique_lock lock(m_lock);
        m_idle.wait(lock, [this] { return !m_writing; });
        unwritten.swap(m_queue);
        m_queuedBytes = 0;
    }
    fail(QStringLiteral("write"), m_refusedError);
    for (const Write& w : unwritten) keepInMemory(w.position, w.bytes);
}

void ServerScratchFile::stopWriter() {
    if (!m_writer.joinable()) return;
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_writer.join();
    m_queue.clear();
    m_queuedBytes = 0;
    m_spareRuns.clear();
}

void ServerScratchFile::keepInMemory(qint64 position, const QByteArray& bytes) {
    // Images are rewritten in their places: inside a run kept earlier, or as one of their own.
    auto it = m_memory.upperBound(position);
    if (it != m_memory.begin()) {
        --it;
        if (position + bytes.size() <= it.key() + it->size()) {
            std::memcpy(it->data() + (position - it.key()), bytes.constData(), size_t(bytes.size()));
            return;
        }
    }
    m_memory.insert(position, bytes);
}

QByteArray ServerScratchFile::fromRun(qint64 runAt, const QByteArray& run, qint64 position, int size) {
    if (position < runAt || position + size > runAt + run.size()) return {};
    return run.mid(position - runAt, size);
}

QByteArray ServerScratchFile::read(qint64 position, int size) const {
    if (!m_open || size <= 0) return {};
    if (QByteArray bytes = fromRun(m_runAt, m_run, position, size); !bytes.isEmpty()) return bytes;
    {
        // Not written yet (or refused and not taken to memory yet): the newest write wins.
        std::lock_guard guard(m_lock);
        for (auto w = m_queue.crbegin(); w != m_queue.crend(); ++w)
            if (QByteArray bytes = fromRun(w->position, w->bytes, position, size); !bytes.isEmpty()) return bytes;
    }
    if (auto it = m_memory.upperBound(position); it != m_memory.begin()) {
        --it;
        if (QByteArray bytes = fromRun(it.key(), *it, position, size); !bytes.isEmpty()) return bytes;
    }
    QByteArray image(size, '\0');
    if (m_fd < 0) return image;
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(m_fd, image.data() + done, size_t(size - done), position + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // past the end: zeros, as a never-written image
        done += n;
    }
    return image;
}

void ServerScratchFile::closeAndRemove() {
    stopWriter();  // what it had not written goes with the file
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_open && !m_path.isEmpty()) QFile::remove(m_path);
    m_open = false;
    m_writable = false;
    m_end = 0;
    m_run.clear();
    m_memory.clear();
}

}  // namespace torvane
