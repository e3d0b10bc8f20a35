// PROBE.COM, a test aid: PROBE [MODE] sets the video mode MODE (decimal),
// where one is given, then prints one line of what the adapter displays and
// what its BIOS says of it (see probe_report.h), so that tests can tell a
// BIOS data area that says 400 from an adapter that shows 400.

#include "platform/dos/command_tail.h"
#include "platform/dos/dos_entry.h"
#include "tests/dos-aids/probe/probe_report.h"

namespace {

CommandLine command_line;

}  // namespace

extern "C" int dos_entry()
{
    split_command_tail(psp_command_tail_field, "PROBE", command_line);
    run_probe(command_line.argc > 1 ? command_line.argv[1] : "");
    return 0;
}
