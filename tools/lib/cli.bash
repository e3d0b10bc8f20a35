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
#       source "$(here="$(readlink -f "$0")" && echo "${here%/*}")/lib/cli.bash" NAME "$@"
#       ...
#   }
#
#   main "$@"
#
# So bash has read the whole tool before it runs any of it: bash 5.2,
# running a signal's trap while it reads a script on, can mistake the rest of
# the script (a command substitution half read) and skip the trap itself.
# Sourced by a tool that no other tool started, this file makes that process
# the tool's supervisor (see "The supervisor" below), which runs the tool again
# in a child and none of the tool itself.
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
# What the run's tools share with its supervisor is in the run's folder.

# Every tool runs with unset variables as errors, and a pipeline failing
# where any of its commands fails.
set -uo pipefail

declare -g tool="$1"
shift
# This file's path is real (the tool's, links followed, and lib/cli.bash):
# the tree is what it ends in; the supervisor's child, sourcing it again,
# has it already.
if [ "$BASHPID" = "$$" ]; then
    root="${BASH_SOURCE[0]%/tools/lib/cli.bash}"
    [[ "$root" == /* && "$root" != "${BASH_SOURCE[0]}" ]] || root="$(cd "${BASH_SOURCE[0]%/*}/../.." && pwd)"
fi
declare -g root
# A relative VRES_BUILD_DIR names a folder in the clone's top folder (the
# tree), whatever the working folder: made absolute here, by the first tool,
# it is handed on so to every tool and test it starts.
if [ -n "${VRES_BUILD_DIR:-}" ] && [[ "$VRES_BUILD_DIR" != /* ]]; then
    export VRES_BUILD_DIR="$root/$VRES_BUILD_DIR"
fi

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
                wrapped line "$start" "$(either "${words[@]}")$rest" "$indent" 78
            fi
            printf '%s\n' "$line"
        done
}

# Prints the rows of a data file, its lines that are neither blank nor
# comments, after INDENT, each broken as show_usage breaks a line: its text
# aligned with the text after its first word.
#   table_rows INDENT FILE
table_rows() {
    local row start shown
    while IFS= read -r row; do
        [[ "$row" =~ ^([^#\ ][^\ ]*\ +)(.*)$ ]] || continue
        start="$1${BASH_REMATCH[1]}"
        wrapped shown "$start" "${BASH_REMATCH[2]}" "${#start}" 78
        printf '%s\n' "$shown"
    done < "$2"
}

# Sets the array named ARRAY to the first words of a data file's rows, its
# lines that are neither blank nor comments (those that start with "#"). In
# bash alone, as the other readers of the data files: each tool reads them
# as it starts, and a process of its own would cost more than the reading.
#   table_names ARRAY FILE
table_names() {
    local table_row table_words table_first=()
    while IFS= read -r table_row || [ -n "$table_row" ]; do
        [[ "$table_row" == "#"* ]] && continue
        read -ra table_words <<< "$table_row"
        [ ${#table_words[@]} -eq 0 ] || table_first+=("${table_words[0]}")
    done < "$2"
    read -ra "$1" <<< "${table_first[*]}"
}

# Sets the variable named TEXT to START and then the words of WORDS, broken
# at spaces into lines of at most WIDTH characters, those after the first
# indented by INDENT spaces.
#   wrapped TEXT START WORDS INDENT WIDTH
wrapped() {
    local wrapped_line="$2" wrapped_lines="" wrapped_word wrapped_words
    read -ra wrapped_words <<< "$3"
    for wrapped_word in "${wrapped_words[@]}"; do
        if [[ "$wrapped_line" =~ [^\ ] ]] && [ $((${#wrapped_line} + 1 + ${#wrapped_word})) -gt "$5" ]; then
            wrapped_lines+="${wrapped_line% }"$'\n'
            printf -v wrapped_line '%*s' "$4" ""
        fi
        [[ "$wrapped_line" =~ [^\ ]$ ]] && wrapped_line+=" "
        wrapped_line+="$wrapped_word"
    done
    printf -v "$1" '%s' "$wrapped_lines$wrapped_line"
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
    local offered_pc offered_setting offered_values=""
    while read -r offered_pc offered_setting offered_values || [ -n "$offered_pc" ]; do
        [ "$offered_pc" != "$2" ] || [ "$offered_setting" != "$3" ] || break
        offered_values=""
    done < "$root/tools/lib/machines"
    read -ra "$1" <<< "$offered_values"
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
    (cd "$1" && find . -mindepth 1 -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} + \
        \( -type d -exec chmod 0755 {} + -o -type f -perm -u+x -exec chmod 0755 {} + \
        -o -type f -exec chmod 0644 {} + \) &&
        find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort | TZ=UTC zip -q -X -@ "$2")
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

# Sets the variable named BUILD to the build folder: VRES_BUILD_DIR (one
# relative to the tree, above), or build/ in the tree. The presets' folders
# go in it (dos, default, sanitize), and so do the npm packages
# (node_modules), the logs and the locks.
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
# is missing. One that VRES_BUILD_DIR names and that cannot be made or
# written is refused (64); build/ of a clone that cannot be written ends the
# tool with the status given, after one line that says so and how to build
# elsewhere.
#   use_build_folder BUILD STATUS
use_build_folder() {
    local folder
    find_build_folder folder
    if ! mkdir -p -- "$folder" 2> /dev/null || [ ! -w "$folder" ] || [ ! -x "$folder" ]; then
        [ -z "${VRES_BUILD_DIR+set}" ] ||
            refuse "VRES_BUILD_DIR names $folder, which cannot be made or written"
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

# The run's folder and the supervisor, which tools/lib/supervisor.bash is:
# a tool that no other tool started is run by a supervisor, the process that
# was started; the tools that a tool starts find the run's folder in
# VRES_RUN and run under the same supervisor. The run's folder lists the
# run's temporary folders (remove) and holds the marker of a step that must
# finish (finishing).

# Sets the variable named NAME to PREFIX and ten random letters and digits.
#   random_name NAME PREFIX
random_name() {
    local letters=ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 random_made="$2" i
    for ((i = 0; i < 10; i++)); do random_made+="${letters:SRANDOM % ${#letters}:1}"; done
    printf -v "$1" '%s' "$random_made"
}

# Makes the run's folder (VRES_RUN) where it is missing; where it cannot,
# sets the variable named REASON to mkdir's message and fails.
#   run_folder REASON
run_folder() {
    local made
    [ ! -d "$VRES_RUN" ] || return 0
    # Made by another tool of the run meanwhile: made.
    made="$(mkdir -m 0700 -- "$VRES_RUN" 2>&1)" || [ -d "$VRES_RUN" ] || { printf -v "$1" '%s' "$made"; return 1; }
}

# Sets the variable named FOLDER to a new folder in IN (TMPDIR, or /tmp,
# where IN is not given), named NAME (the tool's name and a dot, where NAME
# is not given) and ten random letters and digits, which the supervisor
# removes when the run ends, interrupted or not; where none can be made,
# says so and exits with STATUS. The folder is listed for removal before it
# is made, as mktemp -d would make it (mode 0700, never one that is there
# already), so that a signal between the two leaves nothing.
#   temporary_folder FOLDER STATUS [IN [NAME]]
temporary_folder() {
    local in="${3:-${TMPDIR:-/tmp}}" name="${4:-$tool.}" made reason="" attempt
    # The run's folder first, where no tool of the run has made it yet.
    if ! run_folder reason; then
        in="${VRES_RUN%/*}"
    else
        for ((attempt = 1; attempt <= 100; attempt++)); do
            random_name made "$in/$name"
            printf '%s\0' "$made" >> "$VRES_RUN/remove" || break
            # mkdir's message ends with the system's reason (File name too
            # long, Permission denied): the one line says it.
            reason="$(mkdir -m 0700 -- "$made" 2>&1)" && { printf -v "$1" '%s' "$made"; return 0; }
            # Another's folder of that name: another name.
            [ -e "$made" ] || [ -L "$made" ] || break
        done
    fi
    echo "$tool: no temporary folder can be made in $in: ${reason##*: }" >&2
    exit "$2"
}

# Runs a command in the background and waits for it, so that bash says
# nothing in its own words of a command that a signal ended (timeout ends
# its command with SIGKILL where it outlives the grace): the caller says what
# happened. Its status is the command's.
supervised() {
    "$@" &
    wait_child $!
}

# Waits for the child PID and returns its status, silent as supervised.
#   wait_child PID
wait_child() {
    wait "$1" 2> /dev/null
}

# Runs COMMAND to its end despite a signal to the run: its supervisor lets
# it finish (its marker is there meanwhile), then ends the rest. Its status
# is the command's.
#   let_finish COMMAND...
let_finish() {
    local status reason
    run_folder reason && : > "$VRES_RUN/finishing" || return
    at_stage finishing
    "$@"
    status=$?
    at_stage finished
    rm -f -- "$VRES_RUN/finishing"
    return $status
}

# A test's hook, as git's GIT_TEST_ variables are: where VRES_TEST_STAGE
# names this stage, the tool appends "NAME PID" (its own shell's process) to
# the file VRES_TEST_STAGE_FILE and stops there (SIGSTOP), for the test to
# signal it at that very step; SIGCONT lets it go on.
#   at_stage NAME
at_stage() {
    [ "${VRES_TEST_STAGE:-}" = "$1" ] || return 0
    printf '%s %s\n' "$1" "$BASHPID" >> "$VRES_TEST_STAGE_FILE"
    kill -STOP "$BASHPID"
}

# A tool that no other tool started: this process is its supervisor.
if [ -z "${VRES_RUN:-}" ]; then
    # shellcheck source=/dev/null # checked on its own: tools need not read it
    # (shellcheck reads, for each tool, what it sources)
    source "$root/tools/lib/supervisor.bash"
    supervise "$tool" "$@"
fi
