#include "app/SingleInstance.h"

#include "platform/LittleEndian.h"

#include <QByteArray>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <QFile>

#include <cctype>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qlx {

namespace {

constexpr char kMagic[4] = {'Q', 'L', 'X', 'A'};
constexpr uint32_t kMaxField = 64 * 1024;
constexpr char kAck = 'K';

// A folder that only this user can reach: a real folder (not a link), owned by the user, that
// nobody else may enter. The lock and socket live only in such a folder, so that another user
// can neither plant them nor talk to the running copy.
bool IsPrivateFolder(const QByteArray& path)
{
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 0777) == 0700;
}

QString RuntimeFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && runtime.startsWith('/') && IsPrivateFolder(runtime))
        return QString::fromLocal8Bit(runtime);
    // Otherwise a private folder in the temporary folder stands in for it. Anyone may create names
    // there, so a folder found under that name is used only when it is private; otherwise there
    // is no folder (and no single running copy) rather than a lock and socket another user could
    // reach.
    const QString folder = QDir::tempPath() + QStringLiteral("/qlxplayer-%1").arg(uint(getuid()));
    const QByteArray path = QFile::encodeName(folder);
    ::mkdir(path.constData(), 0700);
    return IsPrivateFolder(path) ? folder : QString();
}

// Whether the other end of a connected local socket runs as the user (this one unless told). The
// folder already keeps others out; this holds even when the socket was reached some other way.
bool PeerIsUser(qintptr socket, uid_t user)
{
    struct ucred peer {};
    socklen_t size = sizeof peer;
    return socket >= 0 && ::getsockopt(int(socket), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           size == sizeof peer && peer.uid == user;
}

void AppendField(QByteArray& message, const std::string& text)
{
    uint32_t size = uint32_t(std::min<std::size_t>(text.size(), kMaxField));
    for (int i = 0; i < 4; ++i)
        message.append(char(size >> (8 * i)));
    message.append(text.data(), qsizetype(size));
}

// Takes one field from the front of buffer; false while it is incomplete.
bool TakeField(QByteArray& buffer, qsizetype& offset, std::string& out)
{
    if (buffer.size() - offset < 4)
        return false;
    const auto* p = reinterpret_cast<const uint8_t*>(buffer.constData() + offset);
    uint32_t size = LoadLE32(p);
    if (size > kMaxField)
        size = kMaxField + 1; // never complete: the connection is dropped by the size check
    if (buffer.size() - offset - 4 < qsizetype(size))
        return false;
    out.assign(buffer.constData() + offset + 4, size);
    offset += 4 + qsizetype(size);
    return true;
}

} // namespace

struct CSingleInstance::Impl {
    int lockFd = -1;
    std::string lockPath;
    std::string guid;
    std::unique_ptr<QLocalServer> server;
    ActivationHandler handler;
    uid_t clientUser = getuid();

    void OnConnection()
    {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            if (!PeerIsUser(socket->socketDescriptor(), clientUser)) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer]() {
                buffer->append(socket->readAll());
                if (buffer->size() >= 4 && std::memcmp(buffer->constData(), kMagic, 4) != 0) {
                    socket->abort();
                    return;
                }
                if (buffer->size() > qsizetype(2 * kMaxField + 16)) {
                    socket->abort();
                    return;
                }
                qsizetype offset = 4;
                std::string exeName, commandLine;
                if (buffer->size() < 4 || !TakeField(*buffer, offset, exeName) || !TakeField(*buffer, offset, commandLine))
                    return;
                buffer->clear();
                socket->write(&kAck, 1);
                socket->flush();
                if (handler)
                    handler(exeName, commandLine);
                socket->disconnectFromServer();
            });
        }
    }
};

CSingleInstance::CSingleInstance() : m_impl(std::make_unique<Impl>()) {}

CSingleInstance::~CSingleInstance()
{
    Release();
}

std::string CSingleInstance::NameFor(const std::string& guid)
{
    std::string name = "qlxplayer-";
    for (char c : guid)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-')
            name += char(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

std::string CSingleInstance::LockPathFor(const std::string& guid)
{
    const QString folder = RuntimeFolder();
    if (folder.isEmpty())
        return std::string();
    return (folder + '/' + QString::fromStdString(NameFor(guid)) + QStringLiteral(".lock")).toStdString();
}

namespace {
QString SocketPathFor(const std::string& guid)
{
    const QString folder = RuntimeFolder();
    if (folder.isEmpty())
        return QString();
    return folder + '/' + QString::fromStdString(CSingleInstance::NameFor(guid)) + QStringLiteral(".sock");
}

// Whether some process holds the lock of this GUID now.
bool LockIsHeld(const std::string& guid)
{
    const std::string lockPath = CSingleInstance::LockPathFor(guid);
    int fd = lockPath.empty() ? -1 : ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}
} // namespace

bool CSingleInstance::Acquire(const std::string& guid)
{
    Release();
    m_alreadyRunning = false;
    m_impl->guid = guid;
    // Without a usable lock the copy runs as if it were the only one.
    const std::string lockPath = LockPathFor(guid);
    // The copy that ends removes the lock file while it still holds it; a copy that locked the
    // file it had opened just before tries again on the file now at the path.
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = lockPath.empty() ? -1 : ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return true;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            m_alreadyRunning = true;
            return false;
        }
        struct stat opened = {}, atPath = {};
        if (::fstat(fd, &opened) == 0 && ::stat(lockPath.c_str(), &atPath) == 0 && opened.st_ino == atPath.st_ino
            && opened.st_dev == atPath.st_dev) {
            m_impl->lockFd = fd;
            m_impl->lockPath = lockPath;
            return true;
        }
        ::close(fd);
    }
    return true;
}

bool CSingleInstance::held() const
{
    return m_impl->lockFd >= 0;
}

bool CSingleInstance::Listen(ActivationHandler handler)
{
    if (m_impl->lockFd < 0)
        return false;
    m_impl->handler = std::move(handler);
    QString path = SocketPathFor(m_impl->guid);
    if (path.isEmpty())
        return false;
    // Holding the lock proves that a socket file left behind belongs to a copy that is gone.
    QLocalServer::removeServer(path);
    m_impl->server = std::make_unique<QLocalServer>();
    m_impl->server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_impl->server->listen(path)) {
        m_impl->server.reset();
        return false;
    }
    Impl* impl = m_impl.get();
    QObject::connect(m_impl->server.get(), &QLocalServer::newConnection, m_impl->server.get(),
                     [impl]() { impl->OnConnection(); });
    return true;
}

void CSingleInstance::AcceptClientsOf(uint32_t uid)
{
    m_impl->clientUser = uid_t(uid);
}

bool CSingleInstance::SendActivation(const std::string& guid, const std::string& exeFileName,
                                     const std::string& commandLine)
{
    QByteArray message(kMagic, 4);
    AppendField(message, exeFileName);
    AppendField(message, commandLine);
    const QString path = SocketPathFor(guid);
    if (path.isEmpty())
        return false;
    // The running copy takes its lock a moment before it listens; while the lock is held and the
    // socket is not there yet, try again.
    for (int attempt = 0; attempt < 500; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (socket.waitForConnected(2000)) {
            if (!PeerIsUser(socket.socketDescriptor(), getuid()))
                return false;
            socket.write(message);
            if (!socket.waitForBytesWritten(30000))
                return false;
            while (socket.bytesAvailable() < 1) {
                if (!socket.waitForReadyRead(30000))
                    return false;
            }
            char ack = 0;
            return socket.read(&ack, 1) == 1 && ack == kAck;
        }
        if (!LockIsHeld(guid))
            return false;
        QThread::msleep(10);
    }
    return false;
}

void CSingleInstance::Release()
{
    if (m_impl->server) {
        m_impl->server->close();
        m_impl->server.reset();
    }
    if (m_impl->lockFd >= 0) {
        // Removed while still held, so that no copy can take a lock on a file about to go.
        ::unlink(m_impl->lockPath.c_str());
        ::flock(m_impl->lockFd, LOCK_UN);
        ::close(m_impl->lockFd);
        m_impl->lockFd = -1;
    }
}

} // namespace qlx
