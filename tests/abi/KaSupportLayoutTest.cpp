// Field order and virtual slots of the support classes: the dynamic library
// loader and the logger binding. Their protected fields are measured from a
// probe subclass, which adds nothing to the layout.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ItaniumSlot.h"
#include "KaDynamicLibrary.h"
#include "KaLogger.h"

namespace {

// Raw bytes with the size and alignment of T, so the mirrors below stay standard layout and
// offsetof may be used on them.
template <typename T> struct Storage {
    alignas(T) unsigned char bytes[sizeof(T)];
};

// Expected shape of KaDynamicLibrary: vtable pointer, two library objects, the handle, then two
// flags in adjacent bytes followed by padding up to the pointer alignment.
struct DynamicLibraryLayout {
    void* vtable;
    Storage<std::vector<std::string>> libraryDirs;
    Storage<std::string> reserved;
    void* handle;
    bool available;
    bool loaded;
};

// The array stands for ten separately typed function pointers, which share one size and so lie
// without gaps. With 8-byte pointers and a 24-byte std::string, name is at 16, library at 40 and
// the entry points start at 48.
struct LoggerLayout {
    void* vtable;
    void* handle;
    Storage<std::string> name;
    void* library;
    void (*entryPoints[10])();
};

// Byte distance between an object and one of its fields, measured on a live object because
// offsetof is not guaranteed for classes with virtual functions.
template <typename Object, typename Field> size_t offsetIn(const Object& object, const Field& field)
{
    return static_cast<size_t>(reinterpret_cast<const char*>(&field) -
                               reinterpret_cast<const char*>(&object));
}

// Deriving is what gives access to the protected members. The probe must stay free of fields and
// further bases, so that its own address is also that of the KaDynamicLibrary part.
struct DynamicLibraryProbe : KaDynamicLibrary {
    size_t dirs() const { return offsetIn(*this, m_libraryDirs); }
    size_t reserved() const { return offsetIn(*this, m_reserved); }
    size_t handle() const { return offsetIn(*this, m_handle); }
    size_t available() const { return offsetIn(*this, m_available); }
    size_t loaded() const { return offsetIn(*this, m_loaded); }
};

struct LoggerProbe : scrilo::Logger {
    LoggerProbe() : scrilo::Logger("probe") {}
    size_t handle() const { return offsetIn(*this, m_handle); }
    size_t name() const { return offsetIn(*this, m_name); }
    size_t library() const { return offsetIn(*this, m_library); }
    size_t first() const { return offsetIn(*this, m_get_logger); }
    size_t last() const { return offsetIn(*this, m_sync); }
    size_t log() const { return offsetIn(*this, m_log); }
};

TEST(SupportClassLayout, DynamicLibraryFieldsLieInTheirOrder)
{
    EXPECT_EQ(sizeof(KaDynamicLibrary), sizeof(DynamicLibraryLayout));
    const DynamicLibraryProbe probe;
    EXPECT_EQ(probe.dirs(), offsetof(DynamicLibraryLayout, libraryDirs));
    EXPECT_EQ(probe.reserved(), offsetof(DynamicLibraryLayout, reserved));
    EXPECT_EQ(probe.handle(), offsetof(DynamicLibraryLayout, handle));
    EXPECT_EQ(probe.available(), offsetof(DynamicLibraryLayout, available));
    EXPECT_EQ(probe.loaded(), offsetof(DynamicLibraryLayout, loaded));
}

// KaLogger must add no field, which the equal sizes show. Among the entry points the first, the
// fourth and the last are measured, which fixes both ends of the run: with a start at 48 and
// 8-byte pointers, m_log lies at 72 and m_sync at 120.
TEST(SupportClassLayout, LoggerFieldsLieInTheirOrderAndKaLoggerAddsNone)
{
    EXPECT_EQ(sizeof(scrilo::Logger), sizeof(LoggerLayout));
    EXPECT_EQ(sizeof(KaLogger), sizeof(scrilo::Logger));
    const LoggerProbe probe;
    EXPECT_EQ(probe.handle(), offsetof(LoggerLayout, handle));
    EXPECT_EQ(probe.name(), offsetof(LoggerLayout, name));
    EXPECT_EQ(probe.library(), offsetof(LoggerLayout, library));
    EXPECT_EQ(probe.first(), offsetof(LoggerLayout, entryPoints));
    // scrilo_log is the fourth entry point, scrilo_sync the tenth.
    EXPECT_EQ(probe.log(), offsetof(LoggerLayout, entryPoints) + 3 * sizeof(void*));
    EXPECT_EQ(probe.last(), offsetof(LoggerLayout, entryPoints) + 9 * sizeof(void*));
}

#if defined(__x86_64__) || defined(__i386__)
using ka_test::slotOf;

// On a 64-bit build the pointer to load holds 1 + 2 * 8 = 17, and (17 - 1) / 8 gives slot 2.
// isLoaded is not virtual, so its pointer is a plain even code address and gives -1.
TEST(SupportClassSlots, DynamicLibraryLoadsThenReleasesAfterTheDestructor)
{
    EXPECT_EQ(slotOf(&KaDynamicLibrary::load), 2);
    EXPECT_EQ(slotOf(&KaDynamicLibrary::release), 3);
    EXPECT_EQ(slotOf(&KaDynamicLibrary::isLoaded), -1);
}
#endif

} // namespace
