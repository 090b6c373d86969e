#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// While it lives, the calling thread runs without CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH, so
// permission bits bind root too. Capabilities belong to a thread on Linux: others are not
// touched, and threads started meanwhile inherit the reduced set.
class WithoutFileAccessOverride {
public:
    WithoutFileAccessOverride()
    {
        __user_cap_data_struct reduced[2] = {};
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        reduced[0] = m_saved[0];
        reduced[1] = m_saved[1];
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_active = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~WithoutFileAccessOverride()
    {
        if (m_active)
            syscall(SYS_capset, &m_header, m_saved);
    }
    WithoutFileAccessOverride(const WithoutFileAccessOverride&) = delete;
    WithoutFileAccessOverride& operator=(const WithoutFileAccessOverride&) = delete;

    bool active() const { return m_active; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] = {};
    bool m_active = false;
};
