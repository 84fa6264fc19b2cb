#include "platform/system_error.h"

#include <cerrno>
#include <system_error>

std::string systemErrorText(int code)
{
    // strerror_r underneath: safe when files are written on several threads at once.
    return std::generic_category().message(code);
}

std::string lastSystemErrorText()
{
    return systemErrorText(errno);
}
