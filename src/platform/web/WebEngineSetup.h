#pragma once
// What Qt WebEngine needs before the application object exists: the URL schemes of the player,
// the OpenGL context sharing, and the Chromium switches of a player whose browser views must not
// reach out on their own (no background networking, component updates or sync; media may play
// without a user gesture). The sandbox is switched off only for a process that runs as root, where
// Chromium refuses to start with it.

#include <string_view>

namespace qlx {

// The scheme the player serves its own pages, Ruffle and the movies from.
inline constexpr std::string_view kPlayerScheme = "qlx";
// The link prefixes of web pages that drive the project: registered as schemes, so that the
// browser hands their navigations to the player instead of looking for a program that opens them.
inline constexpr std::string_view kLinkSchemes[] = {"page", "script", "scriptcode0", "scriptcode1"};

// Call once, before the QApplication is made.
void PrepareWebEngine();

// Whether the browser engine can start here: its helper process exists. (QTWEBENGINEPROCESS_PATH
// names another one, as Qt does.)
bool WebEngineCanStart();

} // namespace qlx
