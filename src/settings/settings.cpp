/*
 * Expands the setting list into a table of definitions and keeps the current value and enabled
 * state of each setting in arrays indexed by its id. The table is built on first use and shared by
 * all Settings objects, while values and states belong to the object. setValue converts to the
 * setting's kind, compares, stores and only then signals, so a handler reads the new value.
 */
#include "settings/settings.h"

#include <QHash>

namespace torvane {

namespace {

// Where a setting lives and what it starts as; the name and kind come from the list.
struct Placement {
    const char* section;  // nullptr: not stored in config.ini
    const char* key;
    QVariant defaultValue;
    QVariant initialValue;
    bool enabled = true;
};

// The setting list uses this constant and the helpers below, so they must be declared before
// makeDefinitions expands it.
constexpr bool Disabled = false;

// An initial value of false is still a valid QVariant, so only an omitted one falls back to def.
// The port starts as 4000 but defaults to 4001.
Placement cfg(const char* key, QVariant def, QVariant initial = {}) {
    return {"cfg", key, def, initial.isValid() ? initial : def};
}
Placement sizes(const char* key, int def) { return {"sizes", key, def, def}; }
Placement stats(const char* key) { return {"stats", key, qint64(0), qint64(0)}; }
Placement columns(const char* key) { return {"columns", key, QString(), QString()}; }
Placement local(QVariant initial, bool enabled = true) { return {nullptr, nullptr, initial, initial, enabled}; }
// Red sits in the low byte: 65280 (0xff00) gives pure green.
QColor bgr(int v) { return QColor(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff); }

QVariant ofKind(SettingKind kind, const QVariant& v) {
    switch (kind) {
    case SettingKind::Text: return v.toString();
    case SettingKind::Integer: return v.toInt();
    case SettingKind::Flag: return v.toBool();
    case SettingKind::Colour: return v.value<QColor>();
    case SettingKind::Counter: return v.toLongLong();
    }
    return v;
}

SettingDef define(SettingId id, const char* name, SettingKind kind, const Placement& p) {
    return {id,
            QString::fromLatin1(name),
            p.section ? QString::fromLatin1(p.section) : QString(),
            p.key ? QString::fromLatin1(p.key) : QString(),
            kind,
            ofKind(kind, p.defaultValue),
            ofKind(kind, p.initialValue),
            p.enabled};
}

// SettingId expands from the same list, so each definition lands at the index of its id;
// definition() relies on that.
std::vector<SettingDef> makeDefinitions() {
    return {
#define TORVANE_SETTING_DEF(name, kind, where) define(SettingId::name, #name, SettingKind::kind, where),
        TORVANE_SETTINGS(TORVANE_SETTING_DEF)
#undef TORVANE_SETTING_DEF
    };
}

}  // namespace

const std::vector<SettingDef>& Settings::definitions() {
    static const std::vector<SettingDef> defs = makeDefinitions();
    return defs;
}

std::optional<SettingId> Settings::find(QStringView name) {
    static const QHash<QString, SettingId> byName = [] {
        QHash<QString, SettingId> h;
        for (const auto& d : definitions()) h.insert(d.name, d.id);
        return h;
    }();
    const auto it = byName.constFind(name.toString());
    if (it == byName.constEnd()) return std::nullopt;
    return *it;
}

Settings::Settings(QObject* parent) : QObject(parent) { resetToInitial(); }

// Writes the arrays directly and emits nothing, unlike setValue and setEnabled.
void Settings::resetToInitial() {
    for (const auto& d : definitions()) {
        m_values[size_t(d.id)] = d.initialValue;
        m_enabled[size_t(d.id)] = d.initiallyEnabled;
    }
}

void Settings::touch(SettingId id) { emit changed(id); }

void Settings::setEnabled(SettingId id, bool on) {
    if (isEnabled(id) == on) return;
    m_enabled[size_t(id)] = on;
    emit enabledChanged(id);
}

void Settings::setValue(SettingId id, const QVariant& v) {
    QVariant& current = m_values[size_t(id)];
    const QVariant typed = ofKind(definition(id).kind, v);
    // Comparing after conversion makes the text "180" equal to a stored 180. Returning here also
    // stops controls bound both ways from signalling each other endlessly.
    if (current == typed) return;
    current = typed;
    emit changed(id);
}

}  // namespace torvane
