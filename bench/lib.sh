# What the benchmarks share: pages on ten local sites, a virtual display, timing by window
# titles, and the memory of a process with every process it started.
# Sourced by bench/startup.sh and bench/compatibility.sh, from the project's root.

serve_pages() {  # $1: a name; sets work and port: p1…p10.html, r1…r10.html on 127.0.0.1…10
  work=$(mktemp -d "/tmp/skr-$1-XXXXXX")
  trap 'kill $(jobs -p) 2>/dev/null || true; sleep 0.5; rm -rf "$work"' EXIT
  mkdir -p "$work/www"
  filler=$(printf '内容 %.0s' $(seq 1 200))
  for i in $(seq 1 10); do
    printf '<!DOCTYPE html><html><head><meta charset="utf-8"><title>测速页面%s</title></head><body><h1>测速页面 %s</h1><p>%s</p></body></html>' \
      "$i" "$i" "$filler" > "$work/www/p$i.html"
    # A reopened tab may show the title it had before it loads; this page's title says when this
    # load ended, so that only the page itself counts.
    printf '<!DOCTYPE html><html><head><meta charset="utf-8"><title>恢复页面%s</title><script>addEventListener("load", function () { document.title = "已载入%s·" + Date.now(); });</script></head><body><h1>恢复页面 %s</h1><p>%s</p></body></html>' \
      "$i" "$i" "$i" "$filler" > "$work/www/r$i.html"
  done
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  for i in $(seq 1 10); do
    python3 -m http.server "$port" --bind "127.0.0.$i" --directory "$work/www" >/dev/null 2>&1 &
  done
}

start_display() {  # a virtual X server of its own; sets DISPLAY
  display=:$((100 + RANDOM % 400))
  Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  sleep 1
  export DISPLAY=$display
}

now_ms() { date +%s%3N; }
wait_title() {  # $1: a window's whole title, $2: the start; prints the milliseconds it took
  local limit=$(( $(now_ms) + 60000 ))
  until xwininfo -root -tree 2>/dev/null | grep -qF "\"$1\""; do
    [ "$(now_ms)" -lt "$limit" ] || { echo "timeout"; return 0; }
    sleep 0.005
  done
  echo $(( $(now_ms) - $2 ))
}
tree_pids() {  # a process and all its descendants
  local pids="$1" next
  while [ -n "$pids" ]; do
    echo $pids; next=""
    for p in $pids; do next="$next $(cat /proc/$p/task/*/children 2>/dev/null)"; done
    pids=$(echo $next)
  done
}
memory() {  # prints "RSS PSS" (KiB) of a process and all its descendants
  local rss=0 pss=0 p
  for p in $(tree_pids "$1"); do
    [ -r /proc/$p/smaps_rollup ] || continue
    rss=$(( rss + $(awk '/^Rss:/{print $2}' /proc/$p/smaps_rollup) ))
    pss=$(( pss + $(awk '/^Pss:/{print $2}' /proc/$p/smaps_rollup) ))
  done
  echo "$rss $pss"
}
stop() {  # ends a browser and every process it started, and waits until they are all gone
  local pids p limit=$(( $(now_ms) + 10000 ))
  pids=$(tree_pids "$1")
  kill $pids 2>/dev/null || true
  wait "$1" 2>/dev/null || true
  for p in $pids; do
    while kill -0 "$p" 2>/dev/null && [ "$(now_ms)" -lt "$limit" ]; do sleep 0.05; done
    kill -9 "$p" 2>/dev/null || true
  done
}
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
