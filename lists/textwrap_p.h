/* The wrapping of autotextbox and htmltextbox as plain functions of the
 * source text and the width in columns, shared by autotextbox.cpp and its
 * tests. */
#ifndef KETREL_TEXTWRAP_P_H
#define KETREL_TEXTWRAP_P_H

#include <functional>
#include <string>

namespace kt_internal {

// Word wrap to lines of at most `width` bytes: a line is cut at its last
// space, a line without one is cut at the width; a tab that no longer fits
// ends the line.  `lineDone`, when given, runs after every finished line.
std::string wrapPlainText(const std::string &source, int width, const std::function<void()> &lineDone = {});

// The HTML subset (br, p, dl, dt, dd, ol, ul, li; the entities auml, Auml,
// ouml, Ouml, uuml, Uuml, szlig, gt, lt and numeric references to
// printable characters as ISO 8859-1 bytes) as wrapped plain text with
// list markers.  Every line takes at least one byte of
// the source, so a width smaller than a marker still ends.
std::string wrapHtmlText(const std::string &source, int width);

}  // namespace kt_internal

#endif
