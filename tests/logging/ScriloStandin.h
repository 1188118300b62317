// ScriloStandin.h - reads what the stand-in logging library received. Opening
// the same file as the logger does gives the same loaded instance.
#ifndef KA_TESTS_SCRILO_STANDIN_H
#define KA_TESTS_SCRILO_STANDIN_H

#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ReceivedMessage {
    void* handle;
    std::string name;
    std::int32_t level;
    std::string text;
};

class ScriloStandin {
public:
    explicit ScriloStandin(const std::string& path) : m_library(::dlopen(path.c_str(), RTLD_LAZY))
    {
    }
    ~ScriloStandin()
    {
        if (m_library != nullptr)
            ::dlclose(m_library);
    }
    ScriloStandin(const ScriloStandin&) = delete;
    ScriloStandin& operator=(const ScriloStandin&) = delete;

    bool opened() const { return m_library != nullptr; }

    std::vector<ReceivedMessage> messages() const
    {
        std::vector<ReceivedMessage> result;
        auto count = symbol<std::size_t (*)()>("scrilo_standin_message_count");
        auto at = symbol<int (*)(std::size_t, void**, const char**, std::int32_t*, const char**)>(
            "scrilo_standin_message_at");
        if (count == nullptr || at == nullptr)
            return result;
        for (std::size_t i = 0, n = count(); i < n; ++i) {
            void* handle = nullptr;
            const char* name = nullptr;
            std::int32_t level = -1;
            const char* text = nullptr;
            if (at(i, &handle, &name, &level, &text))
                result.push_back({handle, name, level, text});
        }
        return result;
    }

    void clear() const
    {
        if (auto clearAll = symbol<void (*)()>("scrilo_standin_clear"))
            clearAll();
    }

    // The handle scrilo_get_logger hands out.
    void* handle() const
    {
        auto handleOf = symbol<void* (*)()>("scrilo_standin_handle");
        return handleOf != nullptr ? handleOf() : nullptr;
    }

    // From now on each message is handed to a worker thread of the stand-in,
    // which calls work(context, text) while scrilo_log waits for it; a null
    // work ends that and joins the thread.
    using HandOffWork = void (*)(void* context, const char* text);
    bool handOff(HandOffWork work, void* context) const
    {
        auto set = symbol<int (*)(HandOffWork, void*)>("scrilo_standin_hand_off");
        return set != nullptr && set(work, context) != 0;
    }

    unsigned getLoggerCalls() const { return counter("scrilo_standin_get_logger_calls"); }
    // Calls of the eight entry points the library resolves but must never call.
    unsigned otherCalls() const { return counter("scrilo_standin_other_calls"); }

private:
    template <typename Func> Func symbol(const char* name) const
    {
        return m_library != nullptr ? reinterpret_cast<Func>(::dlsym(m_library, name)) : nullptr;
    }
    unsigned counter(const char* name) const
    {
        auto read = symbol<unsigned (*)()>(name);
        return read != nullptr ? read() : ~0u;
    }

    void* m_library;
};

#endif // KA_TESTS_SCRILO_STANDIN_H
