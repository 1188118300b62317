// Golden.h - reference outputs for equivalence tests: a 64-bit fingerprint of
// what a computation gave, a repeatable random source that is the same on every
// host, and golden files that keep one fingerprint per named case.
//
// A golden file is plain text: lines "<name> <16 hex digits>", '#' comments.
// It holds what the library gave when the file was written, so a test that
// compares against it catches any change of result, to the last bit. After a
// deliberate change of results, rewrite the files with
//   KA_WRITE_GOLDEN=1 ctest -R golden
// and say in the commit why the results changed.
#ifndef KA_TEST_GOLDEN_H
#define KA_TEST_GOLDEN_H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace ka_test {

// FNV-1a over the bytes fed in, in order.
class Fingerprint {
public:
    void bytes(const void* data, size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            m_hash ^= p[i];
            m_hash *= 0x100000001b3ULL;
        }
    }
    // A plain value as its bytes (types without padding only).
    template <typename T> void value(const T& v)
    {
        static_assert(std::is_trivially_copyable<T>::value, "plain values only");
        bytes(&v, sizeof v);
    }
    // A double by its bits; every NaN counts as one value, since hosts differ
    // in the sign and payload of the NaNs their arithmetic makes.
    void real(double d)
    {
        if (std::isnan(d))
            d = std::numeric_limits<double>::quiet_NaN();
        value(d);
    }
    void text(const std::string& s)
    {
        value(static_cast<uint64_t>(s.size()));
        bytes(s.data(), s.size());
    }
    uint64_t hash() const { return m_hash; }
    std::string hex() const
    {
        char out[17];
        std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(m_hash));
        return out;
    }

private:
    uint64_t m_hash = 0xcbf29ce484222325ULL;
};

// SplitMix64: the same numbers from the same start value on every host and compiler.
class RepeatableRandom {
public:
    explicit RepeatableRandom(uint64_t start) : m_state(start) {}
    uint64_t next()
    {
        uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Uniform in [0, bound) for bound > 0 (the slight bias does not matter here).
    uint64_t below(uint64_t bound) { return next() % bound; }
    uint8_t byte() { return static_cast<uint8_t>(next() >> 56); }
    bool chance(unsigned percent) { return below(100) < percent; }
    // Uniform in [0, 1), 53 bits.
    double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }

private:
    uint64_t m_state;
};

// A start value from a name, so each case keeps its numbers whatever else is added.
inline uint64_t startFromName(const std::string& name)
{
    Fingerprint f;
    f.text(name);
    return f.hash();
}

// Whether the test should write its golden file instead of comparing.
inline bool writingGolden()
{
    const char* env = std::getenv("KA_WRITE_GOLDEN");
    return env != nullptr && std::strcmp(env, "1") == 0;
}

// The fingerprints of a golden file by case name; empty when it cannot be read.
inline std::map<std::string, std::string> readGolden(const std::string& path)
{
    std::map<std::string, std::string> golden;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string name, hash;
        if (fields >> name >> hash)
            golden[name] = hash;
    }
    return golden;
}

// Writes a golden file: the header comment lines, then one line per case, in order.
inline bool writeGolden(const std::string& path, const std::string& header,
                        const std::vector<std::pair<std::string, std::string>>& cases)
{
    std::ofstream out(path);
    out << header;
    for (const auto& c : cases)
        out << c.first << ' ' << c.second << '\n';
    out.close();
    return static_cast<bool>(out);
}

} // namespace ka_test

#endif // KA_TEST_GOLDEN_H
