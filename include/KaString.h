/// @file
/// KaString.h - byte-string helpers for monitor names and other texts.
///
/// Strings are byte sequences: no encoding is assumed and comparisons are
/// case-sensitive. A "pattern" argument (prefix, suffix, separator, from)
/// must occur as a whole; a "characters" argument is a set of single bytes.
/// KaStringToLower, KaStringToUpper and KaStringReplace change their first
/// argument in place and return it; the others return new values.
#ifndef KA_STRING_H
#define KA_STRING_H

#include <string>
#include <vector>

#include "KaExport.h"

/// @addtogroup ka_abi_only
/// @{

/// Lower case through tolower of each byte (ASCII under the default locale);
/// changes text in place and returns it.
KA_EXPORT std::string& KaStringToLower(std::string& text);
/// Upper case through toupper of each byte (ASCII under the default locale);
/// changes text in place and returns it.
KA_EXPORT std::string& KaStringToUpper(std::string& text);

/// Whether pattern occurs in text; an empty pattern always gives true.
KA_EXPORT bool KaStringContains(const std::string& text, const std::string& pattern);
/// Whether text begins with prefix; an empty prefix always gives true.
KA_EXPORT bool KaStringBegins(const std::string& text, const std::string& prefix);
/// Whether text ends with suffix; an empty suffix always gives true.
KA_EXPORT bool KaStringEnds(const std::string& text, const std::string& suffix);

/// The part of text before its first byte from characters; all of text when
/// it holds none of them.
KA_EXPORT std::string KaStringTrim(const std::string& text, const std::string& characters);

/// Text up to and including the first separator; empty when there is none.
KA_EXPORT std::string KaStringGetFirstComponent(const std::string& text,
                                                const std::string& separator);
/// Text after the last separator; empty when there is none.
KA_EXPORT std::string KaStringGetLastComponent(const std::string& text,
                                               const std::string& separator);
/// Text up to and including its first byte from characters; empty when none.
KA_EXPORT std::string KaStringGetFirstComponentOf(const std::string& text,
                                                  const std::string& characters);
/// Text after its last byte from characters; empty when none.
KA_EXPORT std::string KaStringGetLastComponentOf(const std::string& text,
                                                 const std::string& characters);

/// The non-empty pieces between occurrences of separator, in order. An empty
/// separator gives the whole text as the only piece (none when text is empty).
KA_EXPORT std::vector<std::string> KaStringSplit(const std::string& text,
                                                 const std::string& separator);
/// Replaces every occurrence of from by to, left to right, never searching the
/// inserted text again. An empty from leaves text unchanged.
KA_EXPORT std::string& KaStringReplace(std::string& text, const std::string& from,
                                       const std::string& to);

/// @}

#endif // KA_STRING_H
