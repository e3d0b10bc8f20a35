#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "app/run.h"
#include "platform/host/simulated_pc.h"

// The host program: each run acts on a freshly powered-on simulated PC. The
// environment variable VRES_BIOS names the video BIOS to simulate, so that
// the command line stays exactly the DOS program's.
int main(int argc, char* argv[])
{
    BiosKind bios = bios_kinds().front();  // the default: platform/host/bios-kinds' first
    const char* name = std::getenv("VRES_BIOS");
    if (name != nullptr && !bios_kind_named(name, bios)) {
        std::fputs("vres: VRES_BIOS names no simulated BIOS: use ", stderr);
        const auto kinds = bios_kinds();
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            const char* separator = i == 0 ? "" : i + 1 == kinds.size() ? " or " : ", ";
            std::fprintf(stderr, "%s%s", separator, bios_kind_name(kinds[i]));
        }
        std::fputs("\n", stderr);
        return 64;
    }
    power_on(bios);
    const int status = run_vres(argc, argv);
    std::fflush(stdout);
    return status;
}
