#pragma once

#include "RightView/CleanJunker/Tool/KwTreeNode.h"

#include <QPixmap>
#include <QString>

// Turns the icon a junk node names into an image. Trees are built on the scan thread, where no
// image may be made; the outline asks here on the main thread when it draws a line.
//
// Images are kept once made: named images by kind and name here; the desktop's file icons are the
// shared UninstallIcon::fileIcon, kept by the kind of item.
class JunkNodeImage
{
public:
    // The image for image: a resource by its file name without ".png" (":/images/<name>.png"), a
    // system image by its name (":/images/<name>.png", else the desktop style's matching standard
    // icon), a workspace icon as UninstallIcon::fileIcon(name). A null pixmap for Kind::None or an
    // unknown name. Main thread only.
    static QPixmap pixmapFor(const KwTreeNode::Image& image);
};
