# Installs the browser tests' npm packages from the committed lock file into the build folder
# (never a browser: Debian's Chromium is used). Skipped when the lock file is unchanged.
# Usage: cmake -DSRC=<shell/web/test> -DDST=<build folder> -DNPM=<npm> -P npm-ci.cmake
file(MAKE_DIRECTORY "${DST}")
file(SHA256 "${SRC}/package-lock.json" lock_hash)
set(stamp "${DST}/node_modules/.lock-sha256")
if(EXISTS "${stamp}")
  file(READ "${stamp}" done_hash)
  if(done_hash STREQUAL lock_hash)
    return()
  endif()
endif()
configure_file("${SRC}/package.json" "${DST}/package.json" COPYONLY)
configure_file("${SRC}/package-lock.json" "${DST}/package-lock.json" COPYONLY)
execute_process(COMMAND "${NPM}" ci --no-audit --no-fund --ignore-scripts
                WORKING_DIRECTORY "${DST}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "npm ci failed (${rc})")
endif()
file(WRITE "${stamp}" "${lock_hash}")
