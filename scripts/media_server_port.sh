# Sourced by the scripts that start the test media server in the background.
# media_server_port OUTPUT PID: waits up to 15 s for the server's first line
# (rtsp://127.0.0.1:PORT/) in the file OUTPUT and prints PORT; prints nothing when the server
# (process PID) ended or did not say where it listens in time.
media_server_port() {
  local output=$1 pid=$2 url=""
  for _ in $(seq 1 150); do
    url=$(head -n 1 "$output")
    [ -n "$url" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  printf '%s' "$url" | sed -nE 's#^rtsp://[^/]*:([0-9]+)/.*$#\1#p'
}
