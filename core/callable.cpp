/* callable has no data and no virtual operations: member-function pointers
 * of derived classes are stored as pointers to members of callable. */
#include <ketrel/callable.h>

callable::callable() {}
callable::~callable() {}
