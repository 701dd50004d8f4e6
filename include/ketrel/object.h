/* Ketrel: the root class of every named object.  An object has a short
 * name, a parent link, a dotted full name rooted at the program object
 * (prog.win.group.button), up to ten type names used as fall-back keys for
 * its X resources, and a place in the process-wide object registry. */
#ifndef KETREL_KETREL_H
#define KETREL_KETREL_H

#include "kt_export.h"

#include "callable.h"

#include <cstddef>
#include <new>

class pKetrel;

class KT_API Ketrel : public callable {
public:
    Ketrel();
    explicit Ketrel(const char *name);
    virtual ~Ketrel();
    Ketrel(const Ketrel &) = delete;
    Ketrel &operator=(const Ketrel &) = delete;

    void Name(const char *name);
    char *Name();
    char *FullName();

    void ParentClass(Ketrel *p);
    void ParentClass(Ketrel &p);
    Ketrel *ParentClass();
    Ketrel *ParentClassType(const char *type);
    int IsClassType(const char *type);

    char *GetResource(const char *res);
    void SetResource(const char *res, const char *value);

    static Ketrel *ScanObjects(const char *prefix, Ketrel *after);

    // Objects made with new are recorded as such: only they are ever deleted
    // by the registry (DeleteObjectTree, or a destructor that takes the
    // objects below it along); any other object is detached instead.
    static void *operator new(std::size_t size);
    static void *operator new(std::size_t size, const std::nothrow_t &) noexcept;
    static void *operator new(std::size_t, void *where) noexcept { return where; }
    static void operator delete(void *mem) noexcept;
    static void operator delete(void *mem, const std::nothrow_t &) noexcept;
    static void operator delete(void *, void *) noexcept {}

private:
    friend class pKetrel;
    pKetrel *ketrel_private;
    void *reserved;     // always null; kept so derived layouts stay stable
};

KT_API Ketrel *FindObject(const char *name);
KT_API Ketrel *FindObject(const char *base, const char *name);
KT_API void DeleteObjectTree(const char *path, int onlybelow);
KT_API int objectExists(Ketrel *obj);
KT_API void resetObjectCheck();
KT_API int objectsChanged();
KT_API void writeObjectTree();
KT_API void writeObjectTree(const char *path);

KT_API char *splitName(const char *name, int n);
KT_API char *splitLastName(char *name);
KT_API const char *splitLastName(const char *name);
KT_API void TranslateName(char *name);
KT_API int calcHash(const char *name);
KT_API int calcHash2(Ketrel *obj);
KT_API int ohashtest();

// Set by the "-objdebug" option: reports lookups that fail and stale parents.
extern KT_API short OBJDEBUGMODE;

#endif
