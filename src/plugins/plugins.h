#pragma once
// The plug-ins: libraries in the "plugins" folder of the program's folder, loaded at
// start-up, offered as items of the "Plugins" menu, handed the program's lists on request
// and stopped and unloaded at shut-down. Every call into a plug-in, and every call a
// plug-in makes back, happens on the thread this object lives on (the main thread).

#include "plugins/plugin_file.h"
#include "plugins/record_images.h"

#include <torvane/plugin.h>

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace torvane {

// Where the lists a plug-in may ask for come from. A getter that is unset or returns
// nothing means the list does not exist (no connection to the core).
struct PluginLists {
    std::function<const ClientTable*()> user;
    std::function<const FileTable*()> files;
    std::function<const SharedTable*()> upload;
    std::function<std::optional<std::vector<PluginResult>>()> results;
};

// One item of the "Plugins" menu, below its leading separator.
struct PluginMenuItem {
    QString caption;
    std::function<void()> trigger;
};

class Plugins : public QObject {
    Q_OBJECT
public:
    using ConsoleLine = std::function<void(const QString& line)>;

    // `programFolder` ends in '/'; the plug-ins are in its "plugins" folder.
    Plugins(const QString& programFolder, PluginLists lists, ConsoleLine consoleLine, QObject* parent = nullptr);
    ~Plugins() override;  // stops whatever is still loaded

    // Loads every plug-in of the folder, in name order. Once only.
    void LoadPlugins();
    // Stops and unloads every plug-in, in loading order.
    void StopPlugins();

    // The names of the loaded plug-ins and the files they came from, in loading order.
    QStringList names() const;
    QStringList fileNames() const;

    // The items after the menu's separator, in menu order; the menu is shown while
    // there is at least one.
    const QList<PluginMenuItem>& menuItems() const { return m_menuItems; }
    // The user chose the item at `position` of the menu (the separator is position 0).
    void click(int position);

    // What a plug-in's call of the host callback does; public so the program's own code
    // paths can be tested without a library.
    void PluginCallback(torvane_plugin_handle identity, const char* listName);

signals:
    void menuChanged();

private:
    struct PluginEntry;

    QString m_folder;
    QByteArray m_programFolder;  // handed to the plug-ins, valid until they are stopped
    PluginLists m_lists;
    ConsoleLine m_consoleLine;
    std::vector<std::unique_ptr<PluginEntry>> m_entries;  // the PluginTable
    QList<PluginMenuItem> m_menuItems;
    std::vector<PluginFile> m_spentFiles;  // of the refused libraries
    quintptr m_lastIdentity = 0;
    bool m_loaded = false;

    void loadFile(const QString& fileName, PluginFile file);
    // Loads the entry's library and starts it; false (with its console line) when refused.
    bool startEntry(PluginEntry& entry);
    // Calls `call`, reporting an exception that leaves the plug-in; false when one did.
    bool guarded(const QString& fileName, const std::function<void()>& call);
    std::optional<TableImage> listImage(const QByteArray& listName) const;
    bool onOwnThread() const;

    static void hostCallback(void* host, torvane_plugin_handle identity, const char* listName);
    static void hostConsole(void* host, const char* line);
};

}  // namespace torvane
