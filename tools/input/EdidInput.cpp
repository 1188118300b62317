// EdidInput.cpp - reading EDID files (binary or hex text) and naming their defects.
#include "input/EdidInput.h"

#include "input/EdidText.h"
#include "input/HexText.h"
#include "input/InputFile.h"

#include <cstdio>
#include <cstring>

namespace karvo2 {
namespace {

// Loads an EDID file as one or more pieces, and tells why a buffer is not an EDID. readEdidInput
// judges the form by content: text goes to readEdidText, anything else becomes a single piece as
// it stands. It does not test binary data for a header or checksum; edidDefect does that as a
// separate step.
constexpr size_t kBaseBlockSize = 128;
constexpr uint8_t kHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

} // namespace

bool looksLikeAppleSiliconDump(const std::string& text)
{
    for (const char* word :
         {"AppleCLCD2", "IOMobileFramebufferShim", "DisplayAttributes", "ProductAttributes"})
        if (text.find(word) != std::string::npos)
            return true;
    return false;
}

bool readEdidInput(const std::string& path, std::vector<EdidPiece>* pieces, std::string* error,
                   bool* appleSiliconDump)
{
    pieces->clear();
    if (appleSiliconDump)
        *appleSiliconDump = false;
    std::string text, reason;
    switch (readInputFile(path, kMaxEdidInputBytes, &text, &reason)) {
    case InputFailure::None:
        break;
    case InputFailure::Unreadable:
        *error = "unreadable: " + reason;
        return false;
    case InputFailure::TooLarge:
        *error = "unreadable: larger than 1 MiB";
        return false;
    }
    std::vector<uint8_t> data(text.begin(), text.end());
    // A binary EDID starts with a zero byte, so it never passes for text.
    if (looksLikeText(data.data(), data.size())) {
        if (readEdidText(reinterpret_cast<const char*>(data.data()), data.size(), pieces, error))
            return true;
        // Asked only after the text gave no EDID, so the flag stays false on success and for an
        // unreadable file.
        if (appleSiliconDump)
            *appleSiliconDump = looksLikeAppleSiliconDump(text);
        return false;
    }
    pieces->emplace_back();
    pieces->back().bytes = std::move(data);
    return true;
}

std::string edidDefect(const std::vector<uint8_t>& bytes)
{
    // Must come first: the header comparison and the sum below read up to 128 bytes.
    if (bytes.size() < kBaseBlockSize)
        return "too short: " + std::to_string(bytes.size()) + " bytes, an EDID has at least 128";
    if (std::memcmp(bytes.data(), kHeader, sizeof kHeader) != 0)
        return "wrong header";
    unsigned sum = 0;
    for (size_t i = 0; i < kBaseBlockSize; ++i)
        sum += bytes[i];
    // Only the low byte of the sum counts, and only the base block is summed: a total of 0x1203 is
    // reported as 0x03, and extension blocks are not looked at.
    if (sum % 256 != 0) {
        char text[64];
        std::snprintf(text, sizeof text, "bad checksum: base block sums to 0x%02X, not 0x00",
                      sum % 256);
        return text;
    }
    return std::string();
}

} // namespace karvo2
