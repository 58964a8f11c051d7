#pragma once
// One file of the download queue, and the limits a download keeps to.

#include <cstdint>
#include <optional>
#include <string>

namespace qlx {

struct SDownloadItem {
    std::string url;
    std::string localPath;     // host path of the file that receives the data
    std::string displayName;   // the URL's last segment, set when the item's transfer starts
    int64_t size = 0;          // 0: not known yet, -1: cannot be known
    bool done = false;
};

struct SDownloadLimits {
    // A connection not made, or a transfer that receives nothing, for this long fails.
    int timeoutSeconds = 30;
    // More redirects than this for one item fail (a server that redirects forever).
    int maxRedirects = 20;
};

struct SCredentials {
    std::string user;
    std::string password;
};

// A URL as it may be shown: a password in it is replaced by "***".
std::string ShownUrl(const std::string& url);
// The text after the URL's last "/".
std::string LastSegment(const std::string& url);

} // namespace qlx
