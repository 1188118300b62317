// newer-than-10.11.cpp - uses C++17 library features that macOS's libc++
// gained after 10.11. The macOS stage compiles it twice: for 10.15 it must
// compile, for 10.11 it must fail, which shows that libc++'s availability
// markup is on and that the library cannot use them unnoticed.
#include <filesystem>
#include <optional>
#include <variant>

int probeOptional(const std::optional<int>& o)
{
    return o.value(); // throws bad_optional_access: macOS 10.13
}

int probeVariant(const std::variant<int, double>& v)
{
    return std::get<int>(v); // throws bad_variant_access: macOS 10.13
}

bool probeFilesystem(const char* path)
{
    return std::filesystem::exists(path); // macOS 10.15
}
