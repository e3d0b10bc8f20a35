# CHANGES.TXT from CHANGELOG.md: what changed in each released version for
# those who run VRES.COM, install its package or use its page, as plain DOS
# text (CR LF, lines of at most 79 characters, no Markdown), for
# tools/release and cmake --install alike.
#
#   awk -f tools/lib/changes-text.awk CHANGELOG.md [TO]
#
# Writes TO (standard output without it) once the whole changelog is read,
# or, where the changelog breaks its form, writes nothing: one line on
# standard error, "CHANGELOG.md:LINE: what is wrong", and status 1. The form
# (CHANGELOG.md's head describes it too):
#
#   # Changelog               the title and what stands before Unreleased:
#                             not carried
#   ## [Unreleased]           what is not in a release yet, first: not carried
#   ## [x.y.z] - YYYY-MM-DD   each version, newest first: "Version x.y.z
#                             (YYYY-MM-DD)"
#   ### For users             what changed in VRES.COM, its package and its
#                             page: carried, under its version
#   ### For developers        what changed in the source tree: not carried
#   #### Added                in each part, Keep a Changelog's kinds: Added,
#                             Changed, Deprecated, Removed, Fixed, Security
#   - an entry                list items (-, *, + or 1.) and paragraphs
#   [name]: URL               a link's reference: not carried
#
# In what is carried, code spans lose their backticks, a link ([text](URL),
# [text][name]) keeps its text alone, "**" and a backslash before
# punctuation go, bullets become "-", and each entry is wrapped at 79
# columns, indented under its kind, never inside a code span. A carried
# character that DOS text cannot hold (outside printable ASCII), a word or
# code span longer than a line, a code block or a code span left open is
# refused.

BEGIN {
    width = 79
    split("Added Changed Deprecated Removed Fixed Security", names, " ")
    for (i in names) kinds[names[i]] = 1
    unbroken = "\001"  # a space within a code span, where no line breaks
    punctuation = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"
    to = "/dev/stdout"
    if (ARGC > 2) {
        to = ARGV[2]
        ARGV[2] = ""
    }
    section = ""    # "", "unreleased" or "version"
    part = ""       # "", "users" or "developers"
    kind = ""
    lines = 0
    title = "VRES - what changed in each version"
    emit(title)
    emit(repeated("=", length(title)))
    emit("")
    wrap("What changed in each version of VRES for those who run VRES.COM, " \
         "install its package or use its page in a browser, newest version " \
         "first. VRES.TXT is the manual.", "", "", FNR)
}

{ sub(/\r$/, "") }

/^#+( |$)/ {
    end_block()
    heading($0)
    next
}

/^ *(```|~~~)/ { fail("a code block, which CHANGES.TXT does not carry") }

/^ *$/ {
    end_block()
    blank_before = 1
    next
}

/^ *\[[^]]*\]:/ {
    end_block()
    next
}

{
    if (section == "") next
    if (part == "") fail("an entry outside '### For users' and '### For developers'")
    if (kind == "") fail("an entry before its kind of change (#### Added, Changed, ...)")
    if (match($0, /^ *([-*+]|[0-9]+[.)]) /)) {
        end_block()
        marker = substr($0, 1, RLENGTH - 1)
        sub(/^ */, "", marker)
        if (marker !~ /^[0-9]/) marker = "-"
        match($0, /^ */)
        start_block(RLENGTH, marker, substr($0, RLENGTH + length(marker) + 2))
    } else if (block_open) {
        sub(/^ +/, "")
        block_text = block_text " " $0
    } else {
        match($0, /^ */)
        start_block(RLENGTH, "", $0)
    }
}

END {
    if (failed) exit 1
    end_block()
    end_version()
    for (i = 1; i <= lines; i++) printf "%s\r\n", text[i] > to
}

function heading(line,    hashes) {
    match(line, /^#+/)
    hashes = RLENGTH
    line = substr(line, hashes + 2)
    if (hashes == 1) {
        if (section != "") fail("a first-level heading below the changelog's head")
    } else if (hashes == 2 && line == "[Unreleased]") {
        if (section != "") fail("'## [Unreleased]' below a version or twice: it stands first")
        section = "unreleased"
        part = kind = ""
    } else if (hashes == 2 && line ~ /^\[[0-9]+\.[0-9]+\.[0-9]+\] - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$/) {
        if (section == "") fail("no '## [Unreleased]' above the first version")
        version = substr(line, 2, index(line, "]") - 2)
        if (version in seen) fail("a second entry for version " version)
        seen[version] = 1
        end_version()
        section = "version"
        part = kind = ""
        carried = 0
        separate()
        line = "Version " version " (" substr(line, length(line) - 9) ")"
        emit(line)
        emit(repeated("-", length(line)))
    } else if (hashes == 2) {
        fail("a second-level heading that is neither '## [Unreleased]' nor '## [x.y.z] - YYYY-MM-DD'")
    } else if (hashes == 3 && (line == "For users" || line == "For developers")) {
        if (section == "") fail("'### " line "' outside a version and Unreleased")
        part = line == "For users" ? "users" : "developers"
        kind = ""
    } else if (hashes == 3) {
        fail("a third-level heading other than '### For users' and '### For developers'")
    } else if (hashes == 4 && (line in kinds)) {
        if (part == "") fail("'#### " line "' outside '### For users' and '### For developers'")
        kind = line
        first_of_kind = 1
        if (is_carried()) {
            separate()
            emit(kind)
        }
    } else if (hashes == 4) {
        fail("a kind of change other than Added, Changed, Deprecated, Removed, Fixed and Security")
    } else {
        fail("a heading below the fourth level")
    }
}

function is_carried() { return section == "version" && part == "users" }

function start_block(indent, marker, content) {
    block_open = 1
    block_indent = indent
    block_marker = marker
    block_text = content
    block_line = FNR
}

# The entry that the lines read so far make, carried where it belongs.
function end_block(    first, rest, plain) {
    if (!block_open) return
    block_open = 0
    if (!is_carried()) return
    plain = plain_text(block_text, block_line)
    if (plain ~ /[^\001 -~]/) fail_at(block_line, "a character that DOS text cannot hold (printable ASCII alone)")
    if (first_of_kind || blank_before) separate()
    first_of_kind = blank_before = 0
    first = repeated(" ", 2 + block_indent)
    rest = first
    if (block_marker != "") {
        first = first block_marker " "
        rest = rest repeated(" ", length(block_marker) + 1)
    }
    wrap(plain, first, rest, block_line)
    carried = 1
}

function end_version() {
    if (section == "version" && !carried) {
        separate()
        wrap("Nothing changed for those who run VRES.COM, install its package or " \
             "use its page.", "", "", FNR)
    }
}

# Markdown's inline markup taken out of a text: code spans, links, "**",
# backslash escapes.
function plain_text(markdown, at,    out, i, c, ticks, closing, content, end_text, end_target) {
    out = ""
    i = 1
    while (i <= length(markdown)) {
        c = substr(markdown, i, 1)
        if (c == "`") {
            ticks = run_of_ticks(markdown, i)
            closing = i + ticks
            while (closing <= length(markdown) &&
                   (substr(markdown, closing, 1) != "`" || run_of_ticks(markdown, closing) != ticks)) {
                closing += substr(markdown, closing, 1) == "`" ? run_of_ticks(markdown, closing) : 1
            }
            if (closing > length(markdown)) fail_at(at, "a code span without its closing backticks")
            content = substr(markdown, i + ticks, closing - i - ticks)
            if (content ~ /^ .* $/ && content ~ /[^ ]/) content = substr(content, 2, length(content) - 2)
            gsub(/ /, unbroken, content)
            out = out content
            i = closing + ticks
        } else if (c == "\\" && index(punctuation, substr(markdown, i + 1, 1))) {
            out = out substr(markdown, i + 1, 1)
            i += 2
        } else if (substr(markdown, i, 2) == "**") {
            i += 2
        } else if (c == "[" && (end_text = index(substr(markdown, i + 1), "]")) &&
                   (end_target = link_target_end(markdown, i + end_text + 1))) {
            out = out plain_text(substr(markdown, i + 1, end_text - 1), at)
            i = end_target + 1
        } else {
            out = out c
            i++
        }
    }
    return out
}

function run_of_ticks(s, at,    n) {
    n = 0
    while (substr(s, at + n, 1) == "`") n++
    return n
}

# Where the target of a link that starts at AT ends, "(URL)" or "[name]";
# 0 where none starts there.
function link_target_end(s, at,    opening, closing, end_at) {
    opening = substr(s, at, 1)
    if (opening == "(") closing = ")"
    else if (opening == "[") closing = "]"
    else return 0
    end_at = index(substr(s, at + 1), closing)
    return end_at ? at + end_at : 0
}

# A text's words, in lines of at most 79 characters: the first starting with
# FIRST, the others with REST.
function wrap(words_text, first, rest, at,    count, words, i, line, has_word) {
    count = split(words_text, words, / +/)
    line = first
    has_word = 0
    for (i = 1; i <= count; i++) {
        if (words[i] == "") continue
        if (has_word && length(line) + 1 + length(words[i]) <= width) {
            line = line " " words[i]
            continue
        }
        if (has_word) {
            emit(line)
            line = rest
        }
        line = line words[i]
        has_word = 1
        if (length(line) > width) {
            gsub(unbroken, " ", words[i])
            fail_at(at, "a word or code span too long for a line of " width " characters: " words[i])
        }
    }
    if (has_word) emit(line)
}

function emit(line) {
    gsub(unbroken, " ", line)
    text[++lines] = line
}

function separate() { if (lines > 0 && text[lines] != "") emit("") }

function repeated(s, n,    out) {
    out = ""
    while (n-- > 0) out = out s
    return out
}

function fail(why) { fail_at(FNR, why) }

function fail_at(at, why) {
    printf "%s:%d: %s\n", FILENAME, at, why > "/dev/stderr"
    failed = 1
    exit 1
}
