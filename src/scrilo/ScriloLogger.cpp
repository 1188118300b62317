/*
 * Forwards log messages to a logging library opened at run time. The constructor opens it,
 * resolves its functions and fetches the handle that later log calls pass back. If the library or
 * its log function is absent, logging quietly does nothing.
 */
#include "KaLogger.h"

#include "scrilo/ScriloFormat.h"
#include "scrilo/ScriloPaths.h"

#include <dlfcn.h>

#include <cstdarg>

namespace scrilo {

namespace {

// dlsym answers an object pointer; the entry points are functions.
template <typename Func> Func resolve(void* library, const char* name)
{
    return reinterpret_cast<Func>(::dlsym(library, name));
}

} // namespace

// All pointers start null because load_funcs returns early when the library does not open, and
// later calls test them.
Logger::Logger(const std::string& name)
    : m_handle(nullptr), m_name(name), m_library(nullptr), m_get_logger(nullptr), m_create(nullptr),
      m_release(nullptr), m_log(nullptr), m_set_output_dir(nullptr), m_set_output_level(nullptr),
      m_set_enabled_console_out(nullptr), m_set_pool_size(nullptr), m_set_rotation(nullptr),
      m_sync(nullptr)
{
    // Must run before the handle is fetched, as it fills in the function used for that.
    load_funcs();
    if (m_get_logger != nullptr)
        m_handle = m_get_logger();
}

Logger::~Logger()
{
    // The handle belongs to the logging library and is not released here.
    if (m_library != nullptr)
        ::dlclose(m_library);
}

// Each symbol is resolved independently, so one missing name leaves just that pointer null.
void Logger::load_funcs()
{
    m_library = ::dlopen(get_dll_load_name(), RTLD_LAZY);
    if (m_library == nullptr)
        return;
    m_get_logger = resolve<GetLoggerFunc>(m_library, "scrilo_get_logger");
    m_create = resolve<OtherFunc>(m_library, "scrilo_create");
    m_release = resolve<OtherFunc>(m_library, "scrilo_release");
    m_log = resolve<LogFunc>(m_library, "scrilo_log");
    m_set_output_dir = resolve<OtherFunc>(m_library, "scrilo_set_output_dir");
    m_set_output_level = resolve<OtherFunc>(m_library, "scrilo_set_output_level");
    m_set_enabled_console_out = resolve<OtherFunc>(m_library, "scrilo_set_enabled_console_out");
    m_set_pool_size = resolve<OtherFunc>(m_library, "scrilo_set_pool_size");
    m_set_rotation = resolve<OtherFunc>(m_library, "scrilo_set_rotation");
    m_sync = resolve<OtherFunc>(m_library, "scrilo_sync");
}

void Logger::log(ScriloLevel level, const std::string& message) const
{
    if (m_log == nullptr)
        return;
    m_log(m_handle, m_name.c_str(), level, message.c_str());
}

void Logger::logf(ScriloLevel level, const char* format, ...) const
{
    // Tested before formatting, so no text is built when it could not be delivered.
    if (m_log == nullptr)
        return;
    va_list args;
    va_start(args, format);
    // A text that cannot be formatted comes back empty and is still logged, as an empty message.
    const std::string message = format_message(format, args);
    va_end(args);
    m_log(m_handle, m_name.c_str(), level, message.c_str());
}

} // namespace scrilo
