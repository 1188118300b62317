/* scrilo_standin.c - a stand-in for the maker's logging library "libscrilo2.dylib".
 *
 * Exports the ten entry points libkarvo2 resolves. Every message received is
 * kept (handle, name, level, text) for tests to read through the
 * scrilo_standin_* functions, and printed to stderr as one line when the
 * environment variable SCRILO_STANDIN_STDERR is "1". On request it behaves
 * like an asynchronous logger that flushes: each message is handed to a worker
 * thread of its own, and scrilo_log waits until that thread has handled it
 * (scrilo_standin_hand_off). Built in variants without scrilo_log or without
 * scrilo_get_logger. Not part of libkarvo2. */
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

/* ---- Hand-off to a worker thread ---- */

typedef void (*HandOffWork)(void* context, const char* text);

static pthread_mutex_t g_hand_lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t g_hand_changed = PTHREAD_COND_INITIALIZER;
static HandOffWork g_hand_work;
static void* g_hand_context;
static pthread_t g_hand_worker;
static int g_hand_running;      /* the worker thread exists */
static int g_hand_stopping;     /* the worker is asked to end */
static const char* g_hand_text; /* the message handed over, until handled */
static int g_hand_busy;         /* one caller's message is in the worker's hands */
static int g_hand_done;         /* the worker has handled g_hand_text */

static void* hand_off_worker(void* unused)
{
    (void)unused;
    pthread_mutex_lock(&g_hand_lock);
    for (;;) {
        while (g_hand_text == NULL && !g_hand_stopping)
            pthread_cond_wait(&g_hand_changed, &g_hand_lock);
        if (g_hand_text == NULL)
            break;
        const char* text = g_hand_text;
        HandOffWork work = g_hand_work;
        void* context = g_hand_context;
        pthread_mutex_unlock(&g_hand_lock);
        if (work != NULL)
            work(context, text);
        pthread_mutex_lock(&g_hand_lock);
        g_hand_text = NULL;
        g_hand_done = 1;
        pthread_cond_broadcast(&g_hand_changed);
    }
    pthread_mutex_unlock(&g_hand_lock);
    return NULL;
}

/* Hands the text to the worker and waits until it has been handled; returns 0
 * when no hand-off is set. Callers on several threads take turns. */
__attribute__((unused)) static int hand_off(const char* text)
{
    pthread_mutex_lock(&g_hand_lock);
    if (!g_hand_running) {
        pthread_mutex_unlock(&g_hand_lock);
        return 0;
    }
    while (g_hand_busy)
        pthread_cond_wait(&g_hand_changed, &g_hand_lock);
    g_hand_busy = 1;
    g_hand_done = 0;
    g_hand_text = text;
    pthread_cond_broadcast(&g_hand_changed);
    while (!g_hand_done)
        pthread_cond_wait(&g_hand_changed, &g_hand_lock);
    g_hand_busy = 0;
    pthread_cond_broadcast(&g_hand_changed);
    pthread_mutex_unlock(&g_hand_lock);
    return 1;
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
    hand_off(text != NULL ? text : "");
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

/* From now on every message received is handed to a worker thread, which calls
 * work(context, text), and scrilo_log returns once it has. A null work ends the
 * hand-off and the worker thread (waiting for it). Returns 0 when the thread
 * cannot be started. Call it while nothing logs. */
STANDIN_EXPORT int scrilo_standin_hand_off(HandOffWork work, void* context)
{
    pthread_mutex_lock(&g_hand_lock);
    const int running = g_hand_running;
    if (work == NULL)
        g_hand_stopping = 1;
    g_hand_work = work;
    g_hand_context = context;
    pthread_cond_broadcast(&g_hand_changed);
    pthread_mutex_unlock(&g_hand_lock);
    if (work == NULL) {
        if (running)
            pthread_join(g_hand_worker, NULL);
        pthread_mutex_lock(&g_hand_lock);
        g_hand_running = 0;
        g_hand_stopping = 0;
        pthread_mutex_unlock(&g_hand_lock);
        return 1;
    }
    if (running)
        return 1;
    if (pthread_create(&g_hand_worker, NULL, hand_off_worker, NULL) != 0)
        return 0;
    pthread_mutex_lock(&g_hand_lock);
    g_hand_running = 1;
    pthread_mutex_unlock(&g_hand_lock);
    return 1;
}

/* Frees what is still kept when the library is unloaded or the process ends. */
__attribute__((destructor)) static void release_messages(void)
{
    scrilo_standin_clear();
}
