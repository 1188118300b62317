#include "KaLogger.h"

KaLogger::KaLogger() : scrilo::Logger("libkarvo2") {}

KaLogger::~KaLogger() = default;

KaLogger& KaLogger::logger()
{
    // Created under the thread-safe initialisation of function-local statics;
    // the logging library's search runs within this construction.
    static KaLogger instance;
    return instance;
}
