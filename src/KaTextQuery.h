// KaTextQuery.h - the size query by which the exported text functions copy
// a text into the caller's buffer (the rule is stated once in libkarvo2.h).
// Internal to the library.
#ifndef KA_TEXT_QUERY_H
#define KA_TEXT_QUERY_H

#include <cstdint>
#include <string>

namespace ka {

// Copies text (null: no text to give) into buffer by the rule of the header:
// a null buffer reports the bytes needed; a buffer of *size bytes that holds
// the text and its zero receives them, zero-filled to its end; a smaller one
// gets nothing and *size learns the bytes needed, with false; a null size or
// no text gives false with nothing touched.
bool copyTextBySizeQuery(const std::string* text, char* buffer, uint32_t* size);

} // namespace ka

#endif // KA_TEXT_QUERY_H
