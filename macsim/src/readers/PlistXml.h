// PlistXml.h - the scans of XML property-list text that the world schema
// shares with the codec in PlistXml.cpp. The codec itself (valueFromPlistXml,
// plistXmlFromValue) is public, in <macsim/macsim.h>. Internal to macsim.
#ifndef MACSIM_PLIST_XML_H
#define MACSIM_PLIST_XML_H

#include <cstddef>
#include <string>
#include <vector>

namespace macsim {
namespace detail {

// Where each element named `name` ("<name>" or "<name/>") begins, outside
// comments and CDATA sections.
std::vector<size_t> elementsNamed(const std::string& xml, const std::string& name);

// The 1-based line of `text` that holds byte `pos`.
size_t lineAt(const std::string& text, size_t pos);

} // namespace detail
} // namespace macsim

#endif // MACSIM_PLIST_XML_H
