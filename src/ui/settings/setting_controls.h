#pragma once
// Controls bound both ways to one setting: the control shows the setting's value, and
// a change by the user writes it back. The control's objectName is the setting's name.

#include "settings/settings.h"

#include <QString>

class QCheckBox;
class QLineEdit;
class QSpinBox;
class QWidget;

namespace torvane {

QCheckBox* settingCheckBox(Settings& settings, SettingKey<bool> key, const QString& caption, QWidget* parent);
QLineEdit* settingLineEdit(Settings& settings, SettingKey<QString> key, QWidget* parent);
QSpinBox* settingSpinBox(Settings& settings, SettingKey<int> key, int minimum, int maximum, QWidget* parent);

}  // namespace torvane
