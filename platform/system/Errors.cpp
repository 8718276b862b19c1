/*
 * Builds the texts of file failures and turns a held exception into the message to show.
 */
#include "Errors.h"

#include <new>

EFileError::EFileError(const std::string& lead, const std::string& fileName, const std::string& reason,
                       bool nameInMessage)
    : Exception(nameInMessage ? lead + " " + fileName : lead), Lead(lead), Name(fileName), Why(reason),
      NameInMessage(nameInMessage)
{
}

std::string EFileError::WithReason(const std::string& shownName) const
{
    std::string text = Lead;
    if (NameInMessage)
        text += " " + shownName;
    else if (!shownName.empty())
        text += ": " + shownName;
    return Why.empty() ? text : text + ": " + Why;
}

std::string FailureMessage(std::exception_ptr failure)
{
    // std::rethrow_exception must not be given a null pointer.
    if (!failure)
        return "Unknown failure";
    try {
        // Rethrowing makes the type visible to the handlers. bad_alloc must come before its base
        // std::exception, whose handler would return the library's own wording.
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return EOutOfMemory().what();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown failure";
    }
}
