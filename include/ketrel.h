/* libketrel: font-sensitive user interface classes for the X Window System.
 * Applications include this one header. */
#ifndef KETREL_H
#define KETREL_H

#include "dlist.h"
#include "strbuf.h"
#include "callable.h"
#include "callback.h"
#include "eprintf.h"
#include "Ketrel.h"
#include "resource.h"
#include "tools.h"
#include "config.h"
#include "ketrel_config.h"
#include "version.h"
#include "Xdisplay.h"
#include "Xcolors.h"
#include "Xwindows.h"
#include "key.h"
#include "KTprogram.h"
#include "win_list.h"
#include "gadget.h"
#include "Ddraw.h"
#include "helpgadget.h"
#include "gfx_object.h"
#include "gfx_builtin.h"
#include "gfx_xpm.h"
#include "message_tools.h"
#include "message.h"
#include "group.h"
#include "spacegroup.h"
#include "bordergroup.h"
#include "lefttext.h"
#include "button.h"
#include "appwindow.h"

#endif
