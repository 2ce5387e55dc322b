// makeicons <folder>: draws the program's icon (a wage chart and a yuan coin on a blue tile) as PNG
// files of the hicolor theme's sizes, <folder>/<size>x<size>/apps/lanhehr.png.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

namespace {

// Everything is drawn in a 256-unit square scaled to the requested size, so all the coordinates
// below are in those units. At size 16 the scale is 0.0625.
QImage drawIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // The image starts transparent, so the corners outside the rounded tile stay see-through.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);
    // the tile
    QLinearGradient tile(0, 0, 0, 256);
    tile.setColorAt(0, QColor(0x1e, 0x88, 0xe5));
    tile.setColorAt(1, QColor(0x0d, 0x47, 0xa1));
    QPainterPath rounded;
    // The tile is inset by 8 units on each side and has a corner radius of 44.
    rounded.addRoundedRect(QRectF(8, 8, 240, 240), 44, 44);
    p.fillPath(rounded, tile);
    // the chart: three rising bars
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    // Each pair is an x position and a height. The rectangle's top is 212 - h + 20 and its height
    // is h - 20, so every bar ends at y 212. For {44, 96}: top 136, height 76, bottom 212.
    const int bars[][2] = {{44, 96}, {96, 136}, {148, 176}};
    for (const auto &b : bars)
        p.drawRoundedRect(QRectF(b[0], 212 - b[1] + 20, 40, b[1] - 20), 6, 6);
    // the coin
    p.setBrush(QColor(0xff, 0xc1, 0x07));
    p.drawEllipse(QPointF(178, 84), 50, 50);
    p.setBrush(QColor(0xff, 0xa0, 0x00));
    // A smaller disc on the same centre leaves a 14-unit rim of the outer colour.
    p.drawEllipse(QPointF(178, 84), 36, 36);
    // ¥ on the coin
    QPen yen(QColor(0xff, 0xf3, 0xc4), 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(yen);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF{QPointF(160, 60), QPointF(178, 84), QPointF(196, 60)});
    p.drawLine(QPointF(178, 84), QPointF(178, 110));
    p.drawLine(QPointF(162, 86), QPointF(194, 86));
    p.drawLine(QPointF(162, 99), QPointF(194, 99));
    return image;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // Exit code 2 means no folder was given.
    if (argc < 2)
        return 2;
    const QDir root(QString::fromLocal8Bit(argv[1]));
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = root.filePath(QStringLiteral("%1x%1/apps").arg(size));
        // mkpath also succeeds when the folder already exists. The first folder or PNG that fails
        // stops the run with exit code 1.
        if (!QDir().mkpath(folder) ||
            !drawIcon(size).save(QDir(folder).filePath(QStringLiteral("lanhehr.png"))))
            return 1;
    }
    return 0;
}
