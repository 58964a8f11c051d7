#pragma once
// The readable project description (YAML plus picture and data files beside it) that qxd builds
// projects from and dumps projects to. docs/project-format.md describes the format.

#include "model/PageManager.h"
#include "model/ProjectSettings.h"

#include <memory>
#include <string>
#include <vector>

namespace qlx::qxd {

struct CDescription {
    int32_t version = 30;
    bool packed = false;
    CProjectSettings settings;
    std::unique_ptr<CPageManager> pages = std::make_unique<CPageManager>();
};

// Reads the description file at path; files it names are relative to its folder. Every problem
// of the description is found, each one line "FILE:LINE:COLUMN: WHERE: WHAT" (the line and column
// of the key it is about); error gets them joined by line breaks.
bool ReadDescription(const std::string& path, CDescription& description, std::vector<std::string>& problems);
bool ReadDescription(const std::string& path, CDescription& description, std::string& error);

// Writes project.yaml and the files it names into folder (created when missing). With
// scriptsAsText, each script that has a text form is written as its text.
bool WriteDescription(const CDescription& description, const std::string& folder, std::string& error,
                      bool scriptsAsText = false);

} // namespace qlx::qxd
