# Read by ctest after the tests of tool_tests are listed. TestInterrupted runs
# tools/test in this build tree on QEMU's start, a fixture that writes its runs
# for the tests of QEMU's tables, and interrupts it there, the runs half made:
# it runs once those tests are done, as the fixture's cleanup.
foreach(test IN LISTS tool_tests_TESTS)
    if(test MATCHES "^Signals/TestInterrupted\\.")
        set_tests_properties("${test}" PROPERTIES FIXTURES_CLEANUP QemuSeaBios)
    endif()
endforeach()
