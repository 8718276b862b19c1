#include "TNotifyEvent.h"

#include "TApplication.h"

void DispatchEvent(const TNotifyEvent& handler, TObject* sender)
{
    if (!handler)
        return;
    try {
        handler(sender);
    } catch (...) {
        if (!Application)
            throw; // no application, no error box: a programming error, not a user's failure
        Application->HandleException(std::current_exception());
    }
}
