#pragma once
// One running copy per stand-alone file. The project's GUID names a lock file in $XDG_RUNTIME_DIR
// (held with flock by the copy that runs, so a crashed copy leaves no stale lock) and a local socket
// of the same name on which the running copy receives activations: the executable's file name and
// the command line of a copy that was started while it ran.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qlx {

class CSingleInstance {
public:
    // Called on the running copy's thread, from its event loop.
    using ActivationHandler = std::function<void(const std::string& exeFileName, const std::string& commandLine)>;

    CSingleInstance();
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // Takes the lock named by the GUID. Returns false when another copy holds it (the copy that
    // runs); then alreadyRunning() is true. A lock that cannot be made at all (no runtime folder)
    // counts as not running, so the player starts.
    bool Acquire(const std::string& guid);
    bool alreadyRunning() const { return m_alreadyRunning; }
    bool held() const;

    // Starts receiving activations (after Acquire succeeded). Returns false when the socket cannot
    // listen; the player then runs without being reachable.
    bool Listen(ActivationHandler handler);
    // The user whose copies may hand over activations: the one this process runs as. A client of
    // any other user is dropped unheard. Tests stand another user in to see that happen.
    void AcceptClientsOf(uint32_t uid);

    // Hands an activation to the copy that holds the lock. Waits on the socket until the running copy
    // has taken the message (or the copy went away), never on a clock of its own.
    static bool SendActivation(const std::string& guid, const std::string& exeFileName,
                               const std::string& commandLine);

    // Closes the socket and releases the lock.
    void Release();

    // The name used for the lock file and the socket.
    static std::string NameFor(const std::string& guid);
    static std::string LockPathFor(const std::string& guid);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    bool m_alreadyRunning = false;
};

} // namespace qlx
