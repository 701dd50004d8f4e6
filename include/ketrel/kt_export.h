/* KT_API marks what the shared library exports.  The library is built with
 * hidden visibility, so everything without this mark (private parts, the
 * internal helpers) stays inside libketrel.so.1. */
#ifndef KETREL_KT_EXPORT_H
#define KETREL_KT_EXPORT_H

#define KT_API __attribute__((visibility("default")))

#endif
