#!/usr/bin/env bash
# The compatibility engine: how soon a compatibility tab shows its page and what each such tab
# costs in memory, with this build (a sandboxed process per tab) and, when its program folder
# is given, a build whose engine ran inside the browser's process (the last one before the
# move: git worktree add /tmp/old 50b9443, then build Skerrow1 and skr_webkit there).
# Medians over RUNS starts with fresh profiles in which the ten local sites are the engine's:
#  - launch → the first tab's page title (the page opened with the browser);
#  - a new tab's address handed to the running browser → its title (a spare process is ready);
#  - PSS of the browser and all it started with 2 tabs and with 10; per extra tab.
#   bash bench/compatibility.sh [runs] [baseline program folder]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
baseline=${2:-}
[ -x build/bin/Skerrow1 ] || bash scripts/setup.sh
source bench/lib.sh
serve_pages compatibility
start_display

page() { echo "http://127.0.0.$1:$port/p$1.html"; }
profile() {  # $1: the folder, $2: the program folder whose database it starts from
  mkdir -p "$1/dat"
  cp "$2/dat/data.dat" "$1/dat/data.dat"
  printf 'ServiceBaseUrl = http://127.0.0.1:1/\nServiceAllowPlainHttp = 1\nServiceRetryPauseMs = 50\n' \
    > "$1/skerrow1.conf"
  for i in $(seq 1 10); do
    sqlite3 "$1/dat/data.dat" \
      "INSERT OR REPLACE INTO wb_domain_kernel (domain, kernel) VALUES ('127.0.0.$i:$port', 1)"
  done
}
measure() {  # $1: the program folder, $2: a name; prints one line of figures
  local folder=$1 p="$work/$2-$run" start pid first next m2 m10 rss
  profile "$p" "$folder"
  start=$(now_ms)
  "$folder/Skerrow1" --profile "$p" "$(page 1)" >/dev/null 2>&1 &
  pid=$!
  first=$(wait_title "测速页面1 - Quillmere 1.0" "$start")
  # The browser settles (its spare process, if it makes one, starts within 3 s).
  sleep 4
  start=$(now_ms)
  "$folder/Skerrow1" --profile "$p" "$(page 2)" >/dev/null 2>&1
  next=$(wait_title "测速页面2 - Quillmere 1.0" "$start")
  sleep 1
  read -r rss m2 < <(memory "$pid")
  for i in $(seq 3 10); do
    start=$(now_ms)
    "$folder/Skerrow1" --profile "$p" "$(page "$i")" >/dev/null 2>&1
    wait_title "测速页面$i - Quillmere 1.0" "$start" >/dev/null
  done
  sleep 2
  read -r rss m10 < <(memory "$pid")
  stop "$pid"
  echo "$first $next $m2 $m10"
}
report() {  # $1: the name, then lines of figures
  local name=$1; shift
  local firsts=() nexts=() m2s=() m10s=() line f n a b
  for line in "$@"; do
    read -r f n a b <<< "$line"
    firsts+=("$f"); nexts+=("$n"); m2s+=("$a"); m10s+=("$b")
  done
  local m2 m10
  m2=$(median "${m2s[@]}"); m10=$(median "${m10s[@]}")
  echo "$name: first tab $(median "${firsts[@]}") ms, new tab $(median "${nexts[@]}") ms," \
       "PSS 2 tabs $((m2 / 1024)) MiB, 10 tabs $((m10 / 1024)) MiB," \
       "per extra tab $(( (m10 - m2) / 8 / 1024 )) MiB"
}

ours=(); theirs=()
for run in $(seq 1 "$runs"); do
  ours+=("$(measure build/bin process)")
  [ -z "$baseline" ] || theirs+=("$(measure "$baseline" inprocess)")
done
report "pages in a process of their own" "${ours[@]}"
[ -z "$baseline" ] || report "pages in the browser's process" "${theirs[@]}"
