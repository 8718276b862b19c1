#include "TFontLookup.h"

#include "platform/system/Errors.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

void RequireFileDescriptor()
{
    // The root folder is there even in a bare chroot; any other failure is left to the library.
    const int fd = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && (errno == EMFILE || errno == ENFILE))
        throw ENoFileDescriptor(std::strerror(errno));
    if (fd >= 0)
        close(fd);
}
