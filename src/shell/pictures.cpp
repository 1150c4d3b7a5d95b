/*
 * Renders SVG resources into pixmaps at the screen's real pixel count and assembles the program
 * icon from six such sizes.
 */
#include "shell/pictures.h"

#include <QPainter>
#include <QSvgRenderer>

namespace quill::shell {

QPixmap svgPixmap(const QString& resource, QSize size, qreal devicePixelRatio) {
    QSvgRenderer renderer(resource);
    if (!renderer.isValid()) {
        return {};
    }
    // Device pixels: 44 by 36 at a ratio of 1.5 gives 66 by 54.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
    }
    // Set after painting, so the drawing fills every device pixel.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon programIcon() {
    QIcon icon;
    for (int side : {16, 22, 32, 48, 64, 128}) {
        icon.addPixmap(svgPixmap(QStringLiteral(":/icons/program.svg"), QSize(side, side)));
    }
    return icon;
}

}  // namespace quill::shell
