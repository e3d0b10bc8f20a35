# Shared by the bash tools in tools/: the usage and the version, the refusal
# of a command line, option values, the machine types of the emulated PCs,
# the emulator time limit, the build folder, the locks, and the end of all
# that a tool started when it is interrupted.
#
#   root="$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)"
#   tool=NAME
#   source "$root/tools/lib/cli.bash"
#
# root is found through the tool's real path, so that a symbolic link to the
# tool (~/bin/dosrun) works. tool is the name of the calling tool as it
# stands in tools/; its usage is its header comment, the comment lines after
# the first line of the file, the first of them "Usage: tools/NAME ...".

# Prints the calling tool's header comment, without its comment signs.
show_usage() {
    sed -n '2,/^[^#]/{/^#/!q; s/^# \{0,1\}//; p}' "$root/tools/$tool"
}

# Exits 64 with the one line that says what is wrong with the command line.
refuse() {
    echo "$tool: $1; see 'tools/$tool --help'" >&2
    exit 64
}

# For the options every tool has, and every other word that starts with "-"
# (the last case of a tool's option loop): --help, -h and --version print
# and exit 0; anything else is refused.
common_option() {
    case "$1" in
    -h | --help) show_usage; exit 0 ;;
    --version) echo "tools/$tool $(head -n 1 "$root/VERSION")"; exit 0 ;;
    --help=* | --version=*) refuse "${1%%=*} takes no value" ;;
    *) refuse "unknown option ${1%%=*}" ;;
    esac
}

# Refuses an argument, for a tool that takes none.
no_arguments() {
    refuse "no arguments are taken, not '$1'"
}

# For an option that takes a value, given the rest of the command line from
# the option on ("--pc qemu ..." or "--pc=qemu ..."): sets value to the
# value and taken to the number of words it used.
option_value() {
    case "$1" in
    --*=*) value="${1#*=}"; taken=1 ;;
    *) [ $# -ge 2 ] || refuse "$1 needs a value"; value="$2"; taken=2 ;;
    esac
}

# Refuses "--flag=..." for an option that takes no value.
no_value() {
    case "$1" in --*=*) refuse "${1%%=*} takes no value" ;; esac
}

# Prints the words as a choice: "a", "a or b", "a, b or c".
either() {
    local text="$1"
    shift
    while [ $# -gt 1 ]; do text+=", $1"; shift; done
    [ $# -eq 0 ] || text+=" or $1"
    printf '%s' "$text"
}

# True when the first word is one of the others.
one_of() {
    local word="$1" choice
    shift
    for choice in "$@"; do [ "$choice" = "$word" ] && return 0; done
    return 1
}

# Sets offered to what tools/lib/machines lists for an emulated PC (dosbox,
# dosbox-x) and a setting (machine, cpu), its default first.
offered_for() {
    read -ra offered <<< "$(awk -v pc="$1" -v setting="$2" \
        '$1 == pc && $2 == setting { $1 = $2 = ""; print }' "$root/tools/lib/machines")"
}

# Refuses the value of an option unless the PC offers it for the setting:
#   check_offered PC SETTING OPTION VALUE   (check_offered dosbox machine --machine mda)
check_offered() {
    local name=DOSBox
    [ "$1" = dosbox-x ] && name=DOSBox-X
    offered_for "$1" "$2"
    one_of "$4" "${offered[@]}" ||
        refuse "$3 takes $(either "${offered[@]}") on $name, not '$4'"
}

# Sets limit to VRES_EMULATOR_TIMEOUT, a positive number of seconds, or 60
# when it is not set; refuses anything else (empty, 0, -1, abc, 1m).
emulator_time_limit() {
    limit=60
    [ -n "${VRES_EMULATOR_TIMEOUT+set}" ] || return 0
    limit="$VRES_EMULATOR_TIMEOUT"
    if ! [[ "$limit" =~ ^([0-9]+\.?[0-9]*|\.[0-9]+)$ ]] || ! [[ "$limit" =~ [1-9] ]]; then
        refuse "VRES_EMULATOR_TIMEOUT must be a positive number of seconds, not '$limit'"
    fi
}

# Sets build to the build folder: VRES_BUILD_DIR, or build/ in the source
# tree. The presets' folders go in it (dos, default, sanitize), and so do the
# npm packages (node_modules), the logs and the locks.
find_build_folder() {
    if [ -n "${VRES_BUILD_DIR+set}" ]; then
        [ -n "$VRES_BUILD_DIR" ] || refuse "VRES_BUILD_DIR must name a folder, not ''"
        build="$(realpath -m -- "$VRES_BUILD_DIR")"
    else
        build="$root/build"
    fi
}

# find_build_folder, for a tool that writes there: makes the folder where it
# is missing; one that cannot be written ends the tool with the status given,
# after one line that says so and how to build elsewhere.
use_build_folder() {
    find_build_folder
    if ! mkdir -p -- "$build" 2> /dev/null || [ ! -w "$build" ] || [ ! -x "$build" ]; then
        echo "$tool: the build folder $build cannot be written; build elsewhere with VRES_BUILD_DIR=FOLDER" >&2
        exit "$1"
    fi
}

# Takes the lock NAME.lock in the build folder on file descriptor 9,
# waiting for it, so that the tools started at once in one clone install and
# build one after the other. It is held until the process ends or closes
# descriptor 9.
take_lock() {
    exec 9> "$build/.$1.lock" && flock 9
}

# Builds targets of a preset (configuring it first where it never was) in
# the build folder, under the preset's lock, the output in TOOL-build.log
# there; on failure, says so with the log's end and exits 125.
build_preset() {
    local preset="$1"
    shift
    local log="$build/$tool-build.log"
    build_in_lock() {
        take_lock "$preset-build" || return
        { [ -f "$build/$preset/build.ninja" ] || cmake --preset "$preset" -S "$root" -B "$build/$preset"; } \
            > "$log" 2>&1 && cmake --build "$build/$preset" --target "$@" >> "$log" 2>&1
    }
    supervised build_in_lock "$@" && return 0
    echo "$tool: the build of the $preset preset failed; the end of $log:" >&2
    tail -n 30 "$log" >&2
    exit 125
}

# Each tool is one block, { ... }, that bash reads whole before it runs any
# of it: bash 5.2, running a signal's trap while it reads a script on, can
# mistake the rest of the script (a command substitution half read) and skip
# the trap itself.
#
# Interrupted (SIGINT, which Ctrl-C sends to the whole process group, or
# SIGTERM, which may reach the tool alone), a tool ends every process that it
# started and their descendants, TERM first and KILL for any still there a
# second later; its EXIT trap removes its temporary files; it exits 130 or
# 143. Its lengthy children run through "supervised": in the background,
# waited for with wait, which a signal cuts short. In the foreground, a child
# would hold back the tool's trap until it ended, and timeout's process group
# of its own never gets the terminal's SIGINT.
supervised() {
    local status
    "$@" &
    wait $!
    status=$?
    # A child that Ctrl-C ended may be reaped before the tool takes its own
    # SIGINT: a moment's pause lets the tool's trap run first, instead of a
    # message that the child failed.
    [ $status -le 128 ] || sleep 0.2
    return $status
}

# The processes below PID, a line each.
descendants_of() {
    ps -e -o pid= -o ppid= | awk -v top="$1" '
        { parent[$1] = $2 }
        END {
            n = 0; below[n++] = top
            for (i = 0; i < n; i++) for (p in parent) if (parent[p] == below[i]) below[n++] = p
            for (i = 1; i < n; i++) print below[i]
        }'
}

end_all_started() {
    local -a ended=()
    local pid round
    for round in 1 2 3 4 5 6 7 8 9 10; do
        # Each round catches what was started meanwhile, and signals again
        # what is still there (script, for one, ends on a second signal).
        for pid in $(descendants_of $$); do
            [[ " ${ended[*]} " == *" $pid "* ]] || ended+=("$pid")
        done
        [ ${#ended[@]} -gt 0 ] || return 0
        kill -TERM "${ended[@]}" 2> /dev/null
        sleep 0.05
        # What has ended, or only waits to be reaped, is done.
        # (grep reads all: under pipefail, one that quit early would leave
        # ps to die of SIGPIPE and the pipeline to fail.)
        ps -o stat= -p "$(IFS=,; echo "${ended[*]}")" | grep -v '^Z' > /dev/null || return 0
        sleep 0.05
    done
    kill -KILL "${ended[@]}" 2> /dev/null
}

interrupted() {
    trap '' INT TERM
    end_all_started
    exit "$1"
}
trap 'interrupted 130' INT
trap 'interrupted 143' TERM
