// Standard error put aside and given back.
#include "console/quiet_stderr.h"

#include <fcntl.h>
#include <unistd.h>

QuietStderr::QuietStderr() {
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    // The copy gets number 3 or higher, so it never takes a standard stream's place.
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved_ >= 0 && dup2(null, STDERR_FILENO) < 0) {
        close(saved_);
        saved_ = -1;
    }
    close(null);
}

QuietStderr::~QuietStderr() {
    if (saved_ < 0) return;
    // This also closes the /dev/null descriptor that stood in for standard error.
    dup2(saved_, STDERR_FILENO);
    close(saved_);
}
