#pragma once
// One pass of the component download over the queue, on libcurl (HTTP, HTTPS and FTP with passive
// transfers): the remote sizes first (HEAD, or the FTP size), then each item not done yet, in queue
// order, into its local file. Redirects (301, 302) start the item's transfer again at the new
// address; a server that asks for a user name and password (401, or 407 for a proxy) gets them
// from the authentication dialog and the request again. Progress, the remaining time and the status
// notifications go to the report as they happen.
//
// A pass runs on the download's worker thread; the report's operations are called there. The
// cancel flag is looked at between steps and while data flows (libcurl asks at least once a
// second), so a cancelled pass ends promptly and without an error.
//
// Beyond what the installation always did, a transfer that ends before the bytes the server
// announced fails (rather than counting as done), and so do a connection or a transfer that
// stays silent for the limit's time and more redirects than the limit allows.

#include "system/download/DownloadItem.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qlx {

class IDownloadReport {
public:
    virtual ~IDownloadReport() = default;
    virtual void Status(const std::string& text) = 0;      // the status line
    virtual void ItemText(const std::string& text) = 0;    // "12 KB of 40 KB (30%)"
    virtual void Remaining(const std::string& text) = 0;   // "0:00:12"
    virtual void Progress(int64_t position, int64_t range) = 0;
    // The server (or the proxy) wants a user name and password for url; nothing when the user
    // gave none.
    virtual std::optional<SCredentials> Authenticate(const std::string& url, bool proxy) = 0;
};

class CDownloadPass {
public:
    CDownloadPass(std::vector<SDownloadItem>& queue, IDownloadReport& report, const std::atomic<bool>& cancel,
                  SDownloadLimits limits);

    // True when every item is done. False on an error (its text in Error()) or a cancel (no text).
    bool Run();
    const std::string& Error() const { return m_error; }

    // The size of the file at url: its length, 0 when an FTP server has no such file, -1 when it
    // cannot be known.
    int64_t RemoteSize(const std::string& url);

    // The remaining time "H:MM:SS" from the total, the seconds so far and the bytes so far.
    static std::string RemainingText(uint64_t total, uint64_t elapsedSeconds, uint64_t bytesSoFar);

private:
    struct STransfer;
    using TCredentials = std::pair<std::optional<SCredentials>, std::optional<SCredentials>>;   // server, proxy

    bool Transfer(SDownloadItem& item);
    bool Fail(std::string text);
    void StartReceiving(STransfer& transfer);
    void Received(STransfer& transfer, size_t bytes);
    void ShowProgress(STransfer& transfer);

    // libcurl's callbacks; user is the transfer.
    static size_t WriteBody(char* data, size_t size, size_t count, void* user);
    static int Progress(void* user, int64_t, int64_t, int64_t, int64_t);
    static int Debug(void* handle, int type, char* data, size_t size, void* user);
    static int OpenSocket(void* user, int purpose, void* address);

    std::vector<SDownloadItem>& m_queue;
    IDownloadReport& m_report;
    const std::atomic<bool>& m_cancel;
    SDownloadLimits m_limits;
    std::string m_error;
    int64_t m_total = 0;
    uint64_t m_allBytes = 0;
    int64_t m_start = 0;   // steady clock, ms
    // What the user gave for a host, kept for the pass only.
    std::map<std::string, TCredentials> m_credentials;
};

} // namespace qlx
