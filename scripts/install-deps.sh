#!/bin/sh
# Installs the Debian packages that building, testing and the demo need.
# Cheap when everything is present: only missing packages are fetched.
set -eu

PACKAGES="g++ cmake pkg-config make libx11-dev libxext-dev libxpm-dev libxtst-dev libxfixes-dev \
googletest libgtest-dev xvfb xauth xfonts-base xfonts-75dpi xfonts-100dpi \
x11-utils x11-apps xclip xsel xdotool imagemagick twm icewm libncurses-dev"

missing=""
for p in $PACKAGES; do
    if ! dpkg -s "$p" 2>/dev/null | grep -q '^Status: install ok installed'; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages:$missing (run as root to install them)" >&2
    exit 1
fi
echo "installing:$missing"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
# shellcheck disable=SC2086
apt-get install -y -q --no-install-recommends $missing
