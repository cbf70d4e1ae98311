#!/usr/bin/env bash
# The guard of what a test leaves behind when it ends before its own cleanup (Ctrl+C, a time-out,
# SIGKILL, a failure on the way): the process groups it started, its frame memories in /dev/shm
# and its temporary folders. The test starts it in a process group (or session) of its own, so
# that neither a Ctrl+C at the terminal nor a kill of the test's group reaches it, with its
# standard input one end of a channel that only the test holds. It starts the watcher in the
# background and ends at once: a kill of the test's process tree does not reach the watcher
# either. The watcher reads, one a line, what it is to take care of:
#   folder PATH         the folder is removed whole          forget-folder PATH   it was removed
#   memories START      the frame memories /dev/shm/START*
#   memories-of PID     the frame memories that process PID made (/dev/shm/*-UID-PID-<16 hex>)
#   group G             the process group G is ended         ended G              it has ended
#   server G            as group, ended after the groups (an X server, a media server)
# When the channel closes, the test has gone: the watcher ends the groups that are still the
# test's (SIGTERM, SIGKILL after ten seconds), then the servers, and removes the frame memories
# and the folders. What the test cleaned up itself is no longer there to remove.
trap '' INT HUP PIPE
# A command in the background would read from /dev/null unless it is given its input.
exec 3<&0
(
  shopt -s nullglob
  hex='[0-9a-f]'
  sixteen=$hex$hex$hex$hex$hex$hex$hex$hex$hex$hex$hex$hex$hex$hex$hex$hex
  # After the name in parentheses of /proc/PID/stat: state, parent, group, ...; the start time
  # (field 22 of the line) is word 19. A comm may hold ") ": the last one ends it.
  start_of() {
    local line fields
    read -r line <"/proc/$1/stat" 2>/dev/null || return 1
    fields=(${line##*) })
    echo "${fields[19]}"
  }
  # Whether a process of these groups still runs (a zombie has ended; nobody may reap the
  # test's orphans soon).
  running() {
    local f line fields g
    for f in /proc/[0-9]*/stat; do
      read -r line <"$f" 2>/dev/null || continue
      fields=(${line##*) })
      [ "${fields[0]}" = Z ] && continue
      for g in "$@"; do [ "${fields[2]}" = "$g" ] && return 0; done
    done
    return 1
  }
  # Ends these groups ("G START" each: START, the leader's start time when it was handed over,
  # empty when it had ended already). A leader of another start time means the number is another
  # group's now: its own ended long ago. SIGTERM, then SIGKILL after ten seconds.
  end_them() {
    local entry g start now ours=()
    for entry in "$@"; do
      g=${entry%% *} start=${entry#* }
      if now=$(start_of "$g"); then
        [ "$now" = "$start" ] || continue
      fi
      ours+=("$g")
    done
    [ ${#ours[@]} -gt 0 ] || return 0
    running "${ours[@]}" || return 0
    local negative=("${ours[@]/#/-}")
    kill -TERM -- "${negative[@]}" 2>/dev/null
    for _ in $(seq 100); do
      running "${ours[@]}" || return 0
      sleep 0.1
    done
    kill -KILL -- "${negative[@]}" 2>/dev/null
    for _ in $(seq 50); do
      running "${ours[@]}" || return 0
      sleep 0.1
    done
  }
  # Removes the entry equal to $2 from the array named $1.
  drop() {
    local -n list=$1
    local i
    for i in "${!list[@]}"; do [ "${list[i]}" = "$2" ] && unset "list[i]"; done
  }
  groups=() servers=() folders=() starts=() makers=()
  while IFS= read -r line; do
    what=${line%% *} rest=${line#* }
    case $what in
      # An absolute path below a folder, with no step up.
      folder) [[ $rest == /*/?* && $rest != */../* && $rest != */.. ]] && folders+=("$rest") ;;
      forget-folder) drop folders "$rest" ;;
      # A start of a name in /dev/shm, never a path nor empty.
      memories) [[ -n $rest && $rest != */* && $rest != .* ]] && starts+=("$rest") ;;
      memories-of) [[ $rest =~ ^[0-9]+$ ]] && makers+=("$rest") ;;
      group | server)
        [[ $rest =~ ^[1-9][0-9]*$ ]] || continue
        start=$(start_of "$rest") || start=""
        if [ "$what" = group ]; then groups+=("$rest $start"); else servers+=("$rest $start"); fi
        ;;
      ended)
        for i in "${!groups[@]}"; do [ "${groups[i]%% *}" = "$rest" ] && unset "groups[i]"; done
        for i in "${!servers[@]}"; do [ "${servers[i]%% *}" = "$rest" ] && unset "servers[i]"; done
        ;;
    esac
  done
  end_them "${groups[@]}"
  end_them "${servers[@]}"
  left=()
  for pid in "${makers[@]}"; do left+=(/dev/shm/*-"$UID"-"$pid"-$sixteen); done
  for start in "${starts[@]}"; do left+=(/dev/shm/"$start"*); done
  [ ${#left[@]} -eq 0 ] || rm -f -- "${left[@]}"
  [ ${#folders[@]} -eq 0 ] || rm -rf -- "${folders[@]}"
) <&3 3<&- &
