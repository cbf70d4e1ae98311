#!/usr/bin/env bash
# The guard of what a test leaves behind when it ends before its own cleanup (Ctrl+C, a time-out,
# SIGKILL, a failure on the way): the process groups it started, its frame memories in /dev/shm
# and its temporary folders. The test starts it in a process group (or session) of its own, so
# that neither a Ctrl+C at the terminal nor a kill of the test's group reaches it, with its
# standard input one end of a channel that only the test holds. It starts the watcher in the
# background and ends at once: a kill of the test's process tree does not reach the watcher
# either. The watcher reads, one a line, what it is to take care of:
#   folder PATH          the folder is removed whole          forget-folder PATH   it was removed
#   file DEV:INODE PATH  the file is removed while it is that file (stat's %d:%i) still
#   memories START       the frame memories /dev/shm/START*
#   memories-of PID [S]  the frame memories that process PID, started at S (field 22 of its
#                        /proc/PID/stat), made: /dev/shm/*-UID-PID-<16 hex>
#   group G [S]          the process group G, whose leader started at S, is ended
#   server G [S]         as group, ended after the groups (an X server, a media server)
#   members G PID:S ...  processes seen in group G once its leader had ended
#   ended G              the group has ended: its number, free again, is no longer the test's
# Without S, the start is read when the line comes. When the channel closes, the test has gone:
# the watcher ends the groups that are still the test's (SIGTERM, SIGKILL after ten seconds),
# then the servers, and removes the frame memories and the folders. What the test cleaned up
# itself is no longer there to remove.
#
# A number may be another process's by then. A group is the test's while its leader runs with
# the start recorded, or while a member that the guard saw in it runs in it still (the group's
# number stays taken while any member lives). So, while the test lives, the watcher looks every
# second at the members of each group and at the frame memories of each process whose memories
# it watches (only while that process runs with its recorded start, checked before and after). A
# frame memory is removed when it was seen so, or its process runs with the start recorded, or
# that process has gone and the memory was changed between its start and the moment it was
# found gone, and before the start of a process that has its number now.
trap '' INT HUP PIPE
# A command in the background would read from /dev/null unless it is given its input.
exec 3<&0
(
  shopt -s nullglob
  hex='[0-9a-f]'
  sixteen=$hex$hex$hex$hex$hex$hex$hex$hex$hex$hex$hex$hex$hex$hex$hex$hex
  # Microseconds between looks while the test runs; clock ticks of the start times (USER_HZ).
  period=1000000
  tick=10000
  # After the name in parentheses of /proc/PID/stat: state, parent, group, ...; the start time
  # (field 22 of the line) is word 19. A comm may hold ") ": the last one ends it. Sets state,
  # group and start; false when the process has gone.
  stat_of() {
    local line fields
    read -r line <"/proc/$1/stat" 2>/dev/null || return 1
    fields=(${line##*) })
    state=${fields[0]} group=${fields[2]} start=${fields[19]}
  }
  # Whether process $1 is the one that started at $2 (a zombie too: it holds its number still).
  same() {
    local state group start
    [ -n "$2" ] && stat_of "$1" && [ "$start" = "$2" ]
  }
  # Start time $1 (clock ticks after boot) as microseconds of the wall clock, about 10 ms either way.
  wall_of() {
    local up
    read -r up _ </proc/uptime
    up=${up/./}
    echo $((${EPOCHREALTIME/./} - up * 10000 + $1 * tick))
  }

  # The groups: their kind (group, server), their leaders' start, the members seen ("PID:S ...").
  declare -A kind=() leader=() seen=()
  # The processes whose frame memories are watched: their start, their memories seen while they
  # ran, and the moment they were found gone.
  declare -A made_by=() memories=() gone=()

  # Looks at the groups of "$@": each one still the test's has its members recorded, and ours
  # lists those with a member that runs; one that is no longer the test's is forgotten.
  ours=()
  look_at_groups() {
    local f line fields g id token confirmed
    local -A now_in=() runs=()
    ours=()
    for f in /proc/[0-9]*/stat; do
      read -r line <"$f" 2>/dev/null || continue
      fields=(${line##*) })
      g=${fields[2]}
      [ -n "${kind[$g]+set}" ] || continue
      id=${f#/proc/}
      now_in[$g]+=" ${id%/stat}:${fields[19]}"
      [ "${fields[0]}" = Z ] || runs[$g]=1
    done
    for g in "$@"; do
      [ -n "${kind[$g]+set}" ] || continue
      confirmed=""
      for token in ${now_in[$g]}; do
        if [ "$token" = "$g:${leader[$g]}" ] || [[ " ${seen[$g]} " == *" $token "* ]]; then
          confirmed=$token
          break
        fi
      done
      if [ -n "$confirmed" ]; then
        # Still there after the look: the group lived through it, so all seen were its members.
        local state group start
        if stat_of "${confirmed%:*}" && [ "$start" = "${confirmed#*:}" ] && [ "$group" = "$g" ]; then
          seen[$g]=${now_in[$g]}
          [ -n "${runs[$g]+set}" ] && ours+=("$g")
        fi
      elif ! same "$g" "${leader[$g]}"; then
        # Empty, or another group's: neither becomes the test's again.
        unset "kind[$g]" "leader[$g]" "seen[$g]"
      fi
    done
  }

  # The frame memories of process $1 in /dev/shm, in names.
  names=()
  memories_now() {
    local path
    names=()
    for path in /dev/shm/*-"$UID"-"$1"-$sixteen; do names+=("${path#/dev/shm/}"); done
  }

  # Records the frame memories of each watched process that runs with its recorded start, and
  # the moment each one that does not was found gone.
  look_at_makers() {
    local pid
    for pid in "${!made_by[@]}"; do
      [ -z "${gone[$pid]}" ] || continue
      if same "$pid" "${made_by[$pid]}"; then
        memories_now "$pid"
        same "$pid" "${made_by[$pid]}" && memories[$pid]=" ${names[*]} "
      else
        gone[$pid]=${EPOCHREALTIME/./}
      fi
    done
  }

  look() {
    [ ${#kind[@]} -eq 0 ] || look_at_groups "${!kind[@]}"
    [ ${#made_by[@]} -eq 0 ] || look_at_makers
  }

  # Ends the groups of that kind that are still the test's: SIGTERM, SIGKILL after ten seconds.
  end_them() {
    local g wanted=()
    for g in "${!kind[@]}"; do [ "${kind[$g]}" = "$1" ] && wanted+=("$g"); done
    [ ${#wanted[@]} -gt 0 ] || return 0
    look_at_groups "${wanted[@]}"
    [ ${#ours[@]} -gt 0 ] || return 0
    kill -TERM -- "${ours[@]/#/-}" 2>/dev/null
    for _ in $(seq 100); do
      sleep 0.1
      look_at_groups "${wanted[@]}"
      [ ${#ours[@]} -gt 0 ] || return 0
    done
    kill -KILL -- "${ours[@]/#/-}" 2>/dev/null
    for _ in $(seq 50); do
      sleep 0.1
      look_at_groups "${wanted[@]}"
      [ ${#ours[@]} -gt 0 ] || return 0
    done
  }

  # Removes the frame memories of process $1 that were its own.
  remove_memories_of() {
    local pid=$1 first=${made_by[$1]} state group start holder="" lowest highest changed name left=()
    [ -n "$first" ] || return 0
    memories_now "$pid"
    [ ${#names[@]} -gt 0 ] || return 0
    if same "$pid" "$first"; then
      # It runs still: every memory of its number is its own.
      left=("${names[@]/#//dev/shm/}")
      same "$pid" "$first" || left=()
    else
      # Gone: what was seen, and what changed between its start and the moment it was found
      # gone, before the start of another process that has its number now. The times are known
      # to about 10 ms: a margin of 50 ms keeps the other's.
      stat_of "$pid" && holder=$(($(wall_of "$start") - 50000))
      lowest=$(($(wall_of "$first") - 50000))
      highest=${gone[$pid]:-${EPOCHREALTIME/./}}
      while read -r changed name; do
        changed=${changed/./}
        if [[ ${memories[$pid]} == *" ${name#/dev/shm/} "* ]] ||
          { [ "$changed" -ge "$lowest" ] && [ "$changed" -le "$highest" ] &&
            { [ -z "$holder" ] || [ "$changed" -lt "$holder" ]; }; }; then
          left+=("$name")
        fi
      done < <(stat -c '%.6Z %n' -- "${names[@]/#//dev/shm/}" 2>/dev/null)
    fi
    [ ${#left[@]} -eq 0 ] || rm -f -- "${left[@]}"
  }

  folders=() starts=() files=()
  partial=""
  next=$((${EPOCHREALTIME/./} + period))
  while :; do
    if IFS= read -r -t 1 part; then
      line=$partial$part partial=""
      what=${line%% *} rest=${line#* }
      case $what in
        # An absolute path below a folder, with no step up.
        folder) [[ $rest == /*/?* && $rest != */../* && $rest != */.. ]] && folders+=("$rest") ;;
        file)
          [[ $rest =~ ^[0-9]+:[0-9]+\ (/.*/.+)$ ]] || continue
          [[ ${BASH_REMATCH[1]} != */../* && ${BASH_REMATCH[1]} != */.. ]] && files+=("$rest")
          ;;
        forget-folder)
          for i in "${!folders[@]}"; do [ "${folders[i]}" = "$rest" ] && unset "folders[i]"; done
          ;;
        # A start of a name in /dev/shm, never a path nor empty.
        memories) [[ -n $rest && $rest != */* && $rest != .* ]] && starts+=("$rest") ;;
        memories-of | group | server)
          [[ $rest =~ ^([1-9][0-9]*)( ([0-9]+))?$ ]] || continue
          id=${BASH_REMATCH[1]} first=${BASH_REMATCH[3]}
          if [ -z "$first" ]; then
            stat_of "$id" && first=$start
          fi
          if [ "$what" = memories-of ]; then
            made_by[$id]=$first
            unset "memories[$id]" "gone[$id]"
          else
            kind[$id]=$what leader[$id]=$first seen[$id]=""
          fi
          ;;
        members)
          id=${rest%% *}
          [ -n "${kind[$id]+set}" ] && [[ $rest =~ ^[0-9]+( [0-9]+:[0-9]+)+$ ]] && seen[$id]+=" ${rest#* }"
          ;;
        ended) unset "kind[$rest]" "leader[$rest]" "seen[$rest]" ;;
      esac
    elif [ $? -gt 128 ]; then
      # The time ran out, perhaps within a line.
      partial+=$part
    else
      break
    fi
    if [ "${EPOCHREALTIME/./}" -ge "$next" ]; then
      look
      next=$((${EPOCHREALTIME/./} + period))
    fi
  done
  end_them group
  end_them server
  look_at_makers
  for pid in "${!made_by[@]}"; do remove_memories_of "$pid"; done
  there=() left=()
  for entry in "${files[@]}"; do [ -e "${entry#* }" ] && there+=("${entry#* }"); done
  if [ ${#there[@]} -gt 0 ]; then
    # Those that are the same files still.
    declare -A same_file=()
    for entry in "${files[@]}"; do same_file[$entry]=1; done
    while read -r id name; do
      [ -n "${same_file[$id $name]+set}" ] && left+=("$name")
    done < <(stat -c '%d:%i %n' -- "${there[@]}" 2>/dev/null)
    [ ${#left[@]} -eq 0 ] || rm -f -- "${left[@]}"
  fi
  left=()
  for start in "${starts[@]}"; do left+=(/dev/shm/"$start"*); done
  [ ${#left[@]} -eq 0 ] || rm -f -- "${left[@]}"
  [ ${#folders[@]} -eq 0 ] || rm -rf -- "${folders[@]}"
) <&3 3<&- &
