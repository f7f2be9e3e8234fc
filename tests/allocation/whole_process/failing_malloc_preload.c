/* A preloaded allocator for a host process the sweep starts: malloc, calloc, realloc and the
 * aligned allocations of the whole process (the C library's own, the C++ operators', the
 * loader's once the process runs) pass through here, and one of them, or every one from a
 * given one on, is refused as when the process may have no more memory.
 *
 * Only allocations made while code of the named objects is on the stack are counted and
 * refused: the host's, the core's and the filter's, with whatever the C library and the
 * loader allocate for them. The loader's start-up and the C++ runtime's own initialisers,
 * which run before any of that code, are left alone: no program can answer for those.
 *
 * The environment tells it what to do:
 *   TABULOR_ALLOC_OBJECTS  the objects that count, by file name, separated by ':'
 *   TABULOR_ALLOC_FAIL     the counted allocation to refuse (1 is the first; unset: none)
 *   TABULOR_ALLOC_AFTER    set to 1: refuse that one and every counted one after it
 *   TABULOR_ALLOC_REPORT   a file that gets "refused N" when the Nth is refused, and
 *                          "counted N" when the process exits normally
 *   TABULOR_ALLOC_BACKTRACE  set: the refused allocation's stack goes to standard error
 * Built only where no sanitizer replaces the allocator itself. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <link.h>
#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <stdatomic.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <unwind.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* block, size_t size);
extern void __libc_free(void* block);
extern void* __libc_memalign(size_t align, size_t size);

enum { kMostObjects = 8, kNameRoom = 256 };

static char g_objects[kMostObjects][kNameRoom];
static int g_objectCount;
static unsigned long g_fail; /* 0: refuse nothing */
static int g_after;
static int g_backtrace;
static int g_report = -1;
static atomic_ulong g_counted;
static atomic_int g_ready;

/* Set while this thread is in here: what the stack walk itself allocates passes through. */
static __thread int g_inside __attribute__((tls_model("initial-exec")));

static void WriteNumberLine(const char* word, unsigned long number) {
    char line[64];
    char digits[24];
    int n = 0;
    do {
        digits[n++] = (char)('0' + number % 10);
        number /= 10;
    } while (number != 0);
    size_t at = strlen(word);
    memcpy(line, word, at);
    line[at++] = ' ';
    while (n > 0) line[at++] = digits[--n];
    line[at++] = '\n';
    if (g_report >= 0 && write(g_report, line, at) < 0) {
        /* The report is how the sweep learns; a run without it is judged by its status. */
    }
}

static const char* BaseName(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash != NULL ? slash + 1 : path;
}

static int CountsFrame(uintptr_t address) {
    struct dl_find_object found;
    if (address == 0 || _dl_find_object((void*)(address - 1), &found) != 0 || found.dlfo_link_map == NULL) return 0;
    const char* path = found.dlfo_link_map->l_name;
    /* The program itself has no name in the loader's list. */
    const char* name = BaseName(path != NULL && *path != '\0' ? path : program_invocation_name);
    for (int i = 0; i < g_objectCount; ++i) {
        if (strcmp(name, g_objects[i]) == 0) return 1;
    }
    return 0;
}

static _Unwind_Reason_Code VisitFrame(struct _Unwind_Context* context, void* found) {
    if (CountsFrame(_Unwind_GetIP(context))) {
        *(int*)found = 1;
        return _URC_END_OF_STACK;
    }
    return _URC_NO_REASON;
}

/* True when this allocation is refused. */
static int Refuse(void) {
    if (!atomic_load(&g_ready) || g_inside) return 0;
    g_inside = 1;
    int found = 0;
    _Unwind_Backtrace(VisitFrame, &found);
    int refuse = 0;
    if (found) {
        unsigned long nth = atomic_fetch_add(&g_counted, 1) + 1;
        refuse = g_fail != 0 && (nth == g_fail || (g_after && nth > g_fail));
        if (refuse && nth == g_fail) {
            WriteNumberLine("refused", nth);
            if (g_backtrace) {
                void* frames[48];
                backtrace_symbols_fd(frames, backtrace(frames, 48), STDERR_FILENO);
            }
        }
    }
    g_inside = 0;
    if (refuse) errno = ENOMEM;
    return refuse;
}

__attribute__((constructor)) static void Start(void) {
    const char* objects = getenv("TABULOR_ALLOC_OBJECTS");
    const char* fail = getenv("TABULOR_ALLOC_FAIL");
    const char* after = getenv("TABULOR_ALLOC_AFTER");
    const char* report = getenv("TABULOR_ALLOC_REPORT");
    while (objects != NULL && *objects != '\0' && g_objectCount < kMostObjects) {
        const char* end = strchr(objects, ':');
        size_t length = end != NULL ? (size_t)(end - objects) : strlen(objects);
        if (length > 0 && length < kNameRoom) {
            memcpy(g_objects[g_objectCount], objects, length);
            g_objects[g_objectCount++][length] = '\0';
        }
        objects = end != NULL ? end + 1 : NULL;
    }
    g_fail = fail != NULL ? strtoul(fail, NULL, 10) : 0;
    g_after = after != NULL && strcmp(after, "1") == 0;
    g_backtrace = getenv("TABULOR_ALLOC_BACKTRACE") != NULL;
    if (report != NULL) g_report = open(report, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    /* The first walk loads what the unwinder needs, before any allocation is judged. */
    int found = 0;
    g_inside = 1;
    _Unwind_Backtrace(VisitFrame, &found);
    g_inside = 0;
    atomic_store(&g_ready, 1);
}

__attribute__((destructor)) static void Finish(void) {
    WriteNumberLine("counted", atomic_load(&g_counted));
}

void* malloc(size_t size) {
    return Refuse() ? NULL : __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    return Refuse() ? NULL : __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) {
    if (block != NULL && size == 0) return __libc_realloc(block, size);
    return Refuse() ? NULL : __libc_realloc(block, size);
}

void* reallocarray(void* block, size_t count, size_t size) {
    size_t total;
    if (__builtin_mul_overflow(count, size, &total)) {
        errno = ENOMEM;
        return NULL;
    }
    return realloc(block, total);
}

void free(void* block) {
    __libc_free(block);
}

void* memalign(size_t align, size_t size) {
    return Refuse() ? NULL : __libc_memalign(align, size);
}

void* aligned_alloc(size_t align, size_t size) {
    return memalign(align, size);
}

int posix_memalign(void** out, size_t align, size_t size) {
    if (align < sizeof(void*) || (align & (align - 1)) != 0) return EINVAL;
    if (Refuse()) return ENOMEM;
    void* block = __libc_memalign(align, size);
    if (block == NULL) return ENOMEM;
    *out = block;
    return 0;
}

void* valloc(size_t size) {
    return memalign((size_t)sysconf(_SC_PAGESIZE), size);
}

void* pvalloc(size_t size) {
    size_t page = (size_t)sysconf(_SC_PAGESIZE);
    return memalign(page, (size + page - 1) & ~(page - 1));
}
