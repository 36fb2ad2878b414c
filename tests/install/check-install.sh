#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR and checks that a desktop finds what it looks for:
# both programs, the launcher, the icon in every hicolor size, the metainfo and the manual pages,
# and that the launcher and the metainfo pass their validators.
#   check-install.sh BUILD_DIR
set -euo pipefail
build="$1"
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR="$dest" cmake --install "$build" --prefix /usr >/dev/null
root="$dest/usr"
id=org.quellora.Quellora
fail=0
problem() { echo "FAIL: $*"; fail=1; }

for f in bin/quellora bin/quellora-cli libexec/quellora/quellora-cli-full; do
  [ -x "$root/$f" ] || problem "$f missing or not executable"
done
# The installed quellora-cli finds the helper that runs its commands that change reminders.
added=$("$root/bin/quellora-cli" --home "$dest/home" add --content installed 2>&1) || true
[ "$added" = 1 ] || problem "quellora-cli add from the installation: $added"
for f in share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
  share/man/man1/quellora.1.gz share/man/man1/quellora-cli.1.gz \
  share/icons/hicolor/scalable/apps/$id.svg; do
  [ -s "$root/$f" ] || problem "$f missing or empty"
done
for n in 16 22 24 32 48 64 128 256 512; do
  png="$root/share/icons/hicolor/${n}x${n}/apps/$id.png"
  if [ ! -s "$png" ]; then
    problem "icon ${n}x${n} missing"
  elif [ "$(identify -format '%wx%h' "$png")" != "${n}x${n}" ]; then
    problem "icon ${n}x${n} is $(identify -format '%wx%h' "$png")"
  fi
done

# The launcher's Exec and Icon must name what was installed.
desktop="$root/share/applications/$id.desktop"
if [ -f "$desktop" ]; then
  desktop-file-validate "$desktop" || problem "desktop-file-validate"
  grep -qx "Exec=quellora" "$desktop" || problem "Exec is not the installed program"
  grep -qx "Icon=$id" "$desktop" || problem "Icon is not the installed icon name"
fi
if [ -f "$root/share/metainfo/$id.metainfo.xml" ]; then
  appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" >/dev/null ||
    problem "appstreamcli validate"
fi

# Every command of the program's own help has an entry of its own in the manual page: the tag of
# a paragraph, not words run into the paragraph before it.
if [ -f "$root/share/man/man1/quellora-cli.1.gz" ]; then
  page=$(gzip -dc "$root/share/man/man1/quellora-cli.1.gz" | sed 's/\\-/-/g')
  for command in $("$root/bin/quellora-cli" help | sed -n 's/^  \([a-z-]*\).*/\1/p'); do
    awk -v c="$command" 'prev == ".TP" && $0 ~ ("^[.]B[IR]* " c "( |$)") { found = 1 }
                         { prev = $0 } END { exit !found }' <<<"$page" ||
      problem "quellora-cli.1 has no entry for the command $command"
  done
  for option in $("$root/bin/quellora-cli" help | grep -o -- '--[a-z-]*' | sort -u); do
    grep -qF -- "$option" <<<"$page" || problem "quellora-cli.1 lacks the option $option"
  done
fi
# The pages format without a warning (preconv reads their UTF-8, as man does).
for page in quellora quellora-cli; do
  if [ -f "$root/share/man/man1/$page.1.gz" ]; then
    warnings=$(gzip -dc "$root/share/man/man1/$page.1.gz" | groff -k -man -Tutf8 -ww -z 2>&1)
    [ -z "$warnings" ] || problem "$page.1 formats with warnings: $warnings"
  fi
done
exit "$fail"
