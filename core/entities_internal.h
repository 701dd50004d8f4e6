/* Character references in HTML text, read the one way both of the
 * library's HTML readers read them (the HTML view's parser and the
 * HTML-subset text box): each keeps its own table of names. */
#ifndef KETREL_CORE_ENTITIES_INTERNAL_H
#define KETREL_CORE_ENTITIES_INTERNAL_H

#include <cstddef>
#include <string_view>

namespace kt_internal {

// The Latin-1 code of a named entity (the name without '&' and ';'), or -1
// when the table does not know it.
using EntityLookup = int (*)(std::string_view name);

// The reference at `at`, an '&', reading no further than `end`: "&name;"
// with a name the table knows, "&#N;" or "&#xH;" with the code of a
// printable Latin-1 character.  Answers its code and in `length` the bytes
// it takes, ';' included; anything else answers -1: the '&' is text.
int decodeEntity(const char *at, const char *end, EntityLookup lookup, std::size_t &length);

// The `length` bytes of `text` with every reference decoded, into `out`,
// which has room for `length` bytes (a reference never grows); answers how
// many bytes it wrote.
std::size_t decodeEntities(const char *text, std::size_t length, EntityLookup lookup, char *out);

}  // namespace kt_internal

#endif
