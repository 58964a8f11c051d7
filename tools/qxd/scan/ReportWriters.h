#pragma once
// The three forms of a scan's report: text for people at a terminal, JSON for programs, and an
// HTML page with each project's first page beside its table. All texts are UTF-8.

#include "ScanReport.h"

#include <string>

namespace qlx::scan {

std::string TextReport(const SScanResult& result);
std::string JsonReport(const SScanResult& result);
// Thumbnails are referenced by their file names, relative to the page.
std::string HtmlReport(const SScanResult& result);

// "3 files: 1 plays fully, 1 plays with gaps, 1 does not load"
std::string ScanSummary(const SScanResult& result);

} // namespace qlx::scan
