/*
 * Checks a plug-in file or folder by type, owner and write permission, and offers an accepted file
 * under a /proc/self/fd name. Construction ends either with an open descriptor and an empty
 * refusal, or with no descriptor and a reason.
 */
#include "plugins/plugin_file.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace torvane {

namespace {

QString ownershipRefusal(const struct stat& st) {
    if (st.st_uid != ::geteuid()) return QStringLiteral("owned by another user");
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return QStringLiteral("writable by group or others");
    return {};
}

}  // namespace

PluginFile::PluginFile(const QString& path) {
    // O_NONBLOCK: a FIFO in the folder must not hang the start-up.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0) {
        // With O_NOFOLLOW, open() fails with ELOOP when the last part of the path is a symbolic
        // link.
        m_refusal = errno == ELOOP ? QStringLiteral("a symbolic link") : QStringLiteral("cannot be opened");
        return;
    }
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        m_refusal = QStringLiteral("cannot be examined");
    else if (!S_ISREG(st.st_mode))
        m_refusal = QStringLiteral("not a regular file");
    else
        m_refusal = ownershipRefusal(st);
    if (!m_refusal.isEmpty()) {
        ::close(m_fd);
        m_fd = -1;
    }
}

PluginFile::~PluginFile() {
    if (m_fd >= 0) ::close(m_fd);
}

PluginFile::PluginFile(PluginFile&& other) noexcept : m_fd(other.m_fd), m_refusal(std::move(other.m_refusal)) {
    // Without this, both destructors would close the same descriptor number.
    other.m_fd = -1;
}

QString PluginFile::loadPath() const {
    return m_fd >= 0 ? QStringLiteral("/proc/self/fd/%1").arg(m_fd) : QString();
}

QString PluginFolderRefusal(const QString& path) {
    struct stat st {};
    // lstat() does not follow a link, so a link to a folder is refused as "not a folder".
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return QStringLiteral("cannot be examined");
    if (!S_ISDIR(st.st_mode)) return QStringLiteral("not a folder");
    return ownershipRefusal(st);
}

}  // namespace torvane
