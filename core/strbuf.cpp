/* Ktl_strbuf: the growing string buffer of the HTML layout code.  Growth
 * keeps 100 bytes of slack beyond the new content plus the old size. */
#include <ketrel/strbuf.h>

#include <cstdlib>
#include <cstring>

// Keeps a heap string `text` of capacity `size` and length `len`: operator+= appends and grows it,
// operator+ and replace return the whole text, operator()(n) hands out raw room whose length
// update then recounts, and resize shortens.
Ktl_strbuf::~Ktl_strbuf() { free(text); }

char *Ktl_strbuf::operator+=(const char *s)
{
    if (!s)
        return nullptr;
    int l = static_cast<int>(strlen(s));
    // Appending "abc" to an empty buffer allocates 3 + 0 + 100 = 103 bytes, sets size to 103 and
    // len to 3.
    if (l + len + 1 >= size || !text) {
        char *grown = static_cast<char *>(realloc(text, static_cast<size_t>(l) + size + 100));
        if (!grown) {
            // A failed allocation drops the whole content, not only this append.
            clear();
            return nullptr;
        }
        text = grown;
        size += l + 100;
    }
    char *copy = text + len;
    memcpy(copy, s, static_cast<size_t>(l) + 1);
    len += l;
    return copy;
}

char *Ktl_strbuf::operator+(const char *s)
{
    *this += s;
    return text;
}

char *Ktl_strbuf::replace(const char *s)
{
    len = 0;
    if (text)
        text[0] = 0;
    *this += s;
    return text;
}

char *Ktl_strbuf::operator()()
{
    static char empty[1] = "";
    return text ? text : empty;
}

char *Ktl_strbuf::operator()(int n)
{
    // Growing here empties the text, so callers write into it and then call update.
    if (n >= size) {
        char *grown = static_cast<char *>(realloc(text, static_cast<size_t>(n) + 1));
        if (!grown) {
            clear();
            return nullptr;
        }
        text = grown;
        size = n + 1;
        len = 0;
        text[0] = 0;
    }
    return text;
}

void Ktl_strbuf::update() { len = text ? static_cast<int>(strlen(text)) : 0; }

void Ktl_strbuf::clear()
{
    free(text);
    text = nullptr;
    len = 0;
    size = 0;
}

void Ktl_strbuf::resize(int n)
{
    if (n < 0)
        n = 0;
    if (text && n < len) {
        text[n] = 0;
        len = n;
    }
}
