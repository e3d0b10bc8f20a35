// VRES.COM: the argument vector from the command tail, then the run.

#include "app/run.h"
#include "platform/dos/command_tail.h"
#include "platform/dos/dos_entry.h"

namespace {

CommandLine command_line;

}  // namespace

extern "C" int dos_entry()
{
    split_command_tail(psp_command_tail_field, "VRES", command_line);
    return run_vres(command_line.argc, command_line.argv);
}
