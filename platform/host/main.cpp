#include <cstdio>
#include <cstdlib>

#include "app/run.h"
#include "platform/host/simulated_pc.h"

// The host program: each run acts on a freshly powered-on simulated PC. The
// environment variable VRES_BIOS names the video BIOS to simulate, so that
// the command line stays exactly the DOS program's.
int main(int argc, char* argv[])
{
    BiosKind bios = BiosKind::honours_selection;
    const char* name = std::getenv("VRES_BIOS");
    if (name != nullptr && !bios_kind_named(name, bios)) {
        std::fprintf(stderr,
                     "vres: VRES_BIOS names no simulated BIOS: use honours-selection, "
                     "ignores-selection, ega, ega-200, mcga, cga or mda\n");
        return 64;
    }
    power_on(bios);
    const int status = run_vres(argc, argv);
    std::fflush(stdout);
    return status;
}
