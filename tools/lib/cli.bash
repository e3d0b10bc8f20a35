# Shared by the bash tools in tools/: the usage, the refusal of a command
# line, option values, the emulator time limit and the locks.
#
#   source "$root/tools/lib/cli.bash"   (after setting tool=NAME)
#
# tool is the name of the calling tool as it stands in tools/; its usage is
# its header comment, the comment lines after the first line of the file.

# Prints the calling tool's header comment, without its comment signs.
show_usage() {
    sed -n '2,/^[^#]/{/^#/!q; s/^# \{0,1\}//; p}' "$root/tools/$tool"
}

# Exits 64 with the one line that says what is wrong with the command line.
refuse() {
    echo "$tool: $1; see 'tools/$tool --help'" >&2
    exit 64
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

# Takes the lock build/.NAME.lock on file descriptor 9, waiting for it, so
# that the tools started at once in one clone install and build one after the
# other. It is held until the process ends or closes descriptor 9.
take_lock() {
    mkdir -p "$root/build"
    exec 9> "$root/build/.$1.lock"
    flock 9
}

# Builds targets of a preset (configuring it first where it never was) under
# the preset's lock, the output in build/TOOL-build.log; on failure, says so
# with the log's end and exits 125.
build_preset() {
    local preset="$1"
    shift
    local log="$root/build/$tool-build.log"
    (
        take_lock "$preset-build"
        { [ -f "$root/build/$preset/build.ninja" ] || cmake --preset "$preset" -S "$root"; } \
            > "$log" 2>&1 && cmake --build "$root/build/$preset" --target "$@" >> "$log" 2>&1 && exit 0
        echo "$tool: the build of the $preset preset failed; the end of build/$tool-build.log:" >&2
        tail -n 30 "$log" >&2
        exit 125
    ) || exit 125
}
