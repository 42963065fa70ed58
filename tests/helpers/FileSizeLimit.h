#pragma once

#include <csignal>
#include <sys/resource.h>

// Makes every write past `bytes` into any regular file fail with EFBIG, as a
// full disk fails it, and that stops even root; the signal that would
// otherwise end the process is ignored. Both are put back afterwards.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        ::getrlimit (RLIMIT_FSIZE, &saved);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = bytes;
        applied = ::setrlimit (RLIMIT_FSIZE, &limited) == 0;
    }

    ~ScopedFileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, previousHandler);
    }

    ScopedFileSizeLimit (const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator= (const ScopedFileSizeLimit&) = delete;

    bool applied = false;

private:
    rlimit saved {};
    void (*previousHandler) (int) = SIG_DFL;
};
