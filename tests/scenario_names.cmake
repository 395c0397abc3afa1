# The scenarios of a Python test driver, as the driver lists them with --list, one a line. The
# driver holds the only list: a scenario added there becomes a test at the next configure.
function(scenario_names driver result)
  execute_process(COMMAND ${Python3_EXECUTABLE} ${driver} --list
    OUTPUT_VARIABLE names RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0 OR names STREQUAL "")
    message(FATAL_ERROR "${driver} --list gave no scenarios (${status})")
  endif()
  string(REPLACE "\n" ";" names "${names}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${driver})
  set(${result} ${names} PARENT_SCOPE)
endfunction()

# One test per scenario that driver lists, named prefix and the scenario: the driver run with the
# remaining arguments and the scenario's name. Its exit status 77 (a tool missing) skips the test.
function(add_driver_tests driver prefix label timeout)
  scenario_names(${driver} names)
  foreach(name IN LISTS names)
    add_test(NAME ${prefix}${name} COMMAND ${Python3_EXECUTABLE} ${driver} ${ARGN} ${name})
    set_tests_properties(${prefix}${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT ${timeout} LABELS ${label})
  endforeach()
endfunction()
