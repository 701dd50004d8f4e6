/* Adapters of the value links: readers and writers that reach a value
 * through a member function of any callable (a gadget or an application
 * object), and converters between integer and text form.  Values travel as
 * untyped pointers (an int *, or a NUL-terminated text); a null pointer
 * means "no value", and every adapter here passes it over untouched. */
#ifndef KETREL_MESSAGE_TOOLS_H
#define KETREL_MESSAGE_TOOLS_H

#include "kt_export.h"

#include "callable.h"

#include <vector>

// The one form in which readers and writers keep their member function;
// each adapter converts it back to the exact type it was given before
// calling it.
typedef void (callable::*msg_member)();

class KT_API msg_get {
public:
    msg_get(callable *obj, msg_member member);
    virtual ~msg_get();
    virtual void *get() = 0;

protected:
    callable *object;
    msg_member member;
};

// The result points to one int shared by all integer readers; it is valid
// until the next get of any of them.
class KT_API msgget_int : public msg_get {
public:
    msgget_int(callable *obj, int (callable::*m)());
    msgget_int(callable *obj, unsigned (callable::*m)());
    void *get() override;

private:
    bool unsignedmember;
};

// The member receives a buffer of len + 1 bytes and may write at most len
// characters and the terminating NUL.
class KT_API msgget_char : public msg_get {
public:
    msgget_char(callable *obj, void (callable::*m)(char *), int len);
    void *get() override;

private:
    std::vector<char> buffer;
};

class KT_API msg_set {
public:
    msg_set(callable *obj, msg_member member);
    virtual ~msg_set();
    virtual void set(void *value) = 0;

protected:
    callable *object;
    msg_member member;
};

class KT_API msgset_int : public msg_set {
public:
    msgset_int(callable *obj, void (callable::*m)(int));
    msgset_int(callable *obj, void (callable::*m)(unsigned));
    void set(void *value) override;

private:
    bool unsignedmember;
};

class KT_API msgset_char : public msg_set {
public:
    msgset_char(callable *obj, void (callable::*m)(char *));
    void set(void *value) override;
};

class KT_API msg_conv {
public:
    msg_conv();
    virtual ~msg_conv();
    virtual void *conv(void *value) = 0;
};

// Formats the int with "%d" into a buffer of its own, valid until its next
// conversion.
class KT_API msgconv_int2char : public msg_conv {
public:
    msgconv_int2char();
    void *conv(void *value) override;

private:
    char text[300];
};

// Reads a decimal int (after optional blanks and sign) into one int shared
// by all such converters; a text without a number leaves that int as the
// previous conversion left it, and numbers out of range are clamped.
class KT_API msgconv_char2int : public msg_conv {
public:
    msgconv_char2int();
    void *conv(void *value) override;
};

#endif
