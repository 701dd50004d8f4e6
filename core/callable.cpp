/* callable has no data and no virtual operations: member-function pointers
 * of derived classes are stored as pointers to members of callable. */
#include "callable.h"

callable::callable() {}
callable::~callable() {}
