/* The parser's stacks: html_stack holds the words of the open elements,
 * html_valuestack the font styles, font sizes and list counters. */
#ifndef KETREL_HTML_STACK_H
#define KETREL_HTML_STACK_H

#include <string>
#include <vector>

class html_stack {
public:
    html_stack() = default;
    html_stack(const html_stack &) = delete;
    html_stack &operator=(const html_stack &) = delete;

    void Push(const char *word);
    // Removes the top; its word stays valid until the next Pull or Read.
    char *Pull();
    // The top word (a copy kept like Pull's); null when empty.
    char *Read();
    // Whether `word` lies above the first `stop` (null: anywhere), and how
    // many times.
    int Exists(const char *word, const char *stop);
    int Count(const char *word, const char *stop);
    void PullUntil(const char *word);
    void PullBefore(const char *word);
    int Depth() const { return static_cast<int>(words.size()); }

private:
    std::vector<std::string> words;     // the top is at the back
    std::string last;
};

class html_valuestack {
public:
    html_valuestack() = default;
    html_valuestack(const html_valuestack &) = delete;
    html_valuestack &operator=(const html_valuestack &) = delete;

    void Push(unsigned value);
    unsigned Pull();
    unsigned Read();

private:
    std::vector<unsigned> values;
};

#endif
