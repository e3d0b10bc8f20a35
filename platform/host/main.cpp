#include <cstdio>

#include "app/run.h"
#include "platform/host/simulated_vga.h"

// The host program: each run acts on a freshly powered-on simulated VGA.
int main(int argc, char* argv[])
{
    power_on(AdapterKind::vga);
    const int status = run_vres(argc, argv);
    std::fflush(stdout);
    return status;
}
