/*
 * Sets up process-wide engine state through scheme registration, application attributes and
 * environment variables. All of it is read when the engine starts, so PrepareWebEngine has to run
 * before that. WebEngineCanStart only looks at the helper program's file and starts nothing.
 */
#include "platform/web/WebEngineSetup.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QWebEngineUrlScheme>

#include <unistd.h>

namespace qlx {

namespace {

// Appends instead of replacing, so switches the user has already set stay in force; the separator
// is added only when there is something to separate.
void AppendEnvironment(const char* name, const QByteArray& value, char separator)
{
    QByteArray current = qgetenv(name);
    if (!current.isEmpty())
        current += separator;
    qputenv(name, current + value);
}

void RegisterScheme(std::string_view name, QWebEngineUrlScheme::Syntax syntax, QWebEngineUrlScheme::Flags flags)
{
    QWebEngineUrlScheme scheme(QByteArray(name.data(), qsizetype(name.size())));
    scheme.setSyntax(syntax);
    if (syntax == QWebEngineUrlScheme::Syntax::Host)
        scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
    scheme.setFlags(flags);
    QWebEngineUrlScheme::registerScheme(scheme);
}

} // namespace

void PrepareWebEngine()
{
    // A second call would register the schemes again and append the switches twice.
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;

    RegisterScheme(kPlayerScheme, QWebEngineUrlScheme::Syntax::Host,
                   QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed
                       | QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
    for (std::string_view link : kLinkSchemes)
        RegisterScheme(link, QWebEngineUrlScheme::Syntax::Path, {});

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QByteArray switches = "--disable-background-networking --disable-component-update --disable-sync "
                          "--autoplay-policy=no-user-gesture-required";
    if (geteuid() == 0) {
        switches += " --no-sandbox";
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    AppendEnvironment("QTWEBENGINE_CHROMIUM_FLAGS", switches, ' ');
    // The engine tells its graphics set-up on every start; a player keeps its output for its own.
    QLoggingCategory::setFilterRules("qt.webenginecontext=false");
}

bool WebEngineCanStart()
{
    QString process = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    // An override naming a missing file makes the answer false; the default place is then not
    // tried.
    if (process.isEmpty())
        process = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + "/QtWebEngineProcess";
    const QFileInfo info(process);
    return info.isFile() && info.isExecutable();
}

} // namespace qlx
