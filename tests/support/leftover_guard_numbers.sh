#!/usr/bin/env bash
# The leftover guard when the numbers that a test handed it are other processes' by then: run as
# the first process of a PID namespace of its own (unshare --pid --fork --mount --mount-proc), with
# a /tmp and a /dev/shm of its own, so that it may choose the number its next process gets
# (/proc/sys/kernel/ns_last_pid) and leaves nothing outside. GUARD is the guard's script; WHAT is
# "groups" or "memories". It plays a test that hands the guard what it makes, then goes; it
# prints, one a line, "<what> <how many of it live or are left>" once the guard has done its work.
set -u
what=$2
# The guard is read before the new /tmp hides it: the tree may lie below /tmp.
guard_text=$(<"$1") || exit 2
mount -t tmpfs -o mode=1777 tmpfs /tmp && mount -t tmpfs -o mode=1777 tmpfs /dev/shm || exit 2
guard=/tmp/leftover_guard.sh
printf '%s\n' "$guard_text" >"$guard" || exit 2

start_of() {
  local line fields
  read -r line <"/proc/$1/stat"
  fields=(${line##*) })
  echo "${fields[19]}"
}
# The processes of group $1 that run (a zombie has ended), as "PID:START".
members_of() {
  local f line fields
  for f in /proc/[0-9]*/stat; do
    read -r line <"$f" 2>/dev/null || continue
    fields=(${line##*) })
    [ "${fields[2]}" = "$1" ] && [ "${fields[0]}" != Z ] && echo "${f//[^0-9]/}:${fields[19]}"
  done
}
# The next process started gets number $1.
next_gets() { echo $(($1 - 1)) >/proc/sys/kernel/ns_last_pid; }
# Waits until the shell command $1 holds, ten seconds at most.
until_true() {
  for _ in $(seq 1000); do
    eval "$1" && return 0
    sleep 0.01
  done
  return 1
}
say() { echo "$1" >&"$channel"; }

# Every process started below closes its copy of the channel: the guard's end of it closes only
# when this shell lets it go.
exec {channel}> >(exec setsid bash "$guard" >/dev/null 2>&1)
starter=$!
finished=$(mktemp -d /tmp/finished-XXXXXX)
# Once its starter has ended, the guard starts no process before its channel closes: none takes
# the numbers chosen below.
until_true '! [ -e /proc/$starter ] || [ "$(cut -d" " -f3 /proc/$starter/stat 2>/dev/null)" = Z ]' || echo "guard-unstarted"

case $what in
  groups)
    # A group of the test whose leader was reaped without "ended"; its number is then another
    # group's, whose leader has gone and whose two members run.
    setsid sleep 1000 {channel}>&- &
    reused=$!
    say "group $reused $(start_of "$reused")"
    kill "$reused"
    wait "$reused"
    next_gets "$reused"
    setsid bash -c 'sleep 1001 & sleep 1002 & exit 0' {channel}>&- &
    [ $! = "$reused" ] || echo "not-reused $!"
    wait $!
    # Groups that are the test's still: one whose leader runs, and one whose leader was reaped
    # after the test told the guard its members (as the support code does before it reaps).
    setsid sleep 1003 {channel}>&- &
    running=$!
    say "group $running $(start_of "$running")"
    setsid bash -c 'sleep 1004 & sleep 1005 & exec sleep 1006' {channel}>&- &
    reaped=$!
    say "group $reaped $(start_of "$reaped")"
    until_true '[ $(members_of "$reaped" | wc -l) = 3 ]' || echo "not-started $reaped"
    kill "$reaped"
    until_true '[ $(members_of "$reaped" | wc -l) = 2 ]'
    say "members $reaped $(members_of "$reaped" | tr '\n' ' ' | sed 's/ $//')"
    wait "$reaped"
    ;;
  memories)
    # A process of the test whose frame memories the guard watches, with one made a moment
    # (more than the guard's margin) before it ended; its number is then another process's, which
    # makes a frame memory of its own and runs.
    sleep 1000 {channel}>&- &
    maker=$!
    say "memories-of $maker $(start_of "$maker")"
    : >"/dev/shm/ov-own-$UID-$maker-0123456789abcdef"
    sleep 0.2
    kill "$maker"
    wait "$maker"
    next_gets "$maker"
    bash -c ': >"/dev/shm/ov-other-$UID-$$-fedcba9876543210"; exec sleep 1000' {channel}>&- &
    [ $! = "$maker" ] || echo "not-reused $!"
    until_true '[ -e "/dev/shm/ov-other-$UID-$maker-fedcba9876543210" ]'
    # One of a process that runs at the end, made just before.
    sleep 1000 {channel}>&- &
    running=$!
    say "memories-of $running $(start_of "$running")"
    : >"/dev/shm/ov-own-$UID-$running-0123456789abcdef"
    ;;
esac

# The test goes; the guard removes the folder last.
say "folder $finished"
exec {channel}>&-
until_true '[ ! -e "$finished" ]' || until_true '[ ! -e "$finished" ]' || echo "guard-unfinished"
count() { echo "$1 $(($# - 1))"; }
case $what in
  groups)
    count other-group $(members_of "$reused")
    count running-group $(members_of "$running")
    count reaped-group $(members_of "$reaped")
    ;;
  memories)
    shopt -s nullglob
    count other-memory /dev/shm/ov-other-*
    count own-memory /dev/shm/ov-own-*
    ;;
esac
