// KaCFString.h - conversion of CoreFoundation strings to UTF-8 texts for the
// macOS back end. Internal to the library.
#ifndef KA_CF_STRING_H
#define KA_CF_STRING_H

#include <string>

#include <CoreFoundation/CoreFoundation.h>

// The UTF-8 text of string; empty for null or for a text that does not fit
// 2048 bytes with its terminating zero (never a truncated text). The caller
// keeps its reference to string.
std::string KaGetStringFromCFString(CFStringRef string);

#endif // KA_CF_STRING_H
