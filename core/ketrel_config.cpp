/* The end-user configuration record: its compiled defaults, the key table
 * def_o that both the start-up read and the settings dialog use, and the
 * start-up read itself, which hands the file's base colour to the colour
 * palette, and how a base colour the user gives is made to fit the
 * record's short field.  The file format and the search are config.cpp's. */
#include <ketrel/ketrel_config.h>

#include "core/resource_internal.h"

#include <cstdio>
#include <cstring>

char *prgname = nullptr;

defaultstruct defaults = {
    "",
    {
        "-*-*-*-*-*-*-10-*-*-*-*-*-*-*",
        "-*-helvetica-medium-r-*-*-11-*-*-*-*-*-*-*",
        "-*-helvetica-medium-r-*-*-10-*-*-*-*-*-*-*",
        "-*-courier-medium-r-*-*-12-*-*-*-M-*-*-*",
        "-*-helvetica-medium-r-*-*-8-*-*-*-*-*-*-*",
        "-*-helvetica-bold-r-*-*-17-*-*-*-*-*-*-*",
        "-*-helvetica-medium-r-*-*-12-*-*-*-*-*-*-*",
        "-*-helvetica-medium-r-*-*-12-*-*-*-*-*-*-*",
    },
    0,      // nopopupmove
    20,     // help_wait
    80,     // help_shown
    1,      // help_bubbles
    0,      // scroller_emboss
    0,      // slider_emboss
    0,      // scroller_buttonstogether
    700,    // doubleclickdelay
    0,      // listview_multikey
    1,      // listview_multiblockkey
    0,      // listview_multibutton
    0,      // menunewstyle
    1,      // popupline
    1,      // popuplight
    0,      // writerunresource
    1,      // intlkey
    1,      // new3D
    0,      // inputmode
};

configopts def_o[] = {
    {"T80:font_gadget", defaults.font[1]},
    {"T80:font_group", defaults.font[2]},
    {"T80:font_fixed", defaults.font[3]},
    {"T80:font_small", defaults.font[4]},
    {"T80:font_big", defaults.font[5]},
    {"T80:font_menu", defaults.font[6]},
    {"T80:font_help", defaults.font[7]},
    {"T20:basecolor", defaults.basecolor},
    {"B:nopopupmove", &defaults.nopopupmove},
    {"I:help_wait", &defaults.help_wait},
    {"I:help_shown", &defaults.help_shown},
    {"B:help_bubbles", &defaults.help_bubbles},
    {"Enormal,irix,pOS:scroller_emboss", &defaults.scroller_emboss},
    {"Enormal,irix,pOS:slider_emboss", &defaults.slider_emboss},
    {"B:scroller_buttonstogether", &defaults.scroller_buttonstogether},
    {"I:doubleclickdelay", &defaults.doubleclickdelay},
    {"Eshift,control,alt:listview_multikey", &defaults.listview_multikey},
    {"Eshift,control,alt:listview_multiblockkey", &defaults.listview_multiblockkey},
    {"Ebutton2,button3,none:listview_multibutton", &defaults.listview_multibutton},
    {"B:menunewstyle", &defaults.menunewstyle},
    {"B:popupline", &defaults.popupline},
    {"B:popuplight", &defaults.popuplight},
    {"B:writerunresource", &defaults.writerunresource},
    {"B:intlkey", &defaults.intlkey},
    {"B:new3D", &defaults.new3D},
    {"Eprogram,click,mouse:inputmode", &defaults.inputmode},
    {nullptr, nullptr},
};

namespace kt_internal {

void readGlobalConfig(const char *display)
{
    config c("load all Ketrel config");
    defaults.basecolor[0] = '\0';
    c.SetItems(def_o);
    setConfigDisplayString(&c, display);
    c.Read();
    if (defaults.basecolor[0])
        applyBaseColor(defaults.basecolor);
}

void storeBaseColor(defaultstruct &record, const char *name, Display *d)
{
    char (&field)[sizeof record.basecolor] = record.basecolor;
    name = name ? name : "";
    XColor c;
    // A cut name names another colour or none at all; the same colour in
    // hexadecimal always fits.
    if (strlen(name) >= sizeof field && d && XParseColor(d, DefaultColormap(d, DefaultScreen(d)), name, &c)) {
        snprintf(field, sizeof field, "#%02x%02x%02x", c.red >> 8, c.green >> 8, c.blue >> 8);
        return;
    }
    snprintf(field, sizeof field, "%s", name);
}

}  // namespace kt_internal

void read_global_config(Xdisplay *d)
{
    kt_internal::readGlobalConfig(d ? kt_internal::displayString(d) : nullptr);
}
