// The program entry: no command line is read; Qt is given the program's name alone.

#include "TZarelForm.h"
#include "platform/ui/TApplication.h"

int main()
{
    static char programName[] = "zarel";
    char* arguments[] = {programName, nullptr};
    int count = 1;
    TApplication application(count, arguments);
    application.CreateForm(ZarelForm);
    return application.Run();
}
