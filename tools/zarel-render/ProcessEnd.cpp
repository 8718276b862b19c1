#include "ProcessEnd.h"

#include <cstdio>
#include <cstdlib>

int EndAfterDrawing(int status)
{
#if ZAREL_LEAK_CHECKED
    return status;
#else
    // Whatever is still buffered is written as a normal exit would write it.
    std::fflush(nullptr);
    std::_Exit(status);
#endif
}
