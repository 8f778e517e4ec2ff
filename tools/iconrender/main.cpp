// Renders the program's icon from its SVG source into the hicolor sizes of an icon
// theme: OUT/<n>x<n>/apps/<name>.png for every size n given.
//
// The icon is pixel art on the grid of its viewBox (one unit a cell). Each size gets
// the largest whole multiple of that grid that fits, centred, so no cell is ever split
// across pixels; sizes below the grid are scaled down smoothly.

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

namespace {

QImage render(QSvgRenderer& svg, int size) {
    const int grid = qRound(svg.viewBoxF().width());
    const int drawn = size >= grid ? size / grid * grid : size;
    QImage out(size, size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    const int offset = (size - drawn) / 2;
    svg.render(&p, QRectF(offset, offset, drawn, drawn));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // No application object: nothing here needs a display or a font.
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: %s ICON.svg OUTDIR NAME SIZE...\n", argv[0]);
        return 2;
    }
    QSvgRenderer svg(args[1]);
    if (!svg.isValid() || svg.viewBoxF().width() < 1 || svg.viewBoxF().width() != svg.viewBoxF().height()) {
        std::fprintf(stderr, "%s: not a square SVG icon\n", qPrintable(args[1]));
        return 1;
    }
    for (const QString& sizeText : args.mid(4)) {
        bool ok = false;
        const int size = sizeText.toInt(&ok);
        if (!ok || size < 1 || size > 1024) {
            std::fprintf(stderr, "bad icon size: %s\n", qPrintable(sizeText));
            return 2;
        }
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(args[2]).arg(size);
        const QString file = dir + "/" + args[3] + ".png";
        if (!QDir().mkpath(dir) || !render(svg, size).save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
