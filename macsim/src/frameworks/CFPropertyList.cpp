// CFPropertyList.cpp - CFPropertyListCreateData: CF objects written as an XML
// property list by the same writer that saves world files, so that code made
// for a Mac (the tool's capture) writes files the world loader reads.
#include "frameworks/CFTypes.h"

using namespace macsim;
using namespace macsim::detail;

// Only the property-list types, with string keys; anything deeper than this
// is not something a registry or a capture holds.
static bool isPropertyList(CFTypeRef cf, int depth)
{
    const Object* obj = lookup(cf, "CFPropertyListCreateData");
    if (!obj || depth > 512)
        return false;
    switch (obj->typeId) {
    case kTypeBoolean:
    case kTypeString:
    case kTypeNumber:
    case kTypeData:
        return true;
    case kTypeArray:
        for (const void* item : static_cast<const __CFArray*>(obj)->values)
            if (!isPropertyList(item, depth + 1))
                return false;
        return true;
    case kTypeDictionary:
        for (const auto& e : static_cast<const __CFDictionary*>(obj)->entries) {
            const Object* key = lookup(e.first, nullptr);
            if (!key || key->typeId != kTypeString || !isPropertyList(e.second, depth + 1))
                return false;
        }
        return true;
    default:
        return false;
    }
}

extern "C" {

CFDataRef CFPropertyListCreateData(CFAllocatorRef, CFPropertyListRef propertyList,
                                   CFPropertyListFormat format, CFOptionFlags, CFErrorRef* error)
{
    Lock lock(state().mutex);
    journalCall("CFPropertyListCreateData", {std::to_string(format)});
    if (error)
        *error = nullptr;
    if (format != kCFPropertyListXMLFormat_v1_0 || !isPropertyList(propertyList, 0))
        return nullptr;
    // The one call from frameworks/ into readers/ (readers/PlistXml.cpp): a capture
    // made on a Mac writes its world file through CF, with the world files' writer.
    // No data when the text cannot be made (memory exhausted), as the real
    // call answers NULL then.
    std::string xml;
    if (!plistXmlFromValue(valueFromCF(propertyList), &xml, nullptr))
        return nullptr;
    auto* d = create<__CFData>();
    d->bytes.assign(xml.begin(), xml.end());
    return d;
}

} // extern "C"
