/* Loaded with LD_PRELOAD into a start-up benchmark: counts the bytes
 * (usable size plus malloc's 8-byte header) and the blocks held on the
 * heap, and prints "heap <bytes> <blocks>" to stderr when the program
 * leaves through _exit, as the start-up benchmarks do.  For bench/heap.sh. */
#define _GNU_SOURCE
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <sys/syscall.h>
extern void *__libc_malloc(size_t);
extern void *__libc_calloc(size_t, size_t);
extern void *__libc_realloc(void *, size_t);
extern void __libc_free(void *);
extern void *__libc_memalign(size_t, size_t);
static long blocks, bytes;
static void add(void *p) { if (p) { blocks++; bytes += malloc_usable_size(p) + 8; } }
static void sub(void *p) { if (p) { blocks--; bytes -= malloc_usable_size(p) + 8; } }
void *malloc(size_t n) { void *p = __libc_malloc(n); add(p); return p; }
void *calloc(size_t a, size_t b) { void *p = __libc_calloc(a, b); add(p); return p; }
void *realloc(void *o, size_t n) { sub(o); void *p = __libc_realloc(o, n); if (p) add(p); else if (o && n) add(o); return p; }
void free(void *p) { sub(p); __libc_free(p); }
void *memalign(size_t a, size_t n) { void *p = __libc_memalign(a, n); add(p); return p; }
int posix_memalign(void **r, size_t a, size_t n) { void *p = __libc_memalign(a, n); if (!p) return 12; add(p); *r = p; return 0; }
void *aligned_alloc(size_t a, size_t n) { void *p = __libc_memalign(a, n); add(p); return p; }
void _exit(int c) { char b[100]; int l = snprintf(b, sizeof b, "heap %ld %ld\n", bytes, blocks); write(2, b, l); syscall(SYS_exit_group, c); for (;;); }
