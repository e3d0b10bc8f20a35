# shellcheck shell=bash
# The supervisor of a tool, sourced by tools/lib/cli.bash in a tool that
# no other tool started: that process runs supervise, and nothing else.
#
# A tool that no other tool started is run by a supervisor: the process that
# was started, which makes the run's folder, runs the tool's main again in a
# subshell that leads a process group of its own, and waits for it. A
# terminal's Ctrl-C (SIGINT to its foreground group) and a signal to the
# tool's process or to its group reach the supervisor alone, never a process
# that runs the tool: bash 5.2 can fail a trap that runs while it expands a
# $(...) ("unexpected EOF while looking for matching `)'", and the shell runs
# on), and the supervisor, waiting, expands none. The tools that a tool starts
# find the run's folder in VRES_RUN and run under the same supervisor, with
# no supervisor of their own.
#
# The run's folder, in TMPDIR (or /tmp), made by the first tool of the run
# that needs it, holds
#   remove     the temporary folders of the run's tools, wherever they are,
#              each listed (ended by a NUL) before it is made
#   finishing  there while a step runs that must not be cut short (a
#              release's moves into place)
# The supervisor removes the listed folders and its run's folder however the
# tool ended, and exits with the tool's status. What it says itself (none
# but its own faults) goes to standard error, where the tool's words go.
# Interrupted (SIGINT, SIGTERM, or SIGHUP where the terminal went away), it
# freezes every process below it, then looks for the marker finishing:
# where it is there, it lets them go on until it is gone or the tool has
# ended, and freezes what is left again; then it kills them all and exits
# 130 (143, 129). As nothing below it runs while it looks, no step can begin
# between its look and its kill.

# True where the process has ended, or only waits to be reaped.
#   has_ended PID
has_ended() {
    local stat
    { read -r stat < "/proc/$1/stat"; } 2> /dev/null || return 0
    stat="${stat##*) }"
    [ "${stat%% *}" = Z ]
}

# Stops every process below the supervisor (the tool's group at once, then
# each process below it one by one, until no new one turns up: one that has
# left the group, timeout's command for one), and sets frozen to them. A
# stopped process starts no other.
freeze_below() {
    local -a queue children
    local i list pid
    frozen=()
    kill -STOP -- "-$run_child" 2> /dev/null
    while :; do
        queue=("$$")
        for ((i = 0; i < ${#queue[@]}; i++)); do
            for list in /proc/"${queue[i]}"/task/*/children; do
                children=()
                { read -ra children < "$list"; } 2> /dev/null
                queue+=("${children[@]}")
            done
        done
        children=()
        for pid in "${queue[@]:1}"; do
            [[ " ${frozen[*]} " == *" $pid "* ]] || children+=("$pid")
        done
        [ ${#children[@]} -gt 0 ] || return 0
        kill -STOP "${children[@]}" 2> /dev/null
        frozen+=("${children[@]}")
    done
}

# The supervisor's trap: freezes all below it, lets what must finish finish,
# kills the rest, and ends the run with STATUS.
#   run_interrupted STATUS
run_interrupted() {
    local -a frozen=()
    local pid rounds=0
    trap '' HUP INT TERM
    # A signal just after the child started, before its number was kept.
    [ -n "$run_child" ] || run_child="${!:-}"
    if [ -n "$run_child" ]; then
        freeze_below
        if [ -e "$run_root/finishing" ]; then
            kill -CONT -- "-$run_child" "${frozen[@]}" 2> /dev/null
            while [ -e "$run_root/finishing" ] && ! has_ended "$run_child"; do sleep 0.01; done
            freeze_below
        fi
        kill -KILL -- "-$run_child" "${frozen[@]}" 2> /dev/null
        wait "$run_child" 2> /dev/null
        # Nothing is removed that a process not yet ended might still write
        # to; a process that the kernel holds in a write ends in a moment, or
        # never: two seconds at most.
        for pid in "${frozen[@]}"; do
            while ! has_ended "$pid" && [ $((rounds += 1)) -le 200 ]; do sleep 0.01; done
        done
    fi
    end_run "$1"
}

# Removes the run's temporary folders and its own, where a tool of the run
# made it, and exits with STATUS; says so where they could not be removed
# (status 1, where the tool's was 0).
#   end_run STATUS
end_run() {
    local -a listed=()
    local status="$1"
    [ -d "$run_root" ] || exit "$status"
    [ ! -f "$run_root/remove" ] || mapfile -d '' -t listed < "$run_root/remove"
    if ! rm -rf -- "${listed[@]}" "$run_root"; then
        echo "$run_tool: the run's temporary folders could not all be removed" >&2
        [ "$status" -ne 0 ] || status=1
    fi
    exit "$status"
}

# Names the run's folder (in TMPDIR, or /tmp: the first tool of the run that
# needs it makes it), runs the tool's main again as its child with the
# tool's arguments, waits for it and ends the run with its status.
#   supervise TOOL ARGUMENT...
supervise() {
    declare -g run_tool="$1" run_root="" run_child=""
    shift
    trap 'run_interrupted 129' HUP
    trap 'run_interrupted 130' INT
    trap 'run_interrupted 143' TERM
    random_name run_root "${TMPDIR:-/tmp}/vres-run."
    export VRES_RUN="$run_root"
    set -m
    (set +m; main "$@") <&0 &
    run_child=$!
    set +m
    # bash's own words of a child that a signal ended ("Killed") are not
    # the supervisor's: the tool's status says it.
    wait "$run_child" 2> /dev/null
    end_run $?
}
