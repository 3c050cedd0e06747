#pragma once

#include <unistd.h>

// An open file or folder descriptor, closed when it goes out of scope; -1 holds none.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { reset(-1); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int fd() const { return m_fd; }
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

    // Gives the descriptor up without closing it.
    void release() { m_fd = -1; }

private:
    int m_fd;
};
