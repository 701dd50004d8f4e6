/* A growing buffer for one NUL-terminated string, keeping 100 bytes of
 * slack so that repeated appends rarely reallocate. */
#ifndef KETREL_STRBUF_H
#define KETREL_STRBUF_H

#include "kt_export.h"

class KT_API Ktl_strbuf {
public:
    Ktl_strbuf() = default;
    ~Ktl_strbuf();
    Ktl_strbuf(const Ktl_strbuf &) = delete;
    Ktl_strbuf &operator=(const Ktl_strbuf &) = delete;

    char *operator+=(const char *s);   // address of the appended copy
    char *operator+(const char *s);    // appends, returns the whole text
    char *replace(const char *s);      // empties, then appends
    char *operator()();                // the text, "" when there is none
    char *operator()(int n);           // room for n characters (empties)
    void update();                     // length after direct writes
    void clear();
    void resize(int n);                // truncates to n characters

    char *text = nullptr;
    int len = 0;
    int size = 0;
};

#endif
