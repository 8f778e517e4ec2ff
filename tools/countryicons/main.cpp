// Assembles the flag picture of the server list at build time: every country of the
// cell table gets its flag from a folder of 16 x 11 flag PNGs (named by lower-case
// country code), and the label cells, "???", "NA" and the DTAG and AOL logos are drawn
// here with a font file given on the command line.
//
// Usage: countryicons_builder FLAG_DIR FONT_FILE OUTPUT_PNG

#include "servers/flag_cells.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

using namespace torvane;

namespace {

const QColor Background(255, 255, 255);
const QColor LabelText(96, 96, 96);
const QColor Frame(128, 128, 128);

QFont labelFont(const QString& family, int pixels, bool bold = false) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

void drawText(QPainter& p, QPoint cell, const QString& text, const QFont& font, const QColor& colour) {
    p.setFont(font);
    p.setPen(colour);
    p.drawText(FlagCellRect(cell), Qt::AlignCenter, text);
}

// A logo: a coloured plate inside the cell's frame with a short white text.
void drawLogo(QPainter& p, QPoint cell, const QColor& plate, const QString& text, const QFont& font) {
    const QRect inner = FlagCellRect(cell).adjusted(1, 1, -2, -1);
    p.fillRect(inner, plate);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(inner, Qt::AlignCenter, text);
}

// A flag sits one pixel in from the cell's top left corner. The artwork's flags are
// 16 x 11 with a dark rim of their own; other sizes are scaled to that.
bool drawFlag(QPainter& p, QPoint cell, const QImage& flag) {
    if (flag.isNull()) return false;
    const QRect inside(FlagCellRect(cell).topLeft() + QPoint(1, 1), QSize(16, 11));
    p.drawImage(inside, flag.size() == inside.size()
                            ? flag
                            : flag.scaled(inside.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FLAG_DIR FONT_FILE OUTPUT_PNG\n", argv[0]);
        return 2;
    }
    const QDir flags(QString::fromLocal8Bit(argv[1]));
    const int fontId = QFontDatabase::addApplicationFont(QString::fromLocal8Bit(argv[2]));
    if (fontId < 0) {
        std::fprintf(stderr, "cannot load font %s\n", argv[2]);
        return 1;
    }
    const QString family = QFontDatabase::applicationFontFamilies(fontId).value(0);

    QImage picture(CountryIconsWidth, CountryIconsHeight, QImage::Format_RGB888);
    picture.fill(Background);
    QPainter p(&picture);

    const QFont small = labelFont(family, 8);
    for (int column = 1; column < FlagColumns; ++column)
        drawText(p, {column, 0}, QString::number(column), small, LabelText);
    for (int row = 2; row < FlagRows; ++row)
        drawText(p, {0, row}, QString::number(row), small, LabelText);
    for (QPoint cell : {PendingCell, UnknownCell}) {
        p.setPen(Frame);
        p.drawRect(FlagCellRect(cell).adjusted(0, 0, -2, -1));
    }
    drawText(p, PendingCell, QStringLiteral("???"), labelFont(family, 9, true), Qt::black);
    drawText(p, UnknownCell, QStringLiteral("NA"), labelFont(family, 9, true), Qt::black);

    bool filled[FlagColumns][FlagRows] = {};
    filled[PendingCell.x()][PendingCell.y()] = filled[UnknownCell.x()][UnknownCell.y()] = true;
    int missing = 0;
    for (const FlagCellEntry& entry : FlagCellTable()) {
        const QPoint cell(entry.column, entry.row);
        if (filled[cell.x()][cell.y()]) continue;  // a shared cell shows its first country
        filled[cell.x()][cell.y()] = true;
        const QString text = QString::fromLatin1(entry.text);
        if (text == QLatin1String("DTAG")) {
            drawLogo(p, cell, QColor(226, 0, 116), QStringLiteral("T"), labelFont(family, 11, true));
        } else if (text == QLatin1String("AOL")) {
            drawLogo(p, cell, QColor(0, 45, 130), QStringLiteral("AOL"), labelFont(family, 7, true));
        } else if (!drawFlag(p, cell, QImage(flags.filePath(text.toLower() + QStringLiteral(".png"))))) {
            std::fprintf(stderr, "no flag for %s in %s\n", entry.text, argv[1]);
            ++missing;
        }
    }
    p.end();
    if (missing) return 1;
    if (!picture.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
