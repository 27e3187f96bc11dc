#!/usr/bin/env bash
# Takes docs/screenshot.png of the real program under Xvfb, with a private settings store and a
# private PulseAudio null sink (so that no "no sound card" report covers the window).
# Needs xvfb, pulseaudio and ImageMagick's import. Run from the repository root after a build.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
WORK=$(mktemp -d /tmp/parlora-shot.XXXXXX)
trap 'kill ${PULSE_PID:-} 2>/dev/null || true; rm -rf "$WORK"' EXIT

export XDG_CONFIG_HOME=$WORK/config PULSE_RUNTIME_PATH=$WORK/pulse PULSE_STATE_PATH=$WORK/pulse
export PULSE_SERVER=unix:$WORK/native PULSE_COOKIE=$WORK/cookie
mkdir -p "$XDG_CONFIG_HOME/Parlora" "$PULSE_RUNTIME_PATH"
printf '[data]\nstartdelay=300\n' >"$XDG_CONFIG_HOME/Parlora/Parlora.conf"
pulseaudio --daemonize=no --system=no -n --exit-idle-time=-1 --use-pid-file=no \
  --load="module-native-protocol-unix socket=$WORK/native auth-anonymous=1" \
  --load="module-null-sink sink_name=shot" >"$WORK/pulse.log" 2>&1 &
PULSE_PID=$!
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null

DOC="$WORK/Willkommen bei Parlora.txt"
printf 'Parlora liest Ihnen jeden Text vor.\r\n\r\nTippen Sie einen Text ein oder öffnen Sie eine Textdatei, wählen Sie eine Stimme und drücken Sie F5. Das gesprochene Wort wird im Text markiert, und dieselbe Sprache lässt sich als WAV-Datei speichern.\r\n' |
  iconv -f utf-8 -t cp1252 >"$DOC"

xvfb-run -a -s "-screen 0 800x600x24" bash -c '
  "$0/build/parlora" "$1" & P=$!
  sleep 4
  import -window root "$2"
  kill $P' "$ROOT" "$DOC" "$WORK/root.png"
# The window sits centred on the screen: cut it out.
convert "$WORK/root.png" -trim +repage "$ROOT/docs/screenshot.png"
