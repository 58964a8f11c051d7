/*
 * Answers a page's requests for the player's scheme with files read whole into memory. A request
 * passes the host and method check, then FileFor turns its decoded path into a file name or an
 * empty string, and only an existing file within the size limit is sent. Movie addresses resolve
 * only between AddMovieFolder and RemoveMovieFolder for their number.
 */
#include "platform/web/PlayerScheme.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QWebEngineUrlRequestJob>

namespace qlx {

namespace {

// Larger files are refused (Ruffle's modules are some 15 MB, movies far less).
constexpr qint64 kMaxServedFile = 512 << 20;

// A path inside `folder` from its relative form; empty when the relative path tries to leave it.
QString Inside(const QString& folder, const QString& relative)
{
    if (folder.isEmpty() || relative.isEmpty())
        return {};
    // Cleaning resolves the ".." parts before the prefix is compared. The slash after the root
    // matters: for the folder /a/film, "../film2/x.swf" becomes /a/film2/x.swf, which begins with
    // /a/film but not with /a/film/.
    const QString root = QDir::cleanPath(folder);
    const QString path = QDir::cleanPath(root + "/" + relative);
    if (!path.startsWith(root + "/"))
        return {};
    return path;
}

} // namespace

int CPlayerSchemeHandler::AddMovieFolder(const QString& folder)
{
    // Numbers start at 1 and are not handed out again, so 0 can mean "no folder" to the Flash
    // view.
    const int id = m_nextId++;
    m_movieFolders[id] = folder;
    return id;
}

QByteArray CPlayerSchemeHandler::MimeTypeOf(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == "html" || suffix == "htm")
        return "text/html";
    if (suffix == "js")
        return "text/javascript";
    if (suffix == "wasm")
        return "application/wasm";
    if (suffix == "swf")
        return "application/x-shockwave-flash";
    if (suffix == "json" || suffix == "map")
        return "application/json";
    return "application/octet-stream";
}

QString CPlayerSchemeHandler::FileFor(const QString& path) const
{
    if (path == "/flash.html")
        return ":/qlx/web/flash.html";
    if (path.startsWith("/ruffle/")) {
        const QString name = path.mid(8);
        // Ruffle's files lie side by side.
        if (name.contains('/'))
            return {};
        return Inside(m_ruffleFolder, name);
    }
    if (path.startsWith("/movie/")) {
        // For "/movie/12/a/b.swf" the search from index 7 finds the slash at 9, so the number is
        // "12" and the rest "a/b.swf".
        const qsizetype slash = path.indexOf('/', 7);
        bool number = false;
        const int id = path.mid(7, slash - 7).toInt(&number);
        auto folder = m_movieFolders.find(id);
        if (slash < 0 || !number || folder == m_movieFolders.end())
            return {};
        return Inside(folder->second, path.mid(slash + 1));
    }
    return {};
}

void CPlayerSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job)
{
    const QUrl url = job->requestUrl();
    if (url.host() != "player" || job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // The path is decoded before it is looked up, so "my%20film.swf" finds a file with a space in
    // its name.
    const QString file = FileFor(url.path(QUrl::FullyDecoded));
    const QFileInfo info(file);
    if (file.isEmpty() || !info.isFile() || info.size() > kMaxServedFile) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The reply is read from the buffer after this method has returned. As a child of the job, the
    // buffer lives exactly as long as it may be needed.
    auto* body = new QBuffer(job);
    body->setData(source.readAll());
    body->open(QIODevice::ReadOnly);
    job->reply(MimeTypeOf(file), body);
}

void CLinkSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job)
{
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
}

} // namespace qlx
