#!/usr/bin/env bash
# Start-up and memory benchmark of the browser under Xvfb, against a page on 127.0.0.1.
# Prints the median time from launch until the window title shows the page's title (over
# RUNS fresh-profile starts), and the memory (RSS and PSS of the browser and its engine
# processes) with 1 and with 10 tabs and with ten tabs of ten sites; then a ten-tab session reopened at start (time to the
# shown tab's title, memory), and ten loaded tabs before and after the background ones slept
# (this part waits about two minutes).
#   bash bench/startup.sh [runs]   (default 7; builds first, needs x11-utils for xwininfo)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}
bin=build/bin/Skerrow1
[ -x "$bin" ] || bash scripts/setup.sh

work=$(mktemp -d /tmp/skr-startup-XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/www"
for i in $(seq 1 10); do
  printf '<!DOCTYPE html><html><head><meta charset="utf-8"><title>测速页面%s</title></head><body><h1>测速页面 %s</h1><p>%s</p></body></html>' \
    "$i" "$i" "$(printf '内容 %.0s' $(seq 1 200))" > "$work/www/p$i.html"
done
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/www" >/dev/null 2>&1 &
display=:$((100 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
sleep 1
export DISPLAY=$display

now_ms() { date +%s%3N; }
profile_conf() {  # a fresh profile whose service answers at once (nothing listens there)
  mkdir -p "$1"
  printf 'ServiceBaseUrl = http://127.0.0.1:1/\nServiceRetryPauseMs = 50\n' > "$1/skerrow1.conf"
}
wait_title() {  # waits for a window title; prints the milliseconds it took
  local title="$1" start="$2" limit=$(( $(now_ms) + 60000 ))
  until xwininfo -root -tree 2>/dev/null | grep -q "\"$title - Quillmere 1.0\""; do
    [ "$(now_ms)" -lt "$limit" ] || { echo "timeout"; return 1; }
    sleep 0.005
  done
  echo $(( $(now_ms) - start ))
}
memory() {  # RSS and PSS (KiB) of a process and all its descendants
  local pids="$1" all="" next
  while [ -n "$pids" ]; do
    all="$all $pids"; next=""
    for p in $pids; do next="$next $(cat /proc/$p/task/*/children 2>/dev/null)"; done
    pids=$(echo $next)
  done
  local rss=0 pss=0
  for p in $all; do
    [ -r /proc/$p/smaps_rollup ] || continue
    rss=$(( rss + $(awk '/^Rss:/{print $2}' /proc/$p/smaps_rollup) ))
    pss=$(( pss + $(awk '/^Pss:/{print $2}' /proc/$p/smaps_rollup) ))
  done
  echo "$rss $pss"
}

report_memory() {  # $1: what is measured, $2: the browser's process
  local rss pss
  read -r rss pss < <(memory "$2")
  echo "memory $1: RSS $((rss / 1024)) MiB, PSS $((pss / 1024)) MiB"
}
launch() {  # $1: the profile, then the browser's arguments; sets start and pid
  start=$(now_ms)
  "$bin" --profile "$@" >/dev/null 2>&1 &
  pid=$!
}

times=()
for run in $(seq 1 "$runs"); do
  profile="$work/profile$run"; profile_conf "$profile"
  launch "$profile" "http://127.0.0.1:$port/p1.html"
  t=$(wait_title "测速页面1" "$start")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  echo "run $run: ${t} ms"
  times+=("$t")
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
echo "median time to the page's title: ${median} ms"

for tabs in 1 10; do
  profile="$work/mem$tabs"; profile_conf "$profile"
  urls=(); for i in $(seq 1 "$tabs"); do urls+=("http://127.0.0.1:$port/p$i.html"); done
  launch "$profile" "${urls[@]}"
  wait_title "测速页面$tabs" "$start" >/dev/null
  sleep 3
  report_memory "with $tabs tab(s)" "$pid"
  kill "$pid"; wait "$pid" 2>/dev/null || true
done

# Ten tabs of ten sites (127.0.0.1 … 127.0.0.10): each site has a renderer of its own.
for i in $(seq 2 10); do
  python3 -m http.server "$port" --bind "127.0.0.$i" --directory "$work/www" >/dev/null 2>&1 &
done
sleep 1
profile="$work/sites"; profile_conf "$profile"
urls=(); for i in $(seq 1 10); do urls+=("http://127.0.0.$i:$port/p$i.html"); done
launch "$profile" "${urls[@]}"
wait_title "测速页面10" "$start" >/dev/null
sleep 3
report_memory "with ten tabs of ten sites" "$pid"
kill "$pid"; wait "$pid" 2>/dev/null || true

# A saved session of ten tabs reopened at start (--restore-session): only the shown tab loads.
session_profile() {  # a profile whose last session holds the ten pages; $2: tab sleep minutes
  profile_conf "$1"
  mkdir -p "$1/dat"
  cp build/bin/dat/data.dat "$1/dat/data.dat"
  for i in $(seq 1 10); do
    sqlite3 "$1/dat/data.dat" "INSERT INTO wb_page_log (url) VALUES ('http://127.0.0.1:$port/p$i.html');"
  done
  [ -z "${2:-}" ] || sqlite3 "$1/dat/data.dat" "INSERT INTO wb_config (cfg_key, cfg_value) VALUES (15, '$2');"
}
profile="$work/session"; session_profile "$profile"
launch "$profile" --restore-session
t=$(wait_title "测速页面1" "$start")
echo "ten-tab session restored: ${t} ms to the shown tab's title"
sleep 3
report_memory "with the ten-tab session restored" "$pid"
kill "$pid"; wait "$pid" 2>/dev/null || true

# Ten tabs loaded, then the nine in the background asleep (the shortest setting, one minute;
# the sleeper looks every 30 seconds).
profile="$work/slept"; session_profile "$profile" 1
urls=(); for i in $(seq 1 10); do urls+=("http://127.0.0.1:$port/p$i.html"); done
launch "$profile" "${urls[@]}"
wait_title "测速页面10" "$start" >/dev/null
sleep 3
report_memory "with ten tabs loaded" "$pid"
sleep 125
report_memory "after the nine background tabs slept" "$pid"
kill "$pid"; wait "$pid" 2>/dev/null || true

# Beside another Qt WebEngine browser, when one is installed.
if command -v qutebrowser >/dev/null; then
  for tabs in 1 10; do
    urls=(); for i in $(seq 1 "$tabs"); do urls+=("http://127.0.0.1:$port/p$i.html"); done
    qutebrowser --basedir "$work/qb$tabs" "${urls[@]}" >/dev/null 2>&1 &
    pid=$!
    sleep 15
    read -r rss pss < <(memory "$pid")
    echo "qutebrowser with $tabs tab(s): RSS $((rss / 1024)) MiB, PSS $((pss / 1024)) MiB"
    kill "$pid"; wait "$pid" 2>/dev/null || true
  done
else
  echo "no other Qt WebEngine browser installed to compare with"
fi
