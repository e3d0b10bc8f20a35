# Read by ctest after the tests of emulated_pc_tests are listed: each start
# (Starts/EmulatedPcStart.*/START) sets up the fixture START, and every test
# of a table (.../PC_TABLE, or .../PC) needs the start that runs it: START
# PC_TABLE where there is one, else START PC. ctest then runs each start
# before the tests that read its runs, even where -R or -L picks only those.
set(starts "")
foreach(test IN LISTS emulated_pc_tests_TESTS)
    if(test MATCHES "^Starts/EmulatedPcStart\\.[A-Za-z]+/([A-Za-z0-9_]+)$")
        list(APPEND starts "${CMAKE_MATCH_1}")
        set_tests_properties("${test}" PROPERTIES FIXTURES_SETUP "${CMAKE_MATCH_1}" COST 20)
    endif()
endforeach()
foreach(test IN LISTS emulated_pc_tests_TESTS)
    if(test MATCHES "^Starts/" OR NOT test MATCHES "/([A-Za-z0-9]+)(_[A-Za-z0-9]+)?$")
        continue()
    endif()
    set(pc "${CMAKE_MATCH_1}")
    list(FIND starts "${CMAKE_MATCH_1}${CMAKE_MATCH_2}" table_start)
    list(FIND starts "${pc}" pc_start)
    if(table_start GREATER -1)
        set_tests_properties("${test}" PROPERTIES FIXTURES_REQUIRED "${pc}${CMAKE_MATCH_2}")
    elseif(pc_start GREATER -1)
        set_tests_properties("${test}" PROPERTIES FIXTURES_REQUIRED "${pc}")
    endif()
endforeach()
