#include "Errors.h"

#include <new>

std::string FailureMessage(std::exception_ptr failure)
{
    if (!failure)
        return "Unknown failure";
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return EOutOfMemory().what();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown failure";
    }
}
