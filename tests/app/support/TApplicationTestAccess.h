#pragma once
// What the tests do to the application object that the program never does: destroy a window
// made by CreateForm, so that each test starts from a fresh one.

#include "platform/ui/TApplication.h"
#include "platform/ui/TForm.h"

#include <memory>

class TApplicationTestAccess {
public:
    static void FreeForm(TApplication& application, TForm* form)
    {
        if (application.MainForm == form)
            application.MainForm = nullptr;
        std::erase_if(application.Forms, [form](const std::unique_ptr<TForm>& owned) { return owned.get() == form; });
    }
};
