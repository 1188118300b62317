// Session.cpp - the session of one command: world, trace, enumeration, --save.
#include "session/Session.h"

#include "session/AtomicFile.h"
#include "session/World.h"

#include <cerrno>
#include <cstdlib>
#include <new>

namespace karvo2 {

Session::~Session()
{
    if (m_opened)
        KaReleaseScreens();
}

bool Session::open(std::string* error)
{
    // No files: the demo Mac (on a Mac, the real displays).
    bool loaded = false;
    try {
        loaded = loadWorlds(m_options.worldFiles, error);
    } catch (const std::bad_alloc&) {
        // A world too large for the memory the process may have.
        std::string names;
        for (const std::string& file : m_options.worldFiles)
            names += (names.empty() ? "" : ", ") + file;
        *error = "cannot load world " + names + ": not enough memory";
    }
    if (!loaded)
        return false;
    // The stand-in logging library prints each message to stderr with this set;
    // it reads it when the library first logs, during the first enumeration.
    if (m_options.trace)
        setenv("SCRILO_STANDIN_STDERR", "1", 1);
    m_opened = true;
    m_evidence = findScreens();
    const uint32_t count = KaGetScreenCount();
    for (uint32_t i = 0; i < count; ++i) {
        ScreenFacts facts = readScreen(KaGetScreenAtIndex(i), i, m_evidence);
        facts.inferred = inferredMembers(facts.displayId);
        facts.notRecorded = worldIsFromDumps();
        m_screens.push_back(std::move(facts));
    }
    return true;
}

KaScreen* Session::screenAt(const std::string& index, uint32_t* number, std::string* error) const
{
    char* end = nullptr;
    errno = 0;
    const unsigned long n = std::strtoul(index.c_str(), &end, 10);
    // Decimal digits only: no sign, no spaces, no "0x".
    const bool numeric = !index.empty() &&
                         index.find_first_not_of("0123456789") == std::string::npos &&
                         *end == '\0' && errno == 0;
    if (!numeric || n >= m_screens.size()) {
        *error =
            "no screen " + (index.empty() ? std::string("\"\"") : index) + ": the world has " +
            std::to_string(m_screens.size()) + " screen" + (m_screens.size() == 1 ? "" : "s") +
            (m_screens.empty() ? "" : ", numbered 0 to " + std::to_string(m_screens.size() - 1));
        return nullptr;
    }
    *number = static_cast<uint32_t>(n);
    return KaGetScreenAtIndex(*number);
}

bool Session::saveIfAsked(std::string* error) const
{
    if (m_options.saveFile.empty())
        return true;
    return writeFileAtomically(
        m_options.saveFile,
        [](const std::string& temp, std::string* reason) {
            if (saveWorld(temp, reason))
                return true;
            // The line names the file asked for, not the temporary one.
            const std::string prefix = temp + ": cannot write the file: ";
            if (reason->rfind(prefix, 0) == 0)
                reason->erase(0, prefix.size());
            return false;
        },
        error);
}

} // namespace karvo2
