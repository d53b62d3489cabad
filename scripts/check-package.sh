#!/usr/bin/env bash
# Installs the Debian package into a scratch root (nothing of the system changes) and plays the installed
# game there, headless, from a folder with no source tree: splash, the privacy notice, Play, the loading
# scene, the gameplay scene. Its data must land in the user's data folder.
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
for f in usr/games/mendery usr/share/games/mendery/scenes/build.json usr/share/games/mendery/sounds/music.wav \
         usr/share/applications/mendery.desktop usr/share/icons/hicolor/scalable/apps/mendery.svg; do
  [ -e "$root/$f" ] || fail "the package has no /$f"
done
grep -q '^Exec=mendery$' "$root/usr/share/applications/mendery.desktop" || fail "the desktop entry does not start mendery"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$root/usr/share/applications/mendery.desktop"; fi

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
