# Sourced by a script test that started the leftover guard on the channel $guard. group_reaped G,
# once it has reaped the leader of group G that it handed over: the guard hears that the group has
# ended when nothing of it runs (a zombie has ended); else it keeps the members it has seen.
group_reaped() {
  local f line fields
  for f in /proc/[0-9]*/stat; do
    read -r line <"$f" 2>/dev/null || continue
    fields=(${line##*) })
    [ "${fields[2]}" = "$1" ] && [ "${fields[0]}" != Z ] && return 0
  done
  echo "ended $1" >&"$guard"
}
