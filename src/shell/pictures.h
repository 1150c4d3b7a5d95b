#pragma once
// The program's pictures, carried as SVG in its resources and drawn at the size asked for.

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace quill::shell {

// The picture at `resource` drawn into `size` (device-independent pixels), sharp on screens
// with a device pixel ratio above 1. A null pixmap when the resource is missing.
QPixmap svgPixmap(const QString& resource, QSize size, qreal devicePixelRatio = 1.0);

// The program's icon: the window icon and the tray icon.
QIcon programIcon();

// Sizes of the pictures.
inline constexpr QSize kEntryPictureSize{44, 36};
inline constexpr QSize kBannerSize{704, 38};
inline constexpr QSize kSplashPictureSize{460, 280};

}  // namespace quill::shell
