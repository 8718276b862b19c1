/*
 * Runs a program through the shell, its two output streams sent to files in a temporary folder and
 * read back with the exit status.
 */
#include "RenderTool.h"

#include "FileReader.h"
#include "TTempDir.h"

#include <cstdlib>
#include <sys/wait.h>

namespace {

TRunResult Run(const std::string& program, const std::filesystem::path& cwd, const std::string& args,
               const std::string& prelude, const std::string& runner)
{
    TTempDir logs;
    const auto out = logs.Path() / "out";
    const auto err = logs.Path() / "err";
    // The prelude runs in the same shell, so limits or variables it exports reach the program;
    // args stay unquoted for the shell to split.
    const std::string command = (prelude.empty() ? "" : prelude + "; ") + "cd '" + cwd.string() + "' && "
        + (runner.empty() ? "" : runner + " ") + "'" + program + "' " + args + " >'" + out.string() + "' 2>'"
        + err.string() + "'";
    const int raw = std::system(command.c_str());
    TRunResult result;
    // -1 means the shell failed to start or died by a signal.
    result.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.Out = ReadFileText(out);
    result.Err = ReadFileText(err);
    return result;
}

} // namespace

TRunResult RunRender(const std::filesystem::path& cwd, const std::string& args, const std::string& prelude,
                     const std::string& runner)
{
    return Run(ZAREL_RENDER_PATH, cwd, args, prelude, runner);
}

TRunResult RunRenderAt(const std::filesystem::path& program, const std::filesystem::path& cwd, const std::string& args)
{
    return Run(program.string(), cwd, args, "", "");
}
