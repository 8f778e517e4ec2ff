#pragma once
// Controls bound both ways to one setting: the control shows the setting's value, and
// a change by the user writes it back. The control's objectName is the setting's name.

#include <QString>

class QCheckBox;
class QLineEdit;
class QSpinBox;
class QWidget;

namespace torvane {

class Settings;

QCheckBox* settingCheckBox(Settings& settings, const QString& name, const QString& caption, QWidget* parent);
QLineEdit* settingLineEdit(Settings& settings, const QString& name, QWidget* parent);
QSpinBox* settingSpinBox(Settings& settings, const QString& name, int minimum, int maximum, QWidget* parent);

}  // namespace torvane
