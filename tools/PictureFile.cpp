#include "tools/PictureFile.h"

#include <cstdio>

bool savePicture(const QImage& image, const QDir& folder, const std::string& name) {
    const QString path = folder.filePath(QString::fromStdString(name + ".png"));
    if (!image.save(path)) {
        std::fprintf(stderr, "strip-pictures: cannot write %s\n", path.toStdString().c_str());
        return false;
    }
    std::printf("%s\n", path.toStdString().c_str());
    return true;
}
