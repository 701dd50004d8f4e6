/* The gallery pages of the demo, one class per family of controls.  Every
 * control is live: callbacks and value links connect it to another control
 * or to a text that shows what it did.  The builder functions at the end
 * are what demo.cpp's page table lists. */
#include "demo.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

// Pages stack their contents vertically unless a subclass's constructor body later calls
// page.Horiz(), as the sliders, indicators, pictures-free pop-up and pages of this file do; the
// base constructor always runs first.
demo_page::demo_page() { page.Vert(); }

demo_page::~demo_page() = default;

// The default does nothing; pictures_page and popups_page override it for work that needs their
// gadgets to exist already.
void demo_page::Created() {}

// Pages without a window of their own to show return false; popups_page overrides it to open or
// close its note and return true.
bool demo_page::TourWindow(bool) { return false; }

// A named filler with weight 400 that pages add last to take up spare room.
spacer::spacer()
{
    Name("spacer");
    Weight(400);
}

// The background colour is set before gadget::Create runs.
int spacer::Create()
{
    Background(col_background());
    return gadget::Create();
}

namespace {

// Used for the spinner's dot angles and for the canvas's sine waves.
constexpr double kPi = 3.14159265358979323846;

/* ---- toggles, radio groups and check boxes ---- */

const char *const kAlignments[] = {"Left", "Centre", "Right", nullptr};
// Null-terminated for the knob; the knob's index 0 to 2 also picks the entry of kSizeFonts and
// names the size in the state line.
const char *const kSizes[] = {"Small", "Medium", "Large", nullptr};
// Label markup that switches the sample to the configuration's font of each size.
const char *const kSizeFonts[] = {"{FONT_SMALL}", "", "{FONT_BIG}"};
// Two lines, so the alignment chosen in the radio group shows on both.
const char kSample[] = "The quick brown fox\njumps over the lazy dog.";

// Every control reports to changed, which rebuilds the sample and the state line from the current
// state of all eight controls at once, so no control needs logic of its own.
class toggles_page : public demo_page {
public:
    toggles_page()
    {
        bold.Text("_Bold");
        italic.Text("_Italic");
        // Italic starts on; with the other defaults below the first state line reads "regular
        // italic, Large, Centre, sound on, wrapped".
        italic.State(1);
        align.Items(kAlignments);
        align.Horiz();
        // Index 1 of kAlignments, "Centre".
        align.Selected(1);
        styles.Horiz();
        styles.Add(bold);
        styles.Add(italic);
        buttons.Title("Toggle buttons");
        buttons.Add(styles);
        buttons.Add(align);
        buttons.Weight(300);

        sound.Text("S_ound");
        sound.State(1);
        size.Items(kSizes);
        // Index 2 of kSizes, "Large", which also prefixes the sample with "{FONT_BIG}".
        size.Selected(2);
        knobs.Title("Knob toggles");
        knobs.Add(sound);
        knobs.Add(size);

        wrap.Text("_Wrap lines");
        wrap.State(1);
        grid.Text("Show _grid");
        autosave.Text("_Autosave");
        checks.Title("Check boxes");
        checks.Add(wrap);
        checks.Add(grid);
        checks.Add(autosave);

        columns.Horiz();
        columns.Weight(10);
        columns.Add(buttons);
        columns.Add(knobs);
        columns.Add(checks);

        sample.Weight(400);
        state.Text("State:");
        result.Title("What they set");
        result.Add(sample);
        result.Add(state);

        page.Add(columns);
        page.Add(result);

        // Each of these reports the same way, so one handler serves them all.
        gadget *controls[] = {&bold, &italic, &align, &sound, &size, &wrap, &grid, &autosave};
        for (gadget *g : controls)
            onReport(*g, this, &toggles_page::changed);
        // Called once here so the sample and the state line match the initial states before any
        // control reports.
        showState();
    }

private:
    void changed(gadget *, int) { showState(); }

    void showState()
    {
        // 0 is Left, 1 is Centre; any other value falls through to Right.
        const int where = align.Selected();
        if (where == 0)
            sample.Left();
        else if (where == 1)
            sample.Center();
        else
            sample.Right();
        // The medium entry is empty, so the sample then uses the default font.
        sample.Text((std::string(kSizeFonts[size.Selected()]) + kSample).c_str());
        std::string s;
        s += bold.State() ? "bold" : "regular";
        s += italic.State() ? " italic, " : ", ";
        s += kSizes[size.Selected()];
        s += ", ";
        s += kAlignments[where];
        s += sound.State() ? ", sound on" : ", sound off";
        s += wrap.State() ? ", wrapped" : ", not wrapped";
        s += grid.State() ? ", grid" : "";
        s += autosave.State() ? ", autosave" : "";
        state.Output(s.c_str());
    }

    selbutton bold, italic;
    mxbutton align;
    selknob sound;
    mxknob size;
    checkbox wrap, grid, autosave;
    text sample;
    output state;
    group styles, columns;
    bordergroup buttons, knobs, checks, result;
};

/* ---- input and output fields ---- */

const char kLongText[] =
    "An output field holds one line of any length: when it is wider than the field, "
    "the arrows at its right end scroll it, and dragging marks a part to paste elsewhere.";

// Three message links tie fields to other gadgets: a link reads from the gadget that changed and
// writes the value to every writer it holds, including plain member functions that only show it.
class fields_page : public demo_page {
public:
    fields_page()
    {
        name.Text("_Name:");
        name.Name("name");
        name.ID(kReported);
        greeting.Text("Greeting:");
        secret.Text("_Password:");
        secret.Name("password");
        secret.ID(kReported);
        // Typed characters are hidden; returned also reports this field's value as "(hidden)".
        secret.InvisibleMode();
        strength.Text("Strength:");
        typed.Title("Echoed while you type");
        typed.Add(name);
        typed.Add(greeting);
        typed.Add(secret);
        typed.Add(strength);

        percent.Text("P_ercent:");
        percent.Name("percent");
        percent.ID(kReported);
        percent.IntegerMode();
        // Three digits are enough for the slider's range 0 to 100.
        percent.MaxChars(3);
        percentSlider.Horiz();
        percentSlider.MaxValue(100);
        percentBar.HorizIndicator();
        // The second argument matches the indicators page's bar, whose title says it has a mark
        // every 10.
        percentBar.MaxValue(100, 10);
        numbers.Title("Digits only, linked to a slider and an indicator");
        numbers.Add(percent);
        numbers.Add(percentSlider, "Slider:");
        numbers.Add(percentBar, "Indicator:");

        longText.Text("Long text:");
        longText.Output(kLongText);
        lastReturn.Text("Return:");
        lastReturn.Output("(press Return in a field above)");
        outputs.Title("Output fields");
        outputs.Add(longText);
        outputs.Add(lastReturn);

        page.Add(typed);
        page.Add(numbers);
        page.Add(outputs);
        page.Add(room);

        // The field is read as text of at most 64 characters and written back through setName; the
        // second entry has no gadget and only greets.
        nameLink.Add(name, readText(&name, &input::Input, 64), nullptr, writeText(this, &fields_page::setName), nullptr);
        nameLink.Add(nullptr, nullptr, nullptr, writeText(this, &fields_page::greet), nullptr);
        // The password field is read but never written, so setting the link only reaches rate.
        secretLink.Add(secret, readText(&secret, &input::Input, 64), nullptr, nullptr, nullptr);
        secretLink.Add(nullptr, nullptr, nullptr, writeText(this, &fields_page::rate), nullptr);

        // Text read from the field is converted to a number for the slider and indicator, and the
        // number is turned back into text for showPercent.
        percentLink.Add(percent, readText(&percent, &input::Input, 3), new msgconv_char2int, writeText(this, &fields_page::showPercent),
                        new msgconv_int2char);
        // The slider both reads and writes: dragging it updates the field and indicator, and
        // typing a percent moves it.
        percentLink.Add(percentSlider, readInt(&percentSlider, &slider::Value), nullptr,
                        writeInt(&percentSlider, &slider::Value), nullptr);
        // The indicator only shows the value; it has no reader.
        percentLink.Add(percentBar, nullptr, nullptr, writeInt(&percentBar, &indicator::Value), nullptr);

        // Return in any of the three fields reports to returned.
        onReport(name, this, &fields_page::returned);
        onReport(secret, this, &fields_page::returned);
        onReport(percent, this, &fields_page::returned);

        // Initial values go to every writer: "Ada" becomes the greeting "Hello, Ada!", the empty
        // password shows "0 characters: weak", and 40 reaches field, slider and indicator.
        nameLink.Set("Ada");
        secretLink.Set("");
        percentLink.Set(40);
    }

private:
    void setName(char *who) { name.Default(who); }

    // An empty name gives "Hello?" instead of "Hello, !".
    void greet(char *who) { greeting.Output(*who ? ("Hello, " + std::string(who) + "!").c_str() : "Hello?"); }

    void rate(char *password)
    {
        const size_t n = strlen(password);
        char line[80];
        // Fewer than 6 characters is weak, 6 to 9 fair, 10 or more strong; "secret" has 6 and is
        // fair.
        snprintf(line, sizeof line, "%zu characters: %s", n, n < 6 ? "weak" : n < 10 ? "fair" : "strong");
        strength.Output(line);
    }

    // The link writes the slider's value back into the field as text.
    void showPercent(char *digits) { percent.Default(digits); }

    void returned(gadget *g, int)
    {
        char value[80];
        static_cast<input *>(g)->Input(value, sizeof value);
        // The field is known by pointer; anything not name or secret is taken to be the percent
        // field.
        const char *field = g == &name ? "Name" : g == &secret ? "Password" : "Percent";
        std::string line = std::string("Return in ") + field + ": " + (g == &secret ? "(hidden)" : value);
        lastReturn.Output(line.c_str());
    }

    input name, secret, percent;
    output greeting, strength, longText, lastReturn;
    slider percentSlider;
    indicator percentBar;
    spacer room;
    bordergroup typed, numbers, outputs;
    message nameLink, secretLink, percentLink;
};

/* ---- scroll bars and sliders ---- */

class sliders_page : public demo_page {
public:
    // levelLink shares one number among a slider, a scroll bar, an indicator and a text; the other
    // two links give an upright slider and scroll bar texts of their own.
    sliders_page()
    {
        level.Horiz();
        level.MaxValue(100);
        levelBar.Horiz();
        levelBar.Arrows();
        // With 110 items and 10 visible the scroll bar's position runs from 0 to 100, the same
        // range as the slider.
        levelBar.Items(110);
        levelBar.Visible(10);
        levelIndicator.HorizIndicator();
        levelIndicator.MaxValue(100, 25);
        levelText.Text("Value:");
        shared.Title("One value, four views");
        shared.Weight(200);
        shared.Add(level, "Slider:");
        shared.Add(levelBar, "Scroll bar:");
        shared.Add(levelIndicator, "Indicator:");
        shared.Add(levelText);
        shared.Add(sharedRoom);
        // Each gadget that can be moved both reads and writes, so moving any one moves the others.
        levelLink.Add(level, readInt(&level, &slider::Value), nullptr, writeInt(&level, &slider::Value), nullptr);
        levelLink.Add(levelBar, readInt(&levelBar, &scroller::Position), nullptr,
                      writeInt(&levelBar, &scroller::Position), nullptr);
        levelLink.Add(levelIndicator, nullptr, nullptr, writeInt(&levelIndicator, &indicator::Value), nullptr);
        levelLink.Add(nullptr, nullptr, nullptr, writeInt(this, &sliders_page::showLevel), nullptr);

        zoom.Vert();
        zoom.MinValue(10);
        zoom.MaxValue(400);
        // The slider asks percent for the text on its knob instead of showing the bare number.
        zoom.TextCallback(this, static_cast<void (callable::*)(int, char *, int)>(&sliders_page::percent));
        rows.Vert();
        rows.Arrows();
        rows.Items(1000);
        // 40 visible rows of 1000 leave positions 0 to 960; showRows relies on the same 40.
        rows.Visible(40);
        rows.ArrowStep(5);
        upright.Horiz();
        upright.Add(zoom);
        upright.Add(uprightRoom);
        upright.Add(rows);
        zoomText.Text("Zoom:");
        rowsText.Text("Rows:");
        vertical.Title("Upright, with texts of their own");
        vertical.Add(upright);
        vertical.Add(zoomText);
        vertical.Add(rowsText);
        zoomLink.Add(zoom, readInt(&zoom, &slider::Value), nullptr, writeInt(&zoom, &slider::Value), nullptr);
        zoomLink.Add(nullptr, nullptr, nullptr, writeInt(this, &sliders_page::showZoom), nullptr);
        rowsLink.Add(rows, readInt(&rows, &scroller::Position), nullptr, writeInt(&rows, &scroller::Position),
                     nullptr);
        rowsLink.Add(nullptr, nullptr, nullptr, writeInt(this, &sliders_page::showRows), nullptr);

        page.Horiz();
        page.Add(shared);
        page.Add(vertical);

        // Initial values reach every writer: the level text reads "60 of 100", zoom "150%,
        // larger", rows "121 to 160 of 1000".
        levelLink.Set(60);
        zoomLink.Set(150);
        rowsLink.Set(120);
    }

private:
    void showLevel(int v)
    {
        char line[40];
        // The position is the first visible row counting from 0, so 120 shows as "121 to 160 of
        // 1000".
        snprintf(line, sizeof line, "%d of 100", v);
        levelText.Output(line);
    }

    // The knob's text: it must fit the width the slider keeps for its
    // largest number.
    void percent(int value, char *out, int size) { snprintf(out, static_cast<size_t>(size), "%d%%", value); }

    void showZoom(int v)
    {
        char line[60];
        // Below 100 is smaller, exactly 100 actual size, above larger.
        snprintf(line, sizeof line, "%d%%, %s", v, v < 100 ? "smaller" : v == 100 ? "actual size" : "larger");
        zoomText.Output(line);
    }

    void showRows(int first)
    {
        char line[60];
        snprintf(line, sizeof line, "%d to %d of 1000", first + 1, first + 40);
        rowsText.Output(line);
    }

    slider level, zoom;
    scroller levelBar, rows;
    indicator levelIndicator;
    output levelText, zoomText, rowsText;
    spacer sharedRoom, uprightRoom;
    group upright;
    bordergroup shared, vertical;
    message levelLink, zoomLink, rowsLink;
};

/* ---- indicators and the clock ---- */

const char *const kClockForms[] = {"Round", "Crazy", nullptr};

// One slider drives three indicators through progressLink: the bar directly, the plain bar and the
// pie through member functions that also set their texts.
class indicators_page : public demo_page {
public:
    indicators_page()
    {
        progress.Horiz();
        progress.MaxValue(100);
        bar.HorizIndicator();
        bar.Title("A bar with a mark every 10");
        bar.MaxValue(100, 10);
        bar.Weight(60);
        plain.HorizIndicator();
        plain.MaxValue(100);
        plain.Weight(30);
        pie.CircleIndicator();
        pie.MaxValue(100, 25);
        pie.Weight(200);
        indicators.Title("Indicators");
        indicators.Center();
        indicators.Add(progress, "Progress:");
        indicators.Add(bar);
        indicators.Add(plain);
        indicators.Add(pie);
        progressLink.Add(progress, readInt(&progress, &slider::Value), nullptr, writeInt(&progress, &slider::Value),
                         nullptr);
        progressLink.Add(bar, nullptr, nullptr, writeInt(&bar, &indicator::Value), nullptr);
        progressLink.Add(plain, nullptr, nullptr, writeInt(this, &indicators_page::showSteps), nullptr);
        progressLink.Add(pie, nullptr, nullptr, writeInt(this, &indicators_page::showPercent), nullptr);

        clock.Seconds();
        // The clock asks stamp for its text, formatted from the time it is given.
        clock.TextCallback(this, static_cast<void (callable::*)(tm *, char *, int)>(&indicators_page::stamp));
        clock.Weight(400);
        secondHand.Text("_Second hand");
        secondHand.State(1);
        form.Items(kClockForms);
        form.Horiz();
        clockFrame.Title("Clock");
        clockFrame.Add(clock);
        clockFrame.Add(secondHand);
        clockFrame.Add(form);
        onReport(secondHand, this, &indicators_page::clockChanged);
        onReport(form, this, &indicators_page::clockChanged);

        page.Horiz();
        page.Add(indicators);
        page.Add(clockFrame);

        // 65 gives the plain bar "step 13 of 20" and the pie "65%".
        progressLink.Set(65);
    }

private:
    // The indicators keep their texts by pointer: each has a buffer here.
    void showSteps(int v)
    {
        // Integer division maps 0 to 100 onto 0 to 20 steps; 65 / 5 is 13.
        snprintf(stepsText, sizeof stepsText, "step %d of 20", v / 5);
        plain.Value(v, stepsText);
    }

    void showPercent(int v)
    {
        snprintf(pieText, sizeof pieText, "%d%%", v);
        pie.Value(v, pieText);
    }

    // strftime writes at most size bytes into the clock's buffer.
    void stamp(tm *time, char *out, int size) { strftime(out, static_cast<size_t>(size), "%a %d %b %H:%M:%S", time); }

    // Clock options show at its next second.
    void clockChanged(gadget *, int)
    {
        if (secondHand.State())
            clock.Seconds();
        else
            clock.NoSeconds();
        // Item 0 of kClockForms is Round; the other item is Crazy.
        if (form.Selected() == 0)
            clock.FormCircel();
        else
            clock.FormCrazy();
    }

    slider progress;
    indicator bar, plain, pie;
    // Kept as members so the texts stay valid as long as the indicators that point to them.
    char stepsText[32] = "", pieText[16] = "";
    xclock clock;
    checkbox secondHand;
    mxknob form;
    bordergroup indicators, clockFrame;
    message progressLink;
};

/* ---- canvas, image and animations ---- */

// An image that asks for a square of at least `side` pixels when its
// object has no size of its own (the built-in graphics).
class preview : public image {
public:
    explicit preview(int s) : side(s) {}
    void GSetLimits() override
    {
        image::GSetLimits();
        // Only a smaller minimum is raised, and then maximum and minimum are both pinned to side,
        // making a fixed square; an object that already asks for more keeps its own limits.
        if (minwidth < side)
            minwidth = maxwidth = side;
        if (minheight < side)
            minheight = maxheight = side;
    }

private:
    int side;
};

// The XPM colour of a palette pixel: animations copy their frames without
// a mask, so a frame's background must be painted in the window's colour.
std::string xpmColour(Xcolors &c, unsigned long pixel)
{
    // The pixel's red, green and blue are looked up in the window's colormap, each a 16-bit value,
    // so the spec has the form #rrrrggggbbbb: 13 characters and the NUL fit the 16 bytes.
    XColor colour;
    colour.pixel = pixel;
    XQueryColor(c.display(), c.Cmap(), &colour);
    char spec[16];
    snprintf(spec, sizeof spec, "#%04x%04x%04x", colour.red, colour.green, colour.blue);
    return spec;
}

// The frames of a spinner: twelve dots on a circle, one of them lit, as
// XPM data made when the page is built.
class spinner_frames {
public:
    // kSize must stay in step with the "40 40 3 1" header below, which gives width, height, colour
    // count and characters per pixel.
    static constexpr int kSize = 40, kDots = 12;

    explicit spinner_frames(const std::string &background)
    {
        // Strings live in rows, pointers to them in lines, pointers to those arrays in frames;
        // none of these vectors may change after the constructor, and a copy of this object would
        // still point into the original's strings.
        rows.resize(kDots);
        lines.resize(kDots);
        for (int f = 0; f < kDots; f++) {
            std::vector<std::string> &r = rows[static_cast<size_t>(f)];
            // A space is the window's background, since frames are copied without a mask, "." is
            // an unlit dot and "#" the lit one.
            r = {"40 40 3 1", "  c " + background, ". c #6c7686", "# c #1c4fa0"};
            std::vector<std::string> pixels(kSize, std::string(kSize, ' '));
            // Frame f lights dot f with radius 5; the other eleven have radius 3.
            for (int d = 0; d < kDots; d++)
                dot(pixels, d, d == f ? '#' : '.', d == f ? 5 : 3);
            r.insert(r.end(), pixels.begin(), pixels.end());
            // Pointers are taken only after the row is complete, so later inserts cannot move the
            // strings under them.
            for (const std::string &s : r)
                lines[static_cast<size_t>(f)].push_back(s.c_str());
        }
        for (auto &l : lines)
            frames.push_back(l.data());
        // A null pointer ends the list of twelve frames.
        frames.push_back(nullptr);
    }

    // A list of frames, each an array of XPM lines, each a C string.
    const char *const *const *data() const { return frames.data(); }

private:
    static void dot(std::vector<std::string> &pixels, int d, char c, int radius)
    {
        // Dots step 30 degrees apart on a radius of 14 around the centre (20, 20), dot 0 at the
        // top and going clockwise: dot 3 is at (34, 20).
        const double angle = d * 2 * kPi / kDots;
        const double cx = kSize / 2.0 + 14 * std::sin(angle), cy = kSize / 2.0 - 14 * std::cos(angle);
        // Each pixel is tested at its centre, x + 0.5 and y + 0.5, against the dot's radius.
        for (int y = 0; y < kSize; y++)
            for (int x = 0; x < kSize; x++)
                if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= radius * radius)
                    pixels[static_cast<size_t>(y)][static_cast<size_t>(x)] = c;
    }

    std::vector<std::vector<std::string>> rows;
    std::vector<std::vector<const char *>> lines;
    std::vector<const char *const *> frames;
};

class pictures_page : public demo_page {
public:
    // The spinner's background comes from the page group, which as a base member already exists
    // here.
    pictures_page()
        : logo(Ketrel_logo), folderImage(32), fileImage(32), commandImage(32),
          spinnerFrames(xpmColour(page, page.col_background()))
    {
        canvas.Size(kCanvasWidth, kCanvasHeight);
        waves.Horiz();
        waves.MinValue(1);
        waves.MaxValue(8);
        canvasFrame.Title("Canvas");
        canvasFrame.Add(canvas);
        canvasFrame.Add(waves, "Waves:");
        // The slider reads and writes; drawWaves only draws, so the canvas is redrawn whenever the
        // slider moves.
        wavesLink.Add(waves, readInt(&waves, &slider::Value), nullptr, writeInt(&waves, &slider::Value), nullptr);
        wavesLink.Add(nullptr, nullptr, nullptr, writeInt(this, &pictures_page::drawWaves), nullptr);

        logoImage.Object(logo);
        folderImage.Object(folder);
        folderImage.NoBorder();
        fileImage.Object(file);
        fileImage.NoBorder();
        commandImage.Object(command);
        commandImage.NoBorder();
        icons.Horiz();
        icons.Add(folderImage);
        icons.Add(fileImage);
        icons.Add(commandImage);
        imageText.AutoFormat();
        imageText.Text("An XPM picture in a frame, and three built-in icons without one.");
        images.Title("Images");
        images.Add(logoImage);
        images.Add(icons);
        images.Add(imageText);

        columns.Horiz();
        columns.Add(canvasFrame);
        columns.Add(images);

        // spinnerFrames is declared before spinner, so the frame data is built first and destroyed
        // only after the animation.
        spinner.Pics(spinnerFrames.data());
        spinner.Rate(1);
        animText.Text("Click an animation to pause or resume it.");
        animations.Title("Animations");
        animations.Horiz();
        animations.Add(logoAnim);
        animations.Add(spinner);
        animations.Add(animText);

        page.Add(columns);
        page.Add(animations);
    }

    // The canvas's pixmap exists from its creation on.
    void Created() override
    {
        // Colour components are 16-bit; the results are kept as ints for Foreground.
        ink = static_cast<int>(canvas.AllocColor(0x1c00, 0x4f00, 0xa000));
        axis = static_cast<int>(canvas.AllocColor(0xb000, 0xb800, 0xc400));
        paper = static_cast<int>(canvas.col_white());
        // Colours are set before the first drawing: three waves.
        wavesLink.Set(3);
    }

private:
    static constexpr int kCanvasWidth = 280, kCanvasHeight = 150;

    void drawWaves(int n)
    {
        // Before creation there is no pixmap to draw on, so calls from the link then do nothing.
        if (!canvas.pixmap())
            return;
        canvas.Foreground(paper);
        canvas.Clear();
        canvas.Foreground(axis);
        const int mid = kCanvasHeight / 2;
        canvas.Line(0, mid, kCanvasWidth - 1, mid);
        // Ticks every 280 / 8 = 35 pixels, at x = 0, 35, up to 245.
        for (int x = 0; x < kCanvasWidth; x += kCanvasWidth / 8)
            canvas.Line(x, mid - 3, x, mid + 3);
        canvas.Foreground(ink);
        // 75 - 12 = 63 pixels, leaving a 12-pixel margin above and below.
        const double amplitude = mid - 12;
        int lastY = mid;
        for (int x = 0; x < kCanvasWidth; x++) {
            // n whole periods fit the width, and the sign is inverted because y grows downward:
            // for n = 1 at x = 70 the sine is 1 and y is 75 - 63 = 12.
            const int y = mid - static_cast<int>(std::lround(amplitude * std::sin(x * 2 * kPi * n / kCanvasWidth)));
            // Each point is joined to the one before it, so the curve has no gaps where it is
            // steep.
            if (x > 0)
                canvas.Line(x - 1, lastY, x, y);
            lastY = y;
        }
        char caption[32];
        snprintf(caption, sizeof caption, "%d wave%s", n, n == 1 ? "" : "s");
        // The baseline sits the font's ascent plus 4 pixels from the top, so the caption's tops
        // are 4 pixels down.
        canvas.DrawString(6, canvas.FontAscent() + 4, caption);
        canvas.Draw();
    }

    graphic canvas;
    slider waves;
    gfx_xpm logo;
    gfx_dir folder;
    gfx_file file;
    gfx_command command;
    image logoImage;
    preview folderImage, fileImage, commandImage;
    text imageText;
    ketrelanim logoAnim;
    spinner_frames spinnerFrames;
    anim spinner;
    text animText;
    group icons, columns;
    bordergroup canvasFrame, images, animations;
    message wavesLink;
    int ink = 0, axis = 0, paper = 0;
};

/* ---- pop-up window and pop-up button ---- */

const char *const kFamilies[] = {"Serif", "Sans", "Mono", nullptr};

// Two pop-ups: a pop-up button that opens a settings window and reports when Done closes it, and a
// pop-up window the page opens itself from another button.
class popups_page : public demo_page {
public:
    popups_page()
    {
        size.Horiz();
        size.MinValue(6);
        size.MaxValue(48);
        size.Value(12);
        heavy.Text("_Bold");
        family.Items(kFamilies);
        family.Horiz();
        family.Selected(1);
        done.Text("_Done");
        settings.Add(size, "Size:");
        settings.Add(heavy);
        settings.Add(family);
        settings.Add(settingsRoom);
        settings.Add(done);

        fontHelp.AutoFormat();
        fontHelp.Text("A pop-up button opens a window of further settings. "
                      "Its callback runs when Done closes the window.");
        fontButton.Text("_Font...");
        fontButton.Apply(&settings, "Font", 20);
        // Done closes the settings window, and that close is what reports to fontChosen.
        fontButton.CloseGadget(done);
        fontButton.OpenCallback(this, static_cast<void (callable::*)()>(&popups_page::fontOpening));
        onReport(fontButton, this, &popups_page::fontChosen);
        fontText.Text("Font:");
        fontText.Output("(not chosen yet)");
        buttonFrame.Title("Pop-up button");
        buttonFrame.Add(fontHelp);
        buttonFrame.Add(fontButton);
        buttonFrame.Add(fontText);
        buttonFrame.Add(buttonRoom);

        noteText.AutoFormat();
        noteText.Text("A pop-up window holds any gadget and stays above the others while it is open. "
                      "Drag its title bar to move it; mouse button 3 there offers the unblocking mode.");
        closeNote.Text("_Close");
        noteContent.Add(noteText);
        noteContent.Add(closeNote);
        note.Apply(noteContent);
        note.Title("Note");
        // The note's own Close button closes it and reports to noteClosed.
        note.CloseGadget(closeNote);
        onReport(note, this, &popups_page::noteClosed);

        noteHelp.AutoFormat();
        noteHelp.Text("A pop-up window the program opens itself, here zooming out of the button.");
        noteButton.Text("Show _note");
        noteButton.Name("show_note");
        noteButton.ID(kReported);
        onReport(noteButton, this, &popups_page::openNote);
        noteInfo.Text("Note:");
        noteInfo.Output("closed");
        windowFrame.Title("Pop-up window");
        windowFrame.Add(noteHelp);
        windowFrame.Add(noteButton);
        windowFrame.Add(noteInfo);
        windowFrame.Add(windowRoom);

        page.Horiz();
        page.Add(buttonFrame);
        page.Add(windowFrame);
    }

    void Created() override
    {
        // The parent must be set before the note is created, and both only once the page exists.
        note.ParentClass(&page);
        note.Create();
    }

    bool TourWindow(bool open) override
    {
        if (open)
            openNote(nullptr, 0);
        else
            note.Close();
        return true;
    }

private:
    void fontOpening() { fontText.Output("(choosing...)"); }

    // The settings are read straight from their gadgets; the defaults give "Sans 12".
    void fontChosen(gadget *, int)
    {
        char line[80];
        snprintf(line, sizeof line, "%s %d%s", kFamilies[family.Selected()], size.Value(),
                 heavy.State() ? " bold" : "");
        fontText.Output(line);
    }

    void openNote(gadget *, int)
    {
        int x = 0, y = 0;
        // The button's position on the root window places the note just below it, and the button's
        // rectangle is where the opening starts from.
        GetPositionOnRoot(noteButton.display(), noteButton.gg_win(), x, y);
        note.Open(x, y + noteButton.gg_height(), 20, x, y, noteButton.gg_width(), noteButton.gg_height());
        // Counts every opening, whether from the button or from TourWindow.
        opened++;
        char line[40];
        snprintf(line, sizeof line, "open (%d time%s)", opened, opened == 1 ? "" : "s");
        noteInfo.Output(line);
    }

    void noteClosed(gadget *, int) { noteInfo.Output("closed with its Close button"); }

    slider size;
    checkbox heavy;
    mxknob family;
    fbutton done;
    spacer settingsRoom;
    group settings;
    text fontHelp;
    popbutton fontButton;
    output fontText;
    spacer buttonRoom;
    text noteText;
    fbutton closeNote;
    group noteContent;
    gpopup note;
    text noteHelp;
    button noteButton;
    output noteInfo;
    spacer windowRoom;
    bordergroup buttonFrame, windowFrame;
    int opened = 0;
};

/* ---- graphic buttons and the chooser ---- */

const char *const kPictures[] = {"Arrow", "Knob", "Check box", ">Icons/Folder", ">Icons/File", ">Icons/Command",
                                 "Logo", nullptr};

// Graphic push buttons change a counter, a radio group of graphic toggles turns an arrow, and a
// chooser swaps the picture shown in a preview.
class graphic_buttons_page : public demo_page {
public:
    graphic_buttons_page() : left(ARROW_LEFT), right(ARROW_RIGHT), logo(Ketrel_logo), picture(56)
    {
        less.Object(left);
        // Ticks while held make the arrows count on, as the text below says.
        less.SendTicks();
        // Lets lockCounter lock and unlock these two buttons.
        less.UseLocked();
        less.Symmetric();
        more.Object(right);
        more.SendTicks();
        more.UseLocked();
        more.Symmetric();
        reset.Object(logo);
        reset.UseLimit();
        reset.Name("reset");
        reset.ID(kReported);
        counter.Text("Count:");
        counter.Weight(600);
        counterRow.Horiz();
        counterRow.Add(less);
        counterRow.Add(counter);
        counterRow.Add(more);
        counterRow.Add(reset);
        pushText.AutoFormat();
        pushText.Text("Hold an arrow to count on; the logo sets the count back to 0.");
        push.Title("Graphic push buttons");
        push.Add(counterRow);
        push.Add(pushText);
        push.Add(pushRoom);
        onReport(less, this, &graphic_buttons_page::count);
        onReport(more, this, &graphic_buttons_page::count);
        onReport(reset, this, &graphic_buttons_page::count);

        // The items are in the order of the directions, so the chosen item
        // is the direction.
        for (int d = ARROW_UP; d <= ARROW_RIGHT; d++) {
            // faces, directions and items are indexed by the direction value itself, so the values
            // ARROW_UP to ARROW_RIGHT must lie in 0 to 3; items[4] ends the list.
            faces[d].Direction(d);
            directions[d].Object(faces[d]);
            directions[d].Symmetric();
            items[d] = &directions[d];
        }
        items[4] = nullptr;
        direction.Items(items);
        direction.Horiz();
        direction.Selected(ARROW_RIGHT);
        lockFace.Adjust(5);
        lockFace.Text("_Lock the arrows");
        lock.Object(lockFace);
        lockText.AutoFormat();
        lockText.Text("A radio group of graphic toggles turns the arrow of the chooser's picture.");
        toggles.Title("Graphic toggles");
        toggles.Add(direction);
        toggles.Add(lock);
        toggles.Add(lockText);
        toggles.Add(togglesRoom);
        onReport(direction, this, &graphic_buttons_page::turn);
        onReport(lock, this, &graphic_buttons_page::lockCounter);

        columns.Horiz();
        columns.Add(push);
        columns.Add(toggles);

        // The order of kPictures must match objects in choose, index for index.
        chooser.Items(const_cast<char **>(kPictures));
        chooser.Name("picture");
        chooser.ID(kReported);
        onReport(chooser, this, &graphic_buttons_page::choose);
        arrow.Direction(ARROW_RIGHT);
        picture.Object(arrow);
        chooserFrame.Title("Chooser");
        chooserFrame.Horiz();
        chooserFrame.Center();
        chooserFrame.Add(chooser, "Picture:");
        chooserFrame.Add(picture);

        page.Add(columns);
        page.Add(chooserFrame);
        // A null gadget falls to the reset case, so the counter starts at "0".
        count(nullptr, 0);
    }

private:
    void count(gadget *g, int)
    {
        // The reset button and a null gadget both set the count to 0.
        if (g == &less)
            value--;
        else if (g == &more)
            value++;
        else
            value = 0;
        char line[20];
        snprintf(line, sizeof line, "%d", value);
        counter.Output(line);
    }

    void turn(gadget *, int)
    {
        arrow.Direction(direction.Selected());
        // Item 0 is Arrow, so the chooser agrees with the picture now shown.
        chooser.Selected(0);
        picture.Object(arrow);
    }

    void lockCounter(gadget *, int)
    {
        if (lock.State()) {
            less.Lock();
            more.Lock();
        } else {
            less.Unlock();
            more.Unlock();
        }
    }

    void choose(gadget *, int)
    {
        // Same order as kPictures: Arrow, Knob, Check box, Folder, File, Command, Logo.
        gfx_object *objects[] = {&arrow, &knob, &check, &folder, &file, &command, &logo};
        picture.Object(objects[chooser.Selected()]);
    }

    gfx_arrow left, right;
    gfx_xpm logo;
    go_button less, more, reset;
    output counter;
    text pushText;
    spacer pushRoom;
    gfx_arrow faces[4];
    go_selbutton directions[4];
    selgadget *items[5];
    mxgadget direction;
    gfx_text lockFace;
    go_selbutton lock;
    text lockText;
    spacer togglesRoom;
    gfx_arrow arrow;
    gfx_knob knob;
    gfx_checkbox check;
    gfx_dir folder;
    gfx_file file;
    gfx_command command;
    choice chooser;
    preview picture;
    group counterRow, columns;
    bordergroup push, toggles, chooserFrame;
    int value = 0;
};

/* ---- the built-in graphics ---- */

// Draws every built-in graphic in its normal look above its selected or
// locked look, on an etched field.
class showcase : public gadget, public Ddraw {
public:
    // Ddraw is given this gadget, which the gfx objects then draw into.
    showcase() : Ddraw(this), logo(Ketrel_logo), right(ARROW_RIGHT), down(ARROW_DOWN) { Name("showcase"); }

    void Looks(bool selected)
    {
        showSelected = selected;
        // Without a window there is nothing to redraw; the next expose uses the new look.
        if (gg_win())
            GExpose(nullptr);
    }
    void GSetLimits() override
    {
        // Eight cells of 56 pixels side by side, two rows high, plus margins: 464 by 128.
        minwidth = 8 * kCell + 2 * kMargin;
        minheight = 2 * kCell + 2 * kMargin;
        gadget::GSetLimits();
    }
    int Create() override
    {
        Background(col_background());
        BorderSize(2);
        return gadget::Create();
    }
    void GExpose(XEvent *) override
    {
        borderEmbossFill(this, 0, 0, gg_width(), gg_height());
        gfx_object *items[] = {&knob, &right, &down, &check, &folder, &file, &command, &logo};
        // The grid is centred in the gadget; each graphic is drawn 4 pixels inside its cell, 48
        // pixels square.
        int x = (gg_width() - 8 * kCell) / 2, y = (gg_height() - 2 * kCell) / 2;
        for (gfx_object *item : items) {
            item->draw_normal(this, x + 4, y + 4, kCell - 8, kCell - 8);
            if (showSelected)
                item->draw_selected(this, x + 4, y + kCell + 4, kCell - 8, kCell - 8);
            else
                item->draw_locked(this, x + 4, y + kCell + 4, kCell - 8, kCell - 8);
            x += kCell;
        }
    }

private:
    bool showSelected = true;
    static constexpr int kCell = 56, kMargin = 8;
    gfx_knob knob;
    gfx_xpm logo;
    gfx_arrow right, down;
    gfx_checkbox check;
    gfx_dir folder;
    gfx_file file;
    gfx_command command;
};

// The id under which the popup's radio group is added and read back.
enum { LOOKS = 1 };
const char *const kLooks[] = {"Selected looks", "Locked looks", nullptr};

class graphics_page : public demo_page {
public:
    graphics_page()
    {
        frame.Title("Built-in graphics");
        frame.Add(show);
        explanation.AutoFormat();
        explanation.Weight(10);
        explanation.Text("Top row: the normal look.  Bottom row: the selected or the locked look; "
                         "choose with the buttons or with mouse button 3 on the graphics.");
        selectedLooks.Text("_Selected looks");
        selectedLooks.Name("selected_looks");
        selectedLooks.ID(kReported);
        lockedLooks.Text("_Locked looks");
        lockedLooks.Name("locked_looks");
        lockedLooks.ID(kReported);
        buttons.Horiz();
        buttons.DialogMode();
        buttons.Add(selectedLooks);
        buttons.Add(lockedLooks);
        onReport(selectedLooks, this, &graphics_page::looksChosen);
        onReport(lockedLooks, this, &graphics_page::looksChosen);

        looks.Name("looks");
        looks.ID(kReported);
        looks.AddHeadline("Showcase");
        looks.AddMX(kLooks, nullptr, LOOKS);
        show.ContextPopup(&looks);
        onReport(looks, this, &graphics_page::looksChosen);

        page.Add(frame);
        page.Add(explanation);
        page.Add(buttons);
        page.Add(room);
    }

private:
    // The buttons and the popup can both change the look; whichever reports, the popup's group is
    // set to match, so the two stay in step.
    void looksChosen(gadget *g, int)
    {
        bool selected;
        if (g == &looks)
            selected = looks.Selected(LOOKS) == 0;
        else
            selected = g == &selectedLooks;
        looks.Selected(LOOKS, selected ? 0 : 1);
        show.Looks(selected);
    }

    showcase show;
    popup looks;
    text explanation;
    fbutton selectedLooks, lockedLooks;
    spacer room;
    bordergroup frame;
    group buttons;
};

}  // namespace

// Each builder makes a fresh page; demo.cpp's page table lists them.
std::unique_ptr<demo_page> togglesPage() { return std::make_unique<toggles_page>(); }
std::unique_ptr<demo_page> fieldsPage() { return std::make_unique<fields_page>(); }
std::unique_ptr<demo_page> slidersPage() { return std::make_unique<sliders_page>(); }
std::unique_ptr<demo_page> indicatorsPage() { return std::make_unique<indicators_page>(); }
std::unique_ptr<demo_page> picturesPage() { return std::make_unique<pictures_page>(); }
std::unique_ptr<demo_page> popupsPage() { return std::make_unique<popups_page>(); }
std::unique_ptr<demo_page> graphicButtonsPage() { return std::make_unique<graphic_buttons_page>(); }
std::unique_ptr<demo_page> graphicsPage() { return std::make_unique<graphics_page>(); }
