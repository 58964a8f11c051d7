/*
 * Moves pictures between image files and CPicture through Qt, keeping rgb as rows of three bytes
 * per pixel with no padding between them.
 */
#include "PictureFiles.h"

#include <QImage>
#include <QString>

#include <cstring>

namespace qlx::qxd {

bool LoadImageFile(const std::string& path, CPicture& picture, std::string& error)
{
    QImage image;
    if (!image.load(QString::fromStdString(path))) {
        error = "cannot read the picture " + path;
        return false;
    }
    image = image.convertToFormat(QImage::Format_RGB888);
    picture.width = image.width();
    picture.height = image.height();
    const size_t stride = size_t(picture.width) * 3;
    picture.rgb.resize(stride * size_t(picture.height));
    // QImage aligns its rows to four bytes, so they are copied one at a time: at width 5 a row has
    // 15 bytes of pixels but takes 16.
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(picture.rgb.data() + stride * size_t(y), image.constScanLine(y), stride);
    return true;
}

bool SavePng(const std::string& path, const CPicture& picture, std::string& error)
{
    if (picture.width <= 0 || picture.height <= 0) {
        error = "an empty picture cannot be written as " + path;
        return false;
    }
    // The image borrows the rgb storage without copying it, and the explicit row length tells Qt
    // the rows are unpadded.
    const QImage image(picture.rgb.data(), picture.width, picture.height, picture.width * 3, QImage::Format_RGB888);
    if (!image.save(QString::fromStdString(path), "PNG")) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace qlx::qxd
