/// @file
/// KaLogger.h - the library's logger: a binding to the maker's logging library
/// "libscrilo2.dylib", loaded at run time when it is installed.
///
/// scrilo::Logger finds the logging library, opens it, resolves its entry points
/// and forwards messages. When the library cannot be found or opened, or lacks
/// "scrilo_log", the logger is inert and every logging call does nothing.
/// KaLogger is the one process-wide instance, named "libkarvo2", created by the
/// first call of KaLogger::logger() and destroyed at process exit; callers
/// borrow it and never delete it. The logger handle obtained from the logging
/// library belongs to that library and is never released here.
#ifndef KA_LOGGER_H
#define KA_LOGGER_H

#include "KaExport.h"

#include <cstdint>
#include <string>

/// The level of a message, passed to the logging library unchanged; what the
/// values mean is that library's business.
/// @ingroup ka_abi_only
enum ScriloLevel : std::int32_t {
    ScriloLevelTrace = 2 ///< the one level every message of this library is sent at
};

/// @cond INTERNAL
namespace scrilo {

/// Client-side binding of the logging library. Internal to libkarvo2.
class Logger {
public:
    explicit Logger(const std::string& name);
    virtual ~Logger();

    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    /// Whether messages reach the logging library ("scrilo_log" was found).
    bool active() const { return m_log != nullptr; }

    /// Sends the message unchanged; does nothing when the logger is inert.
    void log(ScriloLevel level, const std::string& message) const;

    /// Formats with the printf conventions and sends the result. A message that
    /// does not fit the largest buffer, or cannot be formatted, is sent empty;
    /// nothing is formatted when the logger is inert.
    void logf(ScriloLevel level, const char* format, ...) const
#if defined(__GNUC__) || defined(__clang__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;

protected:
    using GetLoggerFunc = void* (*)();
    using LogFunc = void (*)(void* handle, const char* name, ScriloLevel level,
                             const char* message);
    /// The eight other entry points are resolved and held but never called, so
    /// their signatures are left open.
    using OtherFunc = void (*)();

    void load_funcs();

    void* m_handle;
    std::string m_name;
    void* m_library;
    GetLoggerFunc m_get_logger;
    OtherFunc m_create;
    OtherFunc m_release;
    LogFunc m_log;
    OtherFunc m_set_output_dir;
    OtherFunc m_set_output_level;
    OtherFunc m_set_enabled_console_out;
    OtherFunc m_set_pool_size;
    OtherFunc m_set_rotation;
    OtherFunc m_sync;
};

} // namespace scrilo
/// @endcond

/// The library's own logger, named "libkarvo2". Exported for binary
/// compatibility only (@ref ka_abi_only); applications have nothing to log
/// through it.
/// @ingroup ka_abi_only
class KA_EXPORT KaLogger : public scrilo::Logger {
public:
    KaLogger();
    ~KaLogger() override;

    /// The single instance, created on the first call (thread-safe) and kept
    /// until the process ends or the library is unloaded.
    static KaLogger& logger();
};

#endif // KA_LOGGER_H
