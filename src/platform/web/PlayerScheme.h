#pragma once
// The handler of the player's own URL scheme in the profile of Flash views. It serves, from
// "qlx://player/":
//   flash.html          the page that runs Ruffle on a movie (a resource of the player)
//   ruffle/NAME         the files of the Ruffle copy in use
//   movie/ID/PATH       files of the folder a view's movie lies in, so that the movie loads itself
//                       and what it loads by relative address
// and nothing else: no other host path can be reached through it.

#include <QString>
#include <QWebEngineUrlSchemeHandler>

#include <map>

namespace qlx {

class CPlayerSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    static constexpr const char* kOrigin = "qlx://player";

    void SetRuffleFolder(const QString& folder) { m_ruffleFolder = folder; }
    // A folder whose files views may load; returns its number for movie/ID/ addresses.
    int AddMovieFolder(const QString& folder);
    void RemoveMovieFolder(int id) { m_movieFolders.erase(id); }

    void requestStarted(QWebEngineUrlRequestJob* job) override;

    // The file a path of the scheme stands for, or empty when it stands for none (for tests).
    QString FileFor(const QString& path) const;
    static QByteArray MimeTypeOf(const QString& fileName);

private:
    QString m_ruffleFolder;
    std::map<int, QString> m_movieFolders;
    int m_nextId = 1;
};

// Requests of the link schemes reach nothing: their navigations are taken over before, and any
// other use of them (an image, a script) fails here instead of leaving the player.
class CLinkSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    void requestStarted(QWebEngineUrlRequestJob* job) override;
};

} // namespace qlx
