// ScriloFormat.h - printf-style formatting into a buffer that grows a bounded
// number of times and never yields a truncated text. Internal to libkarvo2.
#ifndef KA_SCRILO_FORMAT_H
#define KA_SCRILO_FORMAT_H

#include <cstdarg>
#include <cstddef>
#include <string>

namespace scrilo {

// The first buffer holds the format's length plus this many bytes.
constexpr std::size_t kFormatSlack = 1024;
// Each failed attempt doubles the buffer: the last one is sixteen times the first.
constexpr int kFormatAttempts = 5;

// Formats `format` with `args` (left untouched: every attempt uses a fresh
// copy). Returns the text, or an empty text when it does not fit the largest
// buffer or cannot be formatted. `attempts`, when given, receives the number
// of vsnprintf calls made. A null format gives an empty text and no attempt.
std::string format_message(const char* format, va_list args, int* attempts = nullptr);

} // namespace scrilo

#endif // KA_SCRILO_FORMAT_H
