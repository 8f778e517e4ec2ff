#pragma once
// The program's own pictures, drawn in code so the build needs no image files: the
// toolbar pictures, the tray icons, the program's icon and the About picture.

#include <QIcon>
#include <QPixmap>

namespace torvane {

enum class ToolbarPicture { Servers, Search, Downloads, Uploads, Friends, Stats, Settings, About };

QIcon toolbarIcon(ToolbarPicture picture);  // 32 x 32
// The tray pictures 0 to 14 (see DrawTrayIcon), at the sizes trays use.
QIcon trayIconPicture(int index);
// The program's icon: "torvane" from the icon theme when it is installed, otherwise
// the same picture drawn here.
QIcon programIcon();
QPixmap aboutPicture(const QString& version, const QString& credits);  // 300 x 127

}  // namespace torvane
