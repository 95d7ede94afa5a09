#pragma once
// P: picture files shown over the host screen.
#include <QByteArray>

// The argument of P's add and remove forms: a path, then optionally "," and left, top,
// width and height in AppWind's cells. Each number is read only when a "," follows it;
// numbers not read keep their defaults (0, 0, 10, 10). A number beyond 16 bits is
// AppError 6.
struct PictureRequest {
    QByteArray path;
    int left = 0;
    int top = 0;
    int width = 10;
    int height = 10;
};
PictureRequest parsePictureRequest(const QByteArray& argument);
