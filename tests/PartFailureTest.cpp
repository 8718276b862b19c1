// A part that fails on a worker, in a module with a C++ runtime of its own whose workers come
// with the threads module (and so run under the shared C++ runtime oneTBB needs), as zarel-render's
// drawing module is built: the job's caller catches the exception the part raised, of its type
// and with its message.

#include "support/CpuMask.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#if defined(ZAREL_PART_FAILURE_MODULE)

#include "modules/PartFailureModule.h"

TEST(PartFailure, APartsFailureOnAWorkerReachesTheCallerAsRaised)
{
    if (CpusInMask() < 2)
        GTEST_SKIP() << "a single CPU: no part runs on a worker";
    void* module = dlopen(ZAREL_PART_FAILURE_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto* fail = reinterpret_cast<TPartFailure*>(dlsym(module, PartFailureName));
    ASSERT_NE(fail, nullptr) << dlerror();
    const struct {
        TPartFailureKind Kind;
        std::string Message;
    } cases[] = {
        {TPartFailureKind::ProgramsOutOfMemory, "Out of memory"},
        {TPartFailureKind::StandardOutOfMemory, "Out of memory"},
        {TPartFailureKind::FileError, "Stream write error: Zarel24.bmp: No space left on device"},
        // Once more after the others: the threads module and its workers are already there.
        {TPartFailureKind::ProgramsOutOfMemory, "Out of memory"},
    };
    for (const auto& c : cases) {
        char text[256] = "";
        EXPECT_EQ(fail(c.Kind, text, sizeof text), TPartFailureCaught::AsRaised) << c.Message << ": " << text;
        EXPECT_EQ(text, c.Message);
    }
    // The workers were the threads module's.
    EXPECT_NE(dlopen(ZAREL_THREADS_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr);
}

#else

TEST(PartFailure, APartsFailureOnAWorkerReachesTheCallerAsRaised)
{
    GTEST_SKIP() << "this build has no threads module";
}

#endif
