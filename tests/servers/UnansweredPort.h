// A loopback port whose server never takes a new connection, as a server that
// is unreachable or too busy would: a listener whose queue is kept full, so
// the system leaves further connection requests unanswered.
#pragma once

#include <cstdint>
#include <vector>

class CUnansweredPort {
public:
    CUnansweredPort();
    ~CUnansweredPort();
    CUnansweredPort(const CUnansweredPort&) = delete;
    CUnansweredPort& operator=(const CUnansweredPort&) = delete;

    // False when this system answers every connection request (the caller
    // then skips, saying so).
    bool Ready() const { return m_ready; }
    uint16_t Port() const { return m_port; }

private:
    int m_listener = -1;
    std::vector<int> m_fillers;
    uint16_t m_port = 0;
    bool m_ready = false;
};
