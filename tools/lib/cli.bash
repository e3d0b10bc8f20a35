# shellcheck shell=bash
# Shared by the bash tools in tools/: the usage and the version, the refusal
# of a command line, option values, the machine types of the emulated PCs,
# the emulator time limit, the build folder, the locks, the temporary
# folders, and the end of all that a tool started when it is interrupted.
#
# Every tool is functions alone, each keeping its variables local, and its
# last line calls main, which sources this file first:
#
#   main() {
#       local ...
#       # shellcheck source=lib/cli.bash
#       source "$(dirname "$(readlink -f "$0")")/lib/cli.bash" NAME "$@"
#       ...
#   }
#
#   main "$@"
#
# So bash has read the whole tool before it runs any of it: bash 5.2,
# running a signal's trap while it reads a script on, can mistake the rest of
# the script (a command substitution half read) and skip the trap itself.
#
# For the same reason the process that the user's signals reach runs none of
# the tool: bash 5.2 also fails a trap that runs while it expands a $(...)
# ("unexpected EOF while looking for matching `)'"), and the tool would end
# with 1, or run on, instead of 130 or 143. Sourced in that process, this
# file makes it the tool's supervisor (see supervise below): it starts the
# same tool again, with the same arguments, as its one child, and only
# waits; the child runs main, with no trap of its own for INT or TERM.
#
# Sourced, it sets the shell's options (below) and two names that the
# functions use: tool, NAME, the calling tool as it stands in tools/, and
# root, the source tree. The tool finds this file through its own real path
# ("$0", links followed), so that a symbolic link to the tool (~/bin/dosrun)
# works. A tool's usage is its header comment, the comment lines after the
# first line of the file, the first of them "Usage: tools/NAME ...". The
# functions hand their results back on standard output, or through the
# names of the caller's variables that they are given (printf -v, read -a:
# a name the function keeps a local of its own under would be that local).
# The one state they share is the list of temporary folders, which the EXIT
# trap reads after main has returned, and which the supervisor is told too.

# Every tool runs with unset variables as errors, and a pipeline failing
# where any of its commands fails.
set -uo pipefail

declare -gr tool="$1"
shift
declare -g root
root="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/../.." && pwd)"
declare -gr root
# The temporary folders that temporary_folder made, removed on exit.
declare -ga temporary_folders=()

# Prints the calling tool's header comment, without its comment signs, a
# {PC SETTING} in a line replaced by what tools/lib/machines offers for them
# ("{dosbox machine}": "svga_s3 (the default), ega, cga, hercules, tandy or
# pcjr"), and a line that is a {FILE} of the tree alone by the rows of that
# data file, at the line's indent; a line that grows longer than 78
# characters goes on below, aligned with the text of its option or its table
# row.
show_usage() {
    local line words indent start rest
    sed -n '2,/^[^#]/{/^#/!q; s/^# \{0,1\}//; p}' "$root/tools/$tool" |
        while IFS= read -r line; do
            if [[ "$line" =~ ^(\ *)\{([a-z0-9_-]+/[a-z0-9_/-]+)\}$ ]]; then
                table_rows "${BASH_REMATCH[1]}" "$root/${BASH_REMATCH[2]}"
                continue
            fi
            if [[ "$line" =~ ^(.*)\{([a-z-]+)\ ([a-z]+)\}(.*)$ ]]; then
                offered_for words "${BASH_REMATCH[2]}" "${BASH_REMATCH[3]}"
                words=("${words[0]} (the default)" "${words[@]:1}")
                start="${BASH_REMATCH[1]}" rest="${BASH_REMATCH[4]}"
                # The column after the option's name (or the row's first
                # word) and two spaces or more; otherwise the line's indent.
                [[ "$start" =~ ^(\ *[^ ]([^ ]|\ [^ ])*\ \ +) ]] || [[ "$start" =~ ^(\ *) ]]
                indent=${#BASH_REMATCH[1]}
                line="$(wrapped "$start" "$(either "${words[@]}")$rest" "$indent" 78)"
            fi
            printf '%s\n' "$line"
        done
}

# Prints the rows of a data file, its lines that are neither blank nor
# comments, after INDENT, each broken as show_usage breaks a line: its text
# aligned with the text after its first word.
#   table_rows INDENT FILE
table_rows() {
    local row start
    while IFS= read -r row; do
        [[ "$row" =~ ^([^#\ ][^\ ]*\ +)(.*)$ ]] || continue
        start="$1${BASH_REMATCH[1]}"
        printf '%s\n' "$(wrapped "$start" "${BASH_REMATCH[2]}" "${#start}" 78)"
    done < "$2"
}

# Sets the array named ARRAY to the first words of a data file's rows, its
# lines that are neither blank nor comments.
#   table_names ARRAY FILE
table_names() {
    mapfile -t "$1" < <(awk '!/^#/ && NF { print $1 }' "$2")
}

# Prints START and then the words of TEXT, broken at spaces into lines of at
# most WIDTH characters, those after the first indented by INDENT spaces.
#   wrapped START TEXT INDENT WIDTH
wrapped() {
    local line="$1" indent="$3" width="$4" word words
    read -ra words <<< "$2"
    for word in "${words[@]}"; do
        if [[ "$line" =~ [^\ ] ]] && [ $((${#line} + 1 + ${#word})) -gt "$width" ]; then
            printf '%s\n' "${line% }"
            printf -v line '%*s' "$indent" ""
        fi
        [[ "$line" =~ [^\ ]$ ]] && line+=" "
        line+="$word"
    done
    printf '%s' "$line"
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

# For an option that takes a value:
#   option_value VALUE TAKEN WORD...   (option_value pc taken "$@")
# given the rest of the command line from the option on ("--pc qemu ..." or
# "--pc=qemu ..."), sets the variable named VALUE to the option's value and
# the one named TAKEN to the number of words it used.
option_value() {
    case "$3" in
    --*=*) printf -v "$1" '%s' "${3#*=}"; printf -v "$2" 1 ;;
    *) [ $# -ge 4 ] || refuse "$3 needs a value"; printf -v "$1" '%s' "$4"; printf -v "$2" 2 ;;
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

# Sets the array named ARRAY to what tools/lib/machines lists for an
# emulated PC (dosbox, dosbox-x) and a setting (machine, cpu), its default
# first:
#   offered_for ARRAY PC SETTING   (offered_for types dosbox machine)
offered_for() {
    read -ra "$1" <<< "$(awk -v pc="$2" -v setting="$3" \
        '$1 == pc && $2 == setting { $1 = $2 = ""; print }' "$root/tools/lib/machines")"
}

# Refuses the value of an option unless the PC offers it for the setting:
#   check_offered PC SETTING OPTION VALUE   (check_offered dosbox machine --machine mda)
check_offered() {
    local name=DOSBox offered
    [ "$1" = dosbox-x ] && name=DOSBox-X
    offered_for offered "$1" "$2"
    one_of "$4" "${offered[@]}" ||
        refuse "$3 takes $(either "${offered[@]}") on $name, not '$4'"
}

# True for the status that timeout -k gives a command it ended at the limit:
# 124, or 137 (SIGKILL) where the command outlived the grace.
#   timed_out STATUS
timed_out() { [ "$1" -eq 124 ] || [ "$1" -eq 137 ]; }

# DOS text, CR LF, from a text file.
#   dos_text FROM TO
dos_text() { sed 's/\r$//; s/$/\r/' "$1" > "$2"; }

# Prints the batch lines of tools/lib/marked-run.bat as DOS text, its fields
# filled in: RUN (ECHO or REM), STATUS (the words before the status), the
# PROGRAM's DOS name, its TAIL and TO (">>FILE", or nothing); no label.
#   marked_run_lines RUN STATUS PROGRAM TAIL TO
marked_run_lines() {
    local line
    while IFS= read -r line; do
        [[ "$line" == "#"* ]] && continue
        line="${line//@RUN@/"$1"}"
        line="${line//@STATUS@/"$2"}"
        line="${line//@PROGRAM@/"$3"}"
        line="${line//@TAIL@/"$4"}"
        line="${line//@TO@/"$5"}"
        printf '%s\r\n' "${line//@LABEL@/}"
    done < "$root/tools/lib/marked-run.bat"
}

# A zip of everything under a folder, in sorted order, dated by
# SOURCE_DATE_EPOCH (UTC) and with fixed modes: folders 0755, files 0755
# where their owner may run them (the release's source tree's scripts),
# every other file 0644: the same bytes from the same files.
#   sorted_zip FOLDER ZIP
sorted_zip() {
    (cd "$1" && find . -mindepth 1 -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} + &&
        find . -mindepth 1 -type d -exec chmod 0755 {} + &&
        find . -mindepth 1 -type f -perm -u+x -exec chmod 0755 {} + &&
        find . -mindepth 1 -type f ! -perm -u+x -exec chmod 0644 {} + &&
        find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort | TZ=UTC zip -q -X -@ "$2")
}

# Sets the variable named LIMIT to VRES_EMULATOR_TIMEOUT, a positive number
# of seconds, or to 60 when it is not set; refuses anything else (empty, 0,
# -1, abc, 1m).
#   emulator_time_limit LIMIT
emulator_time_limit() {
    local given="${VRES_EMULATOR_TIMEOUT-60}"
    if ! [[ "$given" =~ ^([0-9]+\.?[0-9]*|\.[0-9]+)$ ]] || ! [[ "$given" =~ [1-9] ]]; then
        refuse "VRES_EMULATOR_TIMEOUT must be a positive number of seconds, not '$given'"
    fi
    printf -v "$1" '%s' "$given"
}

# Sets the variable named BUILD to the build folder: VRES_BUILD_DIR, or
# build/ in the source tree. The presets' folders go in it (dos, default,
# sanitize), and so do the npm packages (node_modules), the logs and the
# locks.
#   find_build_folder BUILD
find_build_folder() {
    if [ -n "${VRES_BUILD_DIR+set}" ]; then
        [ -n "$VRES_BUILD_DIR" ] || refuse "VRES_BUILD_DIR must name a folder, not ''"
        printf -v "$1" '%s' "$(realpath -m -- "$VRES_BUILD_DIR")"
    else
        printf -v "$1" '%s' "$root/build"
    fi
}

# find_build_folder, for a tool that writes there: makes the folder where it
# is missing; one that cannot be written ends the tool with the status given,
# after one line that says so and how to build elsewhere.
#   use_build_folder BUILD STATUS
use_build_folder() {
    local folder
    find_build_folder folder
    if ! mkdir -p -- "$folder" 2> /dev/null || [ ! -w "$folder" ] || [ ! -x "$folder" ]; then
        echo "$tool: the build folder $folder cannot be written; build elsewhere with VRES_BUILD_DIR=FOLDER" >&2
        exit "$2"
    fi
    printf -v "$1" '%s' "$folder"
}

# Takes the lock NAME.lock in the build folder on file descriptor 9,
# waiting for it, so that the tools started at once in one clone install and
# build one after the other. It is held until the process ends or closes
# descriptor 9.
#   take_lock BUILD NAME
take_lock() {
    exec 9> "$1/.$2.lock" && flock 9
}

# Prints, on standard error, MESSAGE and what the file FILE ends with, its
# last LINES lines: "MESSAGE; SHOWN:" and those lines, or "MESSAGE; EMPTY"
# where the file is empty or missing.
#   tell_with_file MESSAGE SHOWN EMPTY FILE LINES
tell_with_file() {
    if [ -s "$4" ]; then
        echo "$1; $2:" >&2
        tail -n "$5" "$4" >&2
    else
        echo "$1; $3" >&2
    fi
}

# Builds targets of a preset (configuring it first where it never was) in
# the build folder, under the preset's lock, the output in TOOL-build.log
# there; on failure, says so with the log's end and exits 125.
#   build_preset BUILD PRESET TARGET...
build_preset() {
    local build="$1" preset="$2"
    shift 2
    local log="$build/$tool-build.log"
    supervised build_in_lock "$build" "$preset" "$log" "$@" && return 0
    tell_with_file "$tool: the build of the $preset preset failed" "the end of $log" "$log is empty" "$log" 30
    exit 125
}

# The work of build_preset, in a process of its own, which holds the lock.
build_in_lock() {
    local build="$1" preset="$2" log="$3"
    shift 3
    take_lock "$build" "$preset-build" || return
    { [ -f "$build/$preset/build.ninja" ] || cmake --preset "$preset" -S "$root" -B "$build/$preset"; } \
        > "$log" 2>&1 && cmake --build "$build/$preset" --target "$@" >> "$log" 2>&1
}

# Sets the variable named FOLDER to a new folder in IN (TMPDIR, or /tmp,
# where IN is not given), named NAME (the tool's name and a dot, where NAME
# is not given) and ten random letters and digits, which is removed when the
# tool exits, interrupted or not; where none can be made, says so and exits
# with STATUS. The folder is listed for removal before it is made, as
# mktemp -d would make it (mode 0700, never one that is there already), so
# that a signal between the two leaves nothing.
#   temporary_folder FOLDER STATUS [IN [NAME]]
temporary_folder() {
    local in="${3:-${TMPDIR:-/tmp}}" name="${4:-$tool.}" made reason attempt i
    local letters=ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789
    for ((attempt = 1; attempt <= 100; attempt++)); do
        made="$in/$name"
        for ((i = 0; i < 10; i++)); do made+="${letters:SRANDOM % ${#letters}:1}"; done
        temporary_folders+=("$made")
        tell_supervisor "temporary $made"
        # mkdir's message ends with the system's reason (File name too long,
        # Permission denied): the one line says it.
        reason="$(mkdir -m 0700 -- "$made" 2>&1)" && { printf -v "$1" '%s' "$made"; return 0; }
        unset 'temporary_folders[-1]'
        # Another's folder of that name: another name.
        [ -e "$made" ] || [ -L "$made" ] || break
    done
    echo "$tool: no temporary folder can be made in $in: ${reason##*: }" >&2
    exit "$2"
}

remove_temporary_folders() {
    [ ${#temporary_folders[@]} -eq 0 ] || rm -rf -- "${temporary_folders[@]}"
}

# Interrupted (SIGINT, which Ctrl-C sends to the whole process group, or
# SIGTERM, which may reach the tool alone), a tool ends every process that it
# started and their descendants (end_all_started), removes its temporary
# folders and exits 130 or 143: its supervisor does that (see supervise
# below). The tool's own lengthy children run through "supervised": in the
# background, waited for with wait, and said nothing of in bash's own words
# when a signal ended them.
supervised() {
    "$@" &
    wait_child $!
}

# Waits for the child PID and returns its status.
#   wait_child PID
wait_child() {
    local status
    # A child that a signal ended (timeout ends itself with SIGKILL when its
    # command outlives the grace) is not reported in bash's own words: the
    # caller says what happened.
    wait "$1" 2> /dev/null
    status=$?
    # A child that failed may have failed of the signal that reached its
    # whole group (Ctrl-C: zip, for one, says it was interrupted and exits
    # 9), before the supervisor ends the tool: a moment's pause lets it,
    # instead of a message that the child failed.
    [ $status -eq 0 ] || sleep 0.2
    return $status
}

# Sets the array named ARRAY to the processes below PID, read from each
# task's list of children in /proc, without a process of its own: the tree
# may be large, and the machine loaded.
#   descendants_into ARRAY PID
descendants_into() {
    local -n below_found="$1"
    local -a below_queue=("$2") below_children
    local below_i=0 below_list
    while [ "$below_i" -lt ${#below_queue[@]} ]; do
        for below_list in /proc/"${below_queue[below_i]}"/task/*/children; do
            below_children=()
            [ ! -r "$below_list" ] || read -ra below_children < "$below_list" 2> /dev/null || :
            below_queue+=("${below_children[@]}")
        done
        below_i=$((below_i + 1))
    done
    # shellcheck disable=SC2034 # the caller's array
    below_found=("${below_queue[@]:1}")
}

# True when the process is one of the tools' own shells: a tool's child or
# its subshell, which VRES_TOOL_SUPERVISOR marks in the environment it
# started with.
#   is_tool_shell PID
is_tool_shell() {
    local -a variables=()
    mapfile -d '' -t variables < "/proc/$1/environ" 2> /dev/null || return 1
    [[ "${variables[*]}" == *VRES_TOOL_SUPERVISOR=* ]]
}

# Ends every process below this one. They are stopped first, all of them,
# until no new one turns up, so that none starts another meanwhile. The
# tool's own shells (the child and its subshells, which its environment
# marks) are then killed: a shell stopped in the middle of a fork holds
# TERM back, and would start one more process once let go on, with no
# parent below this one. Every other process is sent TERM and let go on
# (CONT) to take it, and KILL where it is still there three seconds later
# (a tool this one started, itself a supervisor, needs a moment to end what
# it started and remove its temporary folders).
end_all_started() {
    local -a ended=() found below shells=() others=()
    local pid round
    for ((round = 1; round <= 20; round++)); do
        found=()
        descendants_into below $$
        for pid in "${below[@]}"; do
            [[ " ${ended[*]} " == *" $pid "* ]] || found+=("$pid")
        done
        [ ${#found[@]} -gt 0 ] || break
        ended+=("${found[@]}")
        kill -STOP "${found[@]}" 2> /dev/null
    done
    [ ${#ended[@]} -gt 0 ] || return 0
    for pid in "${ended[@]}"; do
        if is_tool_shell "$pid"; then
            shells+=("$pid")
        else
            others+=("$pid")
        fi
    done
    [ ${#shells[@]} -eq 0 ] || kill -KILL "${shells[@]}" 2> /dev/null
    if [ ${#others[@]} -gt 0 ]; then
        kill -TERM "${others[@]}" 2> /dev/null
        kill -CONT "${others[@]}" 2> /dev/null
    fi
    for ((round = 1; round <= 30; round++)); do
        sleep 0.05
        # What has ended, or only waits to be reaped, is done.
        # (grep reads all: under pipefail, one that quit early would leave
        # ps to die of SIGPIPE and the pipeline to fail.)
        ps -o stat= -p "$(IFS=,; echo "${ended[*]}")" | grep -v '^Z' > /dev/null || return 0
        sleep 0.05
        # Signalled again: script, for one, ends on a second signal.
        [ ${#others[@]} -eq 0 ] || kill -TERM "${others[@]}" 2> /dev/null
    done
    kill -KILL "${ended[@]}" 2> /dev/null
}

# The child tells its supervisor, through descriptor 8, a pipe that the
# supervisor reads once a signal came: "temporary PATH", a path to remove
# (listed before it is made), or "finish", from which on the child is let
# finish despite a signal. Each message ends with a NUL.
#   tell_supervisor MESSAGE
tell_supervisor() {
    printf '%s\0' "$1" >&8
}

# From here on, the tool finishes what it does despite a signal, SIGTERM to
# its whole group included: its supervisor waits for it to end, then ends
# anything left and exits 130 (143). (The child ignores SIGINT from its
# start, as every background process of a script does.)
finish_despite_signals() {
    tell_supervisor finish
    trap '' INT TERM
}

# What the child has told so far, read without waiting for more: the
# pipe's one end is the supervisor's own, so that it never ends, and bash's
# read waits on in a trap whatever its -t.
told_by_child() {
    dd if=/dev/fd/8 iflag=nonblock bs=65536 count=1 status=none 2> /dev/null
}

# The supervisor's trap: reads what the child told (the paths to remove,
# whether to let it finish), lets it finish or ends it, ends all else that
# is left below, removes the paths, exits with STATUS.
#   supervisor_interrupted STATUS
supervisor_interrupted() {
    local -a paths=()
    local finish=""
    trap '' INT TERM
    # Also where the signal came before supervise silenced it.
    exec 2> /dev/null
    take_told
    if [ -z "$finish" ] && [ -n "$supervised_child" ]; then
        # The child may tell "finish" just after that read, and go on to
        # what a signal must not cut short (a release's moves into place).
        # Stopped, it takes no further step, and what it told by then is
        # read again: let finish, it goes on.
        kill -STOP "$supervised_child" 2> /dev/null
        take_told
        [ -z "$finish" ] || kill -CONT "$supervised_child" 2> /dev/null
    fi
    [ -z "$finish" ] || [ -z "$supervised_child" ] || wait "$supervised_child" 2> /dev/null
    end_all_started
    # What it told while it was let finish or ended.
    take_told
    [ ${#paths[@]} -eq 0 ] || rm -rf -- "${paths[@]}"
    exit "$1"
}

# Reads what the child told since the last read into the supervisor's paths
# (to remove) and finish (to let it finish). Each message is written whole,
# in one write.
take_told() {
    local message
    while IFS= read -r -d '' message; do
        case "$message" in
        "temporary "*) paths+=("${message#temporary }") ;;
        finish) finish=yes ;;
        esac
    done < <(told_by_child)
}

# The tool's supervisor: the process that the user's signals reach, and
# that runs nothing else. It starts the tool again as its child (the same
# script and arguments, standard input passed on: a background child would
# get /dev/null), marked by VRES_TOOL_SUPERVISOR, its supervisor's process,
# and waits for it; a trap that runs in wait runs whole. The child's status
# is the tool's. Interrupted, it ends the child and all below it, removes
# what the child listed as temporary (the child's EXIT trap removes it on a
# normal end), and exits 130 (143).
#   supervise ARGUMENT...
supervise() {
    # Empty until the child is started: a signal may come before.
    declare -g supervised_child=""
    # The pipe to read what the child tells, open for reading and writing,
    # so that it never ends and never blocks a writer (it holds what a tool
    # lists, a few lines, many times over).
    exec 8<> <(:)
    trap 'supervisor_interrupted 130' INT
    trap 'supervisor_interrupted 143' TERM
    VRES_TOOL_SUPERVISOR=$$ "$BASH" "$0" "$@" <&0 &
    supervised_child=$!
    # The supervisor says nothing itself: no word of bash's own about a
    # child that a signal ended ("Killed").
    exec 2> /dev/null
    wait "$supervised_child" 2> /dev/null
    exit
}

if [ "${VRES_TOOL_SUPERVISOR:-}" = "$PPID" ]; then
    # The child: the tools it starts supervise themselves.
    unset VRES_TOOL_SUPERVISOR
    trap remove_temporary_folders EXIT
else
    supervise "$@"
fi
