/*
 * Downloads the unfinished items of the queue one after another with libcurl, in two rounds: the
 * first asks for sizes still unknown, the second transfers the files. Each request gets a new curl
 * handle, and redirects and login requests are handled by looping here rather than inside libcurl.
 * During a transfer libcurl calls WriteBody, Progress, Debug and OpenSocket on the thread that
 * called Run; they share one STransfer, through which they write the file, report status and pass
 * on a cancel. Start time, byte count and total belong to the pass and feed the remaining-time
 * text. Run returns false with an error text, or without one when it stopped for a cancel.
 */
#include "system/download/DownloadPass.h"

#include "system/download/DownloadTexts.h"

#include <curl/curl.h>

#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

namespace qlx {

using namespace download_text;

namespace {

// The steady clock does not jump when the system time is changed. Its values only mean something
// as differences.
int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A text that does not parse, or has no scheme, gives an empty string, which KnownScheme then
// refuses.
std::string SchemeOf(const std::string& url)
{
    return QUrl(QString::fromStdString(url)).scheme().toLower().toStdString();
}

std::string HostOf(const std::string& url)
{
    return QUrl(QString::fromStdString(url)).host().toStdString();
}

// The same three schemes are allowed in NewHandle's protocol list; a new one has to be added in
// both places.
bool KnownScheme(const std::string& scheme)
{
    return scheme == "http" || scheme == "https" || scheme == "ftp";
}

using TCurl = std::unique_ptr<CURL, void (*)(CURL*)>;

// Sets what size requests and transfers have in common. The result is empty when libcurl has no
// handle to give, so callers must test it.
TCurl NewHandle(const SDownloadLimits& limits)
{
    TCurl curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return curl;
    // Keeps libcurl from using signals for its timeouts, which would not be sound in a program
    // with several threads.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, "isxdl");
    // Redirects come back as plain 301 or 302 answers, so that the callers can check the scheme,
    // count them and show the new address.
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, long(limits.timeoutSeconds));
    // A transfer that receives nothing for the limit's time has stalled.
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Together with the limit of one byte per second, this ends a stalled transfer with
    // CURLE_OPERATION_TIMEDOUT, the same code that a failed connection attempt gives.
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, long(limits.timeoutSeconds));
    curl_easy_setopt(curl.get(), CURLOPT_FTP_USE_EPSV, 1L);
    return curl;
}

// Server and proxy logins are independent, and either may be missing. libcurl copies the strings,
// so they need not outlive the call.
void SetCredentials(CURL* curl, const std::optional<SCredentials>& server, const std::optional<SCredentials>& proxy)
{
    if (server) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, server->user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, server->password.c_str());
        // Lets libcurl choose among the methods the server offers instead of fixing one.
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, long(CURLAUTH_ANY));
    }
    if (proxy) {
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxy->user.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxy->password.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYAUTH, long(CURLAUTH_ANY));
    }
}

// libcurl works out the absolute address even when the server sent a relative one. The text
// belongs to the handle, so it is copied before the handle goes. Without a target the result is
// empty, and the caller's scheme check then ends the loop.
std::string RedirectTarget(CURL* curl)
{
    char* location = nullptr;
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
    return location ? std::string(location) : std::string();
}

} // namespace

std::string ShownUrl(const std::string& url)
{
    QUrl parsed(QString::fromStdString(url));
    // A URL without a password is returned exactly as it came, not as QUrl would write it.
    if (!parsed.isValid() || parsed.password().isEmpty())
        return url;
    parsed.setPassword("***");
    return parsed.toString().toStdString();
}

std::string LastSegment(const std::string& url)
{
    // "a/b.zip" gives "b.zip", "a/" gives an empty text, and a text without a slash is returned
    // whole. A query stays attached.
    const size_t slash = url.rfind('/');
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

// The state of one request, which the callbacks receive as their user pointer. Transfer makes a
// new one for each round of its loop, so after a redirect or a login the flags and counters start
// afresh. It owns neither the item nor the handle, and the file is closed by Transfer.
struct CDownloadPass::STransfer {
    CDownloadPass* pass = nullptr;
    SDownloadItem* item = nullptr;
    CURL* curl = nullptr;
    std::FILE* file = nullptr;
    bool ftp = false;
    bool started = false;     // the answer's first bytes came
    bool body = false;        // they are the file's (status 200, or FTP)
    bool writeFailed = false;
    bool headersIn = false;
    int writeErrno = 0;
    // Stays -1 until the file's first bytes arrive, and also when the server gives no length.
    int64_t announced = -1;
    uint64_t bytes = 0;
    // The elapsed second at which progress was last shown; ShowProgress uses it to report at most
    // once a second.
    int64_t shownSeconds = 0;
    std::string host;
};

CDownloadPass::CDownloadPass(std::vector<SDownloadItem>& queue, IDownloadReport& report,
                             const std::atomic<bool>& cancel, SDownloadLimits limits)
    : m_queue(queue), m_report(report), m_cancel(cancel), m_limits(limits)
{
}

// Returns false so that a caller can store the text and leave in one statement.
bool CDownloadPass::Fail(std::string text)
{
    m_error = std::move(text);
    return false;
}

std::string CDownloadPass::RemainingText(uint64_t total, uint64_t elapsedSeconds, uint64_t bytesSoFar)
{
    // Assumes the rest comes at the average speed so far: 1000000 bytes in total with 250000
    // received after 10 seconds gives an estimate of 40, so 30 seconds remain and the text is
    // "0:00:30". Before the first byte there is no speed, and the result is zero.
    const uint64_t estimate = bytesSoFar ? total * elapsedSeconds / bytesSoFar : 0;
    const uint64_t remaining = estimate > elapsedSeconds ? estimate - elapsedSeconds : 0;
    char text[64];
    std::snprintf(text, sizeof text, "%d:%02d:%02d", int(remaining / 3600), int(remaining / 60 % 60),
                  int(remaining % 60));
    return text;
}

// Asks for the size without fetching the file. Returns -1 when it cannot be learned, which does
// not fail the pass, and 0 when an FTP server does not have the file.
int64_t CDownloadPass::RemoteSize(const std::string& start)
{
    std::string url = start;
    std::optional<SCredentials> server, proxy;
    // With a limit of 20, the start address and up to 20 redirect targets are asked.
    for (int redirects = 0; redirects <= m_limits.maxRedirects; ++redirects) {
        const std::string scheme = SchemeOf(url);
        if (!KnownScheme(scheme))
            return -1;
        TCurl curl = NewHandle(m_limits);
        if (!curl)
            return -1;
        curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
        // For HTTP this sends a HEAD request, so only the headers come back.
        curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
        SetCredentials(curl.get(), server, proxy);
        const CURLcode result = curl_easy_perform(curl.get());
        curl_off_t length = -1;
        curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        // FTP is judged by libcurl's result alone; the status codes below are HTTP's.
        if (scheme == "ftp") {
            if (result == CURLE_REMOTE_FILE_NOT_FOUND)
                return 0;
            return result == CURLE_OK ? int64_t(length) : -1;
        }
        if (result != CURLE_OK)
            return -1;
        long code = 0;
        curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &code);
        if (code == 200)
            return length >= 0 ? int64_t(length) : -1;
        if (code == 301 || code == 302) {
            url = RedirectTarget(curl.get());
            continue;
        }
        if (code == 401 || code == 407) {
            // Wrong credentials bring the same status again and so another question. The loop ends
            // when the user gives none.
            std::optional<SCredentials> given = m_report.Authenticate(url, code == 407);
            if (!given)
                return -1;
            (code == 401 ? server : proxy) = std::move(given);
            // Kept under the host so that Transfer can start with them and the user need not
            // answer twice.
            m_credentials[HostOf(url)] = {server, proxy};
            --redirects;   // asking again is no redirect
            continue;
        }
        return -1;
    }
    return -1;
}

void CDownloadPass::ShowProgress(STransfer& t)
{
    // Counted from the start of the transfer round, not of the item. The minimum of 1 lets an
    // item's first data show at once, since shownSeconds starts at 0, and keeps a zero time out of
    // the estimate.
    const int64_t elapsed = std::max<int64_t>(1, (NowMs() - m_start) / 1000);
    if (elapsed <= t.shownSeconds)
        return;
    t.shownSeconds = elapsed;
    const SDownloadItem& item = *t.item;
    char text[96];
    // With 1536000 of 4096000 bytes the text is "1500 KB of 4000 KB (37%)", the fraction being cut
    // off. Without a size there is nothing to divide by, so only the received amount is shown.
    if (item.size > 0) {
        m_report.Progress(int64_t(t.bytes), item.size);
        std::snprintf(text, sizeof text, "%d KB of %d KB (%d%%)", int(t.bytes / 1024), int(item.size / 1024),
                      int(t.bytes * 100 / uint64_t(item.size)));
    } else {
        std::snprintf(text, sizeof text, "%d KB", int(t.bytes / 1024));
    }
    m_report.ItemText(text);
    if (item.size > 0 && m_total > 0 && m_allBytes > 0)
        m_report.Remaining(RemainingText(uint64_t(m_total), uint64_t(elapsed), m_allBytes));
}

bool CDownloadPass::Run()
{
    m_error.clear();
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return Fail(Fill(kInternetFailed, "The network library could not start."));

    m_report.Status(std::string(kGettingInformation));
    m_total = 0;
    for (SDownloadItem& item : m_queue) {
        if (item.done)
            continue;
        // A size already known, for instance from an earlier pass, is not asked for again.
        if (item.size == 0) {
            const int64_t size = RemoteSize(item.url);
            if (size != 0 && size != -1)
                item.size = size;
            // One unknown size makes the total unknown. The test below then keeps it at -1
            // whatever the later items add.
            if (size == -1)
                m_total = -1;
        }
        if (m_total >= 0)
            m_total += item.size;
        // Leaves without an error text, since a cancel is not a failure to show.
        if (m_cancel)
            return false;
    }

    // The clock starts after the size round, so time spent there, login questions included, does
    // not lower the measured speed.
    m_start = NowMs();
    m_allBytes = 0;
    for (SDownloadItem& item : m_queue) {
        if (item.done)
            continue;
        // The first item that fails ends the pass, and the items after it are not tried.
        if (!Transfer(item))
            return false;
        // The total is known again from the sizes the items turned out to have.
        m_total = 0;
        for (const SDownloadItem& other : m_queue) {
            // Sizes of 500 and 300 give a total of 800; 500 and 0 give -1, and no remaining time
            // is shown for the next item.
            if (other.size <= 0) {
                m_total = -1;
                break;
            }
            m_total += other.size;
        }
    }
    return true;
}

void CDownloadPass::StartReceiving(STransfer& t)
{
    m_report.Progress(0, t.item->size);
}

void CDownloadPass::Received(STransfer& t, size_t bytes)
{
    t.bytes += bytes;
    m_allBytes += bytes;
    ShowProgress(t);
}

// Fetches one item into its local file, looping until the file has arrived, something fails or the
// pass is cancelled. Only a complete file sets done.
bool CDownloadPass::Transfer(SDownloadItem& item)
{
    std::string url = item.url;
    if (url.empty())
        return Fail(Fill(kConnectFailed, "the download location", "No download location is set (flash.download_url)."));
    std::optional<SCredentials> server, proxy;
    // Starts with the login already given for this host, if there is one, instead of waiting to be
    // refused.
    if (auto known = m_credentials.find(HostOf(url)); known != m_credentials.end())
        std::tie(server, proxy) = known->second;
    // Only a redirect raises the counter; a repeat after a login question does not.
    for (int redirects = 0;;) {
        item.displayName = LastSegment(url);
        if (m_cancel)
            return false;
        const std::string scheme = SchemeOf(url);
        if (!KnownScheme(scheme))
            return Fail(Fill(kOpenFailed, ShownUrl(url), "Only http, https and ftp addresses can be downloaded."));
        // Declared before the handle and so destroyed after it: the handle holds pointers to this
        // object until it is cleaned up.
        STransfer t;
        t.pass = this;
        t.item = &item;
        t.ftp = scheme == "ftp";
        t.host = HostOf(url);
        // Each round empties the file, so a retry or a redirect begins at the first byte; a
        // partial file is not continued.
        t.file = std::fopen(item.localPath.c_str(), "wb");
        if (!t.file)
            return Fail("Cannot create the file " + item.localPath + ".\n\n" + std::strerror(errno));
        TCurl curl = NewHandle(m_limits);
        if (!curl) {
            std::fclose(t.file);
            return Fail(Fill(kInternetFailed, "The network library could not start."));
        }
        t.curl = curl.get();
        CURL* c = curl.get();
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        // curl_easy_setopt takes variable arguments and would not turn a lambda into a function
        // pointer, so the callbacks first go into variables of libcurl's own types. The lambdas
        // also convert its types to the plain ones the members take.
        curl_write_callback write = &CDownloadPass::WriteBody;
        curl_xferinfo_callback progress = [](void* user, curl_off_t a, curl_off_t b, curl_off_t c, curl_off_t d) {
            return CDownloadPass::Progress(user, a, b, c, d);
        };
        curl_debug_callback debug = [](CURL* handle, curl_infotype type, char* data, size_t size, void* user) {
            return CDownloadPass::Debug(handle, int(type), data, size, user);
        };
        curl_opensocket_callback open = [](void* user, curlsocktype purpose, curl_sockaddr* address) {
            return curl_socket_t(CDownloadPass::OpenSocket(user, int(purpose), address));
        };
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, write);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
        // libcurl calls the progress callback only when this is switched off, and a cancel depends
        // on that callback.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
        curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, debug);
        curl_easy_setopt(c, CURLOPT_DEBUGDATA, &t);
        // The debug callback, which supplies the status texts, is called only in verbose mode.
        curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, open);
        curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, &t);
        SetCredentials(c, server, proxy);
        m_report.Status(Fill(kResolving, t.host));

        const CURLcode result = curl_easy_perform(c);
        // Closed whatever the result was. Closing writes out what is still buffered, so a full
        // disk may show only here, and a failed close counts as a failed write.
        const bool closed = std::fclose(t.file) == 0;
        // Tested before the errors, because a cancelled transfer also ends with an error result
        // and must not be reported as one.
        if (m_cancel || result == CURLE_ABORTED_BY_CALLBACK)
            return false;
        // When only the close failed, no errno was stored and the message falls back to EIO.
        if (t.writeFailed || !closed || result == CURLE_WRITE_ERROR)
            return Fail("Cannot write the file " + item.localPath + ".\n\n" + std::strerror(t.writeErrno ? t.writeErrno : EIO));
        long code = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
        switch (result) {
        case CURLE_OK:
            // Says only that the exchange was completed. An HTTP refusal also ends this way, so
            // the status is judged below.
            break;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            return Fail(Fill(kConnectFailed, t.host, curl_easy_strerror(result)));
        case CURLE_OPERATION_TIMEDOUT:
            // Both timeouts share this code; whether any content had arrived decides between the
            // two messages.
            if (!t.started)
                return Fail(Fill(kConnectFailed, t.host, curl_easy_strerror(result)));
            return Fail(Fill(kOpenFailed, ShownUrl(url), "The server sent nothing for " +
                                                             std::to_string(m_limits.timeoutSeconds) + " seconds."));
        case CURLE_SEND_ERROR:
            return Fail(Fill(kSendFailed, curl_easy_strerror(result)));
        case CURLE_PARTIAL_FILE:
            return Fail(Fill(kOpenFailed, ShownUrl(url),
                             "The server sent " + std::to_string(t.bytes) + " of the " +
                                 std::to_string(t.announced) + " bytes it announced."));
        default:
            return Fail(Fill(kOpenFailed, ShownUrl(url), curl_easy_strerror(result)));
        }
        if (!t.ftp && (code == 301 || code == 302)) {
            // With a limit of 20, the twenty-first redirect fails. The message names the item's
            // own URL, not the last one reached.
            if (++redirects > m_limits.maxRedirects)
                return Fail(Fill(kOpenFailed, ShownUrl(item.url), "The server redirected it more than " +
                                                                     std::to_string(m_limits.maxRedirects) + " times."));
            url = RedirectTarget(c);
            item.displayName = LastSegment(url);
            m_report.Status(Fill(kRedirecting, ShownUrl(url)));
            continue;
        }
        if (!t.ftp && (code == 401 || code == 407)) {
            std::optional<SCredentials> given = m_report.Authenticate(url, code == 407);
            if (!given)
                return Fail(Fill(kOpenFailed, ShownUrl(url), "The server asked for a user name and password."));
            (code == 401 ? server : proxy) = std::move(given);
            m_credentials[HostOf(url)] = {server, proxy};
            continue;
        }
        // Other statuses end here, 303 and 307 included: only 301 and 302 are followed.
        if (!t.ftp && code != 200)
            return Fail(Fill(kStatusCode, ShownUrl(url), std::to_string(code)));
        // Done: the item is as large as what came.
        item.size = int64_t(t.bytes);
        // ShowProgress skips calls within the same second, so the full bar has to be reported
        // separately.
        m_report.Progress(item.size, item.size);
        item.done = true;
        return true;
    }
}

// Receives the content in pieces. The first piece decides, by the status, whether it belongs to
// the file; an answer without content never gets here.
size_t CDownloadPass::WriteBody(char* data, size_t size, size_t count, void* user)
{
    STransfer& t = *static_cast<STransfer*>(user);
    const size_t length = size * count;
    if (!t.started) {
        t.started = true;
        long code = 0;
        curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &code);
        t.body = t.ftp || code == 200;
        if (t.body) {
            curl_off_t announced = -1;
            curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
            t.announced = int64_t(announced);
            // The length announced now replaces the one from the size round. 0 stands for unknown,
            // and ShowProgress then leaves out the percentage.
            t.item->size = announced > 0 ? int64_t(announced) : 0;
            t.pass->StartReceiving(t);
        }
    }
    if (!t.body)
        return length;   // the text of a redirect or a refusal is read and dropped
    if (std::fwrite(data, 1, length, t.file) != length) {
        t.writeFailed = true;
        // Stored at once, because closing the file later may change errno.
        t.writeErrno = errno;
        // Returning fewer bytes than were given makes libcurl stop with CURLE_WRITE_ERROR.
        return 0;
    }
    t.pass->Received(t, length);
    return length;
}

// A result other than 0 makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK, which
// Transfer treats as a cancel.
int CDownloadPass::Progress(void* user, int64_t, int64_t, int64_t, int64_t)
{
    return static_cast<STransfer*>(user)->pass->m_cancel ? 1 : 0;
}

// Derives the status texts from libcurl's trace. The first one depends on the wording of libcurl's
// own message; if that differs, the status is just not shown.
int CDownloadPass::Debug(void*, int type, char* data, size_t size, void* user)
{
    STransfer& t = *static_cast<STransfer*>(user);
    IDownloadReport& report = t.pass->m_report;
    // The data is not zero-terminated, so its size has to be used.
    const std::string_view text(data, size);
    if (type == CURLINFO_TEXT && text.starts_with("Connected to "))
        report.Status(Fill(kConnectedTo, t.host));
    else if (type == CURLINFO_HEADER_OUT)
        report.Status(std::string(kSending));
    else if (type == CURLINFO_HEADER_IN && !t.headersIn) {
        // Header lines arrive one by one; the flag keeps the status to one report per request.
        t.headersIn = true;
        report.Status(std::string(kReceiving));
    }
    return 0;
}

// Takes over the creation of the socket from libcurl, because this is where the numeric address
// about to be tried is known.
int CDownloadPass::OpenSocket(void* user, int, void* address)
{
    STransfer& t = *static_cast<STransfer*>(user);
    const auto* a = static_cast<const curl_sockaddr*>(address);
    if (a->family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&a->addr);
        // The address is stored in network byte order, so its bytes read in the usual dotted order
        // on any machine. Other families get no status text.
        const auto* b = reinterpret_cast<const uint8_t*>(&in->sin_addr);
        char text[64];
        std::snprintf(text, sizeof text, "Connecting to %d.%d.%d.%d", b[0], b[1], b[2], b[3]);
        t.pass->m_report.Status(text);
    }
    // When socket fails it returns -1, which is libcurl's value for a bad socket, so the
    // connection attempt fails there.
    return int(socket(a->family, a->socktype, a->protocol));
}

} // namespace qlx
