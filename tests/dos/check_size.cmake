# cmake -DFILE=<file> -DLIMIT=<bytes> -P check_size.cmake: fails when the file is missing or larger.
if(NOT EXISTS ${FILE})
  message(FATAL_ERROR "${FILE} does not exist")
endif()
file(SIZE ${FILE} size)
message(STATUS "${FILE}: ${size} bytes, at most ${LIMIT}")
if(size GREATER LIMIT)
  message(FATAL_ERROR "${FILE} has ${size} bytes, more than ${LIMIT}")
endif()
