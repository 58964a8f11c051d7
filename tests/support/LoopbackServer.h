#pragma once
// An HTTP or FTP server on the loopback address for one test (tests/support/loopback_servers.py
// run by Debian's Python, which has pyftpdlib), serving a folder of the test's files. It is started
// by the constructor, which returns once the server listens, and stopped by the destructor.
//
// The program defines QLX_LOOPBACK_SERVERS (the script) and QLX_PYTHON3 (the interpreter).

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace qlx::test {

class CLoopbackServer {
public:
    CLoopbackServer(const std::string& kind, const std::string& root)
    {
        m_process.setProgram(QLX_PYTHON3);
        m_process.setArguments({QLX_LOOPBACK_SERVERS, QString::fromStdString(kind), QString::fromStdString(root)});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        // The first line tells the port once the server listens.
        if (!m_process.waitForStarted(30000) || !m_process.waitForReadyRead(30000)) {
            ADD_FAILURE() << "the " << kind << " server did not start";
            return;
        }
        const QByteArray line = m_process.readLine().trimmed();
        if (line.startsWith("port "))
            m_port = line.mid(5).toInt();
        if (m_port <= 0)
            ADD_FAILURE() << "the " << kind << " server said " << line.toStdString();
        m_scheme = kind;
    }
    ~CLoopbackServer()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    CLoopbackServer(const CLoopbackServer&) = delete;
    CLoopbackServer& operator=(const CLoopbackServer&) = delete;

    int Port() const { return m_port; }
    // "http://127.0.0.1:PORT/PATH" (or ftp://), PATH without its leading slash.
    std::string Url(const std::string& path, const std::string& credentials = {}) const
    {
        const std::string user = credentials.empty() ? std::string() : credentials + "@";
        return m_scheme + "://" + user + "127.0.0.1:" + std::to_string(m_port) + "/" + path;
    }

private:
    QProcess m_process;
    std::string m_scheme;
    int m_port = 0;
};

} // namespace qlx::test
