#!/usr/bin/env bash
# RTP multicast end to end: the test media server in one private network namespace, the
# player's multicast test in another, joined by a virtual Ethernet link. Exit 77 (skipped) when
# namespaces cannot be made here (not root, or no network administration right); a failure
# instead when OV_REQUIRE_ROOT_TESTS=1 asks that no test needing root be skipped.
set -u
server=$1
tests=$2
a=ovmcA$$
b=ovmcB$$
link=ovmc$$
# When this script is killed before its cleanup (a time-out's SIGKILL runs no trap), the leftover
# guard removes its folder and ends the media server and the player's test; the programs that
# outlive a moment are started without the guard's channel, which closes when this shell ends.
exec {guard}> >(exec setsid bash "${BASH_SOURCE%/*}/../../support/leftover_guard.sh" >/dev/null 2>&1)
work=$(mktemp -d)
echo "folder $work" >&"$guard"
. "${BASH_SOURCE%/*}/../../support/leftover_guard_reaped.sh"

cleanup() {
    [ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null &&
        group_reaped "$server_pid"
    ip netns del "$a" 2>/dev/null
    ip netns del "$b" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

skip() {
    if [ "${OV_REQUIRE_ROOT_TESTS:-}" = 1 ]; then
        echo "a test that needs root did not run: $1"
        exit 1
    fi
    echo "$1: skipped"
    exit 77
}

command -v ip >/dev/null || skip "no ip command"
if ! ip netns add "$a" 2>/dev/null || ! ip netns add "$b" 2>/dev/null ||
   ! ip link add "${link}a" type veth peer name "${link}b" 2>/dev/null; then
    skip "cannot make network namespaces here"
fi
ip link set "${link}a" netns "$a"
ip link set "${link}b" netns "$b"
for side in "$a 10.77.0.1 ${link}a" "$b 10.77.0.2 ${link}b"; do
    set -- $side
    ip -n "$1" addr add "$2/24" dev "$3"
    ip -n "$1" link set "$3" up
    ip -n "$1" link set lo up
    ip -n "$1" route add 224.0.0.0/4 dev "$3"
done

out=$work/out
ip netns exec "$a" setsid "$server" --address 10.77.0.1 --width 160 --height 120 --codec raw >"$out" {guard}>&- &
server_pid=$!
echo "server $server_pid" >&"$guard"
for _ in $(seq 50); do [ -s "$out" ] && break; sleep 0.2; done
url=$(head -1 "$out")
[ -n "$url" ] || { echo "the media server did not start"; exit 1; }
address=${url#rtsp://}
address=${address%/}
log=$work/log
ip netns exec "$b" setsid env OV_MULTICAST_SERVER="$address" "$tests" \
    --gtest_filter=PlayerTest.MulticastStreamFromAnotherHost >"$log" 2>&1 {guard}>&- &
player=$!
echo "group $player" >&"$guard"
wait "$player"
group_reaped "$player"
cat "$log"
# Passed means run and passed: a skip inside the namespace would be a fault of this script.
grep -q '^\[  PASSED  \] 1 test' "$log" && ! grep -q '^\[  SKIPPED \]' "$log"
exit $?
