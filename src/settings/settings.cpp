#include "settings/settings.h"

namespace torvane {

namespace {

SettingDef cfg(const char* name, const char* key, SettingKind kind, QVariant def,
               QVariant initial = {}) {
    return {name, "cfg", key, kind, def, initial.isValid() ? initial : def};
}
SettingDef flag(const char* name, const char* key, bool def) {
    return cfg(name, key, SettingKind::Flag, def);
}
SettingDef size(const char* key, int def) {
    return {key, "sizes", key, SettingKind::Integer, def, def};
}
SettingDef stat(const char* key) {
    return {key, "stats", key, SettingKind::Counter, qint64(0), qint64(0)};
}
SettingDef local(const char* name, SettingKind kind, QVariant initial, bool enabled = true) {
    return {name, {}, {}, kind, initial, initial, enabled};
}
QColor bgr(int v) { return QColor(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff); }

std::vector<SettingDef> makeDefinitions() {
    return {
        cfg("host", "server", SettingKind::Text, QStringLiteral("localhost")),
        cfg("port", "port", SettingKind::Text, QStringLiteral("4001"), QStringLiteral("4000")),
        // The password is stored scrambled under "cryptpass"; config storage handles it.
        cfg("pass", "cryptpass", SettingKind::Text, QStringLiteral("murkel")),
        cfg("updateinterval", "updateinterval", SettingKind::Integer, 180),
        cfg("reconnectallinterval", "reconnectallinterval", SettingKind::Integer, 10),
        flag("recon", "reconnect", true),
        flag("usepw", "usepw", true),
        flag("sizeinbyte", "sizeinbyte", false),
        flag("colorlists", "colorlists", false),
        flag("doautoupdate", "doautoupdate", true),
        flag("doautoreconnectall", "doautoreconnectall", false),
        flag("autotray", "autotray", false),
        flag("closetotray", "closetotray", true),
        flag("enableconsole", "consoleopen", false),
        flag("showusers", "useropen", true),
        flag("userelav", "userelav", true),
        flag("privmsginfriends", "privmsginfriends", true),
        flag("displaygrids", "displaygrids", true),
        flag("autoverifyallchunks", "autoverifyallchunks", true),
        flag("displayflags", "displayflags", true),
        cfg("autoclearservers", "autoclearservers", SettingKind::Flag, false, true),
        flag("usechunkbars", "usechunkbars", false),
        flag("lowercpuondlqueue", "lowercpuondlqueue", false),
        flag("shownetico", "shownetico", true),
        flag("usefadeeffect", "usefadeeffect", true),
        flag("onlygoodusersinlist", "onlygoodusersinlist", true),
        flag("usemsgtimestamp", "usemsgtimestamp", true),
        flag("sended2k", "sended2k", true),
        {"autocommit", "", "", SettingKind::Flag, false, false},  // mirrors the core's auto_commit
        cfg("graphupdateint", "graphupdateint", SettingKind::Integer, 10),
        cfg("mindlgraph", "mindlgraph", SettingKind::Integer, 100),
        cfg("minulgraph", "minulgraph", SettingKind::Integer, 25),
        cfg("stats_bg", "stats_bg", SettingKind::Colour, bgr(5767220)),
        cfg("stats_text", "stats_text", SettingKind::Colour, bgr(12295598)),
        cfg("stats_dl", "stats_dl", SettingKind::Colour, bgr(255)),
        cfg("stats_ul", "stats_ul", SettingKind::Colour, bgr(65280)),
        size("mainheight", 665),
        size("mainwidth", 938),
        size("lastdownloadedheight", 100),
        size("lastconsolepanelheight", 200),
        size("lastuserpanelwidth", 300),
        size("lastuploadpanelheight", 200),
        size("lastfriendspanelwidth", 200),
        size("lastprivmsgpanelheight", 170),
        // "Supported Networks:" boxes: ticks come from the core's options, the enabled
        // states from the networks it reports; neither is kept in config.ini.
        stat("alldlcounter"),
        stat("allulcounter"),
        stat("olddlcounter"),
        stat("oldulcounter"),
        // "Basic core" page: filled from the core's options, sent back with "Send settings
        // to core.", never stored in config.ini.
        local("curclientname", SettingKind::Text, QStringLiteral("??")),
        local("curip", SettingKind::Text, QStringLiteral("??")),
        local("maxcon", SettingKind::Integer, 0),
        local("maxupload", SettingKind::Integer, 0),
        local("autocommit", SettingKind::Flag, false),
        // The network boxes: disabled until the core reports the network, except the
        // three that start enabled on the form.
        local("edonkey", SettingKind::Flag, false, false),
        local("eovernet", SettingKind::Flag, false, true),
        local("overnet_keywords", SettingKind::Flag, false, false),
        local("eopennap", SettingKind::Flag, false, false),
        local("esoulseek", SettingKind::Flag, false, false),
        local("egnutella", SettingKind::Flag, false, false),
        local("edc", SettingKind::Flag, false, false),
        local("ebittorrent", SettingKind::Flag, false, true),
        local("efasttrack", SettingKind::Flag, false, true),
    };
}

}  // namespace

const std::vector<SettingDef>& Settings::definitions() {
    static const std::vector<SettingDef> defs = makeDefinitions();
    return defs;
}

const SettingDef* Settings::definition(const QString& name) {
    static const QHash<QString, const SettingDef*> byName = [] {
        QHash<QString, const SettingDef*> h;
        for (const auto& d : definitions()) h.insert(d.name, &d);
        return h;
    }();
    return byName.value(name, nullptr);
}

Settings::Settings(QObject* parent) : QObject(parent) { resetToInitial(); }

void Settings::resetToInitial() {
    m_disabled.clear();
    for (const auto& d : definitions()) {
        m_values.insert(d.name, d.initialValue);
        if (!d.initiallyEnabled) m_disabled.insert(d.name);
    }
}

void Settings::touch(const QString& name) { emit changed(name); }

void Settings::setEnabled(const QString& name, bool on) {
    if (isEnabled(name) == on) return;
    if (on) m_disabled.remove(name);
    else m_disabled.insert(name);
    emit enabledChanged(name);
}

QVariant Settings::value(const QString& name) const {
    auto it = m_values.constFind(name);
    if (it != m_values.constEnd()) return *it;
    Q_ASSERT_X(false, "Settings::value", qPrintable(QStringLiteral("unknown setting ") + name));
    return {};
}

void Settings::set(const QString& name, const QVariant& value) {
    auto it = m_values.find(name);
    if (it == m_values.end()) {
        m_values.insert(name, value);
        emit changed(name);
        return;
    }
    if (*it == value) return;
    *it = value;
    emit changed(name);
}

}  // namespace torvane
