// DumpTexts.h - small dumps the readers' tests share: an XML property list
// around a body, and an `ioreg -a` tree of one Apple silicon framebuffer.
#ifndef MACSIM_TEST_DUMP_TEXTS_H
#define MACSIM_TEST_DUMP_TEXTS_H

#include <string>

namespace dump_texts {

// Joins the header, body and closing tag without checking the body, so a caller can pass a broken
// one, such as a dict that is never closed, and still get a text that starts like a property list.
inline std::string plist(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body +
           "\n</plist>\n";
}

// A bare dict with no XML declaration, so it has to go through plist() to be a whole document. The
// four nested nodes are Root, J293AP, dispext0 and AppleCLCD2. Only the innermost carries
// DisplayAttributes, which makes it the one display service a reader should find.
inline constexpr const char* kXmlTree = R"(<dict>
  <key>IOObjectClass</key><string>IORegistryEntry</string>
  <key>IORegistryEntryName</key><string>Root</string>
  <key>IORegistryEntryChildren</key>
  <array><dict>
    <key>IOObjectClass</key><string>IOPlatformExpertDevice</string>
    <key>IORegistryEntryName</key><string>J293AP</string>
    <key>IORegistryEntryChildren</key>
    <array><dict>
      <key>IOObjectClass</key><string>AppleARMIODevice</string>
      <key>IORegistryEntryName</key><string>dispext0</string>
      <key>IORegistryEntryLocation</key><string>28200000</string>
      <key>IORegistryEntryChildren</key>
      <array><dict>
        <key>IOObjectClass</key><string>AppleCLCD2</string>
        <key>IORegistryEntryName</key><string>AppleCLCD2</string>
        <key>IORegistryEntryID</key><integer>4294968113</integer>
        <key>DisplayAttributes</key>
        <dict><key>ProductAttributes</key>
          <dict><key>ProductID</key><integer>53496</integer></dict></dict>
      </dict></array>
    </dict></array>
  </dict></array>
</dict>)";

} // namespace dump_texts

#endif // MACSIM_TEST_DUMP_TEXTS_H
