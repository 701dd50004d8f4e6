/* ketrelanim: the library's animated logo on top of anim.  The 51 frames
 * are XPM data drawn once, on first use, from a small description: a ring
 * with a bright sweep turning once round it and a fading trail behind, so
 * that the logo costs a few lines here rather than thousands of data rows. */
#include <ketrel/anim.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kFrames = 51;
constexpr int kSide = 48;

// Character and colour of each part of the picture.
const char *const kColours[] = {
    ". c #C8CCD4",  // the corners outside the ring
    "o c #2E3A59",  // the ring
    "i c #DCE3F0",  // the face inside the ring
    "a c #F2A81D",  // the sweep
    "b c #D98E1A",  // the trail, fading towards the face
    "c c #E7C27A",
    "k c #1B2236",  // the hub
};

char pixelOf(int frame, int x, int y)
{
    const double pi = std::acos(-1.0);
    const double dx = x - (kSide - 1) / 2.0, dy = y - (kSide - 1) / 2.0;
    const double r = std::sqrt(dx * dx + dy * dy);
    if (r > 23.0)
        return '.';
    if (r > 19.5)
        return 'o';
    if (r < 3.5)
        return 'k';
    const double sweep = 2 * pi * frame / kFrames;
    // How far this point lies behind the sweep, going round clockwise.
    double behind = std::fmod(sweep - std::atan2(dy, dx) + 4 * pi, 2 * pi);
    if (behind < 0.35)
        return 'a';
    if (behind < 0.9)
        return 'b';
    if (behind < 1.6)
        return 'c';
    return 'i';
}

// The frames as XPM data, and the null-terminated table of them.
struct logo {
    logo()
    {
        const std::string header = std::to_string(kSide) + " " + std::to_string(kSide) + " " +
                                   std::to_string(sizeof kColours / sizeof *kColours) + " 1";
        rows.resize(kFrames);
        for (int f = 0; f < kFrames; f++) {
            std::vector<std::string> &r = rows[static_cast<size_t>(f)];
            r.push_back(header);
            for (const char *c : kColours)
                r.emplace_back(c);
            for (int y = 0; y < kSide; y++) {
                std::string line(kSide, ' ');
                for (int x = 0; x < kSide; x++)
                    line[static_cast<size_t>(x)] = pixelOf(f, x, y);
                r.push_back(line);
            }
        }
        for (auto &r : rows) {
            arrays.emplace_back();
            for (auto &s : r)
                arrays.back().push_back(s.c_str());
        }
        for (auto &a : arrays)
            pics.push_back(a.data());
        pics.push_back(nullptr);
    }

    std::vector<std::vector<std::string>> rows;
    std::vector<std::vector<const char *>> arrays;
    std::vector<const char *const *> pics;
};

const char *const *const *pics()
{
    static const logo built;
    return built.pics.data();
}

}  // namespace

ketrelanim::ketrelanim() { Name("ketrelanim"); }

ketrelanim::~ketrelanim() = default;

void ketrelanim::GSetLimits()
{
    Pics(pics());
    anim::GSetLimits();
    limits_valid = 1;
}

int ketrelanim::Create()
{
    if (win)
        return 1;
    if (!limits_valid)
        Pics(pics());
    Rate(1);
    return anim::Create();
}
