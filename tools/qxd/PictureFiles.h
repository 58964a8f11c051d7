#pragma once
// Pictures as image files for the project description: PNG (any format Qt reads) in, PNG out.

#include "model/Picture.h"

#include <string>

namespace qlx::qxd {

// Reads an image file into picture's width, height and rgb (storage is left as it is).
bool LoadImageFile(const std::string& path, CPicture& picture, std::string& error);
bool SavePng(const std::string& path, const CPicture& picture, std::string& error);

} // namespace qlx::qxd
