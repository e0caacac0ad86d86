# Fails when a file of the host's interface library (its sources, and every header directly in
# host/ or host/tables/) includes, directly or through another header, a header of SQLite,
# libcurl, libvips or of the host's implementations under host/sqlite/ and host/curl/.
#
#   cmake -DCXX=c++ -DSRC=<source dir> -DSOURCES="a.cpp|b.cpp" -P CheckInterfaceIncludes.cmake
string(REPLACE "|" ";" sources "${SOURCES}")
set(files)
foreach(s IN LISTS sources)
  if(IS_ABSOLUTE "${s}")
    list(APPEND files "${s}")
  else()
    list(APPEND files "${SRC}/host/${s}")
  endif()
endforeach()
file(GLOB headers "${SRC}/host/*.h" "${SRC}/host/tables/*.h")
list(APPEND files ${headers})
list(LENGTH files count)
if(count LESS 10)
  message(FATAL_ERROR "too few files to check (${count}): ${files}")
endif()

set(forbidden "sqlite3\\.h|curl/curl\\.h|vips/vips|/host/sqlite/|/host/curl/|/host/vips/")
set(failed "")
foreach(f IN LISTS files)
  execute_process(
    COMMAND ${CXX} -std=c++20 -x c++ -I${SRC} -M ${f}
    OUTPUT_VARIABLE deps ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    string(APPEND failed "${f}: cannot be preprocessed on its own:\n${err}\n")
    continue()
  endif()
  string(REGEX MATCHALL "[^ \\\\\n]*(${forbidden})[^ \\\\\n]*" hits "${deps}")
  if(hits)
    list(REMOVE_DUPLICATES hits)
    string(REPLACE ";" "\n  " hits "${hits}")
    string(APPEND failed "${f} includes\n  ${hits}\n")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "the host's interface library reaches implementation headers:\n${failed}")
endif()
message(STATUS "${count} files of the host's interface library checked")
