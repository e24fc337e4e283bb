#pragma once
// Small picture files and pictures for the picture-window tests.
#include <QColor>
#include <QImage>
#include <QString>

#include "framework/FolderItem.h"
#include "framework/Picture.h"
#include "support/Sandbox.h"

// A w x h PNG of one colour at the sandbox path (the extension does not decide the format).
inline FolderItem MakePictureFile(const Sandbox& box, const QString& relative, int w = 8, int h = 6,
                                  QColor colour = QColor(200, 40, 40)) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    const FolderItem file = box.MakeFile(relative);
    EXPECT_TRUE(image.save(box.Path(relative), "PNG")) << relative.toStdString();
    return file;
}

inline PicturePtr MakePicture(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return Picture::FromQImage(image);
}

// A w x h picture file of the format with a red left half and a blue right half, so that a decode
// shows recognisable colours and a mirror or turn shows where the halves went.
inline FolderItem MakeHalvesFile(const Sandbox& box, const QString& relative, int w, int h, const char* format = "JPG",
                                 int quality = 90) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, x < w / 2 ? qRgb(220, 40, 40) : qRgb(40, 40, 220));
    const FolderItem file = box.MakeFile(relative);
    EXPECT_TRUE(image.save(box.Path(relative), format, quality)) << relative.toStdString();
    return file;
}
