#!/bin/sh
# What help2man reads: the program's own --help and --version, with the usage lines it wraps joined into
# the one "Usage:" line help2man takes the manual's synopsis from.
#   help2man-input.sh PROGRAM --help|--version
program=$1
shift
case "$1" in
  --help)
    "$program" --help | awk '
      /^usage:/ { sub(/^usage:/, "Usage:"); line = $0; joining = 1; next }
      joining && /^ +\[/ { sub(/^ +/, " "); line = line $0; next }
      joining { print line; joining = 0 }
      { print }
      END { if (joining) print line }' ;;
  *) exec "$program" "$@" ;;
esac
