// KaDynamicLibrary through the shared library: which file load() opens, and
// that release() and destruction close it.
#include "KaDynamicLibrary.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Judges each load from two sides: the object's own flags and handle, and the dynamic loader's
// view through isOpen(). The probes in folders a, b and c share one file name, so only the text
// returned by ka_probe_origin tells which copy was opened. Fixtures derive from
// DynamicLibraryTest, whose TearDown() looks for probes still loaded. One test's leftover library
// would otherwise change what the next one sees, since all tests of a process share the loader's
// state.
const std::string kProbeRoot = KA_PROBE_ROOT;
const std::string kProbeName = "libkaprobe.so";

std::string probeDir(const std::string& folder)
{
    return kProbeRoot + "/" + folder;
}

std::string probePath(const std::string& folder)
{
    return probeDir(folder) + "/" + kProbeName;
}

// Whether the file is loaded in this process, without loading it.
bool isOpen(const std::string& path)
{
    // RTLD_NOLOAD yields a handle only if the file is already loaded, but that success still adds
    // a reference. The dlclose below gives it back; without it, asking the question would keep the
    // library open and make later checks fail.
    void* handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    ::dlclose(handle);
    return true;
}

// Reaches the handle to ask the opened probe which folder it came from.
class ProbeLibrary : public KaDynamicLibrary {
public:
    std::string origin() const
    {
        // In glibc a null handle is RTLD_DEFAULT, so dlsym would search the whole process and
        // could find a symbol that this object never opened.
        if (m_handle == nullptr)
            return "(none)";
        auto originOf = reinterpret_cast<const char* (*)()>(::dlsym(m_handle, "ka_probe_origin"));
        // Returning std::string copies the text out of the probe's own memory, so the result stays
        // valid after the library is closed.
        return originOf != nullptr ? originOf() : "(no symbol)";
    }
    void* handle() const { return m_handle; }
};

class DynamicLibraryTest : public ::testing::Test {
protected:
    // Runs after the test body has returned, so library objects local to the body are already
    // destroyed and must have closed their files.
    void TearDown() override
    {
        for (const char* folder : {"a", "b", "c", "other"})
            EXPECT_FALSE(isOpen(probePath(folder))) << folder << " left open";
    }
};

TEST_F(DynamicLibraryTest, FreshObjectHasNothingOpen)
{
    ProbeLibrary library;
    EXPECT_FALSE(library.isLoaded());
    EXPECT_FALSE(library.isAvailable());
    EXPECT_EQ(library.handle(), nullptr);
}

struct OrderCase {
    const char* label;
    std::vector<std::string> dirs;
    const char* expectedOrigin;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << c.label;
}

// The first base brings the TearDown() check, the second GetParam(); TEST_P needs both in one
// class.
class DynamicLibraryOrder : public DynamicLibraryTest,
                            public ::testing::WithParamInterface<OrderCase> {};

TEST_P(DynamicLibraryOrder, FirstFolderThatOpensWins)
{
    const OrderCase& c = GetParam();
    ProbeLibrary library;
    for (const std::string& dir : c.dirs)
        library.appendLibraryDir(dir);
    // ASSERT stops the test here, because the origin says nothing about order if no library was
    // opened.
    ASSERT_TRUE(library.load(kProbeName));
    EXPECT_TRUE(library.isLoaded());
    // A successful load() sets isLoaded() but leaves isAvailable() false; the two flags are not
    // interchangeable.
    EXPECT_FALSE(library.isAvailable());
    EXPECT_EQ(library.origin(), c.expectedOrigin);
}

// In MissingFoldersSkipped the tries are the bare name, the missing folder, the bare name again
// for "", then "/libkaprobe.so", and at last c's copy. The rows rely on the bare name not being
// found on the system's own library search path.
const OrderCase kOrderCases[] = {
    {"ListOrder", {probeDir("a"), probeDir("b")}, "a"},
    {"ReversedListOrder", {probeDir("b"), probeDir("a")}, "b"},
    {"TrailingSlash", {probeDir("b") + "/", probeDir("a")}, "b"},
    {"MissingFoldersSkipped", {kProbeRoot + "/missing", "", "/", probeDir("c")}, "c"},
    {"DuplicateFolder", {kProbeRoot + "/missing", kProbeRoot + "/missing", probeDir("a")}, "a"},
};

INSTANTIATE_TEST_SUITE_P(Folders, DynamicLibraryOrder, ::testing::ValuesIn(kOrderCases),
                         [](const ::testing::TestParamInfo<OrderCase>& info) {
                             return std::string(info.param.label);
                         });

TEST_F(DynamicLibraryTest, BareNameIsTriedBeforeTheFolders)
{
    ProbeLibrary library;
    library.appendLibraryDir(probeDir("a"));
    // A name containing a slash is opened by dlopen as a path, without a library search, so c's
    // copy opens although only a is in the folder list.
    ASSERT_TRUE(library.load(probePath("c")));
    EXPECT_EQ(library.origin(), "c");
}

struct RefusedCase {
    const char* label;
    // A std::string and not a const char*, so that a name can carry a NUL byte inside it.
    std::string name;
    std::vector<std::string> dirs;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.label;
}

class DynamicLibraryRefuses : public DynamicLibraryTest,
                              public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(DynamicLibraryRefuses, NothingOpensAndFlagsStayClear)
{
    const RefusedCase& c = GetParam();
    ProbeLibrary library;
    for (const std::string& dir : c.dirs)
        library.appendLibraryDir(dir);
    EXPECT_FALSE(library.load(c.name));
    EXPECT_FALSE(library.isLoaded());
    EXPECT_FALSE(library.isAvailable());
    EXPECT_EQ(library.handle(), nullptr);
}

// The explicit lengths keep the bytes after the NUL: "libkaprobe.so" is 13, the NUL 1 and ".txt"
// 4, which makes 18. Without a length the string would end at the NUL and the row would test an
// ordinary name. NameIsAFolder reaches an existing path, the folder a itself, which dlopen cannot
// load.
const RefusedCase kRefusedCases[] = {
    {"NoFolders", "libkaprobe_missing.so", {}},
    {"NoFolderHoldsIt", "libkaprobe_missing.so", {probeDir("a"), "", "/"}},
    {"NameIsAFolder", "a", {kProbeRoot}},
    // glibc would answer the main program for an empty name.
    {"EmptyName", "", {probeDir("a")}},
    // The loader would see only "libkaprobe.so" and open a's copy.
    {"NameWithNulByte", std::string("libkaprobe.so\0.txt", 18), {probeDir("a")}},
    {"FolderWithNulByte", kProbeName, {probeDir("a") + std::string("\0x", 2)}},
};

INSTANTIATE_TEST_SUITE_P(Names, DynamicLibraryRefuses, ::testing::ValuesIn(kRefusedCases),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) {
                             return std::string(info.param.label);
                         });

TEST_F(DynamicLibraryTest, LoadWhileOpenKeepsTheFirstLibrary)
{
    ProbeLibrary library;
    library.appendLibraryDir(probeDir("a"));
    ASSERT_TRUE(library.load(kProbeName));
    void* first = library.handle();

    // Swapping the folders makes the second name findable, so an unchanged handle shows that
    // load() kept the open library, not that the search failed.
    library.removeLibraryDirs();
    library.appendLibraryDir(probeDir("other"));
    // True here means that some library is open, not that the requested one is.
    EXPECT_TRUE(library.load("libkaother.so"));
    EXPECT_EQ(library.handle(), first);
    EXPECT_EQ(library.origin(), "a");
    EXPECT_FALSE(isOpen(probeDir("other") + "/libkaother.so"));

    // The changed folder list serves the next load once the first is closed.
    library.release();
    EXPECT_FALSE(isOpen(probePath("a")));
    ASSERT_TRUE(library.load("libkaother.so"));
    EXPECT_EQ(library.origin(), "other");
    EXPECT_FALSE(library.isAvailable());
    library.release();
}

TEST_F(DynamicLibraryTest, ReleaseClosesAndClearsFlags)
{
    ProbeLibrary library;
    library.appendLibraryDir(probeDir("b"));
    ASSERT_TRUE(library.load(kProbeName));
    // Shows that isOpen() can see the probe, so the false result after release() carries meaning.
    ASSERT_TRUE(isOpen(probePath("b")));

    library.release();
    EXPECT_FALSE(isOpen(probePath("b")));
    EXPECT_FALSE(library.isLoaded());
    EXPECT_FALSE(library.isAvailable());
    EXPECT_EQ(library.handle(), nullptr);

    // Releasing with nothing open only clears the flags.
    library.release();
    EXPECT_FALSE(library.isLoaded());
    EXPECT_FALSE(library.isAvailable());
}

TEST_F(DynamicLibraryTest, RemovingFoldersLeavesTheLibraryOpen)
{
    ProbeLibrary library;
    library.appendLibraryDir(probeDir("a"));
    ASSERT_TRUE(library.load(kProbeName));
    library.removeLibraryDirs();
    EXPECT_TRUE(library.isLoaded());
    EXPECT_TRUE(isOpen(probePath("a")));
    EXPECT_EQ(library.origin(), "a");

    library.release();
    // With the folder list empty only the bare name is tried. The earlier success does not help,
    // as no path is remembered from it.
    EXPECT_FALSE(library.load(kProbeName)) << "no folder left to find it in";
}

TEST_F(DynamicLibraryTest, DestructionClosesTheLibrary)
{
    {
        // The inner scope ends the object's life before the check below, and no release() is
        // called, so the closing can only come from the destructor.
        KaDynamicLibrary library;
        library.appendLibraryDir(probeDir("c"));
        ASSERT_TRUE(library.load(kProbeName));
        ASSERT_TRUE(isOpen(probePath("c")));
    }
    EXPECT_FALSE(isOpen(probePath("c")));
}

// An override of release() that is not run by the base destructor.
class CountingLibrary : public KaDynamicLibrary {
public:
    explicit CountingLibrary(int* releases) : m_releases(releases) {}
    void release() override
    {
        ++*m_releases;
        // Forwarding to the base does the real closing; an override that only counted would leave
        // the library open after an explicit release().
        KaDynamicLibrary::release();
    }

private:
    // Not owned. The counter lives outside the object so that it can be read after destruction,
    // and must outlive it.
    int* m_releases;
};

// While the base destructor runs, the object's dynamic type is already KaDynamicLibrary, so a
// virtual call there cannot reach the override. The count stays 0 although the file is closed, and
// a subclass cannot rely on its release() for cleanup at destruction.
TEST_F(DynamicLibraryTest, DestructionDoesNotCallAnOverriddenRelease)
{
    int releases = 0;
    {
        CountingLibrary library(&releases);
        library.appendLibraryDir(probeDir("a"));
        ASSERT_TRUE(library.load(kProbeName));
    }
    EXPECT_EQ(releases, 0);
    EXPECT_FALSE(isOpen(probePath("a")));
}

TEST_F(DynamicLibraryTest, ReleaseIsVirtual)
{
    int releases = 0;
    CountingLibrary counting(&releases);
    // The call goes through a base reference, so the count reaches 1 only if release() is
    // dispatched virtually.
    KaDynamicLibrary& library = counting;
    library.appendLibraryDir(probeDir("a"));
    ASSERT_TRUE(library.load(kProbeName));
    library.release();
    EXPECT_EQ(releases, 1);
    EXPECT_FALSE(library.isLoaded());
}

} // namespace
