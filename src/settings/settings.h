#pragma once
// Every setting of the program as one typed value with a change signal. The settings
// dialog binds its controls to it both ways; subsystems read it when they need a value;
// start-up loads it from config.ini and shut-down writes it back.
//
// Settings are named in code by typed keys, so a misspelt name does not build and the
// value comes back in its own type:
//     if (settings.get(S::usepw)) ...            // bool
//     settings.set(S::host, QStringLiteral("x")); // QString
// A name that comes as text (a control's objectName, say) goes through Settings::find,
// which tells an unknown name apart; config.ini keys are matched by the config file code.

#include "settings/setting_list.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>
#include <array>
#include <optional>
#include <type_traits>
#include <vector>

namespace torvane {

enum class SettingKind { Text, Integer, Flag, Colour, Counter };

// The C++ type of each kind's value.
template <SettingKind K> struct SettingValue;
template <> struct SettingValue<SettingKind::Text> { using type = QString; };
template <> struct SettingValue<SettingKind::Integer> { using type = int; };
template <> struct SettingValue<SettingKind::Flag> { using type = bool; };
template <> struct SettingValue<SettingKind::Colour> { using type = QColor; };
template <> struct SettingValue<SettingKind::Counter> { using type = qint64; };

enum class SettingId : int {
#define TORVANE_SETTING_ID(name, kind, where) name,
    TORVANE_SETTINGS(TORVANE_SETTING_ID)
#undef TORVANE_SETTING_ID
};

inline constexpr int SettingCount = 0
#define TORVANE_SETTING_COUNT(name, kind, where) +1
    TORVANE_SETTINGS(TORVANE_SETTING_COUNT)
#undef TORVANE_SETTING_COUNT
    ;

// A setting named in code: its id and, in the type, its value type.
template <typename T>
struct SettingKey {
    using Value = T;
    SettingId id;
    constexpr operator SettingId() const { return id; }
    friend constexpr bool operator==(SettingKey key, SettingId other) { return key.id == other; }
};

// The keys, one per declared setting: S::usepw, S::host, ...
namespace S {
#define TORVANE_SETTING_KEY(name, kind, where) \
    inline constexpr SettingKey<SettingValue<SettingKind::kind>::type> name{SettingId::name};
TORVANE_SETTINGS(TORVANE_SETTING_KEY)
#undef TORVANE_SETTING_KEY
}  // namespace S

struct SettingDef {
    SettingId id;
    QString name;     // the name in code and the control's objectName, e.g. "usepw"
    QString section;  // config.ini section ("cfg", "sizes", "stats", "columns"); empty: not stored
    QString key;      // config.ini key; empty: not stored
    SettingKind kind;
    QVariant defaultValue;  // value when the key is missing
    QVariant initialValue;  // value before config.ini is read (the form's own value)
    bool initiallyEnabled = true;
};

class Settings : public QObject {
    Q_OBJECT
public:
    explicit Settings(QObject* parent = nullptr);

    // In declaration order: definitions()[int(id)] is the setting `id`.
    static const std::vector<SettingDef>& definitions();
    static const SettingDef& definition(SettingId id) { return definitions()[size_t(id)]; }
    static const QString& nameOf(SettingId id) { return definition(id).name; }
    // The setting of that name; none for a name that is not declared.
    static std::optional<SettingId> find(QStringView name);

    template <typename T>
    T get(SettingKey<T> key) const { return value(key).template value<T>(); }
    // Emits changed(key) when the value differs from the current one.
    template <typename T>
    void set(SettingKey<T> key, const std::type_identity_t<T>& v) { setValue(key, QVariant::fromValue(v)); }

    // The same for code that handles settings of any kind (config.ini, the generic
    // controls). setValue converts `v` to the setting's kind.
    QVariant value(SettingId id) const { return m_values[size_t(id)]; }
    void setValue(SettingId id, const QVariant& v);

    // Emits changed(id) whatever the value: runs the setting's handlers once, e.g. at
    // start-up so the loaded values take effect.
    void touch(SettingId id);
    void resetToInitial();

    // Whether the setting's control can be used. Every control is enabled unless its
    // definition starts it disabled or a subsystem disables it (the network boxes).
    bool isEnabled(SettingId id) const { return m_enabled[size_t(id)]; }
    void setEnabled(SettingId id, bool on);

signals:
    void changed(torvane::SettingId id);
    void enabledChanged(torvane::SettingId id);

private:
    std::array<QVariant, SettingCount> m_values;
    std::array<bool, SettingCount> m_enabled{};
};

}  // namespace torvane
