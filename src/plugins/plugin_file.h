#pragma once
// Plug-ins run as the user with the program's rights, so only code the user alone could
// have put in place is loaded: a regular file (not a symbolic link) owned by the user and
// not writable by group or others, in a folder of the same kind. The file is opened and
// checked once, and the library is loaded through that open descriptor, so what is
// loaded is exactly what was checked, and no other name is ever tried in its place.

#include <QString>

namespace torvane {

class PluginFile {
public:
    // Opens and checks `path`; see refusal().
    explicit PluginFile(const QString& path);
    ~PluginFile();
    PluginFile(PluginFile&& other) noexcept;
    PluginFile& operator=(PluginFile&&) = delete;
    PluginFile(const PluginFile&) = delete;
    PluginFile& operator=(const PluginFile&) = delete;

    // Why the file must not be loaded, or an empty text when it may.
    const QString& refusal() const { return m_refusal; }
    // The name to load the checked file under; valid while this object lives.
    QString loadPath() const;

private:
    int m_fd = -1;
    QString m_refusal;
};

// Why the plug-ins of the folder at `path` must not be loaded, or an empty text.
QString PluginFolderRefusal(const QString& path);

}  // namespace torvane
