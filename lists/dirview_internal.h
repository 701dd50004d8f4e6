/* What the dialogs use of the directory view: the home expansion that
 * dirview::SetDir applies to a path, so that a path typed elsewhere means
 * what it means to the view. */
#ifndef KETREL_LISTS_DIRVIEW_INTERNAL_H
#define KETREL_LISTS_DIRVIEW_INTERNAL_H

#include <string>

namespace kt_internal {

// A leading "~" (followed by "/" or the end) becomes $HOME, a leading
// "~user" that user's home directory; without HOME, or for an unknown user
// or a name longer than 20 characters, the path stays as given.
std::string expandHome(const std::string &path);

}  // namespace kt_internal

#endif
