/* The parser's word and value stacks.  Words are compared exactly; the
 * parser has already matched tags to these words without regard to case. */
#include "html/html_stack_p.h"

#include <cstring>

namespace {

// The first letter tells most words of the stack apart.
bool same(const std::string &s, const char *word) { return s[0] == word[0] && s == word; }

}  // namespace

void html_stack::Push(const char *word) { words.emplace_back(word ? word : ""); }

char *html_stack::Pull()
{
    if (words.empty())
        return nullptr;
    last = std::move(words.back());
    words.pop_back();
    return last.data();
}

char *html_stack::Read()
{
    if (words.empty())
        return nullptr;
    last = words.back();
    return last.data();
}

int html_stack::Exists(const char *word, const char *stop) { return Count(word, stop) > 0; }

int html_stack::Count(const char *word, const char *stop)
{
    int n = 0;
    for (auto at = words.rbegin(); at != words.rend(); ++at) {
        if (stop && same(*at, stop))
            break;
        if (same(*at, word))
            n++;
    }
    return n;
}

void html_stack::PullUntil(const char *word)
{
    while (!words.empty()) {
        const bool found = same(words.back(), word);
        words.pop_back();
        if (found)
            return;
    }
}

void html_stack::PullBefore(const char *word)
{
    while (!words.empty() && !same(words.back(), word))
        words.pop_back();
}

void html_valuestack::Push(unsigned value) { values.push_back(value); }

unsigned html_valuestack::Pull()
{
    if (values.empty())
        return 0;
    unsigned v = values.back();
    values.pop_back();
    return v;
}

unsigned html_valuestack::Read() { return values.empty() ? 0 : values.back(); }
