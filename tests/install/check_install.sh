#!/bin/sh
# Installs the library into a temporary prefix and uses it as an
# application would: every small example is built with the flags that
# `pkg-config --cflags --libs ketrel` gives and nothing else, then run on a
# private Xvfb until its window is first drawn.  Also checks that the
# installed headers shadow no system or application header: <menu.h> stays
# the system's and an application's own <config.h> stays its own.  A
# sanitised build's package is used the same way: its pkg-config file
# carries what the programs need.
# Usage: check_install.sh <build dir> <source dir>
set -eu
build=$1
src=$2

work=$(mktemp -d /tmp/ketrel_install.XXXXXX)
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
    true
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
pc=$(find "$prefix" -name ketrel.pc)
[ -n "$pc" ] || fail "no ketrel.pc installed"
PKG_CONFIG_PATH=$(dirname "$pc")
export PKG_CONFIG_PATH
libdir=$(pkg-config --variable=libdir ketrel)

# Clean absolute paths: no "..", no doubled slashes, the prefix itself.
for var in prefix libdir includedir; do
    value=$(pkg-config --variable=$var ketrel)
    case $value in
        "$prefix"*) ;;
        *) fail "ketrel.pc: $var=$value is not below $prefix" ;;
    esac
    case $value in
        *//*|*/../*|*/..|*/./*) fail "ketrel.pc: $var=$value is not a clean path" ;;
    esac
done
[ "$(pkg-config --variable=includedir ketrel)" = "$prefix/include" ] || fail "includedir is not <prefix>/include"
[ -f "$prefix/include/ketrel/ketrel.h" ] || fail "headers are not under <prefix>/include/ketrel"
[ -e "$libdir/libketrel.so" ] && [ -e "$libdir/libketrel.so.1" ] || fail "libketrel.so or .so.1 missing in $libdir"

flags="$(pkg-config --cflags --libs ketrel)"
echo "pkg-config --cflags --libs ketrel: $flags"

# The system's <menu.h> and the application's own <config.h> beside the
# library's headers.
mkdir "$work/app"
printf '#define APPLICATION_OWN_CONFIG 1\n' >"$work/app/config.h"
cat >"$work/app/shadow.cpp" <<'CPP'
#include <config.h>
#include <menu.h>
#include <ketrel/ketrel.h>
#ifndef APPLICATION_OWN_CONFIG
#error "<config.h> found the library's header, not the application's"
#endif
MENU *system_menu = nullptr;       // ncurses' menu type: <menu.h> is the system's
menu *library_menu = nullptr;      // the library's menu bar class
int main() { return system_menu || library_menu; }
CPP
# The library's flags come first, as they often do in a makefile.
# shellcheck disable=SC2086
g++ -std=c++17 -fsyntax-only $(pkg-config --cflags ketrel) -I"$work/app" "$work/app/shadow.cpp" ||
    fail "a system <menu.h> or an application's <config.h> is shadowed"

# Each example: built with pkg-config alone, run until it has drawn.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 \
    -fp /usr/share/fonts/X11/misc,/usr/share/fonts/X11/75dpi,/usr/share/fonts/X11/100dpi \
    3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
i=0
while [ ! -s "$work/display" ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
[ -s "$work/display" ] || fail "Xvfb did not start"
DISPLAY=":$(head -n 1 "$work/display")"
HOME=$work/home
mkdir "$HOME"
export DISPLAY HOME

status=0
for source in "$src"/examples/hello.cpp "$src"/examples/menu_window.cpp "$src"/examples/dir_list.cpp \
              "$src"/examples/editor.cpp "$src"/examples/help_window.cpp; do
    name=$(basename "$source" .cpp)
    # shellcheck disable=SC2086
    if ! g++ -std=c++17 -Wall -Wextra -o "$work/$name" "$source" $flags 2>"$work/$name.build"; then
        cat "$work/$name.build" >&2
        echo "FAIL: $name does not build with pkg-config alone" >&2
        status=1
        continue
    fi
    # A program installed outside the linker's directories finds the
    # library through LD_LIBRARY_PATH (or an rpath), as the README says.
    if ! LD_LIBRARY_PATH=$libdir KETREL_EXAMPLE_ONCE=1 timeout 120 "$work/$name" >"$work/$name.out" 2>&1; then
        cat "$work/$name.out" >&2
        echo "FAIL: $name did not run to its first drawing and end cleanly" >&2
        status=1
        continue
    fi
    echo "ok: $name built and ran"
done
exit $status
