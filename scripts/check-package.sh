#!/usr/bin/env bash
# Checks the Debian package: lintian and appstreamcli find no error and no warning, and the installed
# program is hardened. Then installs it into a scratch root (nothing of the system changes) and plays the
# installed game there, headless, from a folder with no source tree: splash, the privacy notice, Play, the
# loading scene, the gameplay scene. Its data must land in the user's data folder.
#   scripts/check-package.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: check-package.sh BUILD_DIR}
deb=$(ls -t "$build"/mendery_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "check-package: no mendery_*.deb in $build (make package)" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
home=$scratch/home
mkdir -p "$root" "$home" "$scratch/cwd"
dpkg-deb -x "$deb" "$root"

fail() { echo "check-package: FAIL: $*" >&2; exit 1; }
for tool in lintian appstreamcli desktop-file-validate readelf; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done
for f in usr/games/mendery usr/share/games/mendery/scenes/build.json usr/share/games/mendery/sounds/music.wav \
         usr/share/applications/mendery.desktop usr/share/icons/hicolor/scalable/apps/mendery.svg \
         usr/share/icons/hicolor/48x48/apps/mendery.png usr/share/icons/hicolor/128x128/apps/mendery.png \
         usr/share/icons/hicolor/256x256/apps/mendery.png usr/share/metainfo/org.mendery.mendery.metainfo.xml \
         usr/share/man/man6/mendery.6.gz usr/share/doc/mendery/changelog.gz usr/share/doc/mendery/copyright; do
  [ -e "$root/$f" ] || fail "the package has no /$f"
done
# The level folders ship without what they are built from.
code=$(find "$root/usr/share/games/mendery/levels" \( -name '*.cpp' -o -name '*.h' -o -name tests -o -name README.md \) -print 2>/dev/null)
[ -z "$code" ] || fail "the package ships the level folders' code or tests: $code"
grep -q '^Exec=mendery$' "$root/usr/share/applications/mendery.desktop" || fail "the desktop entry does not start mendery"
desktop-file-validate "$root/usr/share/applications/mendery.desktop" || fail "desktop-file-validate rejects the desktop entry"
zgrep -q -- '--headless' "$root/usr/share/man/man6/mendery.6.gz" || fail "the manual page does not list the program's flags"

# lintian: no error, no warning. Its info and pedantic tags are shown; these stay, for these reasons:
#   arch-dep-package-has-big-usr-share: the game is one package with its art, as small games are; a
#     separate -data package would only matter to an archive building it for many architectures.
#   package-contains-documentation-outside-usr-share-doc: walkthroughs/*.txt and levels/*/walkthrough.txt are
#     scripts the game plays (mendery --headless --script /usr/share/games/mendery/levels/phone/walkthrough.txt),
#     not documentation.
#   spelling-error-in-binary: pieces of longer strings the compiler stores in chunks ("TeH", "mor", "buil").
# (--fail-on none: lintian's own status then says only whether it could run; the tags are judged here.)
lint=$(lintian --fail-on none --display-info --pedantic "$deb" 2>&1) || fail "lintian could not check $deb: $lint"
lint=$(printf '%s\n' "$lint" | grep -v '^running with root privileges' || true)
if [ -n "$lint" ]; then printf '%s\n' "$lint"; fi
if printf '%s\n' "$lint" | grep -q '^[EW]:'; then
  fail "lintian reports errors or warnings (above)"
fi

# AppStream: the metainfo with the desktop entry and the icon it names, as software centres read them.
appstream_status=0
appstream=$(appstreamcli validate-tree --no-net "$root" 2>&1) || appstream_status=$?
printf '%s\n' "$appstream"
if [ "$appstream_status" -ne 0 ] || grep -qE '^ *[EW]:' <<<"$appstream" || ! grep -q 'Validation was successful' <<<"$appstream"; then
  fail "appstreamcli validate-tree reports errors or warnings (above)"
fi

# The hardening flags of dpkg-buildflags reached the program: read-only relocations bound at start, the
# stack protector and fortified libc calls.
dyn=$(readelf --wide --dynamic --program-headers --dyn-syms "$root/usr/games/mendery")
grep -q 'GNU_RELRO' <<<"$dyn" || fail "the program has no read-only relocations (RELRO)"
grep -qE 'BIND_NOW|FLAGS_1.*NOW' <<<"$dyn" || fail "the program's symbols are not bound at start (BIND_NOW)"
grep -q '__stack_chk_fail@' <<<"$dyn" || fail "the program has no stack protector"
grep -qE '__[a-z]+_chk@' <<<"$dyn" || fail "the program calls no fortified libc function (_FORTIFY_SOURCE)"

cat >"$scratch/play.txt" <<'EOF'
wait 6.1
click Canvas/PrivacyPanel/Box/Accept
wait 1
click Canvas/Play
wait 6.5
EOF

# A folder with no assets in it, and a home of its own: the installed game finds everything by itself.
(cd "$scratch/cwd" && env -u XDG_DATA_HOME HOME="$home" "$root/usr/games/mendery" --headless --seed 1 \
  --script "$scratch/play.txt" --dump "$scratch/dump.json" --screenshot "$scratch/gameplay.png") \
  || fail "the installed game exited with $?"

grep -q '"name": "3.Gameplay"' "$scratch/dump.json" || fail "the installed game did not reach the gameplay scene: $(head -c 300 "$scratch/dump.json")"
[ -f "$home/.local/share/mendery/prefs.sqlite3" ] || fail "no preferences in the user's data folder ($home/.local/share/mendery)"
if grep -q '"level": "error"' "$scratch/dump.json"; then
  fail "the installed game logged errors: $(grep -A1 '"level": "error"' "$scratch/dump.json" | head -n 6)"
fi
[ -n "${PACKAGE_SCREENSHOT:-}" ] && cp "$scratch/gameplay.png" "$PACKAGE_SCREENSHOT"
echo "check-package: $(basename "$deb") installs and reaches the gameplay scene from /usr/games/mendery"
