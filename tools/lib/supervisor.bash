# shellcheck shell=bash
# The supervisor of a tool, sourced by tools/lib/cli.bash in a tool that
# no other tool started: that process runs supervise, and nothing else.
#
# A tool that no other tool started is run by a supervisor: the process that
# was started, which names the run's folder, runs the tool again in a bash
# of its own that leads a process group of its own, and waits for it. A
# terminal's Ctrl-C (SIGINT to its foreground group) and a signal to the
# tool's process or to its group reach the supervisor alone, never a process
# that runs the tool: bash 5.2 can fail a trap that runs while it expands a
# $(...) ("unexpected EOF while looking for matching `)'", and the shell runs
# on), and the supervisor, waiting, expands none. The tools that a tool starts
# find the run's folder in VRES_RUN and run under the same supervisor, with
# no supervisor of their own.
#
# The run's folder, in TMPDIR (or /tmp), made by the first tool of the run
# that needs it, is named vres-run.PID-START.RANDOM (the supervisor's process
# and its start, which tell it from a later process of the same number) and
# holds
#   remove     the temporary folders of the run's tools, wherever they are,
#              each listed (ended by a NUL) before it is made
#   finishing  there while a step runs that must not be cut short (a
#              release's moves into place)
# The run's processes are those below the tool's main, those of its group,
# and every process whose environment names the run's folder: VRES_RUN, or
# VRES_RUNS, the names of the runs that a process runs in, which a tool
# never unsets (tools/test unsets VRES_RUN for its tests, so that each tool
# they start supervises itself): a process that has left the group and lost
# its parent is still found. However the tool ended, the supervisor ends
# them all, removes the listed folders and its run's folder, and exits with
# the tool's status. What it says itself (none but its own faults) goes to
# standard error, where the tool's words go.
# Interrupted (SIGINT, SIGTERM, or SIGHUP where the terminal went away), it
# freezes every process of the run, then looks for the marker finishing:
# where it is there, it lets them go on until it is gone or the tool has
# ended, and freezes what is left again; then it kills them all and exits
# 130 (143, 129). As nothing of the run runs while it looks, no step can
# begin between its look and its kill. Stopped (Ctrl-Z: SIGTSTP), it stops
# every process of the run, then itself; continued (fg, bg: SIGCONT), it
# continues them.
#
# A watchdog, started before the tool's main in a process group of its own,
# reads a pipe that the supervisor alone writes: where the supervisor ends
# without ending the run (SIGKILL), the pipe closes and the watchdog ends
# the run in its place. Where both were killed, the next tool that starts
# with the same TMPDIR ends what is left of a run whose supervisor is gone
# and removes its folders.

# True where the process has ended, or only waits to be reaped.
#   has_ended PID
has_ended() {
    local stat
    { read -r stat < "/proc/$1/stat"; } 2> /dev/null || return 0
    stat="${stat##*) }"
    [ "${stat%% *}" = Z ]
}

# Sets the variable named START to when the process started (clock ticks
# since the boot, from /proc); fails where there is no such process.
#   start_of START PID
start_of() {
    local stat
    local -a fields
    { read -r stat < "/proc/$2/stat"; } 2> /dev/null || return 1
    read -ra fields <<< "${stat##*) }"
    printf -v "$1" '%s' "${fields[19]}"
}

# Stops every process of the run (see above: the tool's group at once, then
# those below its main and those whose environment names the run's folder,
# until no new one turns up), and sets frozen to them. A stopped process
# starts no other. Without run_child, those of the environment alone.
freeze_run() {
    local -a queue children
    local i list pid
    frozen=()
    [ -z "$run_child" ] || kill -STOP -- "-$run_child" 2> /dev/null
    while :; do
        queue=()
        [ -z "$run_child" ] || has_ended "$run_child" || queue=("$run_child")
        for ((i = 0; i < ${#queue[@]}; i++)); do
            for list in /proc/"${queue[i]}"/task/*/children; do
                children=()
                { read -ra children < "$list"; } 2> /dev/null
                queue+=("${children[@]}")
            done
        done
        mapfile -t -O "${#queue[@]}" queue < <(grep -lszF -e "${run_root##*/}" /proc/[0-9]*/environ)
        children=()
        for pid in "${queue[@]}"; do
            pid="${pid#/proc/}" pid="${pid%/environ}"
            [[ " $$ ${frozen[*]} " == *" $pid "* ]] || children+=("$pid")
        done
        [ ${#children[@]} -gt 0 ] || return 0
        kill -STOP "${children[@]}" 2> /dev/null
        frozen+=("${children[@]}")
    done
}

# Kills the frozen processes and the tool's group, and waits until they
# have ended: nothing is removed that a process not yet ended might still
# write to; a process that the kernel holds in a write ends in a moment, or
# never: two seconds at most.
kill_frozen() {
    local pid rounds=0
    [ -z "$run_child" ] || kill -KILL -- "-$run_child" 2> /dev/null
    [ ${#frozen[@]} -eq 0 ] || kill -KILL "${frozen[@]}" 2> /dev/null
    for pid in "${frozen[@]}"; do
        while ! has_ended "$pid" && [ $((rounds += 1)) -le 200 ]; do sleep 0.01; done
    done
}

# The supervisor's trap: freezes the run, lets what must finish finish,
# kills the rest, and ends the run with STATUS.
#   run_interrupted STATUS
run_interrupted() {
    local -a frozen=()
    trap '' HUP INT TERM TSTP
    # A signal just after the child started, before its number was kept.
    [ -n "$run_child" ] || run_child="${!:-}"
    [ "$run_child" != "$run_watchdog" ] || run_child=""
    freeze_run
    if [ -n "$run_child" ] && [ -e "$run_root/finishing" ]; then
        kill -CONT -- "-$run_child" "${frozen[@]}" 2> /dev/null
        while [ -e "$run_root/finishing" ] && ! has_ended "$run_child"; do sleep 0.01; done
        freeze_run
    fi
    # bash's own words of its child that the kill ended ("Killed") are not
    # the supervisor's, as below.
    kill_frozen 2> /dev/null
    wait "$run_child" 2> /dev/null
    end_run "$1"
}

# The supervisor's trap for SIGTSTP (Ctrl-Z): stops the run, then itself,
# so that the shell sees its job stopped; continued (SIGCONT: fg, bg), it
# continues the run.
run_stopped() {
    local -a frozen=()
    [ -n "$run_child" ] || return 0
    freeze_run
    kill -STOP "$$"
    kill -CONT -- "-$run_child" "${frozen[@]}" 2> /dev/null
    run_resumed=yes
}

# Ends what is left of the run, removes the run's temporary folders and its
# own, where a tool of the run made it, ends the watchdog and exits with
# STATUS; says so where the folders could not be removed (status 1, where
# the tool's was 0).
#   end_run STATUS
end_run() {
    local status="$1"
    local -a frozen=()
    trap '' HUP INT TERM TSTP
    freeze_run
    kill_frozen 2> /dev/null
    if ! remove_run; then
        echo "$run_tool: the run's temporary folders could not all be removed" >&2
        [ "$status" -ne 0 ] || status=1
    fi
    if [ -n "$run_watchdog" ]; then
        { kill -KILL "$run_watchdog"; wait "$run_watchdog"; } 2> /dev/null
    fi
    exit "$status"
}

# Removes the folders that the run's folder lists, and the run's folder.
remove_run() {
    local -a listed=()
    [ -d "$run_root" ] || return 0
    [ ! -f "$run_root/remove" ] || mapfile -d '' -t listed < "$run_root/remove"
    rm -rf -- "${listed[@]}" "$run_root" 2> /dev/null
}

# The watchdog, which reads the tool's main's process from the supervisor,
# then the pipe until it closes: where the supervisor ended without ending
# the run (it kills the watchdog first), it ends the run.
watch_run() {
    local -a frozen=()
    trap '' HUP INT TERM TSTP
    exec > /dev/null
    read -r run_child || run_child=""
    at_stage watching
    while read -r _; do :; done
    freeze_run
    kill_frozen
    remove_run
}

# Ends what is left of the runs in FOLDER whose supervisor has gone (both it
# and its watchdog were killed) and removes their folders.
#   sweep_runs FOLDER
sweep_runs() {
    local run_root run_child="" start
    local -a frozen
    for run_root in "$1"/vres-run.*; do
        [[ "$run_root" =~ /vres-run\.([0-9]+)-([0-9]+)\.[A-Za-z0-9]{10}$ ]] || continue
        [ -O "$run_root" ] || continue
        if start_of start "${BASH_REMATCH[1]}" && [ "$start" = "${BASH_REMATCH[2]}" ]; then continue; fi
        freeze_run
        kill_frozen
        remove_run
    done
}

# Sweeps what runs that were killed left, names the run's folder (in TMPDIR,
# or /tmp: the first tool of the run that needs it makes it), starts the
# watchdog, runs the tool again as its child with the tool's arguments,
# waits for it and ends the run with its status.
#   supervise TOOL ARGUMENT...
supervise() {
    declare -g run_tool="$1" run_root="" run_child="" run_watchdog="" run_resumed=""
    local start pipe status
    shift
    trap 'run_interrupted 129' HUP
    trap 'run_interrupted 130' INT
    trap 'run_interrupted 143' TERM
    trap 'run_stopped' TSTP
    sweep_runs "${TMPDIR:-/tmp}"
    start_of start "$$"
    random_name run_root "${TMPDIR:-/tmp}/vres-run.$$-$start."
    set -m
    coproc VRES_WATCHDOG { watch_run; }
    run_watchdog=$!
    pipe="${VRES_WATCHDOG[1]}"
    # The tool again, in a bash of its own, whose environment names the run.
    VRES_RUN="$run_root" VRES_RUNS="${VRES_RUNS:+$VRES_RUNS }${run_root##*/}" \
        "$BASH" -- "$0" "$@" <&0 {pipe}>&- &
    run_child=$!
    set +m
    echo "$run_child" >&"$pipe"
    # bash's own words of a child that a signal ended ("Killed") are not
    # the supervisor's: the tool's status says it. A wait that the trap of
    # Ctrl-Z cut short waits again.
    while :; do
        wait "$run_child" 2> /dev/null
        status=$?
        [ -n "$run_resumed" ] || break
        run_resumed=""
    done
    end_run "$status"
}
