#pragma once
// FileCellContent: what a file cell shows of its item, gathered from the item by the caller
// before the cell draws: the selection, the name, the image (the loaded preview, or the icon
// square made as the fallback) and the Finder label colour of a labelled file.
// A plain value; any thread.
#include <QPoint>
#include <QString>

#include "framework/Color.h"
#include "framework/Picture.h"

struct FileCellContent {
    bool Selected = false;
    QString Name;
    // Drawn fitted into the image square; null draws no image (and leaves the square out of the
    // mask).
    PicturePtr Image;
    // Above 0: Image stands for a white ImageSquare x ImageSquare picture holding Image at
    // ImageAt, and draws as that picture would; without a frame the white is a plain fill under
    // the image instead of pixels (a printer is sent only the picture's own).
    int32_t ImageSquare = 0;
    QPoint ImageAt;
    // A file (not a folder) with a Finder label other than 0 gets the tag in this colour.
    bool HasLabel = false;
    Color LabelColor;
};
