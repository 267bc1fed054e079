#!/usr/bin/env bash
# Start-up and memory of the browser under Xvfb, beside Falkon (another Qt WebEngine browser, a
# Debian package) when it is installed. Pages are served on 127.0.0.1 … 127.0.0.10. Prints
# medians over RUNS starts with fresh profiles, the two browsers taking turns:
#  - launch → the page's title, one tab;
#  - PSS with one tab, and the browser's own process by mapping group (bench/smaps_groups.py);
#  - PSS with ten tabs of ten sites;
#  - a ten-tab session reopened at start, until the shown tab's page has loaded: with the
#    shipped service address (it does not resolve), a service that takes the connection and
#    never answers, and the reference service; beside Falkon reopening its ten-tab session;
#  - ten tabs loaded, then the nine in the background asleep (this part waits two minutes).
#   bash bench/startup.sh [runs]   (default 7; needs xdotool, x11-utils and openbox for Falkon)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}
bin=build/bin/Skerrow1
[ -x "$bin" ] || bash scripts/setup.sh
have_falkon=false
if command -v falkon >/dev/null && command -v openbox >/dev/null; then have_falkon=true; fi

source bench/lib.sh
serve_pages startup
# A service address that takes the connection and never answers.
silent_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 -c 'import socket, time
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", '"$silent_port"')); s.listen(64); held = []
while True: held.append(s.accept()[0])' &
service_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
build/bin/reference_service "$service_port" >/dev/null 2>&1 &
start_display

page() { echo "http://127.0.0.${3:-$2}:$port/$1$2.html"; }  # $1: p or r, $2: the page, $3: its site
profile_conf() {  # a fresh profile; $2: the service's address (default: one refused at once)
  mkdir -p "$1"
  printf 'ServiceBaseUrl = %s\nServiceAllowPlainHttp = 1\nServiceRetryPauseMs = 50\n' "${2:-http://127.0.0.1:1/}" > "$1/skerrow1.conf"
}
wait_loaded() {  # $1: the restore page's number, $2: " - <browser>", $3: the start
  local limit=$(( $(now_ms) + 60000 )) at
  while [ "$(now_ms)" -lt "$limit" ]; do
    for at in $(xwininfo -root -tree 2>/dev/null | grep -o "\"已载入$1·[0-9]*$2\"" | grep -o '·[0-9]*' | tr -d '·'); do
      [ "$at" -lt "$3" ] || { echo $(( $(now_ms) - $3 )); return 0; }
    done
    sleep 0.005
  done
  echo "timeout"
}
report_memory() {  # $1: what is measured, $2: the process
  local rss pss
  read -r rss pss < <(memory "$2")
  echo "memory $1: RSS $((rss / 1024)) MiB, PSS $((pss / 1024)) MiB ($(tree_pids "$2" | wc -w) processes)"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf " (%.2f × Falkon)", a / b }'; }

ours() {  # $1: the profile, then the browser's arguments; sets start and pid
  start=$(now_ms)
  "$bin" --profile "$@" >/dev/null 2>&1 &
  pid=$!
}
falkon_run() {  # $1: the home of a Falkon profile, then Falkon's arguments; sets start and pid
  local home="$1"; shift
  start=$(now_ms)
  env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    XDG_CACHE_HOME="$home/cache" QTWEBENGINE_DISABLE_SANDBOX=$([ "$(id -u)" -eq 0 ] && echo 1 || echo 0) \
    falkon "$@" >/dev/null 2>&1 &
  pid=$!
}
falkon_more_tabs() {  # types the addresses given into new tabs of the Falkon window in front
  local url
  xdotool search --name ' - Falkon$' windowactivate --sync >/dev/null 2>&1 || true
  for url in "$@"; do
    xdotool key ctrl+t; sleep 0.3
    xdotool type --delay 15 "$url"; sleep 0.3; xdotool key Return; sleep 0.5
  done
}

# --- Launch to the first page's title, one tab (after a launch of each that warms the caches) ---
profile_conf "$work/warm"; ours "$work/warm" "$(page p 1)"
wait_title "测速页面1 - Quillmere 1.0" "$start" >/dev/null; stop "$pid"
if $have_falkon; then
  falkon_run "$work/falkon-warm" "$(page p 1)"; wait_title "测速页面1 - Falkon" "$start" >/dev/null; stop "$pid"
fi
ours_times=(); falkon_times=(); ours_pss=0; falkon_pss=0
settle() { sync; sleep 0.5; }  # what the last run wrote on its way out is not this run's cost
for run in $(seq 1 "$runs"); do
  profile_conf "$work/first$run"
  settle
  ours "$work/first$run" "$(page p 1)"
  ours_times+=("$(wait_title "测速页面1 - Quillmere 1.0" "$start")")
  if [ "$run" -eq 1 ]; then
    sleep 3
    read -r _ ours_pss < <(memory "$pid")
    python3 bench/smaps_groups.py "$pid" "the browser's own process, one tab"
  fi
  stop "$pid"
  if $have_falkon; then
    settle
    falkon_run "$work/falkon-first$run" "$(page p 1)"
    falkon_times+=("$(wait_title "测速页面1 - Falkon" "$start")")
    if [ "$run" -eq 1 ]; then
      sleep 3
      read -r _ falkon_pss < <(memory "$pid")
      python3 bench/smaps_groups.py "$pid" "Falkon's own process, one tab"
    fi
    stop "$pid"
  fi
done
echo "runs (ms): ours ${ours_times[*]}; Falkon ${falkon_times[*]:-}"
m=$(median "${ours_times[@]}")
if $have_falkon; then
  f=$(median "${falkon_times[@]}")
  echo "first page title, one tab: ${m} ms, Falkon ${f} ms$(ratio "$m" "$f")"
  echo "PSS one tab: $((ours_pss / 1024)) MiB, Falkon $((falkon_pss / 1024)) MiB$(ratio "$ours_pss" "$falkon_pss")"
else
  echo "first page title, one tab: ${m} ms; PSS one tab: $((ours_pss / 1024)) MiB (Falkon is not installed)"
fi

# --- Ten tabs of ten sites ---
profile_conf "$work/sites"
urls=(); for i in $(seq 1 10); do urls+=("$(page p "$i")"); done
ours "$work/sites" "${urls[@]}"
wait_title "测速页面10 - Quillmere 1.0" "$start" >/dev/null
sleep 3
read -r _ ours_ten < <(memory "$pid")
report_memory "ten tabs of ten sites" "$pid"
stop "$pid"
# Tabs are typed into Falkon, which needs a window manager to give its window the keys; none
# runs while starts are timed (one made some starts of either browser seconds slower, at random).
if $have_falkon; then
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
  falkon_run "$work/falkon-sites" "${urls[0]}"
  wait_title "测速页面1 - Falkon" "$start" >/dev/null
  falkon_more_tabs "${urls[@]:1}"
  wait_title "测速页面10 - Falkon" "$(now_ms)" >/dev/null
  sleep 3
  read -r _ falkon_ten < <(memory "$pid")
  report_memory "Falkon, ten tabs of ten sites" "$pid"
  echo "PSS ten tabs of ten sites: $((ours_ten / 1024)) MiB, Falkon $((falkon_ten / 1024)) MiB$(ratio "$ours_ten" "$falkon_ten")"
  stop "$pid"
fi

# --- A ten-tab session reopened at start: only the shown tab loads ---
session_profile() {  # $1: the profile, $2: the service's address (shipped when "shipped")
  if [ "$2" = shipped ]; then mkdir -p "$1"; else profile_conf "$1" "$2"; fi
  mkdir -p "$1/dat"
  cp build/bin/dat/data.dat "$1/dat/data.dat"
  for i in $(seq 1 10); do
    sqlite3 "$1/dat/data.dat" "INSERT INTO wb_page_log (url) VALUES ('$(page r "$i" 1)');"
  done
}
if $have_falkon; then  # Falkon's session: ten tabs typed in, the last one shown, then quit
  rurls=(); for i in $(seq 1 10); do rurls+=("$(page r "$i" 1)"); done
  falkon_run "$work/falkon-session" "${rurls[0]}"
  wait_loaded 1 " - Falkon" 0 >/dev/null
  falkon_more_tabs "${rurls[@]:1}"
  wait_loaded 10 " - Falkon" 0 >/dev/null
  xdotool key ctrl+q; wait "$pid" 2>/dev/null || true
  printf '\n[Web-URL-Settings]\nafterLaunch=3\n' >> "$work/falkon-session/config/falkon/profiles/default/settings.ini"
  kill "$wm"; wait "$wm" 2>/dev/null || true
fi
declare -A restore
for run in $(seq 1 "$runs"); do
  n=0
  for service in shipped "http://127.0.0.1:$silent_port/" "http://127.0.0.1:$service_port/"; do
    p="$work/session-$run-$((++n))"; session_profile "$p" "$service"
    settle
    ours "$p" --restore-session
    restore[$service]+=" $(wait_loaded 1 " - Quillmere 1.0" "$start")"
    stop "$pid"
  done
  if $have_falkon; then
    cp -a "$work/falkon-session" "$work/falkon-session$run"
    settle
    falkon_run "$work/falkon-session$run"
    restore[falkon]+=" $(wait_loaded 10 " - Falkon" "$start")"
    stop "$pid"
  fi
done
f=""; $have_falkon && { echo "runs (ms), Falkon:${restore[falkon]}"; f=$(median ${restore[falkon]}); }
for service in shipped "http://127.0.0.1:$silent_port/" "http://127.0.0.1:$service_port/"; do
  case $service in
    shipped) what="the shipped service address (does not resolve)" ;;
    *":$silent_port/") what="a service that never answers" ;;
    *) what="the reference service answering" ;;
  esac
  echo "runs (ms), $what:${restore[$service]}"
  m=$(median ${restore[$service]})
  echo "ten-tab session reopened, $what: ${m} ms to the shown page${f:+, Falkon ${f} ms$(ratio "$m" "$f")}"
done

# --- Ten tabs loaded, then the nine in the background asleep (the shortest setting, one
# minute; the sleeper looks every 30 seconds) ---
p="$work/slept"; session_profile "$p" "http://127.0.0.1:1/"
sqlite3 "$p/dat/data.dat" "INSERT INTO wb_config (cfg_key, cfg_value) VALUES (15, '1');"
ours "$p" "${urls[@]}"
wait_title "测速页面10 - Quillmere 1.0" "$start" >/dev/null
sleep 3
report_memory "ten tabs loaded" "$pid"
sleep 125
report_memory "after the nine background tabs slept" "$pid"
stop "$pid"
