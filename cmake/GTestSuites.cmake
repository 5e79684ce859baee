# Read by ctest (a directory's TEST_INCLUDE_FILES): adds one test per GoogleTest suite of a test program, named
# "<program>/<suite>". A suite's tests share one process; a process per test spent most of the run starting
# instrumented programs.
# Set by the generated file that includes this one: _exe, _program, _environment.
if(NOT EXISTS "${_exe}")
    add_test("${_program}_NOT_BUILT" "${_exe}")
    return()
endif()
execute_process(COMMAND "${_exe}" --gtest_list_tests
    OUTPUT_VARIABLE _listing ERROR_VARIABLE _errors RESULT_VARIABLE _status)
if(NOT _status EQUAL 0)
    # A program that cannot list its tests still shows up, and fails with its own words.
    add_test("${_program}_LIST_FAILED" "${_exe}" --gtest_list_tests)
    return()
endif()
string(REPLACE "\n" ";" _lines "${_listing}")
foreach(_line IN LISTS _lines)
    # Suites start in the first column and end with a dot; a typed suite adds "  # TypeParam = ...".
    if(_line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
        set(_suite "${CMAKE_MATCH_1}")
        set(_name "${_program}/${_suite}")
        add_test("${_name}" "${_exe}" "--gtest_filter=${_suite}.*")
        set_tests_properties("${_name}" PROPERTIES ENVIRONMENT "${_environment}")
    endif()
endforeach()
