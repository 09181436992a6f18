#!/bin/bash
# Fails when an object of the given static libraries runs code before main:
# a program-wide value with a constructor (or an initializer that is not a
# constant) gets a static initialization function, which nm shows. Each such
# value should be made on first use or set up by start-up instead.
set -u
if [ $# -eq 0 ]; then
    echo "usage: check_static_constructors.sh LIBRARY..." >&2
    exit 2
fi
if ! command -v nm >/dev/null; then
    echo "check_static_constructors: nm is not installed (Debian package binutils)" >&2
    exit 1
fi
found=$(nm -A "$@" 2>/dev/null | grep -E ' [tT] _GLOBAL__sub_I_' | grep -v '\.cold$' |
    sed -E 's/^([^:]*):([^:]*):.*/\1: \2/')
if [ -n "$found" ]; then
    echo "objects that run code before main:"
    echo "$found"
    exit 1
fi
echo "no object of the $# libraries runs code before main"
