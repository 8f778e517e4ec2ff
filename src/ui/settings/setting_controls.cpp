#include "ui/settings/setting_controls.h"

#include "settings/settings.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

namespace torvane {

namespace {

// Calls `show` now and whenever the setting changes; the control's own signal is
// blocked meanwhile so that showing a value never writes it back. The control is usable
// while its setting is enabled (the core's network boxes, for one, come and go).
template <typename T, typename Control, typename Show>
void follow(Settings& settings, SettingKey<T> key, Control* control, Show show) {
    control->setObjectName(Settings::nameOf(key));
    auto apply = [&settings, key, control, show] {
        const QSignalBlocker block(control);
        show(settings.get(key));
    };
    apply();
    QObject::connect(&settings, &Settings::changed, control, [apply, key](SettingId changed) {
        if (changed == key) apply();
    });
    control->setEnabled(settings.isEnabled(key));
    QObject::connect(&settings, &Settings::enabledChanged, control, [&settings, control, key](SettingId changed) {
        if (changed == key) control->setEnabled(settings.isEnabled(key));
    });
}

}  // namespace

QCheckBox* settingCheckBox(Settings& settings, SettingKey<bool> key, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    follow(settings, key, box, [box](bool on) { box->setChecked(on); });
    QObject::connect(box, &QCheckBox::toggled, &settings, [&settings, key](bool on) { settings.set(key, on); });
    return box;
}

QLineEdit* settingLineEdit(Settings& settings, SettingKey<QString> key, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    follow(settings, key, edit, [edit](const QString& text) {
        if (edit->text() != text) edit->setText(text);
    });
    QObject::connect(edit, &QLineEdit::textChanged, &settings,
                     [&settings, key](const QString& text) { settings.set(key, text); });
    return edit;
}

QSpinBox* settingSpinBox(Settings& settings, SettingKey<int> key, int minimum, int maximum, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setRange(minimum, maximum);
    follow(settings, key, spin, [spin](int v) { spin->setValue(v); });
    QObject::connect(spin, &QSpinBox::valueChanged, &settings, [&settings, key](int v) { settings.set(key, v); });
    return spin;
}

}  // namespace torvane
