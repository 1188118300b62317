/* IOKitLib.h - macsim's IOKit registry: services, iterators, matching
 * dictionaries, properties and registry paths of the simulated Mac.
 *
 * Handles are 32-bit ports with their own reference counts. The caller owns
 * the iterator from IOServiceGetMatchingServices and every service that
 * IOIteratorNext returns, and gives each back with IOObjectRelease.
 * IOServiceGetMatchingServices consumes one reference of the matching
 * dictionary, whatever its result. */
#ifndef MACSIM_IOKITLIB_H
#define MACSIM_IOKITLIB_H

#include <CoreFoundation/CoreFoundation.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned int natural_t;
typedef int integer_t;
typedef natural_t mach_port_t;
typedef int kern_return_t;
typedef kern_return_t IOReturn;
typedef UInt32 IOOptionBits;
typedef mach_port_t io_object_t;
typedef io_object_t io_service_t;
typedef io_object_t io_iterator_t;
typedef io_object_t io_registry_entry_t;
typedef io_object_t io_connect_t;
typedef char io_name_t[128];
typedef char io_string_t[512];

#define MACH_PORT_NULL ((mach_port_t)0)
#define IO_OBJECT_NULL ((io_object_t)0)
#define KERN_SUCCESS 0
#define KERN_INVALID_ARGUMENT 4
#define KERN_INVALID_RIGHT 17

#define kIOReturnSuccess KERN_SUCCESS
#define kIOReturnError ((IOReturn)0xe00002bc)
#define kIOReturnNoMemory ((IOReturn)0xe00002bd)
#define kIOReturnNoResources ((IOReturn)0xe00002be)
#define kIOReturnBadArgument ((IOReturn)0xe00002c2)
#define kIOReturnNotFound ((IOReturn)0xe00002f0)

#define kIOServicePlane "IOService"
#define kIOProviderClassKey "IOProviderClass"

extern const mach_port_t kIOMasterPortDefault;
extern const mach_port_t kIOMainPortDefault;

/* +1: a matching dictionary {"IOProviderClass": name}, or NULL for a NULL name. */
CFMutableDictionaryRef IOServiceMatching(const char* name);
kern_return_t IOServiceGetMatchingServices(mach_port_t mainPort, CFDictionaryRef matching,
                                           io_iterator_t* existing);

/* The next service (+1 reference), or 0 when the iterator is exhausted or invalid. */
io_object_t IOIteratorNext(io_iterator_t iterator);
void IOIteratorReset(io_iterator_t iterator);
Boolean IOIteratorIsValid(io_iterator_t iterator);

kern_return_t IOObjectRelease(io_object_t object);
kern_return_t IOObjectRetain(io_object_t object);
kern_return_t IOObjectGetClass(io_object_t object, io_name_t className);
Boolean IOObjectConformsTo(io_object_t object, const io_name_t className);
Boolean IOObjectIsEqualTo(io_object_t object, io_object_t anObject);
/* +1: the superclass of a class, as the registry's services list their Superclasses (nearest
 * first); NULL for a class no service names, or one at the root. */
CFStringRef IOObjectCopySuperclassForClass(CFStringRef classname);

kern_return_t IORegistryEntryCreateCFProperties(io_registry_entry_t entry,
                                                CFMutableDictionaryRef* properties,
                                                CFAllocatorRef allocator, IOOptionBits options);
CFTypeRef IORegistryEntryCreateCFProperty(io_registry_entry_t entry, CFStringRef key,
                                          CFAllocatorRef allocator, IOOptionBits options);
/* +1: "IOService:/..." for the IOService plane; NULL for other planes or entries without a path. */
CFStringRef IORegistryEntryCopyPath(io_registry_entry_t entry, const io_name_t plane);
kern_return_t IORegistryEntryGetName(io_registry_entry_t entry, io_name_t name);

#ifdef __cplusplus
}
#endif

#endif /* MACSIM_IOKITLIB_H */
