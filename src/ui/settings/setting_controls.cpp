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
template <typename Control, typename Show>
void follow(Settings& settings, const QString& name, Control* control, Show show) {
    auto apply = [&settings, name, control, show] {
        const QSignalBlocker block(control);
        show(settings.value(name));
    };
    apply();
    QObject::connect(&settings, &Settings::changed, control, [apply, name](const QString& changed) {
        if (changed == name) apply();
    });
    control->setEnabled(settings.isEnabled(name));
    QObject::connect(&settings, &Settings::enabledChanged, control, [&settings, control, name](const QString& n) {
        if (n == name) control->setEnabled(settings.isEnabled(name));
    });
}

}  // namespace

QCheckBox* settingCheckBox(Settings& settings, const QString& name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    follow(settings, name, box, [box](const QVariant& v) { box->setChecked(v.toBool()); });
    QObject::connect(box, &QCheckBox::toggled, &settings, [&settings, name](bool on) { settings.set(name, on); });
    return box;
}

QLineEdit* settingLineEdit(Settings& settings, const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    follow(settings, name, edit, [edit](const QVariant& v) {
        if (edit->text() != v.toString()) edit->setText(v.toString());
    });
    QObject::connect(edit, &QLineEdit::textChanged, &settings,
                     [&settings, name](const QString& text) { settings.set(name, text); });
    return edit;
}

QSpinBox* settingSpinBox(Settings& settings, const QString& name, int minimum, int maximum, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(minimum, maximum);
    follow(settings, name, spin, [spin](const QVariant& v) { spin->setValue(v.toInt()); });
    QObject::connect(spin, &QSpinBox::valueChanged, &settings, [&settings, name](int v) { settings.set(name, v); });
    return spin;
}

}  // namespace torvane
