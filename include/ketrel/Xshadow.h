/* Xshadow: a drop shadow for a top-level window.  The target is reparented
 * into a slightly larger override-redirect window, shaped so that only a
 * dotted black band along the target's right and bottom edges shows.  The
 * shadow is made only when the object's resource "shadow" is "TRUE"; else
 * every call acts on the target alone, so callers use the same calls. */
#ifndef KETREL_XSHADOW_H
#define KETREL_XSHADOW_H

#include "kt_export.h"

#include "Xwindows.h"

class pXshadow;

class KT_API Xshadow : public Xwindows {
public:
    Xshadow();
    virtual ~Xshadow();

    int Create(Xwindows *target);   // 0 only when the shadow window fails
    int Create(Xwindows &target);
    void Destroy();                 // the target goes back onto the root

    void Resize(int w, int h);      // the target's size; the shadow follows
    void Move(int x, int y);
    void Move(int x, int y, int w, int h);
    void Open();
    void OpenU();
    void Close();
    void CloseU();
    void Raise();
    void Lower();

private:
    friend class pXshadow;
    pXshadow *xshadow_private;
};

#endif
