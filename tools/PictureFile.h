#pragma once

#include <QDir>
#include <QImage>

#include <string>

// Writes the picture as "<name>.png" in the folder and prints its path; false, with the reason on standard
// error, when it cannot be written.
bool savePicture(const QImage& image, const QDir& folder, const std::string& name);
