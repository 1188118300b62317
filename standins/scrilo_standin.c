/* scrilo_standin.c - a stand-in for the maker's logging library "libscrilo2.dylib".
 *
 * Exports the ten entry points libkarvo2 resolves. Every message received is
 * kept (handle, name, level, text) for tests to read through the
 * scrilo_standin_* functions, and printed to stderr as one line when the
 * environment variable SCRILO_STANDIN_STDERR is "1". Built in variants
 * without scrilo_log or without scrilo_get_logger. Not part of libkarvo2. */
#include <pthread.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define STANDIN_EXPORT __attribute__((visibility("default")))

typedef struct {
    void* handle;
    char* name;
    int32_t level;
    char* text;
} Message;

static pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
static Message* g_messages;
static size_t g_count;
static size_t g_capacity;
static unsigned g_get_logger_calls;
static unsigned g_other_calls;
static int g_logger_object; /* its address is the logger handle */

static void count_other_call(void)
{
    pthread_mutex_lock(&g_lock);
    ++g_other_calls;
    pthread_mutex_unlock(&g_lock);
}

#ifndef SCRILO_STANDIN_WITHOUT_GET_LOGGER
STANDIN_EXPORT void* scrilo_get_logger(void)
{
    pthread_mutex_lock(&g_lock);
    ++g_get_logger_calls;
    pthread_mutex_unlock(&g_lock);
    return &g_logger_object;
}
#endif

#ifndef SCRILO_STANDIN_WITHOUT_LOG
static char* copy_text(const char* text)
{
    const char* source = text != NULL ? text : "";
    size_t length = strlen(source);
    char* copy = malloc(length + 1);
    if (copy != NULL)
        memcpy(copy, source, length + 1);
    return copy;
}

static void print_line(const char* name, int32_t level, const char* text)
{
    const char* setting = getenv("SCRILO_STANDIN_STDERR");
    if (setting == NULL || strcmp(setting, "1") != 0)
        return;
    /* One line per message: line breaks inside the text are shown as "\n". */
    flockfile(stderr);
    fprintf(stderr, "scrilo [%s] level %d: ", name != NULL ? name : "(null)", (int)level);
    for (const char* p = text != NULL ? text : ""; *p != '\0'; ++p) {
        if (*p == '\n')
            fputs("\\n", stderr);
        else
            fputc(*p, stderr);
    }
    fputc('\n', stderr);
    funlockfile(stderr);
}

STANDIN_EXPORT void scrilo_log(void* handle, const char* name, int32_t level, const char* text)
{
    Message message = {handle, copy_text(name), level, copy_text(text)};
    pthread_mutex_lock(&g_lock);
    if (g_count == g_capacity) {
        size_t capacity = g_capacity != 0 ? g_capacity * 2 : 16;
        Message* grown = realloc(g_messages, capacity * sizeof(Message));
        if (grown != NULL) {
            g_messages = grown;
            g_capacity = capacity;
        }
    }
    if (g_count < g_capacity && message.name != NULL && message.text != NULL) {
        g_messages[g_count++] = message;
    } else {
        free(message.name);
        free(message.text);
    }
    pthread_mutex_unlock(&g_lock);
    print_line(name, level, text);
}
#endif

/* Resolved by libkarvo2 but never called by it; calls are counted so a test can say so. */
STANDIN_EXPORT void scrilo_create(void)
{
    count_other_call();
}
STANDIN_EXPORT void scrilo_release(void)
{
    count_other_call();
}
STANDIN_EXPORT void scrilo_set_output_dir(void)
{
    count_other_call();
}
STANDIN_EXPORT void scrilo_set_output_level(void)
{
    count_other_call();
}
STANDIN_EXPORT void scrilo_set_enabled_console_out(void)
{
    count_other_call();
}
STANDIN_EXPORT void scrilo_set_pool_size(void)
{
    count_other_call();
}
STANDIN_EXPORT void scrilo_set_rotation(void)
{
    count_other_call();
}
STANDIN_EXPORT void scrilo_sync(void)
{
    count_other_call();
}

/* ---- For tests: a test dlopens the same file and reads what was received. ---- */

/* The handle scrilo_get_logger hands out (also in the variant without it). */
STANDIN_EXPORT void* scrilo_standin_handle(void)
{
    return &g_logger_object;
}

STANDIN_EXPORT size_t scrilo_standin_message_count(void)
{
    pthread_mutex_lock(&g_lock);
    size_t count = g_count;
    pthread_mutex_unlock(&g_lock);
    return count;
}

/* Fills the message at `index`; the texts stay valid until scrilo_standin_clear().
 * Returns 0 when there is no such message. Any out pointer may be null. */
STANDIN_EXPORT int scrilo_standin_message_at(size_t index, void** handle, const char** name,
                                             int32_t* level, const char** text)
{
    pthread_mutex_lock(&g_lock);
    int found = index < g_count;
    if (found) {
        const Message* message = &g_messages[index];
        if (handle != NULL)
            *handle = message->handle;
        if (name != NULL)
            *name = message->name;
        if (level != NULL)
            *level = message->level;
        if (text != NULL)
            *text = message->text;
    }
    pthread_mutex_unlock(&g_lock);
    return found;
}

STANDIN_EXPORT void scrilo_standin_clear(void)
{
    pthread_mutex_lock(&g_lock);
    for (size_t i = 0; i < g_count; ++i) {
        free(g_messages[i].name);
        free(g_messages[i].text);
    }
    free(g_messages);
    g_messages = NULL;
    g_count = 0;
    g_capacity = 0;
    g_get_logger_calls = 0;
    g_other_calls = 0;
    pthread_mutex_unlock(&g_lock);
}

STANDIN_EXPORT unsigned scrilo_standin_get_logger_calls(void)
{
    pthread_mutex_lock(&g_lock);
    unsigned calls = g_get_logger_calls;
    pthread_mutex_unlock(&g_lock);
    return calls;
}

/* Calls of the eight entry points libkarvo2 must never call. */
STANDIN_EXPORT unsigned scrilo_standin_other_calls(void)
{
    pthread_mutex_lock(&g_lock);
    unsigned calls = g_other_calls;
    pthread_mutex_unlock(&g_lock);
    return calls;
}

/* Frees what is still kept when the library is unloaded or the process ends. */
__attribute__((destructor)) static void release_messages(void)
{
    scrilo_standin_clear();
}
