/* The text box's storage: a gap buffer of bytes (gapbuffer.cpp).  It knows
 * nothing of lines, columns or the cursor; the text model in textbox.cpp
 * builds on it. */
#ifndef KETREL_GAPBUFFER_P_H
#define KETREL_GAPBUFFER_P_H

// The text's bytes [0, gap) lie at the start of `text`, the bytes
// [gap, length) at its end, with capacity - length free bytes between
// them, so that an edit moves only the bytes between it and the previous
// one.
class gapbuffer {
public:
    gapbuffer();
    ~gapbuffer();
    gapbuffer(const gapbuffer &) = delete;
    gapbuffer &operator=(const gapbuffer &) = delete;

    char *text = nullptr;
    int capacity = 0;
    int length = 0;
    int gap = 0;

    int physical(int offset) const { return offset < gap ? offset : offset + (capacity - length); }
    char at(int offset) const { return text[physical(offset)]; }
    void moveGap(int to);
    const char *span(int lo, int hi);   // the bytes [lo, hi) in one piece
    int findLineFeed(int from) const;   // the first at or after `from`, or -1
    int findLineFeedBefore(int before) const;   // the last before `before`, or -1
    int countLineFeedsIn(int lo, int hi) const;
    bool reserve(long extra);
    void trim();

    // The line feeds in s[0, n).
    static int countLineFeeds(const char *s, int n);
};

#endif
