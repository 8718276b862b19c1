// The program entry. The window takes no command line; the only arguments are the two every
// Linux program answers, --help and --version, and Qt is given the program's name alone.

#include "platform/system/TWorkers.h"
#include "platform/ui/DisplayCheck.h"
#include "platform/ui/TApplication.h"
#include "TZarelForm.h"

#include "ZarelVersion.h"

#include <iostream>
#include <string_view>

namespace {

constexpr const char* ZarelUsage = "usage: zarel [--help] [--version]\n";
constexpr const char* ZarelAbout =
    "Shows the window that draws the n-dimensional hypercube one construction step at a time.\n"
    "zarel-render draws the same pictures without a window.\n";

// Standard output lost (a closed pipe, a full disk) is a failure like any other.
int Print(const std::string& text, const char* what)
{
    std::cout << text;
    if (std::cout.flush())
        return 0;
    std::cerr << "zarel: cannot write the " << what << ".\n";
    return 1;
}

int AnswerCommandLine(int argc, char** argv)
{
    const std::string_view argument = argv[1];
    if (argc > 2) {
        std::cerr << "zarel: unexpected argument: \"" << argv[2] << "\"\n" << ZarelUsage;
        return 2;
    }
    if (argument == "--help")
        return Print(std::string(ZarelUsage) + ZarelAbout, "usage");
    if (argument == "--version")
        return Print(std::string("zarel ") + ZarelVersion + "\n", "version");
    std::cerr << "zarel: unknown argument: \"" << argument << "\"\n" << ZarelUsage;
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        return AnswerCommandLine(argc, argv);
    try {
        RequireDisplay();
    } catch (const ENoDisplay& e) {
        std::cerr << "zarel: " << e.what() << " (zarel-render draws the pictures without one)\n";
        return 1;
    }
    // zarel-render refuses such a setting; the window names it once and goes on without it.
    if (const auto problem = TWorkers::SettingProblem())
        std::cerr << "zarel: " << *problem << "; going on with the default\n";
    static char programName[] = "zarel";
    char* arguments[] = {programName, nullptr};
    int count = 1;
    TApplication application(count, arguments);
    application.CreateForm(ZarelForm);
    return application.Run();
}
