/*
 * Loads the shared libraries in the plug-ins folder, starts them and passes calls between them and
 * the program. LoadPlugins checks each file, startEntry runs its version and start calls, and
 * loadFile keeps a started one as an entry with a menu item. Plug-ins call back through
 * hostCallback and hostConsole, which get the Plugins object as their host pointer; a list request
 * is answered through the plug-in's own PluginSetList. The plug-in functions are called through
 * guarded, which turns an exception into a console line. Loading, stopping, clicks and callbacks
 * do nothing on a thread other than the object's own.
 */
#include "plugins/plugins.h"

#include "clients/client_info.h"
#include "downloads/file_info.h"
#include "plugins/plugin_file.h"
#include "uploads/shared_table.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QThread>
#include <exception>

namespace torvane {

namespace {
constexpr int NameRoom = 255;  // characters kept of a file name and of a plug-in's name
}

struct Plugins::PluginEntry {
    explicit PluginEntry(PluginFile&& checked) : file(std::move(checked)) {}

    int menuIndex = 0;
    torvane_plugin_handle identity = nullptr;
    QString fileName;
    QString name;
    PluginFile file;  // kept open while loaded: the library was loaded through it
    QLibrary library;
    // PluginGetVersion and PluginStart are required. The other three may stay null and are tested
    // before use.
    torvane_plugin_start_fn start = nullptr;
    torvane_plugin_stop_fn stop = nullptr;
    torvane_plugin_settings_fn settings = nullptr;
    torvane_plugin_set_list_fn setList = nullptr;
    torvane_plugin_get_version_fn getVersion = nullptr;
};

// programFolder must end in a slash, because "plugins/" is appended directly. Its UTF-8 form is a
// member because PluginStart receives a pointer into it, which must not dangle after that call.
Plugins::Plugins(const QString& programFolder, PluginLists lists, ConsoleLine consoleLine, QObject* parent)
    : QObject(parent),
      m_folder(programFolder + QStringLiteral("plugins/")),
      m_programFolder(programFolder.toUtf8()),
      m_lists(std::move(lists)),
      m_consoleLine(std::move(consoleLine)) {}

Plugins::~Plugins() { StopPlugins(); }

bool Plugins::onOwnThread() const { return QThread::currentThread() == thread(); }

void Plugins::LoadPlugins() {
    if (m_loaded || !onOwnThread()) return;
    // Set before the folder is looked at, so a missing or refused folder is not tried again, and
    // nothing is loaded anew after StopPlugins.
    m_loaded = true;
    const QDir dir(m_folder);
    if (!dir.exists()) return;
    // cleanPath() drops the trailing slash. With it, lstat() would follow a symbolic link and
    // examine the target instead of the link.
    const QString folderRefusal = PluginFolderRefusal(QDir::cleanPath(m_folder));
    if (!folderRefusal.isEmpty()) {
        m_consoleLine(QStringLiteral("PluginError: Plugins in \"%1\" not loaded: %2.").arg(m_folder, folderRefusal));
        return;
    }
    // Name order, so the menu does not change between starts.
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        if (name.startsWith(u'.') || !name.endsWith(QStringLiteral(".so"), Qt::CaseInsensitive)) continue;
        const QString path = dir.filePath(name);
        // isDir() follows links, so a link to a folder is passed over here without a console line.
        if (QFileInfo(path).isDir()) continue;
        PluginFile file(path);
        // QDir::System makes the listing include FIFOs and broken links, so these are reported
        // here instead of being missed in silence.
        if (!file.refusal().isEmpty()) {
            m_consoleLine(QStringLiteral("PluginError: Skipped \"%1\": %2.").arg(name, file.refusal()));
            continue;
        }
        loadFile(name.left(NameRoom), std::move(file));
    }
    if (!m_entries.empty()) emit menuChanged();
}

void Plugins::loadFile(const QString& fileName, PluginFile file) {
    auto entry = std::make_unique<PluginEntry>(std::move(file));
    entry->fileName = fileName;
    if (!startEntry(*entry)) {
        if (entry->library.isLoaded()) entry->library.unload();
        // The descriptor stays open: the dynamic loader knows libraries by the name they
        // were loaded under, so a library that could not really be unloaded would otherwise
        // be handed out again for the next file opened under the same descriptor number.
        m_spentFiles.push_back(std::move(entry->file));
        return;
    }
    // Only started plug-ins add to m_menuItems, so files that fail leave no gap: the first success
    // gets 1, the next 2.
    entry->menuIndex = int(m_menuItems.size()) + 1;  // after the separator
    const int position = entry->menuIndex;
    // The action holds the number and not the entry, so a click that comes after StopPlugins finds
    // no match instead of a dead pointer.
    m_menuItems.append({entry->name, [this, position] { click(position); }});
    m_consoleLine(QStringLiteral("Plugin loaded: %1 (%2)").arg(entry->name, fileName));
    m_entries.push_back(std::move(entry));
}

bool Plugins::startEntry(PluginEntry& entry) {
    QLibrary& library = entry.library;
    library.setFileName(entry.file.loadPath());
    if (library.load()) {
        entry.getVersion = reinterpret_cast<torvane_plugin_get_version_fn>(library.resolve("PluginGetVersion"));
        entry.start = reinterpret_cast<torvane_plugin_start_fn>(library.resolve("PluginStart"));
        entry.stop = reinterpret_cast<torvane_plugin_stop_fn>(library.resolve("PluginStop"));
        entry.settings = reinterpret_cast<torvane_plugin_settings_fn>(library.resolve("PluginSettings"));
        entry.setList = reinterpret_cast<torvane_plugin_set_list_fn>(library.resolve("PluginSetList"));
    }
    // Without PluginStart there is nothing to call, so such a library is no plug-in either.
    if (!library.isLoaded() || !entry.getVersion || !entry.start) {
        m_consoleLine(QStringLiteral("PluginError: Can't load \"%1\" illegal Plugin Version or not a TRVN Plugin.")
                          .arg(entry.fileName));
        return false;
    }
    const QString failed = QStringLiteral("PluginError: \"%1\" failed while loading").arg(entry.fileName);
    // The plug-in is told the host's version and must answer with the same number; otherwise
    // PluginStart is not called.
    qint32 version = 0;
    if (!guarded(failed, [&] { version = entry.getVersion(TORVANE_PLUGIN_VERSION); })) return false;
    if (version != TORVANE_PLUGIN_VERSION) {
        m_consoleLine(
            QStringLiteral("PluginError: Can't load \"%1\" Plugin Version don't match with TRVN!").arg(entry.fileName));
        return false;
    }
    // The handle is a running number in pointer form and must not be dereferenced. A plug-in that
    // fails later still uses one up, so a handle is not given to two plug-ins.
    entry.identity = reinterpret_cast<torvane_plugin_handle>(++m_lastIdentity);
    const char* name = nullptr;
    // During PluginStart the entry is not in m_entries yet, so a list request made from inside it
    // gets no answer, while console lines already work.
    const torvane_plugin_callback callback{&Plugins::hostCallback, this};
    const torvane_plugin_console console{&Plugins::hostConsole, this};
    if (!guarded(failed, [&] { name = entry.start(entry.identity, callback, m_programFolder.constData(), console); }))
        return false;
    if (!name) {
        m_consoleLine(QStringLiteral("PluginError: \"%1\" declined to start.").arg(entry.fileName));
        return false;
    }
    // The text is copied, so the plug-in's buffer is not needed after this line.
    entry.name = QString::fromUtf8(name).left(NameRoom);
    return true;
}

// Returns false when the call threw. Only C++ exceptions are caught; a crash inside a plug-in
// still ends the program.
bool Plugins::guarded(const QString& failureLine, const std::function<void()>& call) {
    try {
        call();
        return true;
    } catch (const std::exception& e) {
        m_consoleLine(failureLine + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    } catch (...) {
        m_consoleLine(failureLine + u'.');
    }
    return false;
}

void Plugins::StopPlugins() {
    if (m_entries.empty() || !onOwnThread()) return;
    // Taken out first: a plug-in calling back while being stopped finds nobody to answer.
    auto entries = std::move(m_entries);
    m_entries.clear();
    m_menuItems.clear();
    for (auto& entry : entries) {
        if (entry->stop)
            guarded(QStringLiteral("PluginError: \"%1\" failed while stopping").arg(entry->fileName), entry->stop);
        // Unloading must follow the stop call, whose code lives in the library. The descriptors
        // close later, when the local entries go out of scope.
        entry->library.unload();
    }
    emit menuChanged();
}

QStringList Plugins::names() const {
    QStringList out;
    for (const auto& entry : m_entries) out.append(entry->name);
    return out;
}

QStringList Plugins::fileNames() const {
    QStringList out;
    for (const auto& entry : m_entries) out.append(entry->fileName);
    return out;
}

void Plugins::click(int position) {
    if (!onOwnThread()) return;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        PluginEntry& entry = *m_entries[i];
        // A plug-in without PluginSettings still has its menu item, but a click on it does
        // nothing.
        if (entry.menuIndex == position && entry.settings)
            guarded(QStringLiteral("PluginError: \"%1\" failed").arg(entry.fileName), entry.settings);
    }
}

std::optional<TableImage> Plugins::listImage(const QByteArray& listName) const {
    auto imageOf = [](const auto& getter) -> std::optional<TableImage> {
        // A getter that is not set and one that returns null both mean that the list is not there.
        const auto* table = getter ? getter() : nullptr;
        if (!table) return std::nullopt;
        return ImageOf(*table);
    };
    if (listName == "user") return imageOf(m_lists.user);
    if (listName == "files") return imageOf(m_lists.files);
    if (listName == "upload") return imageOf(m_lists.upload);
    if (listName == "results") {
        auto results = m_lists.results ? m_lists.results() : std::nullopt;
        if (!results) return std::nullopt;
        return ImageOf(*results);
    }
    // An unknown name gives a default TableImage; std::nullopt is kept for a known list that is
    // not there.
    return TableImage{};
}

void Plugins::PluginCallback(torvane_plugin_handle identity, const char* listName) {
    if (!onOwnThread() || !listName) return;
    // Copied out first, so that no loop over m_entries is under way while plug-in code runs and
    // may call back into the host.
    std::vector<std::pair<QString, torvane_plugin_set_list_fn>> callers;
    for (const auto& entry : m_entries)
        if (entry->identity == identity && entry->setList) callers.emplace_back(entry->fileName, entry->setList);
    if (callers.empty()) return;
    std::optional<TableImage> image = listImage(QByteArray(listName));
    // The table is taken from image, which ends with this function, so image has to outlive the
    // calls below. For a list that is not there the plug-in is still called, with a null table.
    const torvane_plugin_table* table = image ? image->table() : nullptr;
    // Named members rather than a structured binding: clang before 16 cannot capture one.
    for (const auto& caller : callers) {
        const torvane_plugin_set_list_fn setList = caller.second;
        guarded(QStringLiteral("PluginError: \"%1\" failed").arg(caller.first), [&] { setList(listName, table); });
    }
}

void Plugins::hostCallback(void* host, torvane_plugin_handle identity, const char* listName) {
    static_cast<Plugins*>(host)->PluginCallback(identity, listName);
}

void Plugins::hostConsole(void* host, const char* line) {
    auto* self = static_cast<Plugins*>(host);
    if (!line || !self->onOwnThread()) return;
    // "a\r\nb" becomes the two lines "a" and "b"; a final line break adds an empty line.
    for (QString part : QString::fromUtf8(line).split(u'\n')) {
        if (part.endsWith(u'\r')) part.chop(1);
        self->m_consoleLine(part);
    }
}

}  // namespace torvane
