#pragma once
// Every setting of the program as one typed value with a change signal. The settings
// dialog binds its controls to it both ways; subsystems read it when they need a value;
// start-up loads it from config.ini and shut-down writes it back.

#include <QColor>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <vector>

namespace torvane {

enum class SettingKind { Text, Integer, Flag, Colour, Counter };

struct SettingDef {
    QString name;     // control or variable name, e.g. "usepw"
    QString section;  // config.ini section ("cfg", "sizes", "stats"); empty: not stored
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

    static const std::vector<SettingDef>& definitions();
    static const SettingDef* definition(const QString& name);

    QVariant value(const QString& name) const;
    bool flag(const QString& name) const { return value(name).toBool(); }
    int integer(const QString& name) const { return value(name).toInt(); }
    qint64 counter(const QString& name) const { return value(name).toLongLong(); }
    QString text(const QString& name) const { return value(name).toString(); }
    QColor colour(const QString& name) const { return value(name).value<QColor>(); }

    // Emits changed(name) when the value differs from the current one.
    void set(const QString& name, const QVariant& value);
    // Emits changed(name) whatever the value: runs the setting's handlers once, e.g. at
    // start-up so the loaded values take effect.
    void touch(const QString& name);
    void resetToInitial();

    // Whether the setting's control can be used. Every control is enabled unless its
    // definition starts it disabled or a subsystem disables it (the network boxes).
    bool isEnabled(const QString& name) const { return !m_disabled.contains(name); }
    void setEnabled(const QString& name, bool on);

signals:
    void changed(const QString& name);
    void enabledChanged(const QString& name);

private:
    QHash<QString, QVariant> m_values;
    QSet<QString> m_disabled;
};

}  // namespace torvane
