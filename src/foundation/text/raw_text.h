#pragma once
// Texts from the core are kept as the bytes it sent; the screen shows them as UTF-8, or
// as Latin-1 where the bytes are not valid UTF-8.

#include <QByteArray>
#include <QString>

namespace torvane {

QString DisplayText(const QByteArray& raw);

}  // namespace torvane
