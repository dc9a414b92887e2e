#pragma once
// A per-user local channel on which another program of the same user sends a
// request (one 32-bit little-endian number) and waits for the answer (one such
// number) on the same connection. It stands where a private window message
// between two programs was.
//
// The socket lies in $XDG_RUNTIME_DIR when that is a private folder of ours,
// else in the per-user temporary folder (${TMPDIR:-/tmp}/terrava-<uid>/); it is
// mode 0600, and every connection whose peer runs under another user id is
// closed unanswered. A socket left by a program that is gone is replaced; one
// that answers belongs to a running program and Listen fails.
//
// The owner polls (no thread): NextRequest takes waiting connections and
// returns a complete request; Reply answers it and closes the connection. An
// owner that waits for the channel instead of polling on a timer watches the
// descriptors of Descriptors() after each NextRequest.

#include <cstdint>
#include <string>
#include <vector>

class CLocalChannel {
public:
    CLocalChannel() = default;
    ~CLocalChannel();
    CLocalChannel(const CLocalChannel&) = delete;
    CLocalChannel& operator=(const CLocalChannel&) = delete;

    // Listens on the socket of name; false when it cannot (another program
    // listens there, or the folder is not private).
    bool Listen(const char* name);
    void Close();
    bool Listening() const { return m_listen >= 0; }
    const std::string& Path() const { return m_path; }

    // A request whose four bytes arrived: its connection and number. False when
    // none is complete yet. Never blocks.
    bool NextRequest(int* connection, int32_t* request);
    // Writes the answer and closes the connection.
    void Reply(int connection, int32_t answer);
    // What NextRequest would find something on once it is readable: the
    // listening socket while it takes connections, and the connections whose
    // request is not complete. Empty when not listening.
    std::vector<int> Descriptors() const;

    // Where the socket of name lies ("" when no private folder can be had).
    static std::string SocketPath(const char* name);
    // The partner's side: connects, sends request and waits up to timeoutMs for
    // the answer. False when there is no listener or no answer came.
    static bool Request(const char* name, int32_t request, int32_t* answer, int timeoutMs);
    // Connects and sends the request without waiting: the connection (close it
    // after reading the answer with ReadAnswer), -1 on failure.
    static int SendRequest(const char* name, int32_t request);
    static bool ReadAnswer(int connection, int32_t* answer, int timeoutMs);

private:
    struct Pending {
        int fd;
        uint8_t bytes[4];
        int have;
    };
    int m_listen = -1;
    std::string m_path;
    std::vector<Pending> m_pending;
};
