/* Ketrel: the root class of every named object.  An object has a short
 * name, a parent link, a dotted full name rooted at the program object
 * (prog.win.group.button), up to ten type names used as fall-back keys for
 * its X resources, and a place in the process-wide object registry. */
#ifndef KETREL_KETREL_H
#define KETREL_KETREL_H

#include "kt_export.h"

#include "callable.h"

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
