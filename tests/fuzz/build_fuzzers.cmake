# Configures and builds the fuzzers with clang in BINARY, and makes each target's work corpus.
# Run as: cmake -DSOURCE=... -DBINARY=... -DCOMPILER=... -DTARGETS=a;b -P build_fuzzers.cmake
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -DCMAKE_CXX_COMPILER=${COMPILER}
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFONTSETUP_FUZZERS=ON -DBUILD_TESTING=OFF
  RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configuring the fuzz build failed")
endif()
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} -j ${cores} RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "building the fuzzers failed")
endif()
foreach(target IN LISTS TARGETS)
  file(MAKE_DIRECTORY ${BINARY}/corpus/${target})
endforeach()
