#pragma once
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

namespace torvane {

// The core's bytes on screen: UTF-8, or Latin-1 where they are not valid UTF-8.
inline QString ScreenText(QByteArrayView bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

}  // namespace torvane
