#pragma once

// Files that cannot be read, also when the tests run as root.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quorvane::test {

// While it lives, the calling thread is held to file permissions even when
// the process runs as root: root's two capabilities that pass over them
// leave its effective set (they stay permitted and come back afterwards).
// Work that other threads do is not affected.
class ObeyFilePermissions {
public:
    ObeyFilePermissions()
    {
        if (::geteuid() != 0)
            return;
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~ObeyFilePermissions()
    {
        if (m_lowered)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    ObeyFilePermissions(const ObeyFilePermissions&) = delete;
    ObeyFilePermissions& operator=(const ObeyFilePermissions&) = delete;

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};

} // namespace quorvane::test
